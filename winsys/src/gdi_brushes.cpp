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

HBRUSH hatch_brush(int16_t style, COLORREF color) {
    if (style < HS_HORIZONTAL || style > HS_DIAGCROSS) return 0;
    Brush like;
    like.rgb = colorref_to_rgb(color);
    like.pattern.rgb.fill(like.rgb);
    like.pattern.mask = hatch_rows(style);
    return brush_new(like);
}

} // namespace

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
    default:
        return 0; // BS_PATTERN comes with pattern brushes
    }
}
