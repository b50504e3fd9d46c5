// Scroll bars of WS_VSCROLL and WS_HSCROLL windows, and ScrollWindow.
//
// | real system                                    | here                                      |
// |------------------------------------------------|-------------------------------------------|
// | a held arrow or page press repeats on a timer  | the same: after 200 ms, then every 50 ms, |
// |                                                |  in ticks like any timer (220 ms, 55 ms); |
// |                                                |  only while the pointer is on that part   |
// | the thumb follows the drag as it is tracked    | the thumb moves when the host sets the    |
// |                                                |  position (SB_THUMBTRACK tells it)        |
// | an empty range (min = max) hides the bar       | the bar stays, without a thumb            |
// | SetScrollRange on a window without the style   | kept for when it has one: not shown       |
// |  shows the bar                                 |                                           |
// | scroll-bar controls (SB_CTL)                   | none: SB_CTL changes and answers nothing  |
//
// A bar lies beside the client area inside the frame: arrows of kScrollSize at
// each end, a square thumb of kScrollSize in the track between, placed by the
// position's share of the range.  Its messages carry the code in wParam and,
// for the thumb, the position in the low word of lParam (the high word, a
// control's handle, is 0).
#include "seam.h"
#include "wm.h"

#include <winsys/classic.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace ws {
namespace {

Window::ScrollBar* bar_of(Window* w, int16_t bar) {
    if (bar == SB_VERT) return &w->vscroll;
    if (bar == SB_HORZ) return &w->hscroll;
    return nullptr;
}

// The track: where the thumb's leading edge can go, along the bar's axis.
struct Track {
    int start = 0, length = 0; // the thumb's range: start .. start + length
};
Track track_of(const ScrollParts& p, bool vertical) {
    const int from = vertical ? p.less.bottom : p.less.right;
    const int to = vertical ? p.more.top : p.more.left;
    return Track{from, std::max(0, to - from - kScrollSize)};
}

int16_t position_at(const Window::ScrollBar& sb, const Track& t, int lead) {
    if (t.length <= 0 || sb.max <= sb.min) return sb.min;
    const int off = std::clamp(lead - t.start, 0, t.length);
    return static_cast<int16_t>(sb.min + (off * (sb.max - sb.min) + t.length / 2) / t.length);
}

void redraw_bar(Window* w, bool vertical) {
    if (driver_live) damage_add(scroll_parts(w, vertical, client_box(w)).bar);
}

constexpr UINT kRepeatTimer = 0x5C01; // the scroll bar's system timer on its window
constexpr UINT kFirstDelay = 200, kRepeatDelay = 50;

constexpr WPARAM kNoCode = 0xFFFF; // SB_LINEUP is 0

// What a press at that screen point asks of the bar; kNoCode on the thumb or off the bar.
WPARAM code_at(const ScrollParts& parts, bool vertical, POINT at) {
    const auto along = [vertical](POINT p) { return vertical ? p.y : p.x; };
    if (parts.less.contains(at)) return SB_LINEUP;
    if (parts.more.contains(at)) return SB_LINEDOWN;
    if (parts.thumb.empty() || parts.thumb.contains(at) || !parts.bar.contains(at)) return kNoCode;
    return along(at) < (vertical ? parts.thumb.top : parts.thumb.left) ? SB_PAGEUP : SB_PAGEDOWN;
}

// Moves the pixels of area by (dx, dy) within cut and invalidates what the move uncovered.
void scroll_pixels(Window* w, int16_t dx, int16_t dy, const Box& area, const Box& cut) {
    const Box bounds{0, 0, w->client.width, w->client.height};
    Surface& s = w->client;
    const Box to = intersect(area.moved(dx, dy), cut);
    if (!s.deferred() && !to.empty()) {
        const bool copied = failing_with(false, [&] {
            const size_t n = static_cast<size_t>(to.width());
            std::vector<uint32_t> rows(n * static_cast<size_t>(to.height()));
            for (int y = to.top; y < to.bottom; ++y)
                std::copy_n(s.row(y - dy) + (to.left - dx), n,
                            rows.begin() + static_cast<long>(n * (y - to.top)));
            for (int y = to.top; y < to.bottom; ++y)
                std::copy_n(rows.begin() + static_cast<long>(n * (y - to.top)), n,
                            s.row(y) + to.left);
            return true;
        });
        if (!copied) {
            invalidate(w, nullptr, true);
            return;
        }
        if (driver_live) damage_client(w, cut);
    }
    if (w->has_update) {
        w->update = intersect(w->update.moved(dx, dy), bounds);
        clip_update(w);
    }
    Box uncovered{};
    const auto add = [&](const Box& b) {
        const Box part = intersect(b, cut);
        if (!part.empty()) uncovered = uncovered.empty() ? part : unite(uncovered, part);
    };
    if (dy > 0) add(Box{area.left, area.top, area.right, area.top + dy});
    if (dy < 0) add(Box{area.left, area.bottom + dy, area.right, area.bottom});
    if (dx > 0) add(Box{area.left, area.top, area.left + dx, area.bottom});
    if (dx < 0) add(Box{area.right + dx, area.top, area.right, area.bottom});
    if (!uncovered.empty()) {
        const RECT r = rect_of(uncovered);
        invalidate(w, &r, true);
    }
}

} // namespace

