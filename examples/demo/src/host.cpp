/*
 * Runs the demo's windows and connects them to the two libraries. One Host, reached through
 * g_host, holds the windows, bitmaps, library tables and odometer; the window procedures and the
 * path hook use it unchecked, so it is made before the windows and deleted after them. Mouse
 * messages of the main window go to the button library, whose notifications come back to the same
 * window; the pointer hook reports to the control window, which updates the odometer first and
 * then calls the caller's sink. Apart from host_stop, the functions that read g_host need a
 * host_start that succeeded.
 */
#include <demo/host.h>

#include "bitmaps.h"
#include "imports.h"

#include <krovetal.h>

#include <winsys/display.h>
#include <winsys/sim.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace demo {
namespace {

constexpr UINT kStepReport = WM_HOLMVERA_STEP;
constexpr UINT kPickReport = WM_HOLMVERA_PICK;
constexpr UINT kDragEnd = QZM_GROUPMOVEEND;

constexpr const char* kMainClass = "DemoMain";
constexpr const char* kPanelClass = "DemoPanel";
constexpr const char* kControlClass = "DemoControl";

// Client position of button t's top-left corner in the main window.
constexpr int16_t kBarX = 10, kBarY = 10, kBarPitch = 56;

// The label is kept as a pointer, so the text must outlive the window; the string literals passed
// in do.
struct Panel {
    HWND hwnd = 0;
    uint32_t color = 0; // COLORREF
    const char* label = "";
};

// The zero defaults let host_stop tell which handles a failed start had already made.
struct Host {
    HostOptions options;
    Krovetal buttons;
    Holmvera hook;
    HostWindows w;
    HGLOBAL par = 0;
    HGLOBAL child[kButtonCount] = {};
    HBITMAP up[kButtonCount] = {};
    HBITMAP down[kButtonCount] = {};
    // Room for the two satellites and the four windows of the other application.
    Panel panels[6];
    int panel_count = 0;
    // Cleared to ask for a full repaint: main_proc draws nothing on WM_PAINT while it is set.
    bool bar_painted = false;
    bool rearm = true;
    PickMode mode = PickMode::None;
    Odometer odo;
    HHOOK path_hook = 0;
    POINT right_release{};          // the last right-button release, for the pick that follows
    // Filled from the front without gaps: the first zero slot ends the list, and host_join_group
    // relies on that.
    HWND group[QZ_GROUP_SIZE] = {}; // what the type-6 handle drags
};

Host* g_host = nullptr;

// Runs the sink inside the window procedure that got the message. The sink must not call
// host_stop: control_proc still uses the Host after the call returns.
void emit(const HostEvent& e) {
    if (g_host->options.sink) g_host->options.sink(e, g_host->options.context);
}

void label(HDC dc, int16_t x, int16_t y, const char* text, COLORREF color) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    TextOut(dc, x, y, text, static_cast<int16_t>(std::strlen(text)));
}

// The fill comes first because it covers the whole client area; captions and buttons then go over
// it. Captions use the same pitch as make_buttons, so the one for i = 3 starts at x = 10 + 3 * 56
// = 178, under its button.
void paint_bar(HWND hwnd, HDC dc) {
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetStockObject(LTGRAY_BRUSH));
    static const char* const kCaptions[kButtonCount] = {"rel",   "press", "inv",
                                                        "inv/r", "inv/p", "drag"};
    for (int i = 0; i < kButtonCount; ++i)
        label(dc, static_cast<int16_t>(kBarX + i * kBarPitch), kBarY + 52, kCaptions[i],
              RGB(32, 32, 64));
    label(dc, kBarX, kBarY + 70, "buttons of types 1 to 6", RGB(64, 64, 64));
    g_host->buttons.QZBROWSEBUTTONS(hwnd, g_host->par);
}

