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

// ---- The stacking: the root's children bottom first.  A change tells the
// mirrors whose neighbour below it changed, a few at most, never all of them.

size_t index_of(const X11& x, XWindow w) {
    return static_cast<size_t>(std::find(x.stacking.begin(), x.stacking.end(), w) -
                               x.stacking.begin());
}

Top* top_at(X11& x, size_t i) {
    auto t = x.tops.find(x.stacking[i]);
    return t == x.tops.end() ? nullptr : &t->second;
}

// The handle of the nearest window below index i that has one, 0 at the bottom.
HWND handle_below(X11& x, size_t i) {
    while (i-- > 0)
        if (const Top* t = top_at(x, i); t && t->hwnd) return t->hwnd;
    return 0;
}

// The nearest window with a handle at or above index i hears of its neighbour
// below, if that changed; the host's own windows are the core's to stack.
void restack_from(X11& x, size_t i) {
    for (; i < x.stacking.size(); ++i) {
        Top* t = top_at(x, i);
        if (!t || !t->hwnd) continue;
        if (t->host) return;
        HWND above = handle_below(x, i);
        if (above != t->above) {
            t->above = above;
            x.core->foreign_restacked(t->hwnd, above);
        }
        return;
    }
}

// Out of the stacking, and the window that was above it told of its new neighbour.
void unstack(X11& x, XWindow w) {
    size_t i = index_of(x, w);
    if (i == x.stacking.size()) return;
    x.stacking.erase(x.stacking.begin() + static_cast<long>(i));
    restack_from(x, i);
}

// Into the stacking at index i: it and the window now above it hear of it.
void stack_at(X11& x, XWindow w, size_t i) {
    x.stacking.insert(x.stacking.begin() + static_cast<long>(i), w);
    restack_from(x, i);
    restack_from(x, i + 1);
}

// Directly above its sibling `above` (on top if we do not know it), or at the bottom.
void place_in_stacking(X11& x, XWindow w, XWindow above) {
    size_t i = index_of(x, w);
    const bool in_place =
        i < x.stacking.size() && (above ? i > 0 && x.stacking[i - 1] == above : i == 0);
    if (in_place) return; // a move or a resize: nothing to tell
    unstack(x, w);
    size_t at = 0;
    if (above) {
        at = index_of(x, above);
        at = at == x.stacking.size() ? at : at + 1;
    }
    stack_at(x, w, at);
}

// ---- The mirrors.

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

// The mirror of root child w goes; w stays in the stacking (a frame whose client went).
void forget_mirror(X11& x, XWindow w, Top& t) {
    const bool told = t.hwnd && !t.host;
    if (t.client) x.top_of_client.erase(t.client);
    if (told) x.core->foreign_destroyed(t.hwnd);
    t.hwnd = 0;
    t.client = 0;
    t.host = false;
    if (told) restack_from(x, index_of(x, w) + 1);
}

// Mirrors root child w, whose client is known: the window above it hears of it.
void mirror_client(X11& x, XWindow w, Top& t, const ClientSeen& client) {
    t.client = client.window;
    x.top_of_client[client.window] = w;
    if (client.window != w) {
        t.client_width = client.width;
        t.client_height = client.height;
    }
    t.title = client.title;
    t.net_name = client.net_name;
    t.rect = rect_of(t.x, t.y, t.width + 2 * t.border, t.height + 2 * t.border);
    t.visible = t.mapped;
    const size_t i = index_of(x, w);
    t.above = handle_below(x, i);
    WinsysDriverForeignWindow fw{client.window, client.cls.c_str(),       t.title.c_str(),
                                 t.rect,        t.visible ? TRUE : FALSE, t.above};
    t.hwnd = x.core->foreign_created(&fw);
    if (!t.hwnd) {
        x.top_of_client.erase(client.window); // the handle space is full
        return;
    }
    restack_from(x, i + 1);
}

// Finds the application's window of a child of the root and mirrors it.
void resolve(X11& x, XWindow w) {
    auto found = x.tops.find(w);
    if (found == x.tops.end()) return;
    Top& t = found->second;
    if (t.client) return;
    if (auto h = x.host_of.find(w); h != x.host_of.end()) {
        t.host = true;
        t.hwnd = h->second;
        restack_from(x, index_of(x, w) + 1);
        return;
    }
    ClientSeen client;
    client.window = w;
    if (x.manager) {
        client.window = find_client(x, w, 2);
        if (!client.window) return;
        if (auto h = x.host_of.find(client.window); h != x.host_of.end()) { // our window's frame
            t.client = client.window;
            t.host = true;
            t.hwnd = h->second;
            restack_from(x, index_of(x, w) + 1);
            return;
        }
        XWindowAttributes a;
        if (XGetWindowAttributes(x.dpy, client.window, &a)) {
            client.width = a.width + 2 * a.border_width;
            client.height = a.height + 2 * a.border_width;
        }
        XSelectInput(x.dpy, client.window, PropertyChangeMask);
    }
    Names has = names_listed(x, client.window);
    client.cls = class_of(x, client.window, has);
    client.title = title_of(x, client.window, has, &client.net_name);
    mirror_client(x, w, t, client);
}

void track(X11& x, XWindow w, int px, int py, int width, int height, int border, bool mapped) {
    if (x.tops.count(w)) return;
    Top t;
    t.x = px;
    t.y = py;
    t.width = width;
    t.height = height;
    t.border = border;
    t.mapped = mapped;
    x.tops[w] = t;
    x.stacking.push_back(w);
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
    forget_mirror(x, w, found->second);
    x.tops.erase(found);
    unstack(x, w);
}

} // namespace

