/* A host of the pointer hook, built from the installed header: it traces a
 * pointer path and picks a child of a pop-up with Shift and the right button.
 * Exits 0 when the control window received what it should. */
#include <holmvera.h>
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <stdio.h>

static LPARAM steps[16];
static int step_count;
static HWND picked[4];
static int pick_count;

static LRESULT control_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOLMVERA_STEP && step_count < 16) steps[step_count++] = lParam;
    if (message == WM_HOLMVERA_PICK && pick_count < 4) picked[pick_count++] = (HWND)wParam;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

static void pump(void) {
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
}

int main(void) {
    static const POINT path[] = {{100, 100}, {103, 104}, {109, 112}, {109, 120}, {133, 127}};
    static const LPARAM expected[] = {5, 10, 24}; /* the vertical step measures 0 */
    WNDCLASS wc = {0};
    HWND control, popup, child;
    int failures = 0, i;

    wsim_reset(640, 480);
    wc.lpfnWndProc = control_proc;
    wc.lpszClassName = "HookHost";
    if (!RegisterClass(&wc)) return 1;
    control = CreateWindow("HookHost", "control", WS_VISIBLE, 500, 400, 100, 50, 0, 0, 0, NULL);
    popup = CreateWindow("HookHost", "popup", WS_POPUP | WS_BORDER | WS_VISIBLE, 300, 200, 200, 150,
                         0, 0, 0, NULL);
    child = CreateWindow("HookHost", "child", WS_CHILD | WS_VISIBLE, 20, 20, 100, 80, popup, 0, 0,
                         NULL);

    InstallMouseHook(control);
    SetHookVariables(HOLMVERA_PICK_SHIFT, HOLMVERA_MEASURE_ON, 0);
    for (i = 0; i < (int)(sizeof path / sizeof path[0]); ++i) wsim_mouse_move(path[i].x, path[i].y);
    pump();
    if (step_count != 3) {
        fprintf(stderr, "FAILED: %d step reports, expected 3\n", step_count);
        ++failures;
    }
    for (i = 0; i < step_count && i < 3; ++i) {
        if (steps[i] != expected[i]) {
            fprintf(stderr, "FAILED: step %d is %ld, expected %ld\n", i, (long)steps[i],
                    (long)expected[i]);
            ++failures;
        }
    }

    SetHookVariables(HOLMVERA_PICK_SHIFT, HOLMVERA_MEASURE_OFF, 0);
    wsim_key(VK_SHIFT, TRUE);
    wsim_mouse_button_at(WSIM_RIGHT, TRUE, 350, 250);
    wsim_mouse_button_at(WSIM_RIGHT, FALSE, 350, 250);
    wsim_key(VK_SHIFT, FALSE);
    pump();
    if (pick_count != 1 || picked[0] != popup) {
        fprintf(stderr, "FAILED: %d pick reports, first %u; expected the pop-up %u (child %u)\n",
                pick_count, pick_count ? picked[0] : 0u, popup, child);
        ++failures;
    }
    UninstallMouseHook();
    if (failures == 0) printf("holmvera host: steps 5 10 24, picked the pop-up\n");
    return failures ? 1 : 0;
}
