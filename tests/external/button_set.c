/* A host of the button library: one button of each type on a window, each
 * pressed and released with the mouse, the notifications checked and a PNG of
 * the window written in each look (krovetal_type<N>_<look>.png).  Exits 0 when
 * every notification arrived as expected. */
#include <krovetal.h>
#include <winsys/png.h>
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <stdio.h>
#include <string.h>

static int failures;

/* A failed check is counted and the run goes on, so one run can report several; main turns the
   count into the exit status. */
static void expect(int ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

/* The exports, looked up by name as a host that loads the library does. */
static KrovetalImports qz;

static HGLOBAL set;
static UINT got_message[16];
static WPARAM got_wparam[16];
static LPARAM got_lparam[16];
/* Number of notifications since the last reset. Setting it to 0 leaves the old entries in the
   arrays, so an entry means something only below this count. */
static int got;

static LRESULT window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        qz.QZBROWSEBUTTONS(hwnd, set);
        return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        qz.QZBUTTONMANAGEMESSAGE(hwnd, message, wParam, lParam, set);
        return 0;
    /* Both kinds of notification go into one record, so a stray one of either kind spoils the
       count main checks. */
    case WM_COMMAND:
    case QZM_GROUPMOVEEND:
        /* Beyond 16 the notifications are dropped and the count stays at 16, which still fails the
           check for exactly one. */
        if (got < 16) {
            got_message[got] = message;
            got_wparam[got] = wParam;
            got_lparam[got] = lParam;
            ++got;
        }
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

/* A bitmap of one color with a label on it. */
static HBITMAP labelled(COLORREF fill, COLORREF ink, const char* label) {
    HBITMAP bitmap = CreateBitmap(64, 32, 1, 32, NULL);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(fill);
    RECT all = {0, 0, 64, 32};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    /* Keeps the text from painting a background box over the fill. */
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    TextOut(dc, 8, 12, label, (int16_t)strlen(label));
    /* Deselected before the DC goes, so that the returned bitmap is free to be selected elsewhere. */
    SelectObject(dc, previous);
    DeleteDC(dc);
    return bitmap;
}

/* Type 0 is used for the picture of all the buttons before the first press. A picture that cannot
   be saved counts as a failure. */
static void shot(HWND hwnd, int type, const char* look) {
    char name[64];
    snprintf(name, sizeof name, "krovetal_type%d_%s.png", type, look);
    expect(wsim_save_screenshot(name, hwnd), name);
}

int main(void) {
    wsim_reset(640, 480);
    HINSTANCE module = LoadLibrary(KROVETAL_FILE_NAME);
    expect(module != 0, "LoadLibrary(KROVETAL.DLL)");
    if (!module) return 1;
    const char* missing = KrovetalImport(module, &qz);
    expect(missing == NULL, missing ? missing : "");
    /* Stops here when an export was not found, since the calls below go through the pointers in
       qz. */
    if (failures) return 1;

    WNDCLASS wc = {0};
    /* Windows sends WM_LBUTTONDBLCLK only to classes with this style. */
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = window_proc;
    wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
    wc.lpszClassName = "ButtonHost";
    expect(RegisterClass(&wc), "RegisterClass");
    HWND hwnd = CreateWindow("ButtonHost", "Six buttons", WS_CAPTION | WS_VISIBLE, 100, 100, 240,
                             150, 0, 0, 0, NULL);
    expect(hwnd != 0, "CreateWindow");

    static const char* labels[6] = {"1 up", "2 dn", "3 dn", "4 up", "5 dn", "6 drag"};
    HGLOBAL children[6];
    set = qz.QZNEWPAR();
    for (int i = 0; i < 6; ++i) {
        /* Three columns 72 apart and two rows 48 apart, starting at 8. For i = 4 that is x = 8 + 1
           * 72 = 80 and y = 8 + 1 * 48 = 56. */
        const int16_t x = (int16_t)(8 + (i % 3) * 72), y = (int16_t)(8 + (i / 3) * 48);
        HBITMAP up = labelled(RGB(240, 240, 240), RGB(0, 0, 0), labels[i]);
        HBITMAP down = labelled(RGB(40, 60, 160), RGB(255, 255, 255), labels[i]);
        children[i] = qz.QZNEWCHILD();
        /* Type and id both follow the index: types 1 to 6 carry ids 101 to 106, which the table of
           expected notifications relies on. */
        qz.QZINITCHILD(children[i], (WORD)(i + 1), QZ_ENABLED, (WORD)(101 + i), up, down, x, y, 64,
                       32, 0);
        expect(qz.QZADDCHILD(set, children[i]) == 1, "QZADDCHILD");
    }
    const HWND group[QZ_GROUP_SIZE] = {hwnd}; /* the window follows the handle */
    qz.QZBUTTONMULTIPLEWINDOW(group);
    /* The window was created visible before the set had its buttons, so it has to be painted again
       to show them. */
    InvalidateRect(hwnd, NULL, TRUE);
    wsim_run_until_idle();
    shot(hwnd, 0, "released");

    /* What each press and release must bring: (message, wParam, lParam). */
    static const struct {
        /* Rows stand in the order of the types, so row i belongs to the button with id 101 + i. */
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } want[6] = {
        {WM_COMMAND, 101, QZN_TYPE1_RELEASED}, {WM_COMMAND, 102, QZN_TYPE2_PRESSED},
        {WM_COMMAND, 103, QZN_TYPE3_PRESSED},  {WM_COMMAND, 104, QZN_TYPE4_RELEASED},
        {WM_COMMAND, 105, QZN_TYPE5_PRESSED},  {QZM_GROUPMOVEEND, 0, 0},
    };
    for (int i = 0; i < 6; ++i) {
        /* The button's centre: its corner plus half of 64 by 32. For i = 5 that is (8 + 144 + 32,
           8 + 48 + 16) = (184, 72), turned into screen coordinates next, as the simulated mouse
           needs. */
        POINT at = {(int16_t)(8 + (i % 3) * 72 + 32), (int16_t)(8 + (i / 3) * 48 + 16)};
        ClientToScreen(hwnd, &at);
        RECT before;
        /* Taken anew for each button, so a move is measured from where this press began. */
        GetWindowRect(hwnd, &before);
        got = 0;
        wsim_advance_time(1000);
        wsim_mouse_button_at(WSIM_LEFT, TRUE, at.x, at.y);
        wsim_run_until_idle();
        shot(hwnd, i + 1, "pressed");
        if (i == 5) { /* drag the window 10 pixels right with the handle */
            /* The new x is kept in at, so the release below happens where the drag ended. */
            at.x = (int16_t)(at.x + 10);
            wsim_mouse_move(at.x, at.y);
            wsim_run_until_idle();
        }
        wsim_mouse_button_at(WSIM_LEFT, FALSE, at.x, at.y);
        wsim_run_until_idle();
        shot(hwnd, i + 1, "released");
        char what[64];
        snprintf(what, sizeof what, "type %d: one notification", i + 1);
        /* Counted only after the release, so this checks that one notification came, not whether
           the press or the release brought it. */
        expect(got == 1, what);
        snprintf(what, sizeof what, "type %d: the right notification", i + 1);
        /* The got >= 1 test keeps an entry left from the previous button from passing as this
           one's. */
        expect(got >= 1 && got_message[0] == want[i].message && got_wparam[0] == want[i].wParam &&
                   got_lparam[0] == want[i].lParam,
               what);
        RECT after;
        GetWindowRect(hwnd, &after);
        /* Only the left edge is compared: 10 pixels for the drag handle, 0 for the other five. */
        expect(after.left - before.left == (i == 5 ? 10 : 0),
               "only the drag handle moves the window");
    }
    expect(GetCapture() == 0, "no capture left");
    expect(wsim_counters().global_locks == 0, "no record left locked");

    /* The children are deleted one by one and then the set, all before FreeLibrary, because these
       functions live in the loaded module. */
    for (int i = 0; i < 6; ++i) expect(qz.QZDELETECHILD(children[i]) == 1, "QZDELETECHILD");
    expect(qz.QZDELETEPAR(set) == 1, "QZDELETEPAR");
    DestroyWindow(hwnd);
    FreeLibrary(module);
    if (failures == 0) printf("button_set: ok\n");
    return failures == 0 ? 0 : 1;
}
