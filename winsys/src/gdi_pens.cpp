// Pens: the style, width and colour lines and outlines are drawn with.
//
// Dashes and dots in pixels along the line's longer axis, repeated:
//   PS_DASH        18 on, 6 off
//   PS_DOT         3 on, 3 off
//   PS_DASHDOT     9 on, 6 off, 3 on, 6 off
//   PS_DASHDOTDOT  9 on, 3 off, 3 on, 3 off, 3 on, 3 off
// A pen wider than one pixel draws solid whatever its style.
#include "gdi_internal.h"

#include <algorithm>
#include <array>

namespace ws {
namespace {

// Widths past this draw this wide: a disc is stamped at every pixel of the line.
constexpr int kWidestPen = 1024;

struct Style {
    uint32_t bits; // bit i: pixel i of the pattern is on
    int length;
};

constexpr uint32_t runs(std::initializer_list<int> lengths) {
    uint32_t bits = 0;
    int at = 0;
    bool on = true;
    for (int n : lengths) {
        if (on)
            for (int i = 0; i < n; ++i) bits |= 1u << (at + i);
        at += n;
        on = !on;
    }
    return bits;
}

constexpr std::array<Style, 5> kStyles = {{
    {0, 0},
    {runs({18, 6}), 24},
    {runs({3, 3}), 6},
    {runs({9, 6, 3, 6}), 24},
    {runs({9, 3, 3, 3, 3, 3}), 24},
}};

} // namespace

HPEN pen_make(int16_t style, int16_t width, COLORREF color, bool stock) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return 0;
    Pen like;
    like.style = style;
    like.width = static_cast<int16_t>(width < 0 ? -width : width);
    like.rgb = colorref_to_rgb(color);
    like.stock = stock;
    return pen_new(like);
}

Stroke dc_stroke(const DeviceContext& dc) {
    Stroke s;
    const Pen* pen = pen_get(dc.pen);
    if (!pen || pen->style == PS_NULL) return s;
    s.none = false;
    s.rgb = pen->rgb;
    s.width = std::clamp(dc.mapping.width(pen->width), 1, kWidestPen);
    s.inside_frame = pen->style == PS_INSIDEFRAME;
    if (s.width == 1 && pen->style >= PS_DASH && pen->style <= PS_DASHDOTDOT) {
        s.pattern = kStyles[static_cast<size_t>(pen->style)].bits;
        s.length = kStyles[static_cast<size_t>(pen->style)].length;
    }
    return s;
}

} // namespace ws

using namespace ws;

HPEN CreatePen(int16_t style, int16_t width, COLORREF color) {
    WS_OWNER_ONLY(0);
    return pen_make(style, width, color, false);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    WS_OWNER_ONLY(0);
    if (!pen || pen->lopnStyle > PS_INSIDEFRAME) return 0;
    return pen_make(static_cast<int16_t>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor, false);
}
