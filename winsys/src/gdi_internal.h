// Private to the gdi_*.cpp files and compose.cpp: the graphics objects and the
// pixel primitives they share.
#pragma once

#include "internal.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ws {

struct Bitmap {
    HBITMAP handle = 0;
    std::vector<uint32_t> storage;
    uint32_t* pixels = nullptr;
    int16_t width = 0;
    int16_t height = 0;
    int stride = 0;      // row_stride(width); Get/SetBitmapBits pack the rows
    HDC selected_in = 0; // the one memory context holding it, if any
    bool stock = false;  // the default bitmap of memory contexts, shared by all
    // One bit a pixel as callers see it; held as pixels of 0x000000 (0) and
    // 0xFFFFFF (1) so that every operation reads it as it reads colour.
    bool mono = false;
};

// Eight by eight pixels repeated from the context's origin: what every brush
// paints with, whether solid, hatched or made from a bitmap.  A clear bit of
// `mask` (bit 7 - x of row y) is a gap between hatch lines, which takes the
// background colour under OPAQUE and is left alone under TRANSPARENT.
struct Pattern {
    std::array<uint32_t, 64> rgb{};
    std::array<uint8_t, 8> mask{};
    bool solid = false; // every pixel set and of rgb[0]
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>((y & 7) * 8 + (x & 7))]; }
    bool set(int x, int y) const { return (mask[static_cast<size_t>(y & 7)] >> (7 - (x & 7))) & 1; }
};
Pattern solid_pattern(uint32_t rgb);

struct Brush {
    HBRUSH handle = 0;
    uint32_t rgb = 0;    // the colour it was made with; the pattern's set pixels
    bool hollow = false; // NULL_BRUSH: paints nothing
    Pattern pattern;     // as painted: `made`, moved to the origin it was realized at
    Pattern made;
    bool realized = false; // takes its context's brush origin at its next selection
    int selections = 0;    // contexts that have it selected, saved states included
    bool stock = false;
};
// A brush at its selection: moved to the context's brush origin unless it is
// already realized.
void brush_realize(Brush& brush, POINT origin);

struct Pen {
    HPEN handle = 0;
    int16_t style = PS_SOLID;
    int16_t width = 0; // logical units; 0 and 1 draw one pixel
    uint32_t rgb = 0;
    int selections = 0;
    bool stock = false;
};

// A bitmap font: 256 glyphs of up to 8 columns and 16 rows, bit 7 the left.
struct Face {
    const char* name;
    const unsigned char (*glyphs)[16];
    const unsigned char* widths; // each byte's; null: every glyph `width` wide
    int width;                   // fixed pitch: every glyph's; variable: the widest
    int height;
    int ascent;
    int descent;
    uint8_t charset;
    uint8_t family; // FF_*
    uint8_t first, last, default_char;
    int glyph_width(unsigned char c) const { return widths ? widths[c] : width; }
    bool variable() const { return widths != nullptr; }
};

struct Font {
    HFONT handle = 0;
    const Face* face = nullptr;
    int selections = 0;
    bool stock = false;
};

// Logical to device: d = (l - window origin) * viewport extent / window extent
// + viewport origin, rounded to the nearest (halves away from zero).
struct Mapping {
    int16_t mode = MM_TEXT;
    POINT window_org{0, 0};
    POINT window_ext{1, 1};
    POINT viewport_org{0, 0};
    POINT viewport_ext{1, 1};
    int x(int l) const {
        return scale(l - window_org.x, viewport_ext.x, window_ext.x) + viewport_org.x;
    }
    int y(int l) const {
        return scale(l - window_org.y, viewport_ext.y, window_ext.y) + viewport_org.y;
    }
    int to_logical_x(int d) const {
        return scale(d - viewport_org.x, window_ext.x, viewport_ext.x) + window_org.x;
    }
    int to_logical_y(int d) const {
        return scale(d - viewport_org.y, window_ext.y, viewport_ext.y) + window_org.y;
    }
    // A length along x in device pixels, at least 0.
    int width(int l) const;
    static int scale(int v, int num, int den);
};

// What SaveDC keeps and RestoreDC puts back.
struct DcState {
    HBRUSH brush = 0;
    HPEN pen = 0;
    uint32_t text_rgb = 0x000000;
    uint32_t back_rgb = 0xFFFFFF;
    int16_t back_mode = OPAQUE;
    int16_t rop2 = R2_COPYPEN;
    int16_t fill_mode = ALTERNATE;
    POINT position{0, 0}; // logical: LineTo and TA_UPDATECP draw from it and move it
    Mapping mapping;
    HFONT font = 0;
    int16_t text_align = 0; // TA_*
    int16_t char_extra = 0; // SetTextCharacterExtra: pixels after every character
    int16_t stretch_mode = BLACKONWHITE;
    POINT brush_org{0, 0}; // device pixels
};

