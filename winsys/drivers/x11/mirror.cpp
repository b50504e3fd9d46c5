// Other clients' top-level windows, mirrored as windows of the desktop: a
// snapshot of the root's children, then the root's structure and property
// events, so that each mirror's rectangle, visibility, title and place in the
// stacking follow the real window.
//
// With a window manager (an owner of WM_S0) a mirrored window is the client
// window that carries WM_STATE and its rectangle is its frame's; without one,
// it is the child of the root.
#include "x11.h"

namespace x11 {
namespace {

// The client window inside a frame: the frame itself or a descendant with WM_STATE.
XWindow find_client(X11& x, XWindow w, int depth) {
    if (x.host_of.count(w) || has_wm_state(x, w)) return w;
    if (depth == 0) return 0;
    XWindow root_return = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(x.dpy, w, &root_return, &parent, &children, &n)) return 0;
    XWindow found = 0;
    for (unsigned int i = n; i-- > 0 && !found;) found = find_client(x, children[i], depth - 1);
    if (children) XFree(children);
    return found;
}

// The child of the root that holds w (w itself if it is one), 0 if none.
XWindow root_child_of(X11& x, XWindow w) {
    for (int depth = 0; depth < 8 && w; ++depth) {
        XWindow root_return = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(x.dpy, w, &root_return, &parent, &children, &n)) return 0;
        if (children) XFree(children);
        if (parent == x.root) return w;
        w = parent;
    }
    return 0;
}

// The handle of the nearest window below `w` that has one, 0 at the bottom.
HWND handle_below(const X11& x, XWindow w) {
    auto at = std::find(x.stacking.begin(), x.stacking.end(), w);
    while (at != x.stacking.begin()) {
        --at;
        auto t = x.tops.find(*at);
        if (t != x.tops.end() && t->second.hwnd) return t->second.hwnd;
    }
    return 0;
}

// Every mirror whose neighbour below changed is told so, bottom first.
void restack_all(X11& x) {
    for (XWindow w : x.stacking) {
        Top& t = x.tops[w];
        if (!t.hwnd || t.host) continue;
        HWND above = handle_below(x, w);
        if (above != t.above) {
            t.above = above;
            x.core->foreign_restacked(t.hwnd, above);
        }
    }
}

void report_geometry(X11& x, Top& t) {
    if (!t.hwnd || t.host) return;
    RECT r = rect_of(t.x, t.y, t.width + 2 * t.border, t.height + 2 * t.border);
    if (own_request(t.asked, r)) {
        t.rect = r;
    } else if (!same_rect(r, t.rect)) {
        t.asked.clear(); // moved by someone else: that wins
        t.rect = r;
        x.core->foreign_moved(t.hwnd, &r);
    }
    if (t.mapped != t.visible) {
        t.visible = t.mapped;
        x.core->foreign_shown(t.hwnd, t.visible ? TRUE : FALSE);
    }
}

void forget_mirror(X11& x, Top& t) {
    if (t.client) x.top_of_client.erase(t.client);
    if (t.hwnd && !t.host) x.core->foreign_destroyed(t.hwnd);
    t.hwnd = 0;
    t.client = 0;
    t.host = false;
}

// Finds the application's window of a child of the root and mirrors it.
void resolve(X11& x, XWindow w) {
    auto found = x.tops.find(w);
    if (found == x.tops.end()) return;
    Top& t = found->second;
    if (t.client) return;
    XWindow client = 0;
    if (auto h = x.host_of.find(w); h != x.host_of.end()) {
        t.host = true;
        t.hwnd = h->second;
        return;
    }
    if (x.manager) {
        client = find_client(x, w, 2);
        if (!client) return;
        if (auto h = x.host_of.find(client); h != x.host_of.end()) { // our window's frame
            t.client = client;
            t.host = true;
            t.hwnd = h->second;
            return;
        }
        XWindowAttributes a;
        if (XGetWindowAttributes(x.dpy, client, &a)) {
            t.client_width = a.width + 2 * a.border_width;
            t.client_height = a.height + 2 * a.border_width;
        }
        XSelectInput(x.dpy, client, PropertyChangeMask);
    } else {
        client = w;
    }
    t.client = client;
    x.top_of_client[client] = w;
    Names has = names_listed(x, client);
    std::string cls = class_of(x, client, has);
    t.title = title_of(x, client, has, &t.net_name);
    t.rect = rect_of(t.x, t.y, t.width + 2 * t.border, t.height + 2 * t.border);
    t.visible = t.mapped;
    t.above = handle_below(x, w);
    WsForeignWindow fw{client, cls.c_str(), t.title.c_str(), t.rect, t.visible ? TRUE : FALSE,
                       t.above};
    t.hwnd = x.core->foreign_created(&fw);
    if (!t.hwnd) x.top_of_client.erase(client); // the handle space is full
}