ScrollParts scroll_parts(const Window* w, bool vertical, const Box& c) {
    ScrollParts p{};
    const int s = kScrollSize;
    if (vertical ? vscroll_width(w->style) == 0 : hscroll_height(w->style) == 0) return p;
    p.bar = vertical ? Box{c.right, c.top, c.right + s, c.bottom}
                     : Box{c.left, c.bottom, c.right, c.bottom + s};
    const int length = vertical ? p.bar.height() : p.bar.width();
    const int arrow = std::min(s, length / 2);
    if (vertical) {
        p.less = Box{p.bar.left, p.bar.top, p.bar.right, p.bar.top + arrow};
        p.more = Box{p.bar.left, p.bar.bottom - arrow, p.bar.right, p.bar.bottom};
    } else {
        p.less = Box{p.bar.left, p.bar.top, p.bar.left + arrow, p.bar.bottom};
        p.more = Box{p.bar.right - arrow, p.bar.top, p.bar.right, p.bar.bottom};
    }
    const Window::ScrollBar& sb = vertical ? w->vscroll : w->hscroll;
    const Track t = track_of(p, vertical);
    const int gap = vertical ? p.more.top - p.less.bottom : p.more.left - p.less.right;
    if (sb.max <= sb.min || gap < s) return p;
    const int lead = t.start + (sb.pos - sb.min) * t.length / (sb.max - sb.min);
    p.thumb = vertical ? Box{p.bar.left, lead, p.bar.right, lead + s}
                       : Box{lead, p.bar.top, lead + s, p.bar.bottom};
    return p;
}

void scroll_bar_press(HWND hwnd, bool vertical, POINT at) {
    Window* w = window_get(hwnd);
    if (!w) return;
    const ScrollParts parts = scroll_parts(w, vertical, client_box(w));
    const UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
    const auto along = [vertical](POINT p) { return vertical ? p.y : p.x; };
    const int thumb_lead = vertical ? parts.thumb.top : parts.thumb.left;
    if (parts.thumb.contains(at)) {
        const Window::ScrollBar sb = vertical ? w->vscroll : w->hscroll;
        const Track t = track_of(parts, vertical);
        const int grab = along(at) - thumb_lead;
        int16_t last = sb.pos;
        const bool released = track_mouse(hwnd, [&](const MSG& m) {
            const int16_t pos = position_at(sb, t, along(m.pt) - grab);
            if (m.message == WM_LBUTTONUP) {
                SendMessage(hwnd, message, SB_THUMBPOSITION, MAKELPARAM(pos, 0));
            } else if (m.message == WM_MOUSEMOVE && pos != last) {
                last = pos;
                SendMessage(hwnd, message, SB_THUMBTRACK, MAKELPARAM(pos, 0));
            }
        });
        if (released && IsWindow(hwnd)) SendMessage(hwnd, message, SB_ENDSCROLL, 0);
        return;
    }
    // An empty range has nothing to page through.
    const WPARAM code = code_at(parts, vertical, at);
    if (code == kNoCode) return;
    SendMessage(hwnd, message, code, 0);
    if (!IsWindow(hwnd)) return;
    // Held, it repeats while the pointer stays on what the press asked for; a
    // page stops once the thumb reaches the pointer.
    system_timer_set(hwnd, kRepeatTimer, kFirstDelay, nullptr);
    bool repeating = false;
    POINT pointer = at;
    const bool released = track_mouse(hwnd, [&](const MSG& m) {
        if (m.message != kSysTimer) {
            pointer = m.pt;
            return;
        }
        if (!repeating) {
            repeating = true;
            system_timer_set(hwnd, kRepeatTimer, kRepeatDelay, nullptr);
        }
        const Window* now_w = window_get(hwnd);
        if (now_w &&
            code_at(scroll_parts(now_w, vertical, client_box(now_w)), vertical, pointer) == code)
            SendMessage(hwnd, message, code, 0);
    });
    system_timer_kill(hwnd, kRepeatTimer);
    if (released && IsWindow(hwnd)) SendMessage(hwnd, message, SB_ENDSCROLL, 0);
}

} // namespace ws