struct DeviceContext : DcState {
    HDC handle = 0;
    bool memory = false;
    bool screen = false;           // the whole screen: GetDC(0), or CreateDC when `created`
    bool created = false;          // by CreateDC, given back by DeleteDC
    HWND window = 0;               // display contexts: the window, 0 for the screen
    const Window* owner = nullptr; // the window record it was obtained on
    HBITMAP bitmap = 0;            // memory contexts: the selected bitmap
    Box drawn{};                   // display contexts under a real driver: the client area drawn on
    std::vector<DcState> saved;
    int style_phase = 0; // where a styled pen's pattern stands after the last LineTo
};

DeviceContext* dc_get(HDC dc);

Brush* brush_get(HBRUSH brush);
Pen* pen_get(HPEN pen);
HBRUSH brush_new(const Brush& like); // 0 when handles or memory run out
HPEN pen_new(const Pen& like);
HPEN stock_pen(int16_t index); // WHITE_PEN, BLACK_PEN, NULL_PEN
HPEN pen_make(int16_t style, int16_t width, COLORREF color, bool stock); // 0 for a bad style
// Counts a context's hold on the objects of a state, or gives it back.
void state_hold(const DcState& state, int by);
Bitmap* bitmap_get(HBITMAP bitmap);
HBITMAP stock_bitmap();
void dc_counters(WsimCounters& out);

inline uint32_t colorref_to_rgb(COLORREF c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline COLORREF rgb_to_colorref(uint32_t rgb) {
    return colorref_to_rgb(rgb);
}

// Pixels to draw on: rows top down, `stride` pixels apart.
struct Pixmap {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    bool mono = false; // a monochrome bitmap's: only black and white are stored
    uint32_t* row(int y) const { return pixels + static_cast<size_t>(y) * stride; }
    Box bounds() const { return Box{0, 0, width, height}; }
    // The pixel a colour becomes here: on monochrome the nearer of black and white.
    uint32_t ink(uint32_t rgb) const { return mono ? mono_of(rgb) : rgb; }
    static uint32_t mono_of(uint32_t rgb) {
        const uint32_t sum = ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF);
        return sum >= 3 * 128 ? 0xFFFFFF : 0x000000;
    }
};
// Null pixels when the surface's buffer does not match its size.
Pixmap pixmap_of(Surface& surface);
// The pixels a context reads or draws on; null when its window or bitmap is
// gone, or for drawing when it holds the shared default bitmap.
Pixmap dc_pixmap(HDC dc, bool write);
Pixmap dc_pixmap(const DeviceContext* dc, bool write);
// Before reading pixels of a context (its destination included, for an
// operation that reads it) callers fetch the box: the screen's context reads
// what the screen shows there now.  After drawing they report the box with
// dc_drew (seam.h).
void dc_fetch(HDC dc, const Box& box);

// gdi_screen.cpp: the screen's pixels as its contexts see them.
HDC screen_dc(bool created);
Pixmap screen_pixmap();
void screen_fetch(Box box);
void screen_drew(Box box);
void screen_reset();

void fill_box(const Pixmap& dst, Box box, uint32_t rgb); // clipped to dst, in dst's ink

// dc_fetch and dc_drew for a context already looked up, inline: a small block
// costs little more than these.
inline void dc_fetch(const DeviceContext* dc, const Box& box) {
    if (dc && dc->screen && !box.empty()) screen_fetch(box);
}
inline void dc_drew(DeviceContext* dc, const Box& part) {
    if (part.empty() || !dc || dc->memory) return;
    if (dc->screen)
        screen_drew(part);
    else
        dc->drawn = dc->drawn.empty() ? part : unite(dc->drawn, part);
}

// gdi_fonts.cpp: the faces of the stock fonts and font objects.
const Face& system_face();
Font* font_get(HFONT font);
HFONT stock_font(int16_t index); // 0 for an index naming no stock font
bool font_delete(HFONT font);    // false while selected, or stock
void fonts_reset();
const Face& dc_face(const DeviceContext& dc); // of the selected font
// Draws count glyphs of the face from (x, y), the top-left of the first cell,
// each cell extra pixels wider; clipped to clip and dst; back null for
// transparent text.
void face_text(const Pixmap& dst, const Face& face, int x, int y, const char* text, size_t count,
               int extra, uint32_t rgb, const uint32_t* back, Box clip);
int face_extent(const Face& face, const char* text, size_t count, int extra);