void track(X11& x, XWindow w, int px, int py, int width, int height, int border, bool mapped,
           bool on_top) {
    if (x.tops.count(w)) return;
    Top t;
    t.x = px;
    t.y = py;
    t.width = width;
    t.height = height;
    t.border = border;
    t.mapped = mapped;
    x.tops[w] = t;
    if (on_top) x.stacking.push_back(w);
    // A frame's client comes into it later: watch its inside too.  Our own
    // windows keep the events they asked for.
    if (!x.host_of.count(w))
        XSelectInput(x.dpy, w,
                     x.manager ? PropertyChangeMask | SubstructureNotifyMask : PropertyChangeMask);
    resolve(x, w);
}

void untrack(X11& x, XWindow w) {
    auto found = x.tops.find(w);
    if (found == x.tops.end()) return;
    forget_mirror(x, found->second);
    x.tops.erase(found);
    x.stacking.erase(std::remove(x.stacking.begin(), x.stacking.end(), w), x.stacking.end());
    restack_all(x);
}

void place_in_stacking(X11& x, XWindow w, XWindow above) {
    auto& s = x.stacking;
    s.erase(std::remove(s.begin(), s.end(), w), s.end());
    // Directly above its sibling `above` (on top if we do not know it), or at the bottom.
    auto at = above ? std::find(s.begin(), s.end(), above) : s.begin();
    if (above && at != s.end()) ++at;
    s.insert(at, w);
}

} // namespace

// The root's children as they stand, taken under a server grab so that no
// change falls between the list and the events that follow it.
void take_snapshot(X11& x) {
    x.snapshot = true;
    XGrabServer(x.dpy);
    XSelectInput(x.dpy, x.root, SubstructureNotifyMask | PointerMotionMask);
    XWindow root_return = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(x.dpy, x.root, &root_return, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; ++i) x.stacking.push_back(children[i]);
        for (unsigned int i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(x.dpy, children[i], &a)) {
                x.stacking.erase(std::find(x.stacking.begin(), x.stacking.end(), children[i]));
                continue;
            }
            track(x, children[i], a.x, a.y, a.width, a.height, a.border_width,
                  a.map_state != IsUnmapped, false);
        }
        if (children) XFree(children);
    }
    XUngrabServer(x.dpy);
    XFlush(x.dpy);
    restack_all(x);
}

void mirror_created(X11& x, const XCreateWindowEvent& e) {
    if (e.parent == x.root)
        track(x, e.window, e.x, e.y, e.width, e.height, e.border_width, false, true);
    restack_all(x);
}

void mirror_destroyed(X11& x, const XDestroyWindowEvent& e) {
    if (e.event == x.root) {
        untrack(x, e.window);
    } else if (auto c = x.top_of_client.find(e.window); c != x.top_of_client.end()) {
        forget_mirror(x, x.tops[c->second]); // the application's window went; its frame follows
    }
}

void mirror_reparented(X11& x, const XReparentEvent& r) {
    if (r.event == x.root) {
        if (r.parent == x.root) {
            XWindowAttributes a;
            if (XGetWindowAttributes(x.dpy, r.window, &a))
                track(x, r.window, a.x, a.y, a.width, a.height, a.border_width,
                      a.map_state != IsUnmapped, true);
            restack_all(x);
        } else if (x.tops.count(r.window)) {
            untrack(x, r.window); // into a frame: the frame stands for it now
        }
    } else if (x.tops.count(r.event)) {
        // A client came into this frame; the manager marks it with WM_STATE.
        if (!x.host_of.count(r.window)) XSelectInput(x.dpy, r.window, PropertyChangeMask);
        resolve(x, r.event);
        restack_all(x);
    }
}

void mirror_mapped(X11& x, XWindow w, XWindow event, bool mapped) {
    if (event == x.root) {
        auto t = x.tops.find(w);
        if (t == x.tops.end()) return;
        t->second.mapped = mapped;
        if (!t->second.hwnd) {
            resolve(x, w);
            restack_all(x);
        }
        report_geometry(x, t->second);
    } else if (x.tops.count(event) && !x.tops[event].hwnd) {
        resolve(x, event);
        restack_all(x);
    }
}

