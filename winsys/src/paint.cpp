// Painting: update regions, WM_PAINT, BeginPaint and EndPaint, erasing.
//
// | real system                                     | here                                     |
// |-------------------------------------------------|------------------------------------------|
// | update regions of any shape                     | one bounding rectangle per window        |
// | WM_PAINT when nothing else is queued            | the same, after posted messages and input|
// | WM_PAINT first to the topmost window            | in painting order: parents first, bottom |
// |                                                  | to top                                  |
// | ValidateRect subtracts any rectangle            | a band along a side shrinks the update   |
// |                                                  | rectangle, one covering it clears it    |
// | BeginPaint hides the caret, clips to the update | hides the caret; draws unclipped on the  |
// |                                                  | client                                  |
//
// A WM_PAINT the procedure leaves unvalidated is validated after dispatch, so
// it cannot loop.
#include "seam.h"
#include "wm.h"

namespace ws {
namespace {

struct PaintState {
    int pending = 0; // windows with an update region
    // The area BeginPaint is erasing, for DefWindowProc's WM_ERASEBKGND.
    HWND erasing = 0;
    Box erase_box{};
};

constinit Immortal<PaintState> state;
PaintState& st() {
    return state.value;
}

void paint_reset() {
    st() = PaintState{};
}
const ResetStep registered{Part::Paint, paint_reset};

Box client_bounds(const Window* w) {
    return Box{0, 0, w->client.width, w->client.height};
}

Window* find_paint(Window* w, HWND hwnd) {
    if (!w->visible) return nullptr;
    if (w->has_update && (hwnd == 0 || w->handle == hwnd)) return w;
    for (size_t i = 0; i < w->children.size(); ++i)
        if (Window* found = find_paint(w->children[i], hwnd)) return found;
    return nullptr;
}

void invalidate_all(Window* w, const RECT* rect, bool erase) {
    invalidate(w, rect, erase);
    for (size_t i = 0; i < w->children.size(); ++i) invalidate_all(w->children[i], rect, erase);
}

} // namespace

int paint_pending() {
    return st().pending;
}

bool take_paint(MSG* out, const Filter& filter) {
    if (st().pending == 0 || !filter.admits(WM_PAINT)) return false;
    Window* w = find_paint(desktop(), filter.hwnd);
    if (!w) return false;
    *out = MSG{w->handle, WM_PAINT, 0, 0, now(), cursor()};
    return true;
}

void invalidate(Window* w, const RECT* rect, bool erase) {
    const Box bounds = client_bounds(w);
    const Box r = rect ? intersect(box_of(*rect), bounds) : bounds;
    if (r.empty()) return;
    if (!w->has_update) {
        w->has_update = true;
        w->update = r;
        w->erase = false;
        ++st().pending;
    } else {
        w->update = unite(w->update, r);
    }
    w->erase = w->erase || erase;
}

void validate(Window* w) {
    if (!w->has_update) return;
    w->has_update = false;
    w->erase = false;
    w->update = Box{};
    --st().pending;
}

void clip_update(Window* w) {
    if (!w->has_update) return;
    w->update = intersect(w->update, client_bounds(w));
    if (w->update.empty()) validate(w);
}

bool erase_background(Window* w) {
    uint32_t rgb = 0;
    if (!window_background(w, &rgb)) return false;
    const PaintState& s = st();
    fill_client(w, s.erasing == w->handle ? s.erase_box : client_bounds(w));
    return true;
}

} // namespace ws

using namespace ws;

// Window 0 invalidates every window.
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    WS_OWNER_ONLY();
    if (hwnd == 0) {
        invalidate_all(desktop(), rect, erase != FALSE);
        return;
    }
    if (Window* w = window_get(hwnd)) invalidate(w, rect, erase != FALSE);
}

// The update region is one rectangle: a validated band along a side shrinks it,
// one that covers it clears it, anything else leaves it as it is.
void ValidateRect(HWND hwnd, const RECT* rect) {
    WS_OWNER_ONLY();
    Window* w = window_get(hwnd);
    if (!w || !w->has_update) return;
    if (!rect) {
        validate(w);
        return;
    }
    Box& u = w->update;
    const Box v = box_of(*rect);
    bool spans_x = v.left <= u.left && v.right >= u.right;
    bool spans_y = v.top <= u.top && v.bottom >= u.bottom;
    if (spans_x && spans_y) {
        validate(w);
    } else if (spans_x && v.top <= u.top && v.bottom > u.top) {
        u.top = v.bottom;
    } else if (spans_x && v.bottom >= u.bottom && v.top < u.bottom) {
        u.bottom = v.top;
    } else if (spans_y && v.left <= u.left && v.right > u.left) {
        u.left = v.right;
    } else if (spans_y && v.right >= u.right && v.left < u.right) {
        u.right = v.left;
    }
}

void UpdateWindow(HWND hwnd) {
    WS_OWNER_ONLY();
    Window* w = window_get(hwnd);
    if (!w || !w->has_update || !window_shown(w)) return;
    uint32_t serial = w->serial;
    SendMessage(hwnd, WM_PAINT, 0, 0);
    if ((w = window_live(hwnd, serial)) != nullptr) validate(w);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    WS_OWNER_ONLY(0);
    Window* w = window_get(hwnd);
    if (!w || !paint) return 0;
    uint32_t serial = w->serial;
    *paint = PAINTSTRUCT{};
    bool erase = w->erase;
    if (w->has_update) paint->rcPaint = rect_of(w->update);
    validate(w);
    caret_hold(hwnd);
    paint->hdc = GetDC(hwnd);
    dc_drew(paint->hdc, box_of(paint->rcPaint)); // the background erased, or what is painted there
    if (erase) {
        PaintState& s = st();
        HWND outer = s.erasing;
        Box outer_box = s.erase_box;
        s.erasing = hwnd;
        s.erase_box = box_of(paint->rcPaint);
        LRESULT erased = SendMessage(hwnd, WM_ERASEBKGND, paint->hdc, 0);
        s.erasing = outer;
        s.erase_box = outer_box;
        // The procedure left the background to the painter.
        paint->fErase = erased == 0 ? TRUE : FALSE;
    }
    if (!window_live(hwnd, serial)) {
        if (paint->hdc) ReleaseDC(hwnd, paint->hdc);
        paint->hdc = 0;
    }
    return paint->hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    WS_OWNER_ONLY();
    if (paint && paint->hdc) ReleaseDC(hwnd, paint->hdc);
    if (paint) caret_release(hwnd);
}
