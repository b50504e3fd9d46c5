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
#include "foreign.h"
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
    std::string title;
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

// Damages what moved, appeared, disappeared, changed its title or its place in
// the stacking order since the last present.
void diff_windows() {
    DamageState& s = st();
    s.now.clear();
    for_each_visible_window([&](Window* w) {
        Shown shown{w->serial, window_box(w), {}};
        if (caption_height(w->style) > 0) shown.title = w->title;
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
    desktop_sync();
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