using namespace ws;

// A minimum above the maximum is refused; the position is kept within the range.
void SetScrollRange(HWND hwnd, int16_t bar, int16_t min, int16_t max, BOOL redraw) {
    WS_OWNER_ONLY();
    Window* w = window_get(hwnd);
    Window::ScrollBar* sb = w ? bar_of(w, bar) : nullptr;
    if (!sb || min > max) return;
    sb->min = min;
    sb->max = max;
    sb->pos = std::clamp(sb->pos, min, max);
    if (redraw) redraw_bar(w, bar == SB_VERT);
}

void GetScrollRange(HWND hwnd, int16_t bar, int* min, int* max) {
    WS_OWNER_ONLY((clear(min), clear(max)));
    Window* w = window_get(hwnd);
    const Window::ScrollBar* sb = w ? bar_of(w, bar) : nullptr;
    if (min) *min = sb ? sb->min : 0;
    if (max) *max = sb ? sb->max : 0;
}

int16_t SetScrollPos(HWND hwnd, int16_t bar, int16_t pos, BOOL redraw) {
    WS_OWNER_ONLY(0);
    Window* w = window_get(hwnd);
    Window::ScrollBar* sb = w ? bar_of(w, bar) : nullptr;
    if (!sb) return 0;
    const int16_t old = sb->pos;
    sb->pos = std::clamp(pos, sb->min, sb->max);
    if (redraw && sb->pos != old) redraw_bar(w, bar == SB_VERT);
    return old;
}

int16_t GetScrollPos(HWND hwnd, int16_t bar) {
    WS_OWNER_ONLY(0);
    Window* w = window_get(hwnd);
    const Window::ScrollBar* sb = w ? bar_of(w, bar) : nullptr;
    return sb ? sb->pos : 0;
}

// Moves the pixels of `scroll` (null: the client area, and the children with
// it) by (dx, dy) within `clip` (null: the client area) and invalidates what
// the move uncovered.
void ScrollWindow(HWND hwnd, int16_t dx, int16_t dy, const RECT* scroll, const RECT* clip) {
    WS_OWNER_ONLY();
    Window* w = window_get(hwnd);
    if (!w || (dx == 0 && dy == 0)) return;
    const Box bounds{0, 0, w->client.width, w->client.height};
    const Box area = scroll ? intersect(box_of(*scroll), bounds) : bounds;
    const Box cut = clip ? intersect(box_of(*clip), bounds) : bounds;
    if (area.empty() || cut.empty()) return;
    caret_hold(hwnd); // its inverted pixels stay where it is
    scroll_pixels(w, dx, dy, area, cut);
    caret_release(hwnd);
    if (scroll) return;
    // Each child keeps its own pixels, so it moves without a repaint; its
    // WM_MOVE may do anything, so the rest are looked up again.
    std::vector<std::pair<HWND, uint32_t>> children;
    for (const Window* c : w->children) children.emplace_back(c->handle, c->serial);
    for (auto [child, serial] : children)
        if (const Window* c = window_live(child, serial))
            MoveWindow(child, static_cast<int16_t>(c->rect.left + dx),
                       static_cast<int16_t>(c->rect.top + dy), c->rect.width(), c->rect.height(),
                       FALSE);
}
