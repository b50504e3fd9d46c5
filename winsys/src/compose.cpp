// The composed screen: what a display would show, built on demand.
//
// | real system                               | here                                     |
// |-------------------------------------------|------------------------------------------|
// | windows paint straight onto the screen    | each window keeps its client pixels; the |
// |                                           | screen is composed from them when asked  |
// | 3D frames, system menus, caption buttons  | a flat frame (1 pixel, 4 for a sizing    |
// |                                           | border), a plain caption bar with flat   |
// |                                           | boxes: a bar for the system menu, a      |
// |                                           | triangle down, up, or both (restore)     |
// | icons for minimized windows               | the client area in a 1-pixel frame       |
// | active and inactive captions              | one caption color                        |
// | video memory holds every screen pixel     | pixels where windows are and where the   |
// |                                           | desktop was drawn on; a capture or a     |
// |                                           | pixel composes only its own area         |
#include "gdi_internal.h"
#include "seam.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

namespace ws {
namespace {

constexpr uint32_t kFrameRgb = WSIM_FRAME_RGB;
constexpr uint32_t kCaptionRgb = WSIM_CAPTION_RGB;
constexpr uint32_t kCaptionTextRgb = WSIM_CAPTION_TEXT_RGB;
constexpr uint32_t kBoxRgb = WSIM_CAPTION_BOX_RGB;
constexpr uint32_t kMarkRgb = WSIM_CAPTION_MARK_RGB;
constexpr uint32_t kTrackRgb = WSIM_SCROLL_TRACK_RGB;
constexpr int kCaptionTextIndent = 4;

// Part of the screen being composed: screen coordinates of its corner.
struct Canvas {
    Pixmap pixmap;
    int left = 0;
    int top = 0;
    Box to_local(const Box& b) const { return b.moved(-left, -top); }
};

bool is_within(const Window* w, const Window* ancestor) {
    for (; w; w = w->tree_parent)
        if (w == ancestor) return true;
    return false;
}

// A child shows only inside its parent's client area, and that parent only
// inside its own parent's; top-level windows are cut by the canvas alone.
Box visible_box(const Window* w) {
    Box clip = window_box(w);
    for (const Window* p = w->tree_parent; p && p != desktop(); p = p->tree_parent)
        clip = intersect(clip, client_box(p));
    return clip;
}

// A triangle of `rows` rows, its tip up or down, centred on x from row y.
void triangle(const Pixmap& dst, const Box& clip, int x, int y, int rows, bool up) {
    for (int r = 0; r < rows; ++r) {
        const int half = up ? r : rows - 1 - r;
        fill_box(dst, intersect(clip, Box{x - half, y + r, x + half + 1, y + r + 1}), kMarkRgb);
    }
}

// The same pointing left or right, centred on y from column x.
void triangle_across(const Pixmap& dst, const Box& clip, int x, int y, int cols, bool left) {
    for (int c = 0; c < cols; ++c) {
        const int half = left ? c : cols - 1 - c;
        fill_box(dst, intersect(clip, Box{x + c, y - half, x + c + 1, y + half + 1}), kMarkRgb);
    }
}

// Track, arrows and thumb of each bar the style has, and the corner between two.
void paint_scroll_bars(const Pixmap& dst, const Box& clip, const Window* w, const Box& client) {
    for (const bool vertical : {true, false}) {
        const ScrollParts p = scroll_parts(w, vertical, client);
        if (p.bar.empty()) continue;
        fill_box(dst, intersect(clip, p.bar), kTrackRgb);
        for (const Box* b : {&p.less, &p.more, &p.thumb}) {
            if (b->empty()) continue;
            fill_box(dst, intersect(clip, *b), kFrameRgb);
            fill_box(dst,
                     intersect(clip, Box{b->left + 1, b->top + 1, b->right - 1, b->bottom - 1}),
                     kBoxRgb);
        }
        const Box less = intersect(clip, p.less), more = intersect(clip, p.more);
        const int lx = p.less.left + p.less.width() / 2, ly = p.less.top + p.less.height() / 2;
        const int mx = p.more.left + p.more.width() / 2, my = p.more.top + p.more.height() / 2;
        if (vertical) {
            triangle(dst, less, lx, ly - 2, 4, true);
            triangle(dst, more, mx, my - 2, 4, false);
        } else {
            triangle_across(dst, less, lx - 2, ly, 4, true);
            triangle_across(dst, more, mx - 2, my, 4, false);
        }
    }
    if (vscroll_width(w->style) && hscroll_height(w->style))
        fill_box(dst,
                 intersect(clip, Box{client.right, client.bottom, client.right + kScrollSize,
                                     client.bottom + kScrollSize}),
                 kTrackRgb);
}

void paint_caption_boxes(const Pixmap& dst, const Box& clip, const Window* w, const Box& outer) {
    const CaptionBoxes boxes = caption_boxes(w, outer);
    for (const Box* b : {&boxes.menu, &boxes.min, &boxes.max}) {
        if (b->empty()) continue;
        fill_box(dst, intersect(clip, *b), kBoxRgb);
    }
    if (!boxes.menu.empty()) {
        const Box& b = boxes.menu;
        const int cx = b.left + b.width() / 2, cy = b.top + b.height() / 2;
        fill_box(dst, intersect(clip, intersect(b, Box{cx - 5, cy - 1, cx + 5, cy + 2})), kMarkRgb);
    }
    const Box clip_min = intersect(clip, boxes.min), clip_max = intersect(clip, boxes.max);
    if (!boxes.min.empty())
        triangle(dst, clip_min, boxes.min.left + boxes.min.width() / 2,
                 boxes.min.top + boxes.min.height() / 2 - 2, 4, false);
    if (!boxes.max.empty()) {
        const int cx = boxes.max.left + boxes.max.width() / 2;
        const int cy = boxes.max.top + boxes.max.height() / 2;
        if (w->style & WS_MAXIMIZE) {
            triangle(dst, clip_max, cx, cy - 5, 4, true);
            triangle(dst, clip_max, cx, cy + 1, 4, false);
        } else {
            triangle(dst, clip_max, cx, cy - 2, 4, true);
        }
    }
}

void paint_window(const Canvas& canvas, Window* w) {
    const Pixmap& dst = canvas.pixmap;
    const Box clip = intersect(canvas.to_local(visible_box(w)), dst.bounds());
    if (clip.empty()) return;
    const Box outer = canvas.to_local(window_box(w));
    const int frame = frame_width(w->style);
    const int caption = caption_height(w->style);

    if (frame > 0) {
        fill_box(dst, intersect(clip, Box{outer.left, outer.top, outer.right, outer.top + frame}),
                 kFrameRgb);
        fill_box(dst,
                 intersect(clip, Box{outer.left, outer.bottom - frame, outer.right, outer.bottom}),
                 kFrameRgb);
        fill_box(dst, intersect(clip, Box{outer.left, outer.top, outer.left + frame, outer.bottom}),
                 kFrameRgb);
        fill_box(dst,
                 intersect(clip, Box{outer.right - frame, outer.top, outer.right, outer.bottom}),
                 kFrameRgb);
    }
    if (caption > 0) {
        const Box bar = intersect(clip, Box{outer.left + frame, outer.top + frame,
                                            outer.right - frame, outer.top + frame + caption});
        fill_box(dst, bar, kCaptionRgb);
        const CaptionBoxes boxes = caption_boxes(w, outer);
        Box text = bar;
        if (!boxes.menu.empty()) text.left = std::max(text.left, boxes.menu.right);
        for (const Box* b : {&boxes.min, &boxes.max})
            if (!b->empty()) text.right = std::min(text.right, b->left);
        const int text_left =
            (boxes.menu.empty() ? outer.left + frame : boxes.menu.right) + kCaptionTextIndent;
        text_box(dst, text_left, outer.top + frame + (caption - kGlyphHeight) / 2, w->title.data(),
                 w->title.size(), kCaptionTextRgb, nullptr, text);
        paint_caption_boxes(dst, clip, w, outer);
    }

    const Box client = canvas.to_local(client_box(w));
    paint_scroll_bars(dst, clip, w, client);
    if (w->client.deferred()) {
        fill_box(dst, intersect(clip, client), w->client.blank);
        return;
    }
    const Pixmap src = pixmap_of(w->client);
    if (!src.pixels) return;
    const Box area =
        intersect(intersect(clip, client),
                  Box{client.left, client.top, client.left + src.width, client.top + src.height});
    if (area.empty()) return;
    const size_t n = static_cast<size_t>(area.right - area.left);
    for (int y = area.top; y < area.bottom; ++y)
        std::copy_n(src.row(y - client.top) + (area.left - client.left), n, dst.row(y) + area.left);
}

// Paints everything visible in z-order; with a target, stops above it and its
// descendants.  False when the target is not on the screen.
bool compose(const Canvas& canvas, const Window* target) {
    // An area of the screen needs only the top-level windows over it.
    std::vector<Window*> over;
    const Box area{canvas.left, canvas.top, canvas.left + canvas.pixmap.width,
                   canvas.top + canvas.pixmap.height};
    if (!target && shown_over(area, over)) {
        auto paint = [&](Window* w) { paint_window(canvas, w); };
        paint(desktop());
        for (Window* top : over) visit_shown(top, paint);
        screen_overlay_paint(canvas.pixmap.pixels, canvas.pixmap.stride, area);
        return true;
    }
    bool seen = false;
    bool done = false;
    for_each_visible_window([&](Window* w) {
        if (done) return;
        if (target && seen && !is_within(w, target)) {
            done = true;
            return;
        }
        if (w == target) seen = true;
        paint_window(canvas, w);
    });
    screen_overlay_paint(canvas.pixmap.pixels, canvas.pixmap.stride, area);
    return !target || seen;
}

WsimImage new_image(int width, int height) {
    WsimImage image{};
    if (width <= 0 || height <= 0) return image;
    image.pixels = new (std::nothrow) uint32_t[static_cast<size_t>(width) * height]();
    if (!image.pixels) return image;
    image.width = static_cast<int16_t>(width);
    image.height = static_cast<int16_t>(height);
    return image;
}

// Images for the host keep their rows packed.
Pixmap packed(const WsimImage& image) {
    return Pixmap{image.pixels, image.width, image.height, image.width};
}

Box screen_box() {
    const Window* d = desktop();
    return d ? window_box(d) : Box{};
}

// The pointer: ink outline, white inside, tip at the top-left corner.
// clang-format off
constexpr const char* kArrow[] = {
    "X",
    "XX",
    "X.X",
    "X..X",
    "X...X",
    "X....X",
    "X.....X",
    "X......X",
    "X.......X",
    "X........X",
    "X.....XXXX",
    "X..X..X",
    "X.X X..X",
    "XX  X..X",
    "X    X..X",
    "     X..X",
    "      XX",
};
// clang-format on

// Draws the arrow with its tip at (x, y) of dst.
void draw_pointer(const Pixmap& dst, int x, int y) {
    for (int r = 0; r < static_cast<int>(std::size(kArrow)); ++r)
        for (int c = 0; kArrow[r][c]; ++c) {
            const char m = kArrow[r][c];
            if (m == ' ') continue;
            fill_box(dst, Box{x + c, y + r, x + c + 1, y + r + 1},
                     m == 'X' ? WSIM_POINTER_INK_RGB : WSIM_POINTER_FILL_RGB);
        }
}

POINT pointer() {
    POINT p{};
    GetCursorPos(&p);
    return p;
}

} // namespace

void compose_area(uint32_t* pixels, int stride, const Box& box) {
    uint32_t* corner = pixels + static_cast<size_t>(box.top) * stride + box.left;
    compose(Canvas{Pixmap{corner, box.width(), box.height(), stride}, box.left, box.top}, nullptr);
}

} // namespace ws

