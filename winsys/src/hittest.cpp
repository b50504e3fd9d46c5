// Geometry and hit testing: where a window and its client area lie on the
// screen, which window a point is over, and which part of it.
//
// | real system                                    | here                                      |
// |------------------------------------------------|-------------------------------------------|
// | WM_NCHITTEST asks the window for its hit code  | the frame decides: caption, border, client|
// | many non-client codes (sizing borders, menus)  | HTCLIENT, HTCAPTION, HTBORDER, HTNOWHERE  |
// | WindowFromPoint skips hidden and disabled ones | skips hidden ones; none is disabled       |
// | child windows clipped to their parent          | the same: hit only inside its client area |
//
// The desktop's client area is the screen.  A child shows only inside its
// parent's client area, and so is hit only there.
#include "wm.h"

#include <algorithm>

namespace ws {
namespace {

Box box_in(const Window* w, int ox, int oy) {
    return w->rect.moved(ox, oy);
}

Box client_in(const Window* w, const Box& b) {
    int f = frame_width(w->style);
    Box c{b.left + f, b.top + f + caption_height(w->style), b.right - f, b.bottom - f};
    c.right = std::max(c.right, c.left);
    c.bottom = std::max(c.bottom, c.top);
    return c;
}

int16_t code_in(const Window* w, const Box& b, const Box& c, POINT p) {
    if (!b.contains(p)) return HTNOWHERE;
    if (c.contains(p)) return HTCLIENT;
    if (caption_height(w->style) && p.y >= b.top + frame_width(w->style) && p.y < c.top &&
        p.x >= c.left && p.x < c.right)
        return HTCAPTION;
    return HTBORDER;
}

// Walks down from a window whose box contains p, each box worked out once from
// its parent's client origin.
Located locate_in(Window* w, Box b, POINT p) {
    for (;;) {
        Box c = client_in(w, b);
        Window* below = nullptr;
        Box below_box{};
        if (c.contains(p))
            for (size_t i = w->children.size(); i-- > 0;) {
                Window* child = w->children[i];
                if (!child->visible) continue;
                Box cb = box_in(child, c.left, c.top);
                if (cb.contains(p)) {
                    below = child;
                    below_box = cb;
                    break;
                }
            }
        if (!below) return Located{w, code_in(w, b, c, p), POINT{clamp16(c.left), clamp16(c.top)}};
        w = below;
        b = below_box;
    }
}

// The last client area hit, over the part of it where nothing else can be hit:
// no child of its own, nothing above it.  Any change to the tree, a position,
// a size or a visibility voids it.
struct HitCache {
    uint32_t epoch = 0;
    Box region{};
    Located answer{};
};
constinit Immortal<HitCache> cache;

void remember_hit(const Located& at) {
    HitCache& hc = cache.value;
    Window* w = at.window;
    hc.epoch = epochs.geometry() - 1; // void unless all goes well
    for (Window* c : w->children)
        if (c->visible) return;
    Box region = client_box(w);
    for (Window* a = w; a->tree_parent; a = a->tree_parent) {
        Window* parent = a->tree_parent;
        if (parent->tree_parent) region = intersect(region, client_box(parent));
        auto& siblings = parent->children;
        size_t i = std::find(siblings.begin(), siblings.end(), a) - siblings.begin();
        for (++i; i < siblings.size(); ++i)
            if (siblings[i]->visible && overlaps(window_box(siblings[i]), region)) return;
    }
    hc = HitCache{epochs.geometry(), region, at};
}

} // namespace

int16_t frame_width(DWORD style) {
    return (style & WS_CAPTION) ? kFrameWidth : 0;
}
int16_t caption_height(DWORD style) {
    return (style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0;
}

Box window_box(const Window* w) {
    if (!w->tree_parent) return box_in(w, 0, 0);
    POINT o = client_origin(w->tree_parent);
    return box_in(w, o.x, o.y);
}

Box client_box(const Window* w) {
    return client_in(w, window_box(w));
}

POINT client_origin(const Window* w) {
    Box c = client_box(w);
    return POINT{clamp16(c.left), clamp16(c.top)};
}

int16_t window_hit_code(const Window* w, POINT p) {
    Box b = window_box(w);
    return code_in(w, b, client_in(w, b), p);
}

Located locate(POINT p) {
    const HitCache& hc = cache.value;
    if (hc.epoch == epochs.geometry() && hc.region.contains(p)) return hc.answer;
    Window* d = desktop();
    for (size_t i = d->children.size(); i-- > 0;) {
        Window* w = d->children[i];
        if (!w->visible) continue;
        Box b = box_in(w, 0, 0);
        if (b.contains(p)) {
            Located at = locate_in(w, b, p);
            if (at.code == HTCLIENT) remember_hit(at);
            return at;
        }
    }
    return Located{d, HTCLIENT, POINT{0, 0}};
}

Located locate_within(Window* top, POINT p) {
    if (top == desktop()) return Located{top, HTCLIENT, POINT{0, 0}};
    Box b = box_in(top, 0, 0);
    if (!top->visible || !b.contains(p)) return locate(p);
    return locate_in(top, b, p);
}

} // namespace ws

using namespace ws;

HWND WindowFromPoint(POINT point) {
    WS_OWNER_ONLY(0);
    return locate(point).window->handle;
}
