/* A host of its own: a captioned window, a move over its caption and one over
 * its client area, and a mouse hook that sees both.  Exits 0 when every
 * message arrived as expected. */
#include <winsys/png.h>
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <stdio.h>

static int failures;
static UINT seen_message[8];
static WPARAM seen_wparam[8];
static LPARAM seen_lparam[8];
static int seen;
static MOUSEHOOKSTRUCT hooked[8];
static UINT hooked_message[8];
static int hooks;

static void expect(int ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

static LRESULT window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE) && seen < 8) {
        seen_message[seen] = message;
        seen_wparam[seen] = wParam;
        seen_lparam[seen] = lParam;
        ++seen;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

static LRESULT mouse_hook(int16_t code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0 && hooks < 8) {
        hooked[hooks] = *(const MOUSEHOOKSTRUCT*)lParam;
        hooked_message[hooks] = wParam;
        ++hooks;
    }
    return 0;
}

int main(void) {
    wsim_reset(640, 480);
    WNDCLASS wc = {0};
    wc.lpfnWndProc = window_proc;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "ExternalHost";
    expect(RegisterClass(&wc), "RegisterClass");
    HWND hwnd = CreateWindow("ExternalHost", "External host", WS_CAPTION | WS_VISIBLE, 100, 100,
                             200, 150, 0, 0, 0, NULL);
    expect(hwnd != 0, "CreateWindow");
    HHOOK hook = SetWindowsHookEx(WH_MOUSE, mouse_hook, 0, 0);
    expect(hook != 0, "SetWindowsHookEx");

    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    wsim_mouse_move(150, 105);                                           /* the caption */
    wsim_mouse_move((int16_t)(origin.x + 10), (int16_t)(origin.y + 20)); /* the client area */
    wsim_run_until_idle();

    expect(seen == 2, "two moves reached the window");
    expect(seen_message[0] == WM_NCMOUSEMOVE && seen_wparam[0] == HTCAPTION &&
               LOWORD(seen_lparam[0]) == 150 && HIWORD(seen_lparam[0]) == 105,
           "WM_NCMOUSEMOVE with HTCAPTION and screen coordinates");
    expect(seen_message[1] == WM_MOUSEMOVE && LOWORD(seen_lparam[1]) == 10 &&
               HIWORD(seen_lparam[1]) == 20,
           "WM_MOUSEMOVE with client coordinates");
    expect(hooks == 2, "the hook saw both moves");
    expect(hooked_message[0] == WM_NCMOUSEMOVE && hooked[0].wHitTestCode == HTCAPTION &&
               hooked[0].pt.x == 150 && hooked[0].pt.y == 105 && hooked[0].hwnd == hwnd,
           "hook: caption move");
    expect(hooked_message[1] == WM_MOUSEMOVE && hooked[1].wHitTestCode == HTCLIENT &&
               hooked[1].pt.x == origin.x + 10 && hooked[1].pt.y == origin.y + 20 &&
               hooked[1].hwnd == hwnd,
           "hook: client move");
    expect(UnhookWindowsHookEx(hook), "UnhookWindowsHookEx");
    expect(wsim_save_screenshot("host_window.png", hwnd), "screenshot");
    DestroyWindow(hwnd);
    if (failures == 0) printf("host_window: ok\n");
    return failures == 0 ? 0 : 1;
}
