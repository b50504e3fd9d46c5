/* A host as its users write one: windows, a bar of two bitmap buttons, the
 * pointer hook picking with Shift, and a plain GetMessage/DispatchMessage loop.
 * It prints what its windows receive.  The driver comes from WINSYS_DRIVER.
 *
 *   plain_host [--inject FILE] [--capture FILE.png] [--marks]
 *
 * --inject   injects the gestures of FILE before the loop (for the headless
 *            driver, where nothing else brings input):
 *              move X Y | press left|right | release left|right
 *              key shift|ctrl|alt down|up
 * --capture  writes the desktop as a PNG once the loop has ended
 * --marks    prints "idle" whenever the queue has run dry (and, under a real
 *            driver, what changed has been presented) */
#include <holmvera.h>
#include <krovetal.h>
#include <winsys/png.h>
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <stdio.h>
#include <string.h>

static HWND main_window, satellite, control;
static HGLOBAL buttons;

/* The rectangle is in screen coordinates and takes in the caption and border, so a drag shows as a
   changed corner with the same size. */
static void print_rect(HWND hwnd) {
    char title[32];
    RECT r;
    GetWindowText(hwnd, title, sizeof title);
    GetWindowRect(hwnd, &r);
    printf("  %s at (%d, %d) %dx%d\n", title, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

/* NULL means "not a button message", which window_proc uses as its test for printing. */
static const char* button_name(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
        return "left down";
    case WM_LBUTTONUP:
        return "left up";
    case WM_LBUTTONDBLCLK:
        return "left double";
    case WM_RBUTTONDOWN:
        return "right down";
    case WM_RBUTTONUP:
        return "right up";
    }
    return NULL;
}

/* A button message is printed before it goes to the library, so "left up" stands ahead of the
   "command" line it causes. The coordinates are relative to the client area, not the desktop. */
static LRESULT window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const char* button = button_name(message);
    if (button) {
        char title[32];
        GetWindowText(hwnd, title, sizeof title);
        printf("%s: %s at (%d, %d)\n", title, button, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    }
    /* The button set belongs to the main window alone; presses on the other windows are printed
       and then get default handling. */
    if (hwnd == main_window) {
        switch (message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            QZBUTTONMANAGEMESSAGE(hwnd, message, wParam, lParam, buttons);
            return 0;
        case WM_COMMAND:
            printf("command %u code %u\n", (unsigned)wParam, (unsigned)LOWORD(lParam));
            return 0;
        /* Both windows are in the group that main registers, so both positions are printed after a
           drag. */
        case QZM_GROUPMOVEEND:
            printf("group drag ended\n");
            print_rect(main_window);
            print_rect(satellite);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            /* BeginPaint validates the update region; without it Windows would keep sending
               WM_PAINT. */
            BeginPaint(hwnd, &ps);
            QZBROWSEBUTTONS(hwnd, buttons);
            EndPaint(hwnd, &ps);
            return 0;
        }
        }
    }
    /* The hook is installed with the control window, so picks arrive here, with the picked
       window's handle in wParam. */
    if (hwnd == control && message == WM_HOLMVERA_PICK) {
        char title[32];
        GetWindowText((HWND)wParam, title, sizeof title);
        printf("picked %s\n", title);
        SetChoose(0);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

/* The size matches the 40 by 24 given to QZINITCHILD. The caller receives the bitmap and is
   responsible for it. */
static HBITMAP solid(COLORREF color) {
    HBITMAP bitmap = CreateBitmap(40, 24, 1, 32, NULL);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(color);
    RECT all = {0, 0, 40, 24};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    /* The bitmap has to be out of the DC before the DC is deleted, or it could not be selected
       into another one. */
    SelectObject(dc, previous);
    DeleteDC(dc);
    return bitmap;
}

static HWND window(const char* title, DWORD style, int x, int y, int w, int h, HWND parent) {
    return CreateWindow("PlainHost", title, style | WS_VISIBLE, (int16_t)x, (int16_t)y, (int16_t)w,
                        (int16_t)h, parent, 0, 0, NULL);
}

/* Returns 1 when the whole file was read, and 0 when it cannot be opened or a line is malformed,
   which main turns into exit status 1. Gestures ahead of a bad line have been injected by then. */
static int inject(const char* path) {
    char line[128], what[16], arg[16];
    int x, y, n = 0;
    FILE* f = fopen(path, "r");
    if (!f) {
        perror(path);
        return 0;
    }
    while (fgets(line, sizeof line, f)) {
        ++n;
        if (sscanf(line, "move %d %d", &x, &y) == 2) {
            wsim_mouse_move((int16_t)x, (int16_t)y);
        } else if (sscanf(line, "press %15s", what) == 1 ||
                   sscanf(line, "release %15s", what) == 1) {
            /* Both verbs share this branch: the line's first letter tells a press from a release,
               and a word other than "right" means the left button. */
            wsim_mouse_button(strcmp(what, "right") == 0 ? WSIM_RIGHT : WSIM_LEFT,
                              line[0] == 'p' ? TRUE : FALSE);
        } else if (sscanf(line, "key %15s %15s", what, arg) == 2) {
            /* A key name other than "shift" or "ctrl" is taken as Alt, whose code is VK_MENU. */
            int16_t key = strcmp(what, "shift") == 0  ? VK_SHIFT
                          : strcmp(what, "ctrl") == 0 ? VK_CONTROL
                                                      : VK_MENU;
            wsim_key(key, strcmp(arg, "down") == 0 ? TRUE : FALSE);
        } else if (line[0] != '\n' && line[0] != '#') {
            fprintf(stderr, "%s:%d: not a gesture: %s", path, n, line);
            fclose(f);
            return 0;
        }
    }
    fclose(f);
    return 1;
}

/* The display test waits for this line after the last message before it compares pixels, and
   leaves it out of the transcript. */
static BOOL mark_idle(void* context) {
    (void)context;
    printf("idle\n");
    fflush(stdout);
    return FALSE;
}

int main(int argc, char** argv) {
    const char* gestures = NULL;
    const char* capture = NULL;
    int marks = 0, i;
    WNDCLASS wc = {0};
    HGLOBAL child;
    HWND group[QZ_GROUP_SIZE] = {0}; /* the library copies the whole list */
    HWND palette;
    MSG msg;

    for (i = 1; i < argc; ++i) {
        /* An option that lacks its value fails the i + 1 test and falls through to the usage
           message and status 2. */
        if (!strcmp(argv[i], "--inject") && i + 1 < argc)
            gestures = argv[++i];
        else if (!strcmp(argv[i], "--capture") && i + 1 < argc)
            capture = argv[++i];
        else if (!strcmp(argv[i], "--marks"))
            marks = 1;
        else {
            fprintf(stderr, "usage: plain_host [--inject FILE] [--capture FILE.png] [--marks]\n");
            return 2;
        }
    }
    /* Output to a pipe is fully buffered by default; line buffering lets a reader at the other end
       follow the host while it runs. */
    setvbuf(stdout, NULL, _IOLBF, 0);

    wc.lpfnWndProc = window_proc;
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "PlainHost";
    if (!RegisterClass(&wc)) return 1;
    main_window = window("Host", WS_CAPTION, 40, 40, 240, 90, 0);
    satellite = window("Satellite", WS_CAPTION, 40, 160, 240, 60, 0);
    control = window("Control", WS_CAPTION, 600, 40, 200, 60, 0);
    palette = window("Palette", WS_POPUP | WS_BORDER, 400, 300, 200, 150, 0);
    /* The test's pick at (480, 360) falls in here: from the palette's corner at (400, 300),
       borders aside, the swatch covers x 420 to 540 and y 320 to 400. */
    window("Swatch", WS_CHILD, 20, 20, 120, 80, palette);

    /* A type-1 button that fires on a release inside, and the group handle. */
    buttons = QZNEWPAR();
    child = QZNEWCHILD();
    /* The button's centre is (10 + 20, 10 + 12) = (30, 22) in the client area, which is (71, 81)
       on the desktop, where the display test presses. Moving the window or the button means
       changing those gestures too. */
    QZINITCHILD(child, QZ_TYPE_BITMAP_RELEASE, QZ_ENABLED, 101, solid(RGB(80, 160, 80)),
                solid(RGB(20, 90, 20)), 10, 10, 40, 24, 0);
    QZADDCHILD(buttons, child);
    child = QZNEWCHILD();
    /* Its centre, 50 pixels right of the first button's, is (121, 81) on the desktop, where the
       group drag starts. */
    QZINITCHILD(child, QZ_TYPE_GROUP_DRAG, QZ_ENABLED, 106, solid(RGB(80, 80, 160)),
                solid(RGB(20, 20, 90)), 60, 10, 40, 24, 0);
    QZADDCHILD(buttons, child);
    /* The remaining entries stay 0 from the initializer. */
    group[0] = main_window;
    group[1] = satellite;
    QZBUTTONMULTIPLEWINDOW(group);

    InstallMouseHook(control);
    SetHookVariables(HOLMVERA_PICK_SHIFT, HOLMVERA_MEASURE_OFF, 0);

    /* Injection comes after the windows, buttons and hook exist, so that the gestures have
       something to act on. */
    if (gestures && !inject(gestures)) return 1;
    if (marks) wsim_set_idle_handler(mark_idle, NULL);
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);

    /* The display test splits the transcript at this line: what stands before it must also appear
       in the live run before the window is closed. */
    printf("loop ended\n");
    print_rect(main_window);
    print_rect(satellite);
    /* With 0 in place of a window the picture is of the whole desktop. */
    if (capture && !wsim_save_screenshot(capture, 0)) {
        perror(capture);
        return 1;
    }
    UninstallMouseHook();
    return 0;
}
