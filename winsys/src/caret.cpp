// The caret: one at a time, owned by a window, blinking by inverting what lies
// under it.
//
// | real system                                     | here                                     |
// |-------------------------------------------------|------------------------------------------|
// | the caret XORs the screen through a context     | it XORs the owner's client pixels: solid |
// |                                                  |  inverts, grey XORs 0x808080, a bitmap  |
// |                                                  |  XORs its own pixels (copied at creation)|
// | blinks on a system timer, every 500 ms          | the same, the timer in ticks like any    |
// | BeginPaint hides it, EndPaint shows it, and     | the same, for the owner's paint and      |
// |  ScrollWindow leaves it in place                 |  ScrollWindow                           |
// | a width or height of 0 is the border's          | the same: 1 pixel                        |
//
// Created hidden (a count of 1); each HideCaret adds one, each ShowCaret takes
// one off while any is left, and it shows at 0.  A move or a show starts the
// blink from "on".
#include "gdi_internal.h"
#include "seam.h"
#include "wm.h"

#include <winsys/classic.h>

#include <algorithm>

namespace ws {
namespace {

constexpr UINT kBlinkTimer = 0xCA7E; // the caret's system timer on its owner
constexpr UINT kDefaultBlink = 500;
constexpr uint32_t kGrey = 0x808080;

struct CaretState {
    HWND owner = 0; // 0: no caret
    int16_t width = 0, height = 0;
    uint32_t xor_rgb = 0xFFFFFF; // solid and grey
    std::vector<uint32_t> shape; // a bitmap caret's pixels, width x height; else empty
    POINT pos{};                 // client coordinates of its top-left corner
    int hidden = 0;              // HideCaret count; shown at 0
    bool on = false;             // inverted on the pixels now
    UINT blink = kDefaultBlink;
};

constinit Immortal<CaretState> state;
CaretState& st() {
    return state.value;
}

void caret_reset() {
    st().owner = 0;
    st().shape.clear();
    st().hidden = 0;
    st().on = false;
    st().blink = kDefaultBlink;
}
const ResetStep registered{Part::Caret, caret_reset};

// Inverts the caret's pixels once: drawing and undrawing are the same step.
void invert() {
    CaretState& c = st();
    Window* w = window_get(c.owner);
    if (!w || !surface_realize(w->client)) return;
    const Pixmap p = pixmap_of(w->client);
    if (!p.pixels) return;
    const Box shape{c.pos.x, c.pos.y, c.pos.x + c.width, c.pos.y + c.height};
    const Box box = intersect(shape, p.bounds());
    for (int y = box.top; y < box.bottom; ++y) {
        uint32_t* row = p.row(y);
        for (int x = box.left; x < box.right; ++x) {
            const uint32_t mask =
                c.shape.empty()
                    ? c.xor_rgb
                    : c.shape[static_cast<size_t>(y - shape.top) * c.width + (x - shape.left)];
            row[x] ^= mask & 0xFFFFFFu;
        }
    }
    if (driver_live) damage_client(w, box);
}

void set_on(bool on) {
    if (st().on == on) return;
    invert();
    st().on = on;
}

void blink(HWND, UINT, UINT, DWORD) {
    if (st().owner && st().hidden == 0) set_on(!st().on);
}

// Shown from "on", the blink counted from now; hidden, off and not blinking.
void restart() {
    CaretState& c = st();
    if (!c.owner) return;
    if (c.hidden > 0) {
        set_on(false);
        system_timer_kill(c.owner, kBlinkTimer);
        return;
    }
    set_on(true);
    system_timer_set(c.owner, kBlinkTimer, c.blink, blink);
}

void destroy_caret() {
    CaretState& c = st();
    if (!c.owner) return;
    set_on(false);
    system_timer_kill(c.owner, kBlinkTimer);
    c.owner = 0;
    c.shape.clear();
    c.hidden = 0;
}

// The caller names the owner, or 0 for whatever window owns it.
bool names_owner(HWND hwnd) {
    return st().owner && (hwnd == 0 || hwnd == st().owner);
}

} // namespace

void caret_forget(HWND hwnd) {
    if (st().owner != hwnd) return;
    st().on = false; // its pixels go with it
    destroy_caret();
}

void caret_hold(HWND hwnd) {
    if (st().owner != hwnd) return;
    ++st().hidden;
    restart();
}

void caret_release(HWND hwnd) {
    if (st().owner != hwnd || st().hidden == 0) return;
    --st().hidden;
    restart();
}

} // namespace ws

using namespace ws;

// bitmap 0: solid; 1: grey; otherwise a bitmap of its own size.  A bitmap that
// is not there makes no caret.
void CreateCaret(HWND hwnd, HBITMAP bitmap, int16_t width, int16_t height) {
    WS_OWNER_ONLY();
    if (!window_get(hwnd)) return;
    std::vector<uint32_t> shape;
    if (bitmap > 1) {
        const Bitmap* b = bitmap_get(bitmap);
        if (!b || !b->pixels) return;
        const bool copied = failing_with(false, [&] {
            shape.resize(static_cast<size_t>(b->width) * b->height);
            for (int y = 0; y < b->height; ++y)
                std::copy_n(b->pixels + static_cast<size_t>(y) * b->stride, b->width,
                            shape.begin() + static_cast<long>(y) * b->width);
            return true;
        });
        if (!copied) return;
        width = b->width;
        height = b->height;
    }
    destroy_caret();
    CaretState& c = st();
    c.owner = hwnd;
    c.width = width > 0 ? width : kFrameWidth;
    c.height = height > 0 ? height : kFrameWidth;
    c.xor_rgb = bitmap == 1 ? kGrey : 0xFFFFFFu;
    c.shape.swap(shape);
    c.pos = POINT{0, 0};
    c.hidden = 1;
    c.on = false;
}

void DestroyCaret(void) {
    WS_OWNER_ONLY();
    destroy_caret();
}

void ShowCaret(HWND hwnd) {
    WS_OWNER_ONLY();
    if (!names_owner(hwnd) || st().hidden == 0) return;
    --st().hidden;
    restart();
}

void HideCaret(HWND hwnd) {
    WS_OWNER_ONLY();
    if (!names_owner(hwnd)) return;
    ++st().hidden;
    restart();
}

// Without a caret, nothing.
void SetCaretPos(int16_t x, int16_t y) {
    WS_OWNER_ONLY();
    CaretState& c = st();
    if (!c.owner) return;
    set_on(false);
    c.pos = POINT{x, y};
    restart();
}

// Without a caret, (0, 0).
void GetCaretPos(POINT* point) {
    WS_OWNER_ONLY(clear(point));
    if (point) *point = st().owner ? st().pos : POINT{0, 0};
}

// A blink of 0 is taken as 1 ms, which the tick rounds up like any period.
void SetCaretBlinkTime(UINT milliseconds) {
    WS_OWNER_ONLY();
    st().blink = std::max<UINT>(milliseconds, 1);
    restart();
}

UINT GetCaretBlinkTime(void) {
    WS_OWNER_ONLY(0);
    return st().blink;
}
