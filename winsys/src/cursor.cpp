// Cursors and icons: the stock set, those made from masks, which one shows, the
// counter that hides it, the confinement and the beep.
//
// | real system                                    | here                                      |
// |------------------------------------------------|-------------------------------------------|
// | stock cursors and icons in the display driver  | cursors: shapes the driver shows its own  |
// |                                                |  way; icons: 32 x 32 pictures of ours     |
// | resources of a module                          | not provided: LoadCursor answers 0        |
// | AND 1, XOR 1 inverts the screen under it       | the same in DrawIcon; a driver's cursor   |
// |                                                |  shows those pixels black                 |
// | WM_SETCURSOR as the pointer moves, no capture  | the same, as each mouse message leaves    |
// |                                                |  the queue                                |
// | the pointer confined in the hardware           | the driver's own confinement; injected    |
// |                                                |  input clamped by the core                |
#include "seam.h"
#include "wm.h"

#include <winsys/classic.h>
#include <winsys/gdi.h>

#include "gdi_internal.h"

#include <array>
#include <cmath>
#include <map>

namespace ws {
namespace {

static_assert(int{WSIM_CURSOR_SIZENS} == int{WINSYS_DRIVER_CURSOR_SIZENS} &&
              int{WSIM_CURSOR_IMAGE} == int{WINSYS_DRIVER_CURSOR_IMAGE});

constexpr int kMaxSide = 64;
constexpr int kIcon = 32;
constexpr uint16_t kFirstCursorId = 32512;

// A cursor or an icon.  A stock cursor has a shape and no pixels; everything
// else has pixels: where `keep` is set the screen shows through, XOR-ed with
// `xor_rgb`.
struct Picture {
    uint16_t handle = 0;
    bool icon = false;
    bool stock = false;
    int16_t shape = WSIM_CURSOR_IMAGE;
    int16_t hot_x = 0, hot_y = 0, width = 0, height = 0;
    std::vector<uint8_t> keep;
    std::vector<uint32_t> xor_rgb;
};

struct CursorState {
    std::map<uint16_t, std::unique_ptr<Picture>> pictures;
    std::array<uint16_t, 12> stock_cursors{}; // by shape
    std::array<uint16_t, 5> stock_icons{};
    HCURSOR current = 0; // 0: none
    bool started = false;
    int16_t count = 0;
    bool clipped = false;
    Box clip{};
    int beeps = 0;
    // What the driver heard last.
    bool told = false;
    WinsysDriverCursor last{};
    const Picture* last_picture = nullptr;
    std::vector<uint32_t> argb; // the image it was given
};

Immortal<CursorState> state; // built as the library loads: a map is not constant
CursorState& st() {
    return state.value;
}

Picture* picture(uint16_t h) {
    return lookup<Picture>(Kind::Cursor, h);
}

// The pixels a driver shows: keep and no XOR transparent, all else opaque.
void to_argb(const Picture& p, std::vector<uint32_t>& out) {
    out.resize(p.xor_rgb.size());
    for (size_t i = 0; i < out.size(); ++i) {
        if (p.keep[i])
            out[i] = p.xor_rgb[i] ? 0xFF000000u : 0;
        else
            out[i] = 0xFF000000u | p.xor_rgb[i];
    }
}

// Tells the driver what shows, when that changed.
void tell() {
    CursorState& s = st();
    const Picture* p = s.current ? picture(s.current) : nullptr;
    WinsysDriverCursor c{};
    c.hidden = (!p || s.count < 0) ? 1 : 0;
    if (p) {
        c.shape = static_cast<uint16_t>(p->shape);
        c.hot_x = p->hot_x;
        c.hot_y = p->hot_y;
    }
    if (s.told && c.hidden == s.last.hidden && (c.hidden || p == s.last_picture)) return;
    if (p && p->shape == WSIM_CURSOR_IMAGE) {
        if (!failing_with(false, [&] {
                to_argb(*p, s.argb);
                return true;
            }))
            return;
        c.width = p->width;
        c.height = p->height;
        c.pixels = s.argb.data();
    }
    s.told = true;
    s.last = c;
    s.last_picture = c.hidden ? nullptr : p;
    driver_set_cursor(c);
}

uint16_t file(std::unique_ptr<Picture>& p) {
    return file_new(st().pictures, Kind::Cursor, p);
}

// ---- The stock icons, drawn here: 32 x 32, white and colour on a clear ground.
struct Canvas {
    Picture& p;
    void put(int x, int y, uint32_t rgb) {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
        const size_t i = static_cast<size_t>(y) * p.width + x;
        p.keep[i] = 0;
        p.xor_rgb[i] = rgb;
    }
    void disc(int cx, int cy, int r, uint32_t rgb) {
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) put(x, y, rgb);
    }
    void glyph(char c, int x, int y, uint32_t rgb) {
        Surface s;
        s.width = kGlyphWidth;
        s.height = kGlyphHeight;
        s.stride = kGlyphWidth;
        s.pixels.assign(static_cast<size_t>(kGlyphWidth) * kGlyphHeight, 0);
        draw_text(s, 0, 0, &c, 1, 0xFFFFFF);
        // Twice as wide and as tall, so that it reads at a glance.
        for (int gy = 0; gy < kGlyphHeight; ++gy)
            for (int gx = 0; gx < kGlyphWidth; ++gx)
                if (s.row(gy)[gx])
                    for (int d = 0; d < 4; ++d) put(x + 2 * gx + d % 2, y + 2 * gy + d / 2, rgb);
    }
};

std::unique_ptr<Picture> blank_picture(int16_t w, int16_t h, bool icon) {
    auto p = std::make_unique<Picture>();
    p->icon = icon;
    p->width = w;
    p->height = h;
    p->keep.assign(static_cast<size_t>(w) * h, 1);
    p->xor_rgb.assign(static_cast<size_t>(w) * h, 0);
    return p;
}

void draw_stock_icon(Picture& p, int which) {
    Canvas c{p};
    const int mid = kIcon / 2;
    switch (which) {
    case 0: // a window: frame, caption, white client area
        for (int y = 3; y < 29; ++y)
            for (int x = 2; x < 30; ++x) {
                const bool edge = x == 2 || x == 29 || y == 3 || y == 28;
                c.put(x, y, edge ? 0x000000 : (y < 9 ? WSIM_CAPTION_RGB : 0xFFFFFF));
            }
        break;
    case 1: // a stop: a red disc, a white cross
        c.disc(mid, mid, 15, 0xC00000);
        for (int i = -7; i <= 7; ++i)
            for (int d = -1; d <= 1; ++d) {
                c.put(mid + i + d, mid + i, 0xFFFFFF);
                c.put(mid + i + d, mid - i, 0xFFFFFF);
            }
        break;
    case 2: // a question: a blue disc, a white question mark
        c.disc(mid, mid, 15, 0x2050C0);
        c.glyph('?', mid - kGlyphWidth, 0, 0xFFFFFF);
        break;
    case 3: // a warning: a yellow triangle with a black edge, a black bang
        for (int y = 1; y < 31; ++y) {
            const int half = (y - 1) / 2 + 1;
            for (int x = mid - half; x < mid + half; ++x)
                c.put(x, y,
                      (y == 30 || x == mid - half || x == mid + half - 1) ? 0x000000 : 0xF0D000);
        }
        c.glyph('!', mid - kGlyphWidth, 1, 0x000000);
        break;
    default: // information: a blue disc, a white i
        c.disc(mid, mid, 15, 0x0070D0);
        c.glyph('i', mid - kGlyphWidth, 0, 0xFFFFFF);
        break;
    }
}

// A stock cursor or icon, made on first use on this desktop.
uint16_t stock(bool icon, int index) {
    CursorState& s = st();
    uint16_t& h = icon ? s.stock_icons[static_cast<size_t>(index)]
                       : s.stock_cursors[static_cast<size_t>(index)];
    if (h && picture(h)) return h;
    h = failing_with<uint16_t>(0, [&] {
        std::unique_ptr<Picture> p;
        if (icon) {
            p = blank_picture(kIcon, kIcon, true);
            draw_stock_icon(*p, index);
            p->hot_x = p->hot_y = kIcon / 2;
        } else {
            p = std::make_unique<Picture>();
            p->shape = static_cast<int16_t>(index);
        }
        p->stock = true;
        return file(p);
    });
    return h;
}

// MAKEINTRESOURCE ids of the stock set: IDC_ARROW..IDC_UPARROW, then IDC_SIZE..IDC_SIZENS.
int stock_cursor_shape(uintptr_t id) {
    if (id >= kFirstCursorId && id <= kFirstCursorId + 4)
        return static_cast<int>(id - kFirstCursorId) + WSIM_CURSOR_ARROW;
    if (id >= 32640 && id <= 32645) return static_cast<int>(id - 32640) + WSIM_CURSOR_SIZE;
    return 0;
}

// Whether a mask of that size can be read: rows padded to 16 bits.
size_t mask_row(int width) {
    return static_cast<size_t>((width + 15) / 16) * 2;
}

bool bit(const void* plane, size_t row_bytes, int x, int y) {
    const auto* b = static_cast<const uint8_t*>(plane) + row_bytes * static_cast<size_t>(y);
    return (b[x / 8] >> (7 - x % 8)) & 1;
}

std::unique_ptr<Picture> from_masks(int16_t w, int16_t h, bool icon, const void* and_plane,
                                    const void* xor_plane, bool xor_colour) {
    auto p = blank_picture(w, h, icon);
    const size_t row = mask_row(w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            p->keep[i] = bit(and_plane, row, x, y) ? 1 : 0;
            if (xor_colour)
                p->xor_rgb[i] = static_cast<const uint32_t*>(xor_plane)[i] & 0xFFFFFFu;
            else
                p->xor_rgb[i] = bit(xor_plane, row, x, y) ? 0xFFFFFFu : 0;
        }
    return p;
}

bool valid_size(int16_t w, int16_t h) {
    return w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide;
}

Box screen_box() {
    return desktop()->rect;
}

void cursor_reset() {
    CursorState& s = st();
    s.pictures.clear();
    s.stock_cursors.fill(0);
    s.stock_icons.fill(0);
    s.current = 0;
    s.started = false;
    s.count = 0;
    s.clipped = false;
    s.clip = Box{};
    s.beeps = 0;
    s.told = false;
    s.last_picture = nullptr;
    driver_clip_cursor(nullptr);
}
const ResetStep registered{Part::Cursors, cursor_reset};

// A fresh desktop starts with the arrow.
void start() {
    CursorState& s = st();
    if (s.started) return;
    s.started = true;
    desktop();
    s.current = stock(false, WSIM_CURSOR_ARROW);
    tell();
}

HCURSOR set_cursor(HCURSOR cursor) {
    CursorState& s = st();
    const HCURSOR previous = s.current;
    s.current = cursor;
    tell();
    return previous;
}

// The sizing cursors of the frame's codes; the arrow for the rest.
int frame_shape(int16_t code) {
    switch (code) {
    case HTLEFT:
    case HTRIGHT:
        return WSIM_CURSOR_SIZEWE;
    case HTTOP:
    case HTBOTTOM:
        return WSIM_CURSOR_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return WSIM_CURSOR_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return WSIM_CURSOR_SIZENESW;
    default:
        return WSIM_CURSOR_ARROW;
    }
}

} // namespace

