// Geometry and hit testing: where a window and its client area lie on the
// screen, which window a point is over, and which part of it.
//
// | real system                                    | here                                      |
// |------------------------------------------------|-------------------------------------------|
// | WM_NCHITTEST asks the window for its hit code  | the frame decides: caption, its boxes,    |
// |                                                |  border, sizing edges, client             |
// | menus                                          | none: no HTMENU                           |
// | a minimized window's icon                      | HTCAPTION over the whole icon             |
// | WindowFromPoint skips hidden and disabled ones | the same for children; a disabled         |
// |                                                |  top-level window is still found          |
// | child windows clipped to their parent          | the same: hit only inside its client area |
//
// The desktop's client area is the screen.  A child shows only inside its
// parent's client area, and so is hit only there.  The top-level window under
// a point comes from an index of where the shown ones lie, so a desktop of
// thousands of other applications' windows costs a hit test what lies near the
// point; within that window the walk goes down its children.
#include "wm.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace ws {
namespace {

// ---- The index: a loose grid in levels.  Level k has square cells of
// kCell << k pixels; a window is filed at the lowest level whose cells are as
// large as its longer side, in the at most 2 x 2 cells it overlaps there.  A
// hit test looks into one cell a level, each cell's windows topmost first.
constexpr int kCellShift = 6; // 64 pixels at level 0
constexpr int kCell = 1 << kCellShift;
constexpr int kLevels = 11;    // level 10's cells span every coordinate
constexpr int kOrigin = 32768; // makes every coordinate non-negative

struct Filed {
    Box box;
    Window* window;
};

} // namespace

// A cell of the index: its windows, topmost first.
struct IndexCell {
    uint64_t key = 0;
    std::vector<Filed> list;
};