using namespace ws;

WsimImage wsim_capture_screen(void) {
    WS_OWNER_ONLY(WsimImage{});
    const Box screen = screen_box();
    WsimImage image = new_image(screen.right - screen.left, screen.bottom - screen.top);
    if (!image.pixels) return image;
    compose(Canvas{packed(image), screen.left, screen.top}, nullptr);
    return image;
}

WsimImage wsim_capture_window(HWND hwnd) {
    WS_OWNER_ONLY(WsimImage{});
    const Window* w = window_get(hwnd);
    if (!w) return WsimImage{};
    const Box box = window_box(w);
    WsimImage image = new_image(box.right - box.left, box.bottom - box.top);
    if (!image.pixels) return image;
    if (!compose(Canvas{packed(image), box.left, box.top}, w))
        wsim_free_image(&image); // not on the screen: nothing to show
    return image;
}

void wsim_free_image(WsimImage* image) {
    WS_ANY_THREAD("the image is the caller's own memory");
    if (!image) return;
    delete[] image->pixels;
    *image = WsimImage{};
}

uint32_t wsim_client_pixel(HWND hwnd, int16_t x, int16_t y) {
    WS_OWNER_ONLY(0xFFFFFFFF);
    Window* w = window_get(hwnd);
    if (!w) return 0xFFFFFFFF;
    const Surface& s = w->client;
    if (s.deferred() && x >= 0 && y >= 0 && x < s.width && y < s.height) return s.blank;
    const Pixmap p = pixmap_of(w->client);
    if (!p.pixels || x < 0 || y < 0 || x >= p.width || y >= p.height) return 0xFFFFFFFF;
    return p.row(y)[x];
}