bool icon_argb(HICON icon, std::vector<uint32_t>& out, int16_t* width, int16_t* height) {
    const Picture* p = icon ? picture(icon) : nullptr;
    if (!p || !p->icon || p->xor_rgb.empty()) return false;
    to_argb(*p, out);
    *width = p->width;
    *height = p->height;
    return true;
}

POINT cursor_clamp(POINT p) {
    const CursorState& s = st();
    if (!s.clipped) return p;
    return POINT{clamp16(std::clamp<int>(p.x, s.clip.left, s.clip.right - 1)),
                 clamp16(std::clamp<int>(p.y, s.clip.top, s.clip.bottom - 1))};
}

// Every mouse message pays for this: the procedure is called as SendMessage
// would call it, without looking the window up again.
void cursor_mouse_message(HWND target, int16_t hit, UINT message) {
    if (!st().started) [[unlikely]]
        start();
    const Window* w = window_get(target);
    if (!w) return;
    if (w == desktop()) {
        set_cursor(stock(false, WSIM_CURSOR_ARROW));
        return;
    }
    const LPARAM how = MAKELPARAM(static_cast<WORD>(hit), message);
    if (tracing(Channel::Msg)) [[unlikely]] {
        SendMessage(target, WM_SETCURSOR, target, how);
        return;
    }
    w->proc(target, WM_SETCURSOR, target, how);
}

