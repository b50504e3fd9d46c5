// Brushes: solid, hatched and hollow, each an 8x8 pattern (see Pattern).
//
// Hatches, one line every eight pixels from the context's origin:
//   HS_HORIZONTAL row 0, HS_VERTICAL column 0, HS_FDIAGONAL x == y (down to the
//   right), HS_BDIAGONAL x == 7 - y (up to the right), HS_CROSS both of the
//   first two, HS_DIAGCROSS both diagonals.
#include "gdi_internal.h"

#include <array>

namespace ws {
namespace {

constexpr std::array<uint8_t, 8> hatch_rows(int style) {
    std::array<uint8_t, 8> rows{};
    for (int y = 0; y < 8; ++y) {
        unsigned bits = 0;
        const bool horizontal = style == HS_HORIZONTAL || style == HS_CROSS;
        const bool vertical = style == HS_VERTICAL || style == HS_CROSS;
        const bool forward = style == HS_FDIAGONAL || style == HS_DIAGCROSS;
        const bool backward = style == HS_BDIAGONAL || style == HS_DIAGCROSS;
        if (horizontal && y == 0) bits |= 0xFF;
        if (vertical) bits |= 0x80;
        if (forward) bits |= 0x80u >> y;
        if (backward) bits |= 0x01u << y;
        rows[static_cast<size_t>(y)] = static_cast<uint8_t>(bits);
    }
    return rows;
}

// The bitmap's top-left 8 x 8 pixels, every one set: a monochrome bitmap
// paints its black and white as they are.
HBRUSH pattern_brush(HBITMAP handle) {
    const Bitmap* bitmap = bitmap_get(handle);
    if (!bitmap || bitmap->width < 8 || bitmap->height < 8) return 0;
    Brush like;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            like.pattern.rgb[static_cast<size_t>(y * 8 + x)] =
                bitmap->pixels[static_cast<size_t>(y) * static_cast<size_t>(bitmap->stride) +
                               static_cast<size_t>(x)] &
                0xFFFFFF;
    like.pattern.mask.fill(0xFF);
    like.rgb = like.pattern.rgb[0];
    return brush_new(like);
}

HBRUSH hatch_brush(int16_t style, COLORREF color) {
    if (style < HS_HORIZONTAL || style > HS_DIAGCROSS) return 0;
    Brush like;
    like.rgb = colorref_to_rgb(color);
    like.pattern.rgb.fill(like.rgb);
    like.pattern.mask = hatch_rows(style);
    return brush_new(like);
}

} // namespace

void brush_realize(Brush& brush, POINT origin) {
    if (brush.realized) return;
    brush.realized = true;
    const int ox = origin.x & 7, oy = origin.y & 7;
    for (int y = 0; y < 8; ++y) {
        const int from_y = (y - oy) & 7;
        const uint8_t row = brush.made.mask[static_cast<size_t>(from_y)];
        brush.pattern.mask[static_cast<size_t>(y)] =
            static_cast<uint8_t>(((row >> ox) | (row << (8 - ox))) & 0xFF);
        for (int x = 0; x < 8; ++x)
            brush.pattern.rgb[static_cast<size_t>(y * 8 + x)] =
                brush.made.rgb[static_cast<size_t>(from_y * 8 + ((x - ox) & 7))];
    }
}

Pattern solid_pattern(uint32_t rgb) {
    Pattern p;
    p.rgb.fill(rgb);
    p.mask.fill(0xFF);
    p.solid = true;
    return p;
}

} // namespace ws

using namespace ws;

HBRUSH CreateHatchBrush(int16_t hatch, COLORREF color) {
    WS_OWNER_ONLY(0);
    return hatch_brush(hatch, color);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    WS_OWNER_ONLY(0);
    if (!brush) return 0;
    switch (brush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(brush->lbColor);
    case BS_NULL:
        return GetStockObject(NULL_BRUSH);
    case BS_HATCHED:
        return hatch_brush(brush->lbHatch, brush->lbColor);
    case BS_PATTERN:
        return pattern_brush(static_cast<HBITMAP>(brush->lbHatch));
    default:
        return 0;
    }
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    WS_OWNER_ONLY(0);
    return pattern_brush(bitmap);
}

DWORD SetBrushOrg(HDC dc, int16_t x, int16_t y) {
    WS_OWNER_ONLY(0);
    DeviceContext* context = dc_get(dc);
    if (!context) return 0;
    const POINT old = context->brush_org;
    context->brush_org = POINT{x, y};
    return MAKELONG(static_cast<uint16_t>(old.x), static_cast<uint16_t>(old.y));
}

DWORD GetBrushOrg(HDC dc) {
    WS_OWNER_ONLY(0);
    const DeviceContext* context = dc_get(dc);
    if (!context) return 0;
    return MAKELONG(static_cast<uint16_t>(context->brush_org.x),
                    static_cast<uint16_t>(context->brush_org.y));
}

// A brush unrealized takes the origin of the context it is next selected
// into; other objects have nothing to realize.
BOOL UnrealizeObject(HGDIOBJ object) {
    WS_OWNER_ONLY(FALSE);
    if (Brush* brush = brush_get(static_cast<HBRUSH>(object))) {
        if (!brush->stock) brush->realized = false;
        return TRUE;
    }
    return FALSE;
}