void mirror_configured(X11& x, const XConfigureEvent& c) {
    if (c.event == x.root) {
        auto t = x.tops.find(c.window);
        if (t == x.tops.end()) return;
        Top& top = t->second;
        top.x = c.x;
        top.y = c.y;
        top.width = c.width;
        top.height = c.height;
        top.border = c.border_width;
        report_geometry(x, top);
        place_in_stacking(x, c.window, c.above);
        restack_all(x);
    } else if (auto f = x.top_of_client.find(c.window); f != x.top_of_client.end()) {
        Top& top = x.tops[f->second]; // a client resized inside its frame
        top.client_width = c.width + 2 * c.border_width;
        top.client_height = c.height + 2 * c.border_width;
    }
}

void mirror_circulated(X11& x, const XCirculateEvent& e) {
    if (e.event != x.root || !x.tops.count(e.window)) return;
    auto& s = x.stacking;
    s.erase(std::remove(s.begin(), s.end(), e.window), s.end());
    if (e.place == PlaceOnTop)
        s.push_back(e.window);
    else
        s.insert(s.begin(), e.window);
    restack_all(x);
}

void mirror_property(X11& x, const XPropertyEvent& p) {
    if (p.atom == x.atoms.wm_state) {
        // A manager marked a client: the frame it is in mirrors now.
        if (x.top_of_client.count(p.window)) return;
        if (XWindow top = root_child_of(x, p.window); top && x.tops.count(top)) {
            resolve(x, top);
            restack_all(x);
        }
        return;
    }
    if (p.atom != x.atoms.wm_name && p.atom != x.atoms.net_wm_name) return;
    auto f = x.top_of_client.find(p.window);
    if (f == x.top_of_client.end()) return;
    Top& t = x.tops[f->second];
    Names has;
    if (p.atom == x.atoms.net_wm_name)
        has.net_name = p.state == PropertyNewValue;
    else if (t.net_name)
        return; // the title stands on _NET_WM_NAME
    else
        has = Names{false, p.state == PropertyNewValue, false};
    std::string title = title_of(x, p.window, has, &t.net_name);
    if (title != t.title && t.hwnd) {
        t.title = title;
        x.core->foreign_renamed(t.hwnd, t.title.c_str());
    }
}

bool mirror_at(X11& x, XWindow root_child, HWND* hwnd) {
    auto t = x.tops.find(root_child);
    if (t == x.tops.end() || !t->second.hwnd || t->second.host) return false;
    *hwnd = t->second.hwnd;
    return true;
}

BOOL mirror_move(X11& x, uint64_t id, const RECT& rect) {
    auto f = x.top_of_client.find(static_cast<XWindow>(id));
    if (f == x.top_of_client.end()) return FALSE;
    Top& t = x.tops[f->second];
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (!x.manager) {
        int inner_w = width - 2 * t.border, inner_h = height - 2 * t.border;
        if (inner_w < 1 || inner_h < 1) return FALSE;
        XMoveResizeWindow(x.dpy, t.client, rect.left, rect.top, static_cast<unsigned>(inner_w),
                          static_cast<unsigned>(inner_h));
    } else {
        // The frame's top-left corner to (left, top), the client sized so that
        // the frame covers the rest: through the manager, which owns the frame.
        int frame_w = t.width + 2 * t.border, frame_h = t.height + 2 * t.border;
        int client_w = width - (frame_w - t.client_width);
        int client_h = height - (frame_h - t.client_height);
        if (client_w < 1 || client_h < 1) return FALSE;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = t.client;
        e.xclient.message_type = x.atoms.net_moveresize;
        e.xclient.format = 32;
        // North-west gravity, x, y, width and height given, from a pager (2).
        e.xclient.data.l[0] = NorthWestGravity | (0xF << 8) | (2 << 12);
        e.xclient.data.l[1] = rect.left;
        e.xclient.data.l[2] = rect.top;
        e.xclient.data.l[3] = client_w;
        e.xclient.data.l[4] = client_h;
        XSendEvent(x.dpy, x.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    }
    remember_asked(t.asked, rect);
    XFlush(x.dpy);
    return TRUE;
}

} // namespace x11