uint32_t* wsim_dc_bits(HDC dc, int* stride) {
    WS_OWNER_ONLY(nullptr);
    const Pixmap p = dc_pixmap(dc, true);
    if (stride) *stride = p.pixels ? p.stride : 0;
    return p.pixels;
}

uint32_t wsim_screen_pixel(int16_t x, int16_t y) {
    WS_OWNER_ONLY(0xFFFFFFFF);
    const Box screen = screen_box();
    if (x < screen.left || y < screen.top || x >= screen.right || y >= screen.bottom)
        return 0xFFFFFFFF;
    uint32_t pixel = 0;
    compose(Canvas{Pixmap{&pixel, 1, 1, 1}, x, y}, nullptr);
    return pixel;
}

WsimImage wsim_capture(HWND hwnd, unsigned options) {
    WS_OWNER_ONLY(WsimImage{});
    WsimImage image = hwnd ? wsim_capture_window(hwnd) : wsim_capture_screen();
    if (!image.pixels || !(options & WSIM_CAPTURE_POINTER)) return image;
    RECT origin{};
    if (hwnd) GetWindowRect(hwnd, &origin);
    const POINT p = pointer();
    draw_pointer(packed(image), p.x - origin.left, p.y - origin.top);
    return image;
}

WsimImage wsim_capture_scaled(int16_t width, int16_t height, unsigned options) {
    WS_OWNER_ONLY(WsimImage{});
    const Box screen = screen_box();
    const int sw = screen.right - screen.left, sh = screen.bottom - screen.top;
    if (width <= 0 || height <= 0 || width > sw || height > sh) return WsimImage{};
    WsimImage image = new_image(width, height);
    if (!image.pixels) return image;
    std::vector<uint32_t> row;
    try {
        row.resize(static_cast<size_t>(sw));
    } catch (const std::bad_alloc&) {
        wsim_free_image(&image);
        return image;
    }
    // Centres of the cells: an exact divisor samples every (sw / width)th pixel.
    for (int y = 0; y < height; ++y) {
        const int sy = static_cast<int>((2 * static_cast<int64_t>(y) + 1) * sh / (2 * height));
        compose(Canvas{Pixmap{row.data(), sw, 1, sw}, screen.left, screen.top + sy}, nullptr);
        uint32_t* out = image.pixels + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x)
            out[x] = row[static_cast<size_t>((2 * static_cast<int64_t>(x) + 1) * sw / (2 * width))];
    }
    if (options & WSIM_CAPTURE_POINTER) {
        const POINT p = pointer();
        draw_pointer(packed(image), static_cast<int>(int64_t{p.x - screen.left} * width / sw),
                     static_cast<int>(int64_t{p.y - screen.top} * height / sh));
    }
    return image;
}
