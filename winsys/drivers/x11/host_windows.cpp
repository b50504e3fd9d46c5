// The host's own top-level windows, each a real X window: made where the host
// put it, shown its part of the composed desktop where that changed, and
// placed again when a window manager or another client moves it.
#include "x11.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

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

XWindow create_window(X11& x, const WsDriverWindow& w) {
    XSetWindowAttributes a{};
    a.background_pixmap = None; // what was there stays until the pixels come
    a.event_mask = ExposureMask | StructureNotifyMask;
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
    XClassHint cls{const_cast<char*>("winsys"), const_cast<char*>("Winsys")};
    XSetClassHint(x.dpy, xw, &cls);
    XSetWMProtocols(x.dpy, xw, &x.atoms.wm_delete, 1);
    cursor_define(x, xw);
    return xw;
}

void present_window(X11& x, const HostWindow& hw, const WsDriverFrame& f, XImage* image) {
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
    }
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
    // A framed window's real events give its place in the frame; the
    // manager's synthetic ones give it on the screen.
    if (hw.framed && !e.send_event) return;
    RECT r = rect_of(e.x, e.y, e.width, e.height);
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

void host_present(X11& x, const WsDriverFrame& f) {
    XImage* image = XCreateImage(
        x.dpy, x.visual, 24, ZPixmap, 0, reinterpret_cast<char*>(const_cast<uint32_t*>(f.pixels)),
        static_cast<unsigned>(f.width), static_cast<unsigned>(f.height), 32, f.stride * 4);
    if (!image) return;
    for (auto& [hwnd, hw] : x.hosts)
        if (hw.mapped && hw.xw) present_window(x, hw, f, image);
    image->data = nullptr; // the core's pixels
    XDestroyImage(image);
    // Shown when present returns: a client on another connection (a screenshot,
    // a test) reads what was presented, and a host that paints faster than the
    // server draws waits for it instead of queueing frames.
    XSync(x.dpy, False);
}

void host_window_changed(X11& x, const WsDriverWindow& w) {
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
    if (!same_rect(hw.rect, w.rect)) {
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
    bool visible = w.visible != FALSE;
    if (visible != hw.mapped) {
        hw.mapped = visible;
        if (visible)
            XMapRaised(x.dpy, hw.xw);
        else
            XUnmapWindow(x.dpy, hw.xw);
    }
    const bool focused = visible && (w.state & WSDRV_WINDOW_FOCUSED);
    if (focused && !(hw.state & WSDRV_WINDOW_FOCUSED)) hw.wants_focus = true;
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
