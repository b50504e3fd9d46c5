// The connection to the X server: opening it, the screen the desktop covers
// and its density, and the wait in which every event is taken in.
#include "x11.h"

#include <iterator>
#include <utility>

#include <X11/Xutil.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdio>

namespace x11 {
namespace {

X11* g_self = nullptr; // for the error handlers
XErrorHandler g_previous_handler = nullptr;
XIOErrorHandler g_previous_io_handler = nullptr;

// Windows of other clients come and go under our feet: errors about a window
// that went (BadWindow and the like) are expected on our connections.
int on_error(Display* dpy, XErrorEvent* e) {
    if (g_self && (dpy == g_self->dpy || dpy == g_self->rec)) return 0;
    return g_previous_handler ? g_previous_handler(dpy, e) : 0;
}

bool ours(Display* dpy) {
    return g_self && (dpy == g_self->dpy || dpy == g_self->rec);
}

// The server went away.  Xlib's own handlers print and end the process; on our
// connections the core is told instead, by the wait.
int on_io_error(Display* dpy) {
    if (ours(dpy)) return 0;
    return g_previous_io_handler ? g_previous_io_handler(dpy) : 0;
}

void on_io_exit(Display* dpy, void* self) {
    auto* x = static_cast<X11*>(self);
    x->lost = true;
    display_wake(*x);
    // Xlib takes the display's lock for an exit handler, which is not meant to
    // return: let it go, or the other threads would wait on it for ever.
    XUnlockDisplay(dpy);
}

// The wait once the server is gone: the core hears it once, then only the wake
// and the timeout end a wait.
int lost_wait(X11& x, int32_t timeout_ms) {
    if (!x.lost_told) {
        x.lost_told = true;
        char why[160];
        std::snprintf(why, sizeof why, "the X server of \"%s\" went away", DisplayString(x.dpy));
        if (x.core->size >= offsetof(WinsysDriverCore, lost) + sizeof x.core->lost && x.core->lost)
            x.core->lost(why);
        else
            x.core->quit(1);
        return 0;
    }
    pollfd fd{x.wake_fd, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) > 0) {
        uint64_t count = 0;
        [[maybe_unused]] ssize_t got = read(x.wake_fd, &count, sizeof count);
    }
    return 0;
}

bool open_display(Display** out, char* why, size_t size) {
    const char* name = XDisplayName(nullptr);
    *out = XOpenDisplay(nullptr);
    if (*out) return true;
    if (!name || !*name)
        std::snprintf(why, size, "no X display: DISPLAY is not set");
    else
        std::snprintf(why, size, "cannot open the X display \"%s\"", name);
    return false;
}

void fit_screen(X11& x, WinsysDriverScreen* screen) {
    screen->width = clamp16(DisplayWidth(x.dpy, x.screen));
    screen->height = clamp16(DisplayHeight(x.dpy, x.screen));
}

// Refuses what the driver cannot show or measure, with the reason.
bool check_server(X11& x, char* error, size_t size) {
    if (DefaultDepth(x.dpy, x.screen) != 24 || x.visual->red_mask != 0xFF0000 ||
        x.visual->green_mask != 0xFF00 || x.visual->blue_mask != 0xFF) {
        std::snprintf(error, size, "the X screen of \"%s\" is not 24-bit true colour",
                      DisplayString(x.dpy));
        return false;
    }
    int event = 0, err = 0;
    int xi_major = 2, xi_minor = 2;
    if (!XQueryExtension(x.dpy, "XInputExtension", &x.xi_opcode, &event, &err) ||
        XIQueryVersion(x.dpy, &xi_major, &xi_minor) != Success || (xi_major == 2 && xi_minor < 2)) {
        std::snprintf(error, size, "the X server of \"%s\" has no XInput 2.2",
                      DisplayString(x.dpy));
        return false;
    }
    if (XQueryExtension(x.dpy, "XWAYLAND", &event, &event, &err))
        std::fprintf(stderr, "winsys x11: this is XWayland: only the windows of X clients are "
                             "seen and measured\n");
    return true;
}

void intern_atoms(X11& x) {
    Atoms& a = x.atoms;
    const std::pair<Atom*, const char*> wanted[] = {
        {&a.wm_state, "WM_STATE"},
        {&a.wm_name, "WM_NAME"},
        {&a.net_wm_name, "_NET_WM_NAME"},
        {&a.utf8, "UTF8_STRING"},
        {&a.wm_class, "WM_CLASS"},
        {&a.wm_protocols, "WM_PROTOCOLS"},
        {&a.wm_delete, "WM_DELETE_WINDOW"},
        {&a.wm_s0, "WM_S0"},
        {&a.net_moveresize, "_NET_MOVERESIZE_WINDOW"},
        {&a.net_wm_pid, "_NET_WM_PID"},
        {&a.motif_wm_hints, "_MOTIF_WM_HINTS"},
        {&a.net_wm_window_type, "_NET_WM_WINDOW_TYPE"},
        {&a.type_normal, "_NET_WM_WINDOW_TYPE_NORMAL"},
        {&a.type_dialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {&a.type_utility, "_NET_WM_WINDOW_TYPE_UTILITY"},
        {&a.net_wm_moveresize, "_NET_WM_MOVERESIZE"},
        {&a.net_wm_icon, "_NET_WM_ICON"},
    };
    constexpr int kCount = static_cast<int>(std::size(wanted));
    const char* names[kCount];
    Atom atoms[kCount];
    for (int i = 0; i < kCount; ++i) names[i] = wanted[i].second;
    XInternAtoms(x.dpy, const_cast<char**>(names), kCount, False, atoms);
    for (int i = 0; i < kCount; ++i) *wanted[i].first = atoms[i];
}

} // namespace

BOOL display_available(char* why, size_t size) {
    Display* dpy = nullptr;
    if (!open_display(&dpy, why, size)) return FALSE;
    XCloseDisplay(dpy);
    return TRUE;
}

void* display_open(const WinsysDriverCore* core, WinsysDriverScreen* screen, char* error,
                   size_t size) {
    if (!core || core->size < sizeof(WinsysDriverCore)) {
        std::snprintf(error, size, "winsys is too old for this driver");
        return nullptr;
    }
    XInitThreads(); // the grab's watchdog ungrabs from a thread of its own
    auto* x = new X11;
    x->core = core;
    if (!open_display(&x->dpy, error, size)) {
        delete x;
        return nullptr;
    }
    g_self = x;
    if (!g_previous_handler) g_previous_handler = XSetErrorHandler(on_error);
    if (!g_previous_io_handler) g_previous_io_handler = XSetIOErrorHandler(on_io_error);
    x->wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    XSetIOErrorExitHandler(x->dpy, on_io_exit, x);
    x->screen = DefaultScreen(x->dpy);
    x->root = RootWindow(x->dpy, x->screen);
    x->visual = DefaultVisual(x->dpy, x->screen);
    if (!check_server(*x, error, size)) {
        display_close(x);
        return nullptr;
    }
    intern_atoms(*x);
    keyboard_start(*x);
    cursor_start(*x);
    // A live manager owns WM_S0; its properties outlive it on the root.
    x->manager = XGetSelectionOwner(x->dpy, x->atoms.wm_s0) != None;
    if (!pointer_start(*x))
        std::fprintf(stderr,
                     "winsys x11: the X server of \"%s\" has no RECORD extension: "
                     "pointer positions are queried after each event and are "
                     "approximate\n",
                     DisplayString(x->dpy));
    XGCValues gv{};
    gv.graphics_exposures = False;
    x->gc = XCreateGC(x->dpy, x->root, GCGraphicsExposures, &gv);
    fit_screen(*x, screen);
    int mm = DisplayWidthMM(x->dpy, x->screen);
    screen->dpi = mm > 0 ? clamp16(std::lround(DisplayWidth(x->dpy, x->screen) * 25.4 / mm)) : 96;
    XFlush(x->dpy);
    return x;
}

Display* display_connect(X11& x) {
    Display* dpy = XOpenDisplay(DisplayString(x.dpy));
    if (dpy) XSetIOErrorExitHandler(dpy, on_io_exit, &x);
    return dpy;
}

void display_close(X11* x) {
    pointer_stop(*x);
    if (x->dpy) {
        cursor_stop(*x);
        host_windows_close(*x);
        if (x->gc) XFreeGC(x->dpy, x->gc);
        if (x->root_gc) XFreeGC(x->dpy, x->root_gc);
        XCloseDisplay(x->dpy);
    }
    if (x->wake_fd >= 0) close(x->wake_fd);
    if (g_self == x) g_self = nullptr;
    delete x;
}

int display_wait(X11& x, int32_t timeout_ms) {
    if (x.lost) return lost_wait(x, timeout_ms);
    pointer_set_waiting(x, true);
    if (!x.snapshot) take_snapshot(x);
    x.fed_record = false;
    x.fed = 0;
    int events = drain_events(x);
    bool more = pointer_take(x);
    if (events == 0 && !x.fed_record) {
        // The pointer's thread wakes us when the recording brings something.
        pollfd fds[2] = {{ConnectionNumber(x.dpy), POLLIN, 0}, {x.wake_fd, POLLIN, 0}};
        if (poll(fds, 2, timeout_ms) > 0) {
            if (fds[1].revents & POLLIN) {
                uint64_t count = 0;
                [[maybe_unused]] ssize_t got = read(x.wake_fd, &count, sizeof count);
            }
            drain_events(x);
            more = pointer_take(x);
        }
    }
    if (!more) more = pointer_follow(x);
    // Keys after the last recorded event wait while older pointer events do,
    // however late the pointer's thread reads them.
    if (!more && !x.keys.empty()) more = pointer_catch_up(x);
    if (!more) keyboard_feed_until(x, CurrentTime);
    pointer_set_waiting(x, false);
    if (x.lost) lost_wait(x, 0);
    return x.fed;
}

void display_wake(X11& x) {
    if (x.wake_fd < 0) return;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t put = write(x.wake_fd, &one, sizeof one);
}

void display_resize(X11& x, WinsysDriverScreen* screen) {
    fit_screen(x, screen);
}

} // namespace x11