namespace {

struct ByOrder {
    using is_transparent = void;
    bool operator()(const Window* a, const Window* b) const { return a->order < b->order; }
};

struct Index {
    std::set<Window*, ByOrder> shown; // bottom first
    std::unordered_map<uint64_t, IndexCell> cells;
    int per_level[kLevels] = {};
    // False once memory ran out while filing: hit tests and composing walk the
    // desktop's children instead, until a fresh desktop.
    bool whole = true;
};
Immortal<Index> index_state;
Index& ix() {
    return index_state.value;
}

int level_of(const Box& b) {
    const int size = std::max(b.width(), b.height());
    int k = 0;
    while (k + 1 < kLevels && (kCell << k) < size) ++k;
    return k;
}

int cell_of(int v, int level) {
    return (std::clamp(v, -kOrigin, kOrigin - 1) + kOrigin) >> (kCellShift + level);
}

uint64_t cell_key(int level, int cx, int cy) {
    return (uint64_t(level) << 32) | (uint64_t(cx) << 16) | uint64_t(cy);
}

// Calls f(key) for each cell a non-empty box is filed in.
template <class F> void each_cell(const Box& b, F&& f) {
    const int k = level_of(b);
    for (int cx = cell_of(b.left, k); cx <= cell_of(b.right - 1, k); ++cx)
        for (int cy = cell_of(b.top, k); cy <= cell_of(b.bottom - 1, k); ++cy)
            f(cell_key(k, cx, cy));
}

// Where a cell's windows above w end.
std::vector<Filed>::const_iterator above_end(const std::vector<Filed>& list, const Window* w) {
    return std::partition_point(list.begin(), list.end(),
                                [w](const Filed& f) { return f.window->order > w->order; });
}

// So few shown windows are read one by one, which is quicker than their cells.
constexpr size_t kFew = 16;

// The topmost shown top-level window whose box holds p.
Window* top_at(POINT p) {
    Index& x = ix();
    if (x.shown.size() <= kFew) {
        for (auto w = x.shown.rbegin(); w != x.shown.rend(); ++w)
            if ((*w)->rect.contains(p)) return *w;
        return nullptr;
    }
    Window* top = nullptr;
    for (int k = 0; k < kLevels; ++k) {
        if (x.per_level[k] == 0) continue;
        auto found = x.cells.find(cell_key(k, cell_of(p.x, k), cell_of(p.y, k)));
        if (found == x.cells.end()) continue;
        for (const Filed& f : found->second.list)
            if (f.box.contains(p)) {
                if (!top || f.window->order > top->order) top = f.window;
                break;
            }
    }
    return top;
}

// Whether no shown top-level window above w overlaps `region` (around p).
// When a few windows above do not settle it, the region is cut to p's cell of
// level 0: any window that overlaps what is left is filed in a cell around p.
bool clear_above(const Window* w, POINT p, Box& region) {
    Index& x = ix();
    auto above = x.shown.upper_bound(w);
    for (size_t n = 0; above != x.shown.end() && n < kFew && !overlaps((*above)->rect, region); ++n)
        ++above;
    if (above == x.shown.end()) return true;
    const int left = (cell_of(p.x, 0) << kCellShift) - kOrigin;
    const int top = (cell_of(p.y, 0) << kCellShift) - kOrigin;
    region = intersect(region, Box{left, top, left + kCell, top + kCell});
    for (int k = 0; k < kLevels; ++k) {
        if (x.per_level[k] == 0) continue;
        auto found = x.cells.find(cell_key(k, cell_of(p.x, k), cell_of(p.y, k)));
        if (found == x.cells.end()) continue;
        const auto& list = found->second.list;
        for (auto f = list.begin(), end = above_end(list, w); f != end; ++f)
            if (overlaps(f->box, region)) return false;
    }
    return true;
}

Box box_in(const Window* w, int ox, int oy) {
    return w->rect.moved(ox, oy);
}

Box client_in(const Window* w, const Box& b) {
    int f = frame_width(w->style);
    Box c{b.left + f, b.top + f + caption_height(w->style), b.right - f - vscroll_width(w->style),
          b.bottom - f - hscroll_height(w->style)};
    c.right = std::max(c.right, c.left);
    c.bottom = std::max(c.bottom, c.top);
    return c;
}

// A sizing border: the sides, and the corners kCornerReach along each side.
int16_t sizing_code(const Box& b, int f, POINT p) {
    const bool left = p.x < b.left + f, right = p.x >= b.right - f;
    const bool top = p.y < b.top + f, bottom = p.y >= b.bottom - f;
    const bool near_top = p.y < b.top + kCornerReach, near_bottom = p.y >= b.bottom - kCornerReach;
    const bool near_left = p.x < b.left + kCornerReach, near_right = p.x >= b.right - kCornerReach;
    if (left || right) {
        if (near_top) return left ? HTTOPLEFT : HTTOPRIGHT;
        if (near_bottom) return left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
        return left ? HTLEFT : HTRIGHT;
    }
    if (top || bottom) {
        if (near_left) return top ? HTTOPLEFT : HTBOTTOMLEFT;
        if (near_right) return top ? HTTOPRIGHT : HTBOTTOMRIGHT;
        return top ? HTTOP : HTBOTTOM;
    }
    return HTBORDER;
}

int16_t code_in(const Window* w, const Box& b, const Box& c, POINT p) {
    if (!b.contains(p)) return HTNOWHERE;
    if (w->style & WS_MINIMIZE) return HTCAPTION;
    if (c.contains(p)) return HTCLIENT;
    const int f = frame_width(w->style);
    const int cap = caption_height(w->style);
    if (cap && p.y >= b.top + f && p.y < b.top + f + cap && p.x >= b.left + f &&
        p.x < b.right - f) {
        const CaptionBoxes boxes = caption_boxes(w, b);
        if (boxes.menu.contains(p)) return HTSYSMENU;
        if (boxes.min.contains(p)) return HTMINBUTTON;
        if (boxes.max.contains(p)) return HTMAXBUTTON;
        return HTCAPTION;
    }
    if (scroll_parts(w, true, c).bar.contains(p)) return HTVSCROLL;
    if (scroll_parts(w, false, c).bar.contains(p)) return HTHSCROLL;
    if (w->style & WS_THICKFRAME) return sizing_code(b, f, p);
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
                if (!child->visible || (child->style & WS_DISABLED)) continue;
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

void remember_hit(const Located& at, POINT p) {
    HitCache& hc = cache.value;
    Window* w = at.window;
    hc.epoch = epochs.geometry() - 1; // void unless all goes well
    for (Window* c : w->children)
        if (c->visible) return;
    Box region = client_box(w);
    for (Window* a = w; a->tree_parent; a = a->tree_parent) {
        Window* parent = a->tree_parent;
        if (!parent->tree_parent) {
            if (!ix().whole || !clear_above(a, p, region)) return;
            break;
        }
        region = intersect(region, client_box(parent));
        auto& siblings = parent->children;
        size_t i = std::find(siblings.begin(), siblings.end(), a) - siblings.begin();
        for (++i; i < siblings.size(); ++i)
            if (siblings[i]->visible && overlaps(window_box(siblings[i]), region)) return;
    }
    hc = HitCache{epochs.geometry(), region, at};
}

} // namespace

int16_t frame_width(DWORD style) {
    if (style & WS_MINIMIZE) return kFrameWidth;
    if (style & WS_THICKFRAME) return kThickFrameWidth;
    return (style & WS_CAPTION) ? kFrameWidth : 0;
}
int16_t caption_height(DWORD style) {
    if (style & WS_MINIMIZE) return 0;
    return (style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0;
}

int16_t vscroll_width(DWORD style) {
    return (style & WS_VSCROLL) && !(style & WS_MINIMIZE) ? kScrollSize : 0;
}
int16_t hscroll_height(DWORD style) {
    return (style & WS_HSCROLL) && !(style & WS_MINIMIZE) ? kScrollSize : 0;
}

CaptionBoxes caption_boxes(const Window* w, const Box& b) {
    CaptionBoxes out{};
    const int cap = caption_height(w->style);
    if (!cap) return out;
    const int f = frame_width(w->style);
    const Box bar{b.left + f, b.top + f, b.right - f, b.top + f + cap};
    if (w->style & WS_SYSMENU)
        out.menu = intersect(bar, Box{bar.left, bar.top, bar.left + cap, bar.bottom});
    int right = bar.right;
    if (w->style & WS_MAXIMIZEBOX) {
        out.max = intersect(bar, Box{right - cap, bar.top, right, bar.bottom});
        right -= cap;
    }
    if (w->style & WS_MINIMIZEBOX)
        out.min = intersect(bar, Box{right - cap, bar.top, right, bar.bottom});
    return out;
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
    Window* top = nullptr;
    if (ix().whole) {
        top = top_at(p);
    } else {
        for (size_t i = d->children.size(); i-- > 0 && !top;)
            if (d->children[i]->visible && d->children[i]->rect.contains(p)) top = d->children[i];
    }
    if (!top) return Located{d, HTCLIENT, POINT{0, 0}};
    Located at = locate_in(top, top->rect, p);
    if (at.code == HTCLIENT) remember_hit(at, p);
    return at;
}

namespace {

// The same cells for both boxes, non-empty: a move within them rewrites the
// box where it is filed.
bool same_cells(const Box& a, const Box& b) {
    if (a.empty() || b.empty()) return false;
    const int k = level_of(a);
    return k == level_of(b) && cell_of(a.left, k) == cell_of(b.left, k) &&
           cell_of(a.right - 1, k) == cell_of(b.right - 1, k) &&
           cell_of(a.top, k) == cell_of(b.top, k) &&
           cell_of(a.bottom - 1, k) == cell_of(b.bottom - 1, k);
}

// Files w's box in its cells; false when memory ran out on the way.
bool grid_add(Window* w) {
    Index& x = ix();
    w->filed_box = w->rect;
    if (w->rect.empty()) return true;
    ++x.per_level[level_of(w->rect)];
    return failing_with(false, [&] {
        size_t n = 0;
        each_cell(w->rect, [&](uint64_t key) {
            IndexCell& cell = x.cells[key];
            cell.key = key;
            cell.list.insert(above_end(cell.list, w), Filed{w->rect, w});
            w->filed_in[n++] = &cell;
        });
        return true;
    });
}

void grid_remove(Window* w) {
    Index& x = ix();
    if (!w->filed_box.empty()) --x.per_level[level_of(w->filed_box)];
    for (IndexCell*& cell : w->filed_in) {
        if (!cell) continue;
        std::erase_if(cell->list, [w](const Filed& f) { return f.window == w; });
        if (cell->list.empty()) x.cells.erase(cell->key);
        cell = nullptr;
    }
}

} // namespace

void index_file(Window* w) {
    if (w->filed || !w->visible || !w->tree_parent || w->tree_parent->tree_parent) return;
    Index& x = ix();
    w->filed = true;
    const bool shown = failing_with(false, [&] { return x.shown.insert(w).second; });
    if (!grid_add(w) || !shown) x.whole = false;
}

void index_unfile(Window* w) {
    if (!w->filed) return;
    w->filed = false;
    ix().shown.erase(w);
    grid_remove(w);
}

void index_moved(Window* w) {
    if (!w->filed) return;
    if (!same_cells(w->filed_box, w->rect)) {
        grid_remove(w);
        if (!grid_add(w)) ix().whole = false;
        return;
    }
    for (IndexCell* cell : w->filed_in) {
        if (!cell) continue;
        auto& list = cell->list;
        const auto at = list.begin() + (above_end(list, w) - list.begin());
        if (at != list.end() && at->window == w) at->box = w->rect;
    }
    w->filed_box = w->rect;
}

void index_reset() {
    ix() = Index{};
}

bool shown_over(const Box& box, std::vector<Window*>& out) {
    Index& x = ix();
    out.clear();
    if (!x.whole) return false;
    if (box.empty()) return true;
    // A box of more cells than there are windows reads them all instead.
    size_t cells = 0;
    for (int k = 0; k < kLevels; ++k)
        if (x.per_level[k] != 0)
            cells += static_cast<size_t>(cell_of(box.right - 1, k) - cell_of(box.left, k) + 1) *
                     static_cast<size_t>(cell_of(box.bottom - 1, k) - cell_of(box.top, k) + 1);
    const bool listed = failing_with(false, [&] {
        if (cells >= x.shown.size()) {
            for (Window* w : x.shown)
                if (overlaps(w->rect, box)) out.push_back(w);
            return true;
        }
        for (int k = 0; k < kLevels; ++k) {
            if (x.per_level[k] == 0) continue;
            for (int cx = cell_of(box.left, k); cx <= cell_of(box.right - 1, k); ++cx)
                for (int cy = cell_of(box.top, k); cy <= cell_of(box.bottom - 1, k); ++cy) {
                    auto found = x.cells.find(cell_key(k, cx, cy));
                    if (found == x.cells.end()) continue;
                    for (const Filed& f : found->second.list)
                        if (overlaps(f.box, box)) out.push_back(f.window);
                }
        }
        // A window lies in up to four cells.
        std::sort(out.begin(), out.end(), ByOrder{});
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return true;
    });
    if (!listed) out.clear();
    return listed;
}

Window* shown_above(const Window* w) {
    const auto& shown = ix().shown;
    auto above = shown.upper_bound(w);
    return above == shown.end() ? nullptr : *above;
}

Window* shown_below(const Window* w) {
    const auto& shown = ix().shown;
    auto at = shown.lower_bound(w);
    return at == shown.begin() ? nullptr : *std::prev(at);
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