LRESULT cursor_default(Window* w, WPARAM wParam, LPARAM lParam) {
    if ((w->style & WS_CHILD) && w->tree_parent &&
        SendMessage(w->tree_parent->handle, WM_SETCURSOR, wParam, lParam))
        return TRUE;
    const auto code = static_cast<int16_t>(LOWORD(lParam));
    const UINT message = HIWORD(lParam);
    if (code == HTERROR) {
        if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN)
            MessageBeep(0);
        return FALSE;
    }
    if (code == HTCLIENT) {
        if (w->cls && w->cls->cursor) {
            SetCursor(w->cls->cursor);
            return TRUE;
        }
        return FALSE;
    }
    start();
    set_cursor(stock(false, frame_shape(code)));
    return FALSE;
}

} // namespace ws

using namespace ws;

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    WS_OWNER_ONLY(0);
    const auto id = reinterpret_cast<uintptr_t>(name);
    const int shape = stock_cursor_shape(id);
    if (instance != 0 || !shape) return 0;
    desktop();
    return stock(false, shape);
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    WS_OWNER_ONLY(0);
    const auto id = reinterpret_cast<uintptr_t>(name);
    if (instance != 0 || id < kFirstCursorId || id > kFirstCursorId + 4) return 0;
    desktop();
    return stock(true, static_cast<int>(id - kFirstCursorId));
}

