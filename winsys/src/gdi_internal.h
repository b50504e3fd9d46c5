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
};

struct Brush {
    HBRUSH handle = 0;
    uint32_t rgb = 0;
    int selections = 0; // contexts that have it selected
    bool stock = false;
};

struct DeviceContext {
    HDC handle = 0;
    bool memory = false;
    HWND window = 0;               // display contexts: 0 for the desktop
    const Window* owner = nullptr; // the window record it was obtained on
    HBITMAP bitmap = 0;            // memory contexts: the selected bitmap
    HBRUSH brush = 0;
    uint32_t text_rgb = 0x000000;
    uint32_t back_rgb = 0xFFFFFF;
    int16_t back_mode = OPAQUE;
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
    uint32_t* row(int y) const { return pixels + static_cast<size_t>(y) * stride; }
    Box bounds() const { return Box{0, 0, width, height}; }
};
// Null pixels when the surface's buffer does not match its size.
Pixmap pixmap_of(Surface& surface);
// The pixels a context reads or draws on; null when its window or bitmap is
// gone, or for drawing when it holds the shared default bitmap.
Pixmap dc_pixmap(HDC dc, bool write);

void fill_box(const Pixmap& dst, Box box, uint32_t rgb); // clipped to dst
// Glyphs whose cells start at (x, y), clipped to clip and dst; back null for
// transparent text.
void text_box(const Pixmap& dst, int x, int y, const char* text, size_t count, uint32_t rgb,
              const uint32_t* back, Box clip);
// The system font's cell; its underline is the row just below the baseline.
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
constexpr int kUnderlineRow = 14;

} // namespace ws