// The raster operation engine.  A raster operation's bits 16-23 are its truth
// table over the pattern (0xF0), the source (0xCC) and the destination (0xAA).
constexpr uint8_t rop_table(DWORD rop) {
    return static_cast<uint8_t>(rop >> 16);
}
constexpr bool rop_uses_source(uint8_t r) {
    return ((r >> 2) & 0x33) != (r & 0x33);
}
constexpr bool rop_uses_dest(uint8_t r) {
    return ((r >> 1) & 0x55) != (r & 0x55);
}
constexpr bool rop_uses_pattern(uint8_t r) {
    return ((r >> 4) & 0x0F) != (r & 0x0F);
}
// What a block transfer reads.  Monochrome to colour: 0 bits take the
// destination's text colour and 1 bits its background; colour to monochrome:
// the source's background colour becomes 1, every other colour 0.
struct BlitSource {
    Pixmap pixels;
    int x = 0; // the source pixel for the block's top-left corner
    int y = 0;
    uint32_t back_rgb = 0xFFFFFF; // the source context's background
};
struct BlitColours {
    uint32_t text_rgb = 0x000000; // the destination context's
    uint32_t back_rgb = 0xFFFFFF;
};
// Applies the operation over block (destination coordinates, already clipped
// to both ends).  source may be null and pattern null when r reads neither.
void rop_blit(const Pixmap& dst, Box block, const BlitSource* source, const Pattern* pattern,
              BlitColours colours, uint8_t r);
// The pattern of the context's selected brush.
Pattern dc_pattern(const DeviceContext& dc);
// Glyphs whose cells start at (x, y), clipped to clip and dst; back null for
// transparent text.
void text_box(const Pixmap& dst, int x, int y, const char* text, size_t count, uint32_t rgb,
              const uint32_t* back, Box clip);
// ---- binary raster operations (gdi_rop2.cpp)
// R2_* applied bit by bit: bit (pen << 1 | destination) of code - 1 is the result.
inline uint32_t rop2_apply(int code, uint32_t pen, uint32_t dst) {
    const unsigned t = static_cast<unsigned>(code - 1);
    uint32_t r = 0;
    if (t & 1) r |= ~pen & ~dst;
    if (t & 2) r |= ~pen & dst;
    if (t & 4) r |= pen & ~dst;
    if (t & 8) r |= pen & dst;
    return r & 0x00FFFFFF;
}
void fill_pixels(uint32_t* p, size_t n, uint32_t rgb);
// Pixels x0 up to x1 of row y, already clipped, in one colour.
void span_color(const Pixmap& dst, int y, int x0, int x1, uint32_t rgb, int rop2);
// The same with a brush's pattern; gaps take `back` (null: left alone).
void span_brush(const Pixmap& dst, int y, int x0, int x1, const Brush& brush, int rop2,
                const uint32_t* back);
inline const uint32_t* dc_back(const DcState& s) {
    return s.back_mode == OPAQUE ? &s.back_rgb : nullptr;
}

// What a shape or a wide line covers, marked first and painted once, so that a
// raster operation such as R2_XORPEN never meets the same pixel twice.
struct Mask {
    enum : uint8_t { None, Pen, Gap, Fill };
    Box box; // within the pixmap
    std::vector<uint8_t> cells;
    explicit Mask(Box within);
    void mark(int x, int y, uint8_t what) {
        if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return;
        uint8_t& c = cells[static_cast<size_t>(y - box.top) * static_cast<size_t>(box.width()) +
                           static_cast<size_t>(x - box.left)];
        if (what == Gap && c == Pen) return;
        c = what;
    }
    void mark_span(int y, int x0, int x1, uint8_t what); // x1 left out
    // Pen and gaps in the pen's and background colours, the fill with the brush.
    Box paint(const Pixmap& dst, const DeviceContext& dc, uint32_t pen_rgb,
              const Brush* brush) const;
};

// ---- lines (gdi_lines.cpp)
// A pen as it draws in device pixels.
struct Stroke {
    bool none = true;     // PS_NULL, or no pen
    int width = 1;        // device pixels
    uint32_t pattern = 0; // styled: bit i of the pattern's length-bit word is on
    int length = 0;       // 0: solid
    bool inside_frame = false;
    uint32_t rgb = 0;
};
Stroke dc_stroke(const DeviceContext& dc);
// A line from (x0, y0) up to but not including (x1, y1), device pixels, into
// the mask; answers the pattern's phase after it.  Bresenham's rule: one pixel
// a step along the longer axis, the other coordinate the nearest to the exact
// line, a tie going to the smaller coordinate, so a line and its reverse cover
// the same pixels but for the end left out.
int stroke_line(Mask& mask, const Stroke& stroke, int x0, int y0, int x1, int y1, int phase);

// ---- shapes (gdi_shapes.cpp)
// Row j of the ellipse inscribed in a w x h box covers pixels e .. w - 1 - e:
// those whose centres lie inside it.  -1 when the row holds none.
int ellipse_inset(int w, int h, int j);

// ---- mapping (gdi_mapping.cpp): logical to device, clamped to what drawing takes
constexpr int kDeviceLimit = 1 << 20;
int device_x(const DcState& s, int x);
int device_y(const DcState& s, int y);
// A logical box as device pixels, ordered left < right and top < bottom.
Box device_box(const DcState& s, int left, int top, int right, int bottom);

// The system font's cell; its underline is the row just below the baseline.
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
constexpr int kUnderlineRow = 14;

} // namespace ws