HCURSOR CreateCursor(HINSTANCE /*instance*/, int16_t hot_x, int16_t hot_y, int16_t width,
                     int16_t height, const void* and_plane, const void* xor_plane) {
    WS_OWNER_ONLY(0);
    if (!valid_size(width, height) || !and_plane || !xor_plane) return 0;
    desktop();
    return failing_with<uint16_t>(0, [&] {
        auto p = from_masks(width, height, false, and_plane, xor_plane, false);
        p->hot_x = std::clamp<int16_t>(hot_x, 0, static_cast<int16_t>(width - 1));
        p->hot_y = std::clamp<int16_t>(hot_y, 0, static_cast<int16_t>(height - 1));
        return file(p);
    });
}

HICON CreateIcon(HINSTANCE /*instance*/, int16_t width, int16_t height, BYTE planes,
                 BYTE bits_pixel, const void* and_bits, const void* xor_bits) {
    WS_OWNER_ONLY(0);
    const bool mono = planes == 1 && bits_pixel == 1, colour = planes == 1 && bits_pixel == 32;
    if (!valid_size(width, height) || !and_bits || !xor_bits || !(mono || colour)) return 0;
    desktop();
    return failing_with<uint16_t>(0, [&] {
        auto p = from_masks(width, height, true, and_bits, xor_bits, colour);
        p->hot_x = static_cast<int16_t>(width / 2);
        p->hot_y = static_cast<int16_t>(height / 2);
        return file(p);
    });
}

