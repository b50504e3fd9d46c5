// The brush over a rectangle: PatBlt, and FillRect, FrameRect and InvertRect
// built on it.  Coordinates are logical, through the context's mapping.
//
// | real system                                 | here                                    |
// |---------------------------------------------|-----------------------------------------|
// | 256 ternary operations in PatBlt            | PATCOPY, PATINVERT, DSTINVERT, BLACKNESS,
// WHITENESS | | a hatch's gaps in PatBlt and FillRect       | the background colour under OPAQUE,
// left alone under TRANSPARENT | | negative extents                            | the rectangle
// extends left or up        |
#include "gdi_internal.h"
#include "seam.h"

#include <algorithm>

namespace ws {
namespace {

// A pattern operation as the binary operation of brush and destination it is
// (P and D of the ternary ones); 0 for one that involves a source.
int pattern_rop2(DWORD rop) {
    switch (rop) {
    case PATCOPY:
        return R2_COPYPEN;
    case PATINVERT:
        return R2_XORPEN;
    case DSTINVERT:
        return R2_NOT;
    case BLACKNESS:
        return R2_BLACK;
    case WHITENESS:
        return R2_WHITE;
    default:
        return 0;
    }
}

// Paints the device box with the brush under a binary operation.
void pattern_box(HDC handle, const DeviceContext& dc, const Pixmap& p, Box box, const Brush* brush,
                 int rop2) {
    box = intersect(box, p.bounds());
    if (box.empty()) return;
    // A context on the screen holds what it shows only where it was fetched:
    // all but a box painted over whole.
    const bool whole =
        brush ? rop2 == R2_COPYPEN && brush->pattern.solid : rop2 == R2_BLACK || rop2 == R2_WHITE;
    if (!whole) dc_fetch(handle, box);
    const size_t n = static_cast<size_t>(box.width());
    if (brush && rop2 == R2_COPYPEN && brush->pattern.solid) {
        for (int y = box.top; y < box.bottom; ++y)
            fill_pixels(p.row(y) + box.left, n, p.ink(brush->pattern.rgb[0]));
    } else if (brush) {
        for (int y = box.top; y < box.bottom; ++y)
            span_brush(p, y, box.left, box.right, *brush, rop2, dc_back(dc));
    } else { // BLACKNESS and the like ignore the brush
        for (int y = box.top; y < box.bottom; ++y) span_color(p, y, box.left, box.right, 0, rop2);
    }
    dc_drew(handle, box);
}

// Any other operation of the pattern and the destination, through the blits'
// engine; one that reads a source, which PatBlt has none of, is refused.
BOOL pattern_rop3(HDC handle, const DeviceContext& dc, const Box& box, DWORD rop) {
    const auto r = static_cast<uint8_t>(rop >> 16);
    if (((r >> 2) & 0x33) != (r & 0x33)) return FALSE;
    const Pixmap p = dc_pixmap(handle, true);
    if (!p.pixels) return FALSE;
    const Box drawn = intersect(box, p.bounds());
    if (drawn.empty()) return TRUE;
    if (rop_uses_dest(r)) dc_fetch(handle, drawn);
    const Pattern pattern = dc_pattern(dc);
    rop_blit(p, drawn, nullptr, &pattern, BlitColours{dc.text_rgb, dc.back_rgb}, r);
    dc_drew(handle, drawn);
    return TRUE;
}

// Unordered: a rectangle whose corners map the wrong way round is empty.
Box logical_box(const DeviceContext& dc, const RECT& r) {
    return Box{device_x(dc, r.left), device_y(dc, r.top), device_x(dc, r.right),
               device_y(dc, r.bottom)};
}

} // namespace

} // namespace ws

using namespace ws;

BOOL PatBlt(HDC handle, int16_t x, int16_t y, int16_t width, int16_t height, DWORD rop) {
    WS_OWNER_ONLY(FALSE);
    const DeviceContext* dc = dc_get(handle);
    if (!dc) return FALSE;
    const int rop2 = pattern_rop2(rop);
    if (!rop2) return pattern_rop3(handle, *dc, device_box(*dc, x, y, x + width, y + height), rop);
    const bool uses_brush = rop == PATCOPY || rop == PATINVERT;
    const Brush* brush = uses_brush ? brush_get(dc->brush) : nullptr;
    const Pixmap p = dc_pixmap(handle, true);
    if ((uses_brush && !brush) || !p.pixels) return FALSE;
    if (uses_brush && brush->hollow) return TRUE;
    pattern_box(handle, *dc, p, device_box(*dc, x, y, x + width, y + height), brush, rop2);
    return TRUE;
}

int16_t FillRect(HDC handle, const RECT* rect, HBRUSH brush) {
    WS_OWNER_ONLY(0);
    const DeviceContext* dc = dc_get(handle);
    const Brush* b = brush_get(brush);
    const Pixmap p = dc_pixmap(handle, true);
    if (!dc || !rect || !b || !p.pixels) return 0;
    if (!b->hollow) pattern_box(handle, *dc, p, logical_box(*dc, *rect), b, R2_COPYPEN);
    return 1;
}

BOOL InvertRect(HDC handle, const RECT* rect) {
    WS_OWNER_ONLY(FALSE);
    const DeviceContext* dc = dc_get(handle);
    const Pixmap p = dc_pixmap(handle, true);
    if (!dc || !rect || !p.pixels || logical_box(*dc, *rect).empty()) return FALSE;
    pattern_box(handle, *dc, p, logical_box(*dc, *rect), nullptr, R2_NOT);
    return TRUE;
}

// One pixel wide inside the rectangle, whatever the mapping.
int16_t FrameRect(HDC handle, const RECT* rect, HBRUSH brush) {
    WS_OWNER_ONLY(0);
    const DeviceContext* dc = dc_get(handle);
    const Brush* b = brush_get(brush);
    const Pixmap p = dc_pixmap(handle, true);
    if (!dc || !rect || !b || !p.pixels) return 0;
    const Box r = logical_box(*dc, *rect);
    if (r.empty()) return 0;
    if (b->hollow) return 1;
    const Box sides[4] = {{r.left, r.top, r.right, r.top + 1},
                          {r.left, r.bottom - 1, r.right, r.bottom},
                          {r.left, r.top + 1, r.left + 1, r.bottom - 1},
                          {r.right - 1, r.top + 1, r.right, r.bottom - 1}};
    for (const Box& side : sides)
        if (!side.empty()) pattern_box(handle, *dc, p, side, b, R2_COPYPEN);
    return 1;
}
