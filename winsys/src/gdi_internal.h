// Private to the gdi_*.cpp files and compose.cpp: the graphics objects and the
// pixel primitives they share.
#pragma once

#include "internal.h"

#include <cstdint>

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

struct Brush {
    HBRUSH handle = 0;
    uint32_t rgb = 0;
    int selections = 0; // contexts that have it selected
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

struct DeviceContext {
    HDC handle = 0;
    bool memory = false;
    bool screen = false;           // the whole screen: GetDC(0), or CreateDC when `created`
    bool created = false;          // by CreateDC, given back by DeleteDC
    HWND window = 0;               // display contexts: the window, 0 for the screen
    const Window* owner = nullptr; // the window record it was obtained on
    HBITMAP bitmap = 0;            // memory contexts: the selected bitmap
    HBRUSH brush = 0;
    HFONT font = 0;
    int16_t text_align = 0; // TA_*
    int16_t char_extra = 0; // SetTextCharacterExtra: pixels after every character
    POINT position{};       // the current position, which TA_UPDATECP draws from and moves
    uint32_t text_rgb = 0x000000;
    uint32_t back_rgb = 0xFFFFFF;
    int16_t back_mode = OPAQUE;
    int16_t stretch_mode = BLACKONWHITE;
    Box drawn{}; // display contexts under a real driver: the client area drawn on
};

DeviceContext* dc_get(HDC dc);

Brush* brush_get(HBRUSH brush);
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
// Eight rows of eight pixels, repeated across the device from its origin: a
// pixel (x, y) of the destination takes pixels[y & 7][x & 7].
struct Pattern {
    uint32_t pixels[8][8]{};
    static Pattern solid(uint32_t rgb);
};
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
// The system font's cell; its underline is the row just below the baseline.
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
constexpr int kUnderlineRow = 14;

} // namespace ws
