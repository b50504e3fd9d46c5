// Damage: what changed on the screen since the driver last showed it.
//
// | a real window system                        | here                                      |
// |---------------------------------------------|-------------------------------------------|
// | windows paint onto the screen as they draw  | a display context damages its window's    |
// |                                             | client area when it is given back         |
// | moves, stacking and titles repaint frames   | found at present time by comparing every  |
// |                                             | shown window with how it last showed      |
// | the screen is always there                  | the driver gets only the rectangles that  |
// |                                             | changed, composed from a copy of the      |
// |                                             | screen kept for it                        |
//
// Nothing here runs under the headless driver: its screen is composed only when
// a capture asks.  A desktop where nothing changes presents nothing.
#include "seam.h"
#include "wm.h"

#include <algorithm>

namespace ws {
namespace {

// More rectangles than this and the new one joins the one it grows least.
constexpr size_t kMaxBoxes = 8;
constexpr DWORD kFrameInterval = 16; // ms between presents while input keeps coming

// A window as it last showed.
struct Shown {
    uint32_t serial = 0;
    Box rect;
    std::string title; // as its caption shows it
    // Top-level windows, for a driver that gives each a real window.
    HWND hwnd = 0;
    bool top_level = false;
    HWND above = 0; // the shown top-level window under it
    std::string name;
};

struct DamageState {
    std::vector<Box> boxes; // disjoint, inside the screen
    std::vector<Shown> shown;
    std::vector<Shown> now; // scratch, kept for its capacity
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

void damage_box(Box box);

const Shown* find_serial(const std::vector<Shown>& list, uint32_t serial) {
    for (const Shown& x : list)
        if (x.serial == serial) return &x;
    return nullptr;
}

// The host's top-level windows for a driver that shows each as a real one:
// those gone first (a handle may have been given again since), then every one
// that appeared, moved, was restacked or renamed.
void tell_driver(const std::vector<Shown>& before, const std::vector<Shown>& after) {
    if (!driver_tracks_windows()) return;
    for (const Shown& was : before) {
        if (!was.top_level || find_serial(after, was.serial)) continue;
        if (Window* w = window_live(was.hwnd, was.serial))
            driver_window_changed(WsDriverWindow{w->handle, rect_of(window_box(w)), FALSE, 0,
                                                 w->title.c_str(), w->style});
        else
            driver_window_destroyed(was.hwnd);
    }
    for (const Shown& is : after) {
        if (!is.top_level) continue;
        const Shown* was = find_serial(before, is.serial);
        if (was && was->rect.left == is.rect.left && was->rect.top == is.rect.top &&
            was->rect.right == is.rect.right && was->rect.bottom == is.rect.bottom &&
            was->above == is.above && was->name == is.name)
            continue;
        const Window* w = window_get(is.hwnd);
        driver_window_changed(
            WsDriverWindow{is.hwnd, rect_of(is.rect), TRUE, is.above, is.name.c_str(), w->style});
    }
}

// Damages what moved, appeared, disappeared, changed its title or its place in
// the stacking order since the last present.
void diff_windows() {
    DamageState& s = st();
    s.now.clear();
    HWND below = 0;
    for_each_visible_window([&](Window* w) {
        Shown shown;
        shown.serial = w->serial;
        shown.rect = window_box(w);
        if (caption_height(w->style) > 0) shown.title = w->title;
        shown.hwnd = w->handle;
        // Another application's window is the driver's own; it only stacks.
        shown.top_level = w->tree_parent == desktop() && !w->foreign;
        if (shown.top_level) {
            shown.above = below;
            shown.name = w->title;
        }
        if (w->tree_parent == desktop()) below = w->handle;
        s.now.push_back(std::move(shown));
    });
    // Windows in both lists, in each list's order: the stacking among them.
    size_t i = 0, j = 0;
    auto find = [](const std::vector<Shown>& list, uint32_t serial) {
        return std::find_if(list.begin(), list.end(),
                            [serial](const Shown& x) { return x.serial == serial; });
    };
    while (i < s.shown.size() || j < s.now.size()) {
        if (i < s.shown.size() && find(s.now, s.shown[i].serial) == s.now.end()) {
            damage_box(s.shown[i++].rect); // gone or hidden
            continue;
        }
        if (j < s.now.size() && find(s.shown, s.now[j].serial) == s.shown.end()) {
            damage_box(s.now[j++].rect); // new or shown
            continue;
        }
        if (i >= s.shown.size() || j >= s.now.size()) break;
        const Shown& before = s.shown[i++];
        const Shown& after = s.now[j++];
        if (before.serial != after.serial || before.rect.left != after.rect.left ||
            before.rect.top != after.rect.top || before.rect.right != after.rect.right ||
            before.rect.bottom != after.rect.bottom || before.title != after.title) {
            // Out of order (restacked) or changed: both places change.
            damage_box(before.rect);
            damage_box(after.rect);
            if (before.serial != after.serial) {
                damage_box(find(s.now, before.serial)->rect);
                damage_box(find(s.shown, after.serial)->rect);
            }
        }
    }
    tell_driver(s.shown, s.now);
    s.shown.swap(s.now);
}

void damage_box(Box box) {
    box = intersect(box, screen());
    if (!box.empty()) add(st().boxes, box);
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
    s.shown.clear();
    damage_box(screen());
}

void damage_present(bool due) {
    DamageState& s = st();
    if (!driver_live) return;
    if (due && driver_clock() - s.last_present < kFrameInterval) return;
    diff_windows();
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
    driver_present(WsDriverFrame{s.frame.data(), s.width, static_cast<int16_t>(s.width),
                                 static_cast<int16_t>(s.height), rects.data(),
                                 static_cast<int32_t>(rects.size())});
    s.last_present = driver_clock();
}

} // namespace ws
