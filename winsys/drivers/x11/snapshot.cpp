// The first view of other clients' windows, taken without holding the server.
//
// The root's structure events are selected before its children are listed, so
// every change after the list comes as an event; the events from before it are
// in the list already, and the mirror skips them by their serial.  Each
// window's property changes are selected before its names are fetched, so a
// rename in between comes as an event too.  The windows' attributes and names
// are asked for in batches whose requests share one round trip (libxcb's
// cookies), and no other client waits long behind one batch.  With a window
// manager, each frame's client is found the same way, level by level.
#include "x11.h"

#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace x11 {
namespace {

constexpr size_t kBatch = 500; // windows whose requests share a round trip

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

// A reply, or null for a window that went meanwhile; the error is dropped.
template <class T, class Cookie>
Reply<T> take(xcb_connection_t* c, T* (*fetch)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
              Cookie cookie) {
    xcb_generic_error_t* error = nullptr;
    Reply<T> r(fetch(c, cookie, &error));
    std::free(error);
    return r;
}

// Sends the requests of each batch of n items, then takes their replies.
template <class Send, class Take> void in_batches(size_t n, Send send, Take take_replies) {
    for (size_t begin = 0; begin < n; begin += kBatch) {
        const size_t end = std::min(n, begin + kBatch);
        for (size_t i = begin; i < end; ++i) send(i);
        for (size_t i = begin; i < end; ++i) take_replies(i);
    }
}

xcb_get_property_cookie_t ask_property(xcb_connection_t* c, XWindow w, Atom name, long length) {
    return xcb_get_property(c, 0, static_cast<xcb_window_t>(w), static_cast<xcb_atom_t>(name),
                            XCB_GET_PROPERTY_TYPE_ANY, 0, static_cast<uint32_t>(length));
}

Property property_of(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    Property p;
    auto r = take(c, xcb_get_property_reply, cookie);
    if (!r || r->type == XCB_NONE) return p;
    p.present = true;
    p.type = r->type;
    if (r->format == 8)
        p.value.assign(static_cast<const char*>(xcb_get_property_value(r.get())),
                       static_cast<size_t>(xcb_get_property_value_length(r.get())));
    return p;
}

std::vector<XWindow> children_of(xcb_connection_t* c, xcb_query_tree_cookie_t cookie) {
    std::vector<XWindow> out;
    if (auto r = take(c, xcb_query_tree_reply, cookie)) {
        const xcb_window_t* kids = xcb_query_tree_children(r.get());
        out.assign(kids, kids + xcb_query_tree_children_length(r.get()));
    }
    return out;
}

void select_events(xcb_connection_t* c, XWindow w, uint32_t mask) {
    xcb_change_window_attributes(c, static_cast<xcb_window_t>(w), XCB_CW_EVENT_MASK, &mask);
}

// The names of a client window.
struct NameCookies {
    xcb_get_property_cookie_t net_name, wm_name, wm_class;
};

// Asked once the window's property changes are selected, so that no rename is lost.
NameCookies ask_names(X11& x, xcb_connection_t* c, XWindow w) {
    return NameCookies{ask_property(c, w, x.atoms.net_wm_name, kPropertyLongs),
                       ask_property(c, w, x.atoms.wm_name, kPropertyLongs),
                       ask_property(c, w, x.atoms.wm_class, kPropertyLongs)};
}

void take_names(X11& x, xcb_connection_t* c, const NameCookies& k, ClientSeen* client) {
    Property net = property_of(c, k.net_name), wm = property_of(c, k.wm_name);
    client->title = title_from(x, net, wm, &client->net_name);
    client->cls = class_from(property_of(c, k.wm_class));
}

// A child of the root as the snapshot finds it.
struct Seen {
    XWindow window = 0;
    Top top; // its geometry and map state
    bool alive = false;
    bool marked = false;         // with a manager: it carries WM_STATE itself
    std::vector<XWindow> inside; // with a manager: its children, bottom first
    ClientSeen client;           // window 0 until found
};

// Geometry and map state of every child; without a manager, each is its own
// client, named at once.
void take_children(X11& x, xcb_connection_t* c, std::vector<Seen>& seen) {
    struct Cookies {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_get_property_cookie_t state;
        xcb_query_tree_cookie_t tree;
        NameCookies names;
    };
    std::vector<Cookies> k(seen.size());
    const uint32_t mask =
        XCB_EVENT_MASK_PROPERTY_CHANGE | (x.manager ? XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY : 0);
    in_batches(
        seen.size(),
        [&](size_t i) {
            const XWindow w = seen[i].window;
            const bool ours = x.host_of.count(w) != 0;
            if (!ours) select_events(c, w, mask);
            k[i].attributes = xcb_get_window_attributes(c, static_cast<xcb_window_t>(w));
            k[i].geometry = xcb_get_geometry(c, static_cast<xcb_drawable_t>(w));
            if (ours) return;
            if (x.manager) {
                k[i].state = ask_property(c, w, x.atoms.wm_state, 0);
                k[i].tree = xcb_query_tree(c, static_cast<xcb_window_t>(w));
            } else {
                k[i].names = ask_names(x, c, w);
            }
        },
        [&](size_t i) {
            Seen& s = seen[i];
            const bool ours = x.host_of.count(s.window) != 0;
            auto a = take(c, xcb_get_window_attributes_reply, k[i].attributes);
            auto g = take(c, xcb_get_geometry_reply, k[i].geometry);
            if (a && g) {
                s.alive = true;
                s.top.x = g->x;
                s.top.y = g->y;
                s.top.width = g->width;
                s.top.height = g->height;
                s.top.border = g->border_width;
                s.top.mapped = a->map_state != XCB_MAP_STATE_UNMAPPED;
            }
            if (ours) {
                s.client.window = s.window;
                return;
            }
            if (x.manager) {
                s.marked = property_of(c, k[i].state).present;
                s.inside = children_of(c, k[i].tree);
                if (s.marked) s.client.window = s.window;
            } else {
                s.client.window = s.window;
                take_names(x, c, k[i].names, &s.client);
            }
            if (!s.alive) s.client.window = 0;
        });
}

// With a manager: the client inside each frame, as a manager nests them (a
// child, or a child's child, that carries WM_STATE, the topmost first), asked
// of every frame one level at a time.
void find_clients(X11& x, xcb_connection_t* c, std::vector<Seen>& seen) {
    struct Level {
        size_t frame = 0; // index into seen
        XWindow window = 0;
        bool marked = false;
        std::vector<XWindow> inside;
        size_t below_begin = 0, below_end = 0; // its children's range in the next level
    };
    auto level_of = [](size_t frame, XWindow w) {
        Level l;
        l.frame = frame;
        l.window = w;
        return l;
    };
    auto look = [&](std::vector<Level>& level, bool deeper) {
        std::vector<xcb_get_property_cookie_t> state(level.size());
        std::vector<xcb_query_tree_cookie_t> tree(level.size());
        in_batches(
            level.size(),
            [&](size_t i) {
                const XWindow w = level[i].window;
                if (x.host_of.count(w)) return;
                state[i] = ask_property(c, w, x.atoms.wm_state, 0);
                if (deeper) tree[i] = xcb_query_tree(c, static_cast<xcb_window_t>(w));
            },
            [&](size_t i) {
                Level& l = level[i];
                l.marked = x.host_of.count(l.window) || property_of(c, state[i]).present;
                if (deeper && !x.host_of.count(l.window)) l.inside = children_of(c, tree[i]);
            });
    };
    std::vector<Level> first, second;
    for (size_t f = 0; f < seen.size(); ++f)
        if (seen[f].alive && !seen[f].client.window)
            for (size_t j = seen[f].inside.size(); j-- > 0;)
                first.push_back(level_of(f, seen[f].inside[j]));
    look(first, true);
    for (Level& l : first) {
        l.below_begin = second.size();
        if (!l.marked)
            for (size_t j = l.inside.size(); j-- > 0;)
                second.push_back(level_of(l.frame, l.inside[j]));
        l.below_end = second.size();
    }
    look(second, false);
    for (const Level& l : first) {
        ClientSeen& client = seen[l.frame].client;
        if (client.window) continue;
        if (l.marked) {
            client.window = l.window;
            continue;
        }
        for (size_t i = l.below_begin; i < l.below_end && !client.window; ++i)
            if (second[i].marked) client.window = second[i].window;
    }
}

// With a manager: each found client's size and names.
void name_clients(X11& x, xcb_connection_t* c, std::vector<Seen>& seen) {
    std::vector<size_t> named;
    for (size_t i = 0; i < seen.size(); ++i)
        if (seen[i].client.window && !x.host_of.count(seen[i].client.window)) named.push_back(i);
    std::vector<xcb_get_geometry_cookie_t> geometry(named.size());
    std::vector<NameCookies> names(named.size());
    in_batches(
        named.size(),
        [&](size_t i) {
            const XWindow w = seen[named[i]].client.window;
            select_events(c, w, XCB_EVENT_MASK_PROPERTY_CHANGE);
            geometry[i] = xcb_get_geometry(c, static_cast<xcb_drawable_t>(w));
            names[i] = ask_names(x, c, w);
        },
        [&](size_t i) {
            ClientSeen& client = seen[named[i]].client;
            if (auto g = take(c, xcb_get_geometry_reply, geometry[i])) {
                client.width = g->width + 2 * g->border_width;
                client.height = g->height + 2 * g->border_width;
            }
            take_names(x, c, names[i], &client);
        });
}

} // namespace

void take_snapshot(X11& x) {
    x.snapshot = true;
    xcb_connection_t* c = XGetXCBConnection(x.dpy);
    XSelectInput(x.dpy, x.root, SubstructureNotifyMask | PointerMotionMask);
    XFlush(x.dpy);
    const xcb_query_tree_cookie_t tree = xcb_query_tree(c, static_cast<xcb_window_t>(x.root));
    x.snapshot_serial = tree.sequence;
    x.snapshot_pending = true;
    std::vector<Seen> seen;
    for (XWindow w : children_of(c, tree)) seen.emplace_back().window = w;
    take_children(x, c, seen);
    if (x.manager) {
        find_clients(x, c, seen);
        name_clients(x, c, seen);
    }
    // Bottom first, so that each mirror is made above the ones below it.  A
    // window gone meanwhile keeps its place until its DestroyNotify: a later
    // event may name it as a sibling.
    for (const Seen& s : seen) mirror_adopt(x, s.window, s.top, s.client);
    drain_events(x);
    x.snapshot_pending = false;
    XFlush(x.dpy);
}

} // namespace x11