// The window system keeps every client area's pixels, so the bar is painted
// once and again only when its contents change: a repaint while a button is
// held would show the held drag handle released.
LRESULT main_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Host& h = *g_host;
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    // The class has CS_DBLCLKS, so the second press of a quick pair arrives as this message
    // instead of WM_LBUTTONDOWN; left out, the library would miss that press.
    case WM_LBUTTONDBLCLK:
        h.buttons.QZBUTTONMANAGEMESSAGE(hwnd, message, wParam, lParam, h.par);
        return 0;
    case WM_COMMAND: {
        HostEvent e{HostEvent::Command};
        e.id = wParam;
        e.code = LOWORD(lParam);
        emit(e);
        return 0;
    }
    case kDragEnd:
        emit(HostEvent{HostEvent::DragEnd});
        return 0;
    // Claims the erasing as done. The default would fill the window with the class brush and wipe
    // a bar that is not painted again.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // BeginPaint and EndPaint run even when there is nothing to draw: they validate the
        // window, and without them WM_PAINT would keep coming.
        if (!h.bar_painted) {
            paint_bar(hwnd, dc);
            h.bar_painted = true;
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// One procedure serves all the panels and finds its colour and label by window handle. A window
// that make_panel has not recorded gets no content.
LRESULT panel_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        for (int i = 0; i < g_host->panel_count; ++i) {
            const Panel& p = g_host->panels[i];
            if (p.hwnd != hwnd) continue;
            RECT client;
            GetClientRect(hwnd, &client);
            HBRUSH brush = CreateSolidBrush(p.color);
            FillRect(dc, &client, brush);
            DeleteObject(brush);
            label(dc, 6, 6, p.label, RGB(20, 20, 20));
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Runs before the pointer hook (it is newer), so a pick report finds the
// release it follows already recorded.
LRESULT path_hook(int16_t code, WPARAM wParam, LPARAM lParam) {
    Host& h = *g_host;
    // With any other code the hook only passes the message on.
    if (code == HC_ACTION && lParam) {
        const POINT p = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam)->pt;
        odometer_position(h.odo, p);
        if (h.options.mouse) h.options.mouse(static_cast<UINT>(wParam), p, h.options.context);
        // Releases over a caption or border come as the non-client message, so both kinds are
        // recorded.
        if (wParam == WM_RBUTTONUP || wParam == WM_NCRBUTTONUP) h.right_release = p;
    }
    return CallNextHookEx(h.path_hook, code, wParam, lParam);
}

// Takes the pointer hook's reports and draws the odometer. Each report updates the odometer before
// it is emitted, so a sink that reads host_odometer finds the report already counted.
LRESULT control_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Host& h = *g_host;
    switch (message) {
    case kStepReport: {
        auto length = static_cast<LONG>(lParam);
        odometer_step(h.odo, length);
        HostEvent e{HostEvent::Step};
        e.length = length;
        e.point = h.odo.position; // the hook reports as the path hook has seen the message
        emit(e);
        // Without live_panel the reports leave the panel as it is until host_refresh_panel asks
        // for a repaint.
        if (h.options.live_panel) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case kPickReport: {
        // Lives on the stack: the event's title and pick point into it, so a sink that wants them
        // later has to copy them.
        PickRecord pick;
        pick.time = GetMessageTime();
        pick.window = wParam;
        if (wParam == GetDesktopWindow())
            std::snprintf(pick.title, sizeof pick.title, "(desktop)");
        else
            GetWindowText(wParam, pick.title, sizeof pick.title);
        GetClassName(wParam, pick.class_name, sizeof pick.class_name);
        GetWindowRect(wParam, &pick.rect);
        pick.x_window = winsys_foreign_id(wParam);
        pick.point = h.right_release;
        odometer_pick(h.odo, wParam, pick.title);
        HostEvent e{HostEvent::Pick};
        e.window = wParam;
        e.title = pick.title;
        e.pick = &pick;
        emit(e);
        // Tested after the sink has run, so a sink that calls host_set_rearm(false) already stops
        // the rearming for this pick.
        if (h.rearm) h.hook.SetChoose(0);
        if (h.options.live_panel) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        odometer_paint(h.odo, dc, client.right, client.bottom);
        EndPaint(hwnd, &ps);
        return 0;
    }
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

bool register_class(const char* name, WNDPROC proc, UINT style) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hbrBackground = GetStockObject(LTGRAY_BRUSH);
    wc.lpszClassName = name;
    return RegisterClass(&wc);
}

HWND make_window(const char* cls, const char* title, DWORD style, int16_t x, int16_t y,
                 int16_t width, int16_t height, HWND parent = 0) {
    return CreateWindow(cls, title, style | WS_VISIBLE, x, y, width, height, parent, 0, 0, nullptr);
}

// The window is returned even when the panel table is full; it would then paint without colour and
// label.
HWND make_panel(const char* title, DWORD style, int16_t x, int16_t y, int16_t width, int16_t height,
                COLORREF color, const char* text, HWND parent = 0) {
    HWND hwnd = make_window(kPanelClass, title, style, x, y, width, height, parent);
    if (hwnd && g_host->panel_count < 6)
        g_host->panels[g_host->panel_count++] = {hwnd, color, text};
    return hwnd;
}

// Stores each handle in h as soon as it is made, so that after a failure halfway host_stop can
// release the ones before it. Button i has type i + 1 and id kFirstButtonId + i: the last, i = 5,
// is type 6 at x = 10 + 5 * 56 = 290.
bool make_buttons(Host& h) {
    Krovetal& k = h.buttons;
    h.par = k.QZNEWPAR();
    if (!h.par || !k.QZINITPAR(h.par, 0, 0, 0, 0)) return false;
    for (int i = 0; i < kButtonCount; ++i) {
        int type = i + 1;
        h.up[i] = make_button_bitmap(type, false);
        h.down[i] = make_button_bitmap(type, true);
        h.child[i] = k.QZNEWCHILD();
        if (!h.up[i] || !h.down[i] || !h.child[i]) return false;
        if (!k.QZINITCHILD(h.child[i], static_cast<WORD>(type), QZ_ENABLED,
                           static_cast<WORD>(kFirstButtonId + i), h.up[i], h.down[i],
                           static_cast<int16_t>(kBarX + i * kBarPitch), kBarY, kButtonSize,
                           kButtonSize, 0) ||
            !k.QZADDCHILD(h.par, h.child[i]))
            return false;
    }
    return true;
}

} // namespace

// These names are also the ones parse_pick_mode accepts, so a new mode needs a case here and a
// place in the list there.
const char* pick_mode_name(PickMode mode) {
    switch (mode) {
    case PickMode::None:
        return "none";
    case PickMode::Plain:
        return "plain";
    case PickMode::Shift:
        return "shift";
    case PickMode::Ctrl:
        return "ctrl";
    case PickMode::Alt:
        return "alt";
    }
    return "?";
}

// The match is exact, case included. On false, *mode is left as it was.
bool parse_pick_mode(const char* text, PickMode* mode) {
    for (PickMode m :
         {PickMode::None, PickMode::Plain, PickMode::Shift, PickMode::Ctrl, PickMode::Alt})
        if (std::strcmp(text, pick_mode_name(m)) == 0) {
            *mode = m;
            return true;
        }
    return false;
}

// Starting again stops the running host first. Every failure path goes through host_stop, so after
// false there is no host at all.
bool host_start(const HostOptions& options) {
    if (g_host) host_stop();
    g_host = new Host;
    Host& h = *g_host;
    h.options = options;
    h.odo.dpi = options.dpi > 0 ? options.dpi : display_dpi();
    // The libraries come before the windows because main_proc calls into them for mouse messages
    // and painting.
    if (!load_krovetal(h.buttons) || !load_holmvera(h.hook)) {
        host_stop();
        return false;
    }
    if (!register_class(kMainClass, main_proc, CS_DBLCLKS) ||
        !register_class(kPanelClass, panel_proc, CS_DBLCLKS) ||
        !register_class(kControlClass, control_proc, CS_DBLCLKS)) {
        std::fprintf(stderr, "demo_host: cannot register the window classes\n");
        host_stop();
        return false;
    }

    HostWindows& w = h.w;
    w.main = make_window(kMainClass, "Demo host", WS_CAPTION, 16, 16, 360, 116);
    w.satellite[0] = make_panel("Satellite 1", WS_CAPTION, 16, 148, 176, 80, RGB(210, 230, 250),
                                "moves with the bar");
    w.satellite[1] = make_panel("Satellite 2", WS_CAPTION, 200, 148, 176, 80, RGB(250, 230, 210),
                                "moves with the bar");
    w.control = make_window(kControlClass, "Odometer", WS_CAPTION, 400, 16, 384, 116);
    if (options.other_application) {
        w.popup = make_panel("Palette", WS_POPUP | WS_CAPTION, 400, 160, 180, 150,
                             RGB(240, 240, 200), "another application");
        w.popup_child = make_panel("Swatch", WS_CHILD | WS_BORDER, 20, 30, 136, 80,
                                   RGB(120, 200, 160), "pop-up child", w.popup);
        w.overlapped = make_panel("Notes", WS_CAPTION, 600, 160, 184, 150, RGB(230, 230, 230),
                                  "another application");
        w.overlapped_child = make_panel("Page", WS_CHILD | WS_BORDER, 12, 30, 156, 84,
                                        RGB(255, 255, 255), "child", w.overlapped);
    }
    const bool others = !options.other_application ||
                        (w.popup && w.popup_child && w.overlapped && w.overlapped_child);
    if (!w.main || !w.satellite[0] || !w.satellite[1] || !w.control || !others ||
        !make_buttons(h)) {
        std::fprintf(stderr, "demo_host: cannot create the windows and buttons\n");
        host_stop();
        return false;
    }

    // The remaining slots stay zero and are free for host_join_group.
    h.group[0] = w.main;
    h.group[1] = w.satellite[0];
    h.group[2] = w.satellite[1];
    h.buttons.QZBUTTONMULTIPLEWINDOW(h.group);

    // Must precede the path hook: the newest hook runs first, and in the other order a pick could
    // be reported with the previous release's position.
    h.hook.InstallMouseHook(w.control);
    h.hook.SetHookVariables(static_cast<int16_t>(PickMode::None), 1, 0);
    h.path_hook = SetWindowsHookEx(WH_MOUSE, path_hook, 0, 0);
    if (!h.path_hook) {
        std::fprintf(stderr, "demo_host: cannot install the path hook\n");
        host_stop();
        return false;
    }
    wsim_run_until_idle();
    return true;
}

// Works on a host built only in part, as each handle is tested first. The order matters: the hooks
// go before the state they write to, buttons before the bitmaps they show, and windows before
// g_host, which their procedures still use while being destroyed.
void host_stop() {
    if (!g_host) return;
    Host& h = *g_host;
    if (h.path_hook) UnhookWindowsHookEx(h.path_hook);
    // A module handle means the whole import table was filled, because a failed load resets the
    // struct; the calls through it depend on this.
    if (h.hook.module) {
        h.hook.UninstallMouseHook();
        unload(h.hook);
    }
    if (h.buttons.module) {
        h.buttons.QZBUTTONINITVARIABELS();
        for (HGLOBAL c : h.child)
            if (c) h.buttons.QZDELETECHILD(c);
        if (h.par) h.buttons.QZDELETEPAR(h.par);
        unload(h.buttons);
    }
    // Top-level windows only: the two child windows are destroyed along with their parents.
    HWND tops[] = {h.w.main,    h.w.satellite[0], h.w.satellite[1],
                   h.w.control, h.w.popup,        h.w.overlapped};
    for (HWND t : tops)
        if (t) DestroyWindow(t);
    for (int i = 0; i < kButtonCount; ++i) {
        if (h.up[i]) DeleteObject(h.up[i]);
        if (h.down[i]) DeleteObject(h.down[i]);
    }
    // A class can go only once its windows are gone, and must go so that a later host_start can
    // register the same name.
    UnregisterClass(kMainClass, 0);
    UnregisterClass(kPanelClass, 0);
    UnregisterClass(kControlClass, 0);
    delete g_host;
    g_host = nullptr;
}

// The reference is valid until host_stop deletes the Host.
const HostWindows& host_windows() {
    return g_host->w;
}
const Odometer& host_odometer() {
    return g_host->odo;
}

void host_set_pick_mode(PickMode mode) {
    g_host->mode = mode;
    g_host->hook.SetHookVariables(static_cast<int16_t>(mode), 1, 0);
}

void host_set_rearm(bool rearm) {
    g_host->rearm = rearm;
}
// For a caller that has switched automatic rearming off and wants one more pick.
void host_rearm_now() {
    g_host->hook.SetChoose(0);
}

// The flag has to be cleared along with the invalidation, or the next WM_PAINT would skip the bar
// and the button would keep its old look.
void host_enable_button(WORD id, WORD enable) {
    g_host->buttons.QZSETCHILDENABLEDISABLE(g_host->par, id, enable);
    g_host->bar_painted = false;
    InvalidateRect(g_host->w.main, nullptr, FALSE);
}

// Since the slots have no gaps, a window already in the group is met before the first free slot
// and is refused. A zero handle matches that free slot and is refused too, as is any window once
// the group is full.
bool host_join_group(HWND hwnd) {
    Host& h = *g_host;
    for (HWND& slot : h.group) {
        if (slot == hwnd) return false;
        if (slot == 0) {
            slot = hwnd;
            h.buttons.QZBUTTONMULTIPLEWINDOW(h.group);
            return true;
        }
    }
    return false;
}

// In screen coordinates, with type counted from 1: type 4 starts at client x = 10 + 3 * 56 = 178.
// The type is not checked.
RECT host_button_rect(int type) {
    POINT p{static_cast<int16_t>(kBarX + (type - 1) * kBarPitch), kBarY};
    ClientToScreen(g_host->w.main, &p);
    return RECT{p.x, p.y, static_cast<int16_t>(p.x + kButtonSize),
                static_cast<int16_t>(p.y + kButtonSize)};
}

void host_refresh_panel() {
    InvalidateRect(g_host->w.control, nullptr, FALSE);
}

} // namespace demo
