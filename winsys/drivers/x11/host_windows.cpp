// The host's own top-level windows, each a real X window: made where the host
// put it, shown its part of the composed desktop where that changed, and
// placed again when a window manager or another client moves it.
#include "x11.h"

#include <winsys/classic.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <vector>

namespace x11 {
namespace {

void set_title(X11& x, XWindow w, const std::string& title) {
    XChangeProperty(x.dpy, w, x.atoms.net_wm_name, x.atoms.utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    // WM_NAME in plain STRING when it can be, which every client reads.
    bool ascii = std::all_of(title.begin(), title.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    XChangeProperty(x.dpy, w, x.atoms.wm_name, ascii ? XA_STRING : x.atoms.utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
}

// Whose window it is, as a manager and a user's tools tell hosts apart: the
// program's file name as the instance and, capitalised, as the class; its
// process and machine.
void set_identity(X11& x, XWindow xw) {
    std::string instance = program_invocation_short_name;
    if (instance.empty()) instance = "winsys";
    std::string cls = instance;
    cls[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(cls[0])));
    XClassHint hint{instance.data(), cls.data()};
    XSetClassHint(x.dpy, xw, &hint);
    const long pid = getpid();
    XChangeProperty(x.dpy, xw, x.atoms.net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        char* list[] = {host};
        XTextProperty text{};
        if (XStringListToTextProperty(list, 1, &text)) {
            XSetWMClientMachine(x.dpy, xw, &text);
            XFree(text.value);
        }
    }
    // One frame: winsys draws the old system's, so the manager draws none.
    constexpr long kDecorations = 1L << 1;
    const long motif[5] = {kDecorations, 0, 0, 0, 0};
    XChangeProperty(x.dpy, xw, x.atoms.motif_wm_hints, x.atoms.motif_wm_hints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);
}

// What kind of window it is: a pop-up without a caption is a utility (a
// palette, a lens), an owned window with one a dialog; owned windows stay
// with their owner.
void set_kind(X11& x, XWindow xw, const WinsysDriverWindow& w) {
    const bool caption = (w.style & WS_CAPTION) == WS_CAPTION;
    const Atom type = (w.style & WS_POPUP) && !caption ? x.atoms.type_utility
                      : w.owner && caption             ? x.atoms.type_dialog
                                                       : x.atoms.type_normal;
    XChangeProperty(x.dpy, xw, x.atoms.net_wm_window_type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    if (!w.owner) return;
    auto owner = x.hosts.find(w.owner);
    if (owner != x.hosts.end() && owner->second.xw)
        XSetTransientForHint(x.dpy, xw, owner->second.xw);
}

XWindow create_window(X11& x, const WinsysDriverWindow& w) {
    XSetWindowAttributes a{};
    a.background_pixmap = None; // what was there stays until the pixels come
    // The buttons only so that a press here, a manager's replayed one too, makes
    // the server's own grab for this connection until the release: the drag
    // stays ours while the capture's grab is still to come.  RECORD tells the
    // buttons; these events are dropped.
    a.event_mask = ExposureMask | StructureNotifyMask | PropertyChangeMask | KeyPressMask |
                   KeyReleaseMask | FocusChangeMask | ButtonPressMask | ButtonReleaseMask;
    a.bit_gravity = NorthWestGravity;
    int width = std::max(1, w.rect.right - w.rect.left);
    int height = std::max(1, w.rect.bottom - w.rect.top);
    XWindow xw =
        XCreateWindow(x.dpy, x.root, w.rect.left, w.rect.top, width, height, 0, CopyFromParent,
                      InputOutput, x.visual, CWBackPixmap | CWEventMask | CWBitGravity, &a);
    // Exactly where the host put it: a manager frames it around that place.
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = USPosition | USSize | PWinGravity;
    hints->x = w.rect.left;
    hints->y = w.rect.top;
    hints->width = width;
    hints->height = height;
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(x.dpy, xw, hints);
    XFree(hints);
    set_identity(x, xw);
    set_kind(x, xw, w);
    if (w.icon && w.icon_width > 0 && w.icon_height > 0) {
        // Width, height, then the pixels, each a CARDINAL: a long to Xlib.
        std::vector<long> icon{w.icon_width, w.icon_height};
        const size_t n = static_cast<size_t>(w.icon_width) * static_cast<size_t>(w.icon_height);
        icon.insert(icon.end(), w.icon, w.icon + n);
        XChangeProperty(x.dpy, xw, x.atoms.net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(icon.data()),
                        static_cast<int>(icon.size()));
    }
    XSetWMProtocols(x.dpy, xw, &x.atoms.wm_delete, 1);
    cursor_define(x, xw);
    return xw;
}

// How many rectangles it put on the window.
int present_window(X11& x, const HostWindow& hw, const WinsysDriverFrame& f, XImage* image) {
    int put = 0;
    for (int32_t i = 0; i < f.count; ++i) {
        const RECT& d = f.rects[i];
        int left = std::max<int>(d.left, hw.rect.left), top = std::max<int>(d.top, hw.rect.top);
        int right = std::min<int>({d.right, hw.rect.right, f.width});
        int bottom = std::min<int>({d.bottom, hw.rect.bottom, f.height});
        left = std::max(left, 0);
        top = std::max(top, 0);
        if (left >= right || top >= bottom) continue;
        XPutImage(x.dpy, hw.xw, x.gc, image, left, top, left - hw.rect.left, top - hw.rect.top,
                  static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top));
        ++put;
    }
    return put;
}

} // namespace

HostWindow* host_by_x(X11& x, XWindow w) {
    auto h = x.host_of.find(w);
    if (h == x.host_of.end()) return nullptr;
    auto found = x.hosts.find(h->second);
    return found == x.hosts.end() ? nullptr : &found->second;
}

// A host window's new place: our own request coming back, or a manager's move.
void host_configured(X11& x, const XConfigureEvent& e) {
    auto h = x.host_of.find(e.window);
    if (h == x.host_of.end()) return;
    HostWindow& hw = x.hosts[h->second];
    if (hw.iconified) return; // the core has it at its icon's place
    // A framed window's real events give its place in the frame, which the
    // screen's is asked for; the manager's synthetic ones give it on the screen.
    int x_on_screen = e.x, y_on_screen = e.y;
    XWindow child = 0;
    if (hw.framed && !e.send_event &&
        !XTranslateCoordinates(x.dpy, e.window, x.root, 0, 0, &x_on_screen, &y_on_screen, &child))
        return;
    RECT r = rect_of(x_on_screen, y_on_screen, e.width, e.height);
    if (own_request(hw.asked, r)) return;
    hw.asked.clear();
    if (same_rect(r, hw.rect)) return;
    hw.rect = r;
    x.core->window_placed(h->second, &r);
}

void host_exposed(X11& x, const XExposeEvent& e) {
    if (HostWindow* hw = host_by_x(x, e.window)) {
        RECT r = rect_of(hw->rect.left + e.x, hw->rect.top + e.y, e.width, e.height);
        x.core->damage(&r);
    }
}

void host_reparented(X11& x, HostWindow& hw, const XReparentEvent& e) {
    hw.framed = e.parent != x.root;
}

namespace {
// The server's focus follows the core's, once the window can take it: a
// window not yet mapped on the server would refuse it.
void follow_focus(X11& x, HostWindow& hw) {
    if (!hw.wants_focus || !hw.viewable || !hw.xw) return;
    hw.wants_focus = false;
    XSetInputFocus(x.dpy, hw.xw, RevertToParent, CurrentTime);
}
} // namespace

void host_mapped(X11& x, HostWindow& hw, bool mapped) {
    hw.viewable = mapped;
    follow_focus(x, hw);
    XFlush(x.dpy);
}

void host_destroyed_by_other(X11& x, XWindow w) {
    HostWindow* hw = host_by_x(x, w);
    if (!hw) return;
    hw->xw = 0;
    x.core->close_window(x.host_of[w]);
    x.host_of.erase(w);
}

void host_close_asked(X11& x, const XClientMessageEvent& e) {
    if (e.message_type == x.atoms.wm_protocols &&
        static_cast<Atom>(e.data.l[0]) == x.atoms.wm_delete)
        if (auto h = x.host_of.find(e.window); h != x.host_of.end())
            x.core->close_window(h->second);
}

// A manager iconified or restored the window: by the user's doing, unless it
// is what we asked for.
void host_state_changed(X11& x, HostWindow& hw, HWND hwnd) {
    if (!hw.xw) return;
    const int state = wm_state_of(x, hw.xw);
    if (state != NormalState && state != IconicState) return;
    if (hw.awaited_state != -1) {
        if (state == hw.awaited_state) hw.awaited_state = -1;
        return;
    }
    const bool iconic = state == IconicState;
    if (iconic == hw.iconified) return;
    hw.iconified = iconic;
    x.core->system_command(hwnd, iconic ? SC_MINIMIZE : SC_RESTORE);
}

// The manager moves or sizes the window as its own frame would, snapping and
// all; the button's grab passes to it.
BOOL host_move_resize(X11& x, HWND hwnd, uint16_t edge, int16_t at_x, int16_t at_y) {
    auto found = x.hosts.find(hwnd);
    if (!x.manager || found == x.hosts.end() || !found->second.xw || edge > 8) return FALSE;
    // WMSZ_LEFT .. WMSZ_BOTTOMRIGHT, and the caption, as the manager names them.
    constexpr long kDirection[] = {8, 7, 3, 1, 0, 2, 5, 6, 4};
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = found->second.xw;
    e.xclient.message_type = x.atoms.net_wm_moveresize;
    e.xclient.format = 32;
    e.xclient.data.l[0] = at_x;
    e.xclient.data.l[1] = at_y;
    e.xclient.data.l[2] = kDirection[edge];
    e.xclient.data.l[3] = Button1;
    e.xclient.data.l[4] = 1; // a normal application
    XUngrabPointer(x.dpy, CurrentTime);
    XSendEvent(x.dpy, x.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(x.dpy);
    return TRUE;
}

void host_present(X11& x, const WinsysDriverFrame& f) {
    XImage* image = XCreateImage(
        x.dpy, x.visual, 24, ZPixmap, 0, reinterpret_cast<char*>(const_cast<uint32_t*>(f.pixels)),
        static_cast<unsigned>(f.width), static_cast<unsigned>(f.height), 32, f.stride * 4);
    if (!image) return;
    int put = 0;
    for (auto& [hwnd, hw] : x.hosts)
        if (hw.mapped && hw.xw && !hw.iconified) put += present_window(x, hw, f, image);
    image->data = nullptr; // the core's pixels
    XDestroyImage(image);
    // Shown when present returns: a client on another connection (a screenshot,
    // a test) reads what was presented, and a host that paints faster than the
    // server draws waits for it instead of queueing frames.  Damage that fell
    // on none of the host's windows (another client's window moved over the
    // bare desktop) put nothing to wait for.
    if (put > 0) XSync(x.dpy, False);
}

void host_window_changed(X11& x, const WinsysDriverWindow& w) {
    auto found = x.hosts.find(w.hwnd);
    if (found == x.hosts.end()) {
        HostWindow hw;
        hw.xw = create_window(x, w);
        hw.rect = w.rect;
        hw.title = w.title ? w.title : "";
        set_title(x, hw.xw, hw.title);
        found = x.hosts.emplace(w.hwnd, hw).first;
        x.host_of[hw.xw] = w.hwnd;
    }
    HostWindow& hw = found->second;
    if (!hw.xw) return; // destroyed by another client; the host is being told
    const bool visible = w.visible != FALSE;
    // Under a manager a minimized window is its icon, not a window at the
    // core's icon box; mapping it again restores it.
    const bool iconic = x.manager && visible && (w.state & WINSYS_DRIVER_WINDOW_ICONIC);
    if (!iconic && !same_rect(hw.rect, w.rect)) {
        hw.rect = w.rect;
        remember_asked(hw.asked, w.rect);
        XMoveResizeWindow(x.dpy, hw.xw, w.rect.left, w.rect.top,
                          static_cast<unsigned>(std::max(1, w.rect.right - w.rect.left)),
                          static_cast<unsigned>(std::max(1, w.rect.bottom - w.rect.top)));
    }
    std::string title = w.title ? w.title : "";
    if (title != hw.title) {
        hw.title = title;
        set_title(x, hw.xw, title);
    }
    if (visible != hw.mapped || iconic != hw.iconified) {
        const bool was_mapped = hw.mapped;
        hw.mapped = visible;
        hw.iconified = iconic;
        hw.awaited_state = !visible ? -1 : iconic ? IconicState : NormalState;
        if (!visible) {
            // Withdrawn, which an iconified window (already unmapped) also needs told.
            if (x.manager)
                XWithdrawWindow(x.dpy, hw.xw, x.screen);
            else
                XUnmapWindow(x.dpy, hw.xw);
        } else if (iconic && was_mapped) {
            XIconifyWindow(x.dpy, hw.xw, x.screen);
        } else {
            XWMHints hints{};
            hints.flags = StateHint;
            hints.initial_state = iconic ? IconicState : NormalState;
            XSetWMHints(x.dpy, hw.xw, &hints);
            XMapRaised(x.dpy, hw.xw);
        }
    }
    const bool focused = visible && (w.state & WINSYS_DRIVER_WINDOW_FOCUSED);
    if (focused && !(hw.state & WINSYS_DRIVER_WINDOW_FOCUSED)) hw.wants_focus = true;
    if (!focused) hw.wants_focus = false;
    hw.state = visible ? w.state : 0;
    follow_focus(x, hw);
    XFlush(x.dpy);
}

void host_window_destroyed(X11& x, HWND hwnd) {
    auto found = x.hosts.find(hwnd);
    if (found == x.hosts.end()) return;
    if (found->second.xw) {
        x.host_of.erase(found->second.xw);
        XDestroyWindow(x.dpy, found->second.xw);
        XFlush(x.dpy);
    }
    x.hosts.erase(found);
}

void host_windows_close(X11& x) {
    for (auto& [hwnd, hw] : x.hosts)
        if (hw.xw) XDestroyWindow(x.dpy, hw.xw);
}

} // namespace x11