void mirror_adopt(X11& x, XWindow w, const Top& geometry, const ClientSeen& client) {
    if (x.tops.count(w)) return;
    Top& t = x.tops[w] = geometry;
    x.stacking.push_back(w);
    if (auto h = x.host_of.find(client.window ? client.window : w); h != x.host_of.end()) {
        t.client = client.window;
        t.host = true;
        t.hwnd = h->second;
        return;
    }
    if (client.window) mirror_client(x, w, t, client);
}

// Events carry the serial of the last request the server had handled when it
// sent them: those from before the list are in it already.  They have all
// come by the time the list has, so the test ends with the snapshot.
bool before_snapshot(const X11& x, unsigned long serial) {
    return x.snapshot_pending &&
           static_cast<int32_t>(static_cast<uint32_t>(serial) - x.snapshot_serial) < 0;
}

void mirror_created(X11& x, const XCreateWindowEvent& e) {
    if (e.parent != x.root || before_snapshot(x, e.serial)) return;
    track(x, e.window, e.x, e.y, e.width, e.height, e.border_width, false);
}

void mirror_destroyed(X11& x, const XDestroyWindowEvent& e) {
    if (e.event == x.root) {
        if (!before_snapshot(x, e.serial)) untrack(x, e.window);
    } else if (auto c = x.top_of_client.find(e.window); c != x.top_of_client.end()) {
        XWindow top = c->second; // the application's window went; its frame follows
        forget_mirror(x, top, x.tops[top]);
    }
}

void mirror_reparented(X11& x, const XReparentEvent& r) {
    if (r.event == x.root) {
        if (before_snapshot(x, r.serial)) return;
        if (r.parent == x.root) {
            XWindowAttributes a;
            if (XGetWindowAttributes(x.dpy, r.window, &a))
                track(x, r.window, a.x, a.y, a.width, a.height, a.border_width,
                      a.map_state != IsUnmapped);
        } else if (x.tops.count(r.window)) {
            untrack(x, r.window); // into a frame: the frame stands for it now
        }
    } else if (x.tops.count(r.event)) {
        // A client came into this frame; the manager marks it with WM_STATE.
        if (!x.host_of.count(r.window)) XSelectInput(x.dpy, r.window, PropertyChangeMask);
        resolve(x, r.event);
    }
}

void mirror_mapped(X11& x, unsigned long serial, XWindow w, XWindow event, bool mapped) {
    if (event == x.root) {
        auto t = x.tops.find(w);
        if (t == x.tops.end() || before_snapshot(x, serial)) return;
        t->second.mapped = mapped;
        if (!t->second.hwnd) resolve(x, w);
        report_geometry(x, t->second);
    } else if (auto t = x.tops.find(event); t != x.tops.end() && !t->second.hwnd) {
        resolve(x, event);
    }
}

void mirror_configured(X11& x, const XConfigureEvent& c) {
    if (c.event == x.root) {
        auto t = x.tops.find(c.window);
        if (t == x.tops.end() || before_snapshot(x, c.serial)) return;
        Top& top = t->second;
        top.x = c.x;
        top.y = c.y;
        top.width = c.width;
        top.height = c.height;
        top.border = c.border_width;
        report_geometry(x, top);
        place_in_stacking(x, c.window, c.above);
    } else if (auto f = x.top_of_client.find(c.window); f != x.top_of_client.end()) {
        Top& top = x.tops[f->second]; // a client resized inside its frame
        top.client_width = c.width + 2 * c.border_width;
        top.client_height = c.height + 2 * c.border_width;
    }
}

void mirror_circulated(X11& x, const XCirculateEvent& e) {
    if (e.event != x.root || !x.tops.count(e.window) || before_snapshot(x, e.serial)) return;
    unstack(x, e.window);
    stack_at(x, e.window, e.place == PlaceOnTop ? x.stacking.size() : 0);
}

void mirror_property(X11& x, const XPropertyEvent& p) {
    if (p.atom == x.atoms.wm_state) {
        // A manager marked a client: the frame it is in mirrors now.
        if (x.top_of_client.count(p.window)) return;
        if (XWindow top = root_child_of(x, p.window); top && x.tops.count(top)) resolve(x, top);
        return;
    }
    if (p.atom != x.atoms.wm_name && p.atom != x.atoms.net_wm_name) return;
    auto f = x.top_of_client.find(p.window);
    if (f == x.top_of_client.end()) return;
    Top& t = x.tops[f->second];
    if (p.atom == x.atoms.wm_name && t.net_name && !t.renamed)
        return; // the title stands on _NET_WM_NAME
    if (!t.renamed) x.renamed.push_back(f->second);
    t.renamed = true;
}

void mirror_fetch_renamed(X11& x) {
    std::vector<XWindow> renamed;
    renamed.swap(x.renamed);
    for (XWindow top : renamed) {
        auto found = x.tops.find(top);
        if (found == x.tops.end()) continue; // gone meanwhile
        Top& t = found->second;
        t.renamed = false;
        if (!t.client || !t.hwnd || t.host) continue;
        // _NET_WM_NAME first; WM_NAME only while it stands alone.
        const Names has{true, true, false};
        std::string title = title_of(x, t.client, has, &t.net_name);
        if (title != t.title) {
            t.title = std::move(title);
            x.core->foreign_renamed(t.hwnd, t.title.c_str());
        }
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