namespace {
BOOL destroy(uint16_t h, bool icon) {
    CursorState& s = st();
    Picture* p = picture(h);
    if (!p || p->icon != icon || p->stock) return FALSE;
    // The cursor in use goes back to the arrow.
    if (s.current == h) set_cursor(stock(false, WSIM_CURSOR_ARROW));
    if (s.last_picture == p) s.last_picture = nullptr;
    handle_delete(h);
    s.pictures.erase(h);
    return TRUE;
}
} // namespace

BOOL DestroyCursor(HCURSOR cursor) {
    WS_OWNER_ONLY(FALSE);
    return destroy(cursor, false);
}

BOOL DestroyIcon(HICON icon) {
    WS_OWNER_ONLY(FALSE);
    return destroy(icon, true);
}

BOOL DrawIcon(HDC dc, int16_t x, int16_t y, HICON icon) {
    WS_OWNER_ONLY(FALSE);
    const Picture* p = picture(icon);
    const Pixmap pm = dc_pixmap(dc, true);
    if (!p || p->xor_rgb.empty() || !pm.pixels) return FALSE;
    const Box where = intersect(Box{x, y, x + p->width, y + p->height}, pm.bounds());
    for (int py = where.top; py < where.bottom; ++py) {
        uint32_t* row = pm.row(py);
        for (int px = where.left; px < where.right; ++px) {
            const size_t i = static_cast<size_t>(py - y) * p->width + (px - x);
            row[px] = p->keep[i] ? (row[px] ^ p->xor_rgb[i]) : p->xor_rgb[i];
        }
    }
    if (!where.empty()) dc_drew(dc, where);
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
    WS_OWNER_ONLY(0);
    start();
    const Picture* p = cursor ? picture(cursor) : nullptr;
    if (cursor && (!p || p->icon)) return 0;
    return set_cursor(cursor);
}

int16_t ShowCursor(BOOL show) {
    WS_OWNER_ONLY(0);
    start();
    CursorState& s = st();
    // The old counter, kept from running off its 16 bits.
    if (show && s.count < 0x7FFF)
        ++s.count;
    else if (!show && s.count > -0x7FFF)
        --s.count;
    tell();
    return s.count;
}

void ClipCursor(const RECT* rect) {
    WS_OWNER_ONLY();
    start();
    CursorState& s = st();
    const Box inside = rect ? intersect(box_of(*rect), screen_box()) : Box{};
    s.clipped = !inside.empty();
    s.clip = s.clipped ? inside : Box{};
    if (!s.clipped) {
        driver_clip_cursor(nullptr);
        return;
    }
    const RECT r = rect_of(s.clip);
    driver_clip_cursor(&r);
    // Headless, the pointer itself is moved inside, as the hardware's was.
    const POINT at = cursor(), in = cursor_clamp(at);
    if (!driver_live && (in.x != at.x || in.y != at.y)) {
        InputEvent move;
        move.pt = in;
        input_inject(move);
    }
}

void GetClipCursor(RECT* rect) {
    WS_OWNER_ONLY(clear(rect));
    if (!rect) return;
    desktop();
    *rect = rect_of(st().clipped ? st().clip : screen_box());
}

WsimCursor wsim_cursor(void) {
    WS_OWNER_ONLY(WsimCursor{});
    start();
    const CursorState& s = st();
    WsimCursor out{};
    const Picture* p = s.current ? picture(s.current) : nullptr;
    out.cursor = p ? s.current : 0;
    out.shape = p ? p->shape : 0;
    out.count = s.count;
    out.shown = p && s.count >= 0 ? TRUE : FALSE;
    out.clipped = s.clipped ? TRUE : FALSE;
    out.clip = rect_of(s.clip);
    return out;
}
