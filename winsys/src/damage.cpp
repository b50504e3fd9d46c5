// Damage: what changed on the screen since the driver last showed it.
//
// | a real window system                        | here                                      |
// |---------------------------------------------|-------------------------------------------|
// | windows paint onto the screen as they draw  | a display context damages its window's    |
// |                                             | client area when it is given back         |
// | moves, stacking and titles repaint frames   | each change damages where the window was  |
// |                                             | and where it is; a restack damages too    |
// |                                             | the windows it passed and overlaps        |
// | the screen is always there                  | the driver gets only the rectangles that  |
// |                                             | changed, composed from a copy of the      |
// |                                             | screen kept for it                        |
//
// Nothing here runs under the headless driver: its screen is composed only when
// a capture asks.  A desktop where nothing changes presents nothing, and an
// empty poll costs the same whatever the number of windows: what the driver is
// told of the host's top-level windows is kept per window that changed and
// compared at present time with what it last heard.
#include "seam.h"
#include "wm.h"

#include <algorithm>

namespace ws {
namespace {

// More rectangles than this and the new one joins the one it grows least.
constexpr size_t kMaxBoxes = 8;
constexpr DWORD kFrameInterval = 16; // ms between presents while input keeps coming

struct DamageState {
    std::vector<Box> boxes; // disjoint, inside the screen
    // For a driver that gives each of the host's top-level windows a real one:
    // those whose report may have changed since it was last told (handle and
    // serial), and those destroyed after it heard they showed (stacking key
    // and handle).
    std::vector<std::pair<HWND, uint32_t>> pending;
    std::vector<std::pair<uint64_t, HWND>> destroyed;
    std::vector<uint32_t> frame;
    int width = 0, height = 0;
    DWORD last_present = 0;
};

Immortal<DamageState> state;
DamageState& st() {
    return state.value;
}

long area(const Box& b) {
    return b.empty() ? 0 : static_cast<long>(b.width()) * b.height();
}

Box screen() {
    return desktop()->rect;
}

void add(std::vector<Box>& boxes, Box box) {
    // Joining overlapping boxes keeps them disjoint; the union may then meet others.
    for (size_t i = 0; i < boxes.size();) {
        if (overlaps(boxes[i], box)) {
            box = unite(box, boxes[i]);
            boxes.erase(boxes.begin() + static_cast<long>(i));
            i = 0;
        } else {
            ++i;
        }
    }
    if (boxes.size() < kMaxBoxes) {
        boxes.push_back(box);
        return;
    }
    size_t best = 0;
    long growth = -1;
    for (size_t i = 0; i < boxes.size(); ++i) {
        long g = area(unite(boxes[i], box)) - area(boxes[i]) - area(box);
        if (growth < 0 || g < growth) {
            growth = g;
            best = i;
        }
    }
    Box joined = unite(boxes[best], box);
    boxes.erase(boxes.begin() + static_cast<long>(best));
    add(boxes, joined);
}

void damage_box(Box box) {
    box = intersect(box, screen());
    if (!box.empty()) add(st().boxes, box);
}

// One of the host's top-level windows (null or mirrored: none) may have to be
// told of again.
// What a shown top-level window is to the driver beyond its place.
uint16_t window_state(const Window* w) {
    uint16_t bits = 0;
    if (input_focus_top() == w) bits |= WINSYS_DRIVER_WINDOW_FOCUSED;
    if (w->style & WS_MINIMIZE) bits |= WINSYS_DRIVER_WINDOW_ICONIC;
    return bits;
}

HWND owner_of(const Window* w) {
    return w->owner ? w->owner->handle : 0;
}

void mark(Window* w) {
    if (!w || w->foreign || w->told.pending) return;
    w->told.pending = failing_with(false, [&] {
        st().pending.emplace_back(w->handle, w->serial);
        return true;
    });
}

// What changed for the driver since it was last told: the windows gone first,
// bottom to top as they stood (a handle may have been given again since),
// then every one that appeared, moved, was restacked or renamed, bottom to top.
void tell_driver() {
    DamageState& s = st();
    if (s.pending.empty() && s.destroyed.empty()) return;
    struct Gone {
        uint64_t order;
        HWND hwnd;
        Window* hidden; // null: destroyed
    };
    std::vector<Gone> gone;
    std::vector<Window*> shown;
    for (auto [order, hwnd] : s.destroyed) gone.push_back(Gone{order, hwnd, nullptr});
    for (auto [hwnd, serial] : s.pending) {
        Window* w = window_live(hwnd, serial);
        if (!w) continue;
        w->told.pending = false;
        if (w->visible)
            shown.push_back(w);
        else if (w->told.shown)
            gone.push_back(Gone{w->order, hwnd, w});
    }
    s.pending.clear();
    s.destroyed.clear();
    std::sort(gone.begin(), gone.end(),
              [](const Gone& a, const Gone& b) { return a.order < b.order; });
    std::sort(shown.begin(), shown.end(),
              [](const Window* a, const Window* b) { return a->order < b->order; });
    for (const Gone& g : gone) {
        if (!g.hidden) {
            driver_window_destroyed(g.hwnd);
            continue;
        }
        Window* w = g.hidden;
        w->told.shown = false;
        w->told.state = 0;
        driver_window_changed(WinsysDriverWindow{w->handle, rect_of(window_box(w)), FALSE, 0,
                                                 w->title.c_str(), w->style, 0, owner_of(w),
                                                 nullptr, 0, 0});
    }
    for (Window* w : shown) {
        Window::Told& told = w->told;
        const Box rect = window_box(w);
        const Window* under = shown_below(w);
        const HWND above = under ? under->handle : 0;
        const uint16_t bits = window_state(w);
        if (told.shown && told.rect == rect && told.above == above && told.title == w->title &&
            told.state == bits)
            continue;
        // The class's icon, the first time only: a driver names a window by it once.
        std::vector<uint32_t> icon;
        int16_t icon_w = 0, icon_h = 0;
        const bool first = !told.known;
        if (first && w->cls) icon_argb(w->cls->icon, icon, &icon_w, &icon_h);
        told.known = told.shown = true;
        told.rect = rect;
        told.above = above;
        told.title = w->title;
        told.state = bits;
        driver_window_changed(WinsysDriverWindow{
            w->handle, rect_of(rect), TRUE, above, w->title.c_str(), w->style, bits, owner_of(w),
            icon.empty() ? nullptr : icon.data(), icon_w, icon_h});
    }
}

} // namespace

void damage_add(const Box& box) {
    damage_box(box);
}

void damage_client(const Window* w, const Box& part) {
    if (!window_shown(w)) return;
    const Box client = client_box(w);
    damage_box(intersect(part.moved(client.left, client.top), client));
}

void damage_reset() {
    DamageState& s = st();
    s.boxes.clear();
    s.pending.clear();
    s.destroyed.clear();
    screen_overlay_clear(screen());
    damage_box(screen());
}

void damage_window(Window* w) {
    // What screen contexts drew over it is gone where it repaints.
    if (window_shown(w)) screen_overlay_clear(window_box(w));
    if (!driver_live) return;
    if (window_shown(w)) damage_box(window_box(w));
    if (w->tree_parent != desktop() || !driver_tracks_windows()) return;
    mark(w);
    // The window above it stacks on another one now.
    if (w->visible) mark(shown_above(w));
}

void damage_title(Window* w) {
    if (caption_height(w->style) > 0 && window_shown(w)) damage_box(window_box(w));
    if (w->tree_parent == desktop() && driver_tracks_windows()) mark(w);
}

void damage_focus_moved(Window* from, Window* to) {
    if (!driver_live || from == to || !driver_tracks_windows()) return;
    mark(from);
    mark(to);
}

void damage_freed(const Window* w) {
    if (!w->told.known) return;
    failing_with(false, [&] {
        st().destroyed.emplace_back(w->order, w->handle);
        return true;
    });
}

void damage_restacked(const Window* w, size_t from, size_t to) {
    if (!window_shown(w)) return;
    const Box box = window_box(w);
    const auto& siblings = w->tree_parent->children;
    for (size_t i = std::min(from, to); i <= std::max(from, to); ++i) {
        const Window* passed = siblings[i];
        if (passed == w || !passed->visible) continue;
        const Box other = window_box(passed);
        if (overlaps(other, box)) damage_box(other);
    }
}

void damage_present(bool due) {
    DamageState& s = st();
    if (!driver_live) return;
    if (due && driver_clock() - s.last_present < kFrameInterval) return;
    if (driver_tracks_windows()) tell_driver();
    if (s.boxes.empty()) return;
    if (s.width != screen().width() || s.height != screen().height()) {
        s.width = screen().width();
        s.height = screen().height();
        s.frame.assign(static_cast<size_t>(s.width) * s.height, 0);
    }
    std::vector<RECT> rects;
    rects.reserve(s.boxes.size());
    for (const Box& b : s.boxes) {
        compose_area(s.frame.data(), s.width, b);
        rects.push_back(rect_of(b));
    }
    s.boxes.clear();
    driver_present(WinsysDriverFrame{s.frame.data(), s.width, static_cast<int16_t>(s.width),
                                     static_cast<int16_t>(s.height), rects.data(),
                                     static_cast<int32_t>(rects.size())});
    s.last_present = driver_clock();
}

} // namespace ws
