// Binary raster operations: how a pen's or a brush's pixel meets the one it
// lands on, for every line and shape, and the masks shapes are painted through.
#include "gdi_internal.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ws {
namespace {

// One loop per operation, so that the common ones compile to plain stores,
// exclusive-ors and complements the compiler can vectorise.
template <int Code> void span_op(uint32_t* p, size_t n, uint32_t pen) {
    for (size_t i = 0; i < n; ++i) p[i] = rop2_apply(Code, pen, p[i]);
}

using SpanOp = void (*)(uint32_t*, size_t, uint32_t);
template <int... Codes>
constexpr std::array<SpanOp, 17> make_ops(std::integer_sequence<int, Codes...>) {
    return {nullptr, &span_op<Codes + 1>...};
}
constexpr std::array<SpanOp, 17> kOps = make_ops(std::make_integer_sequence<int, 16>{});

} // namespace

// Eight pixels a step, which the compiler turns into vector stores; a tail is
// one more step of eight (or four) ending at the last pixel, overlapping the
// one before, rather than pixels one by one.  Aligned to a cache line, so that
// its loop keeps to one line of code whatever comes before it in the library
// (spread over two, it filled 10% to 25% slower).
__attribute__((aligned(64))) void fill_pixels(uint32_t* p, size_t n, uint32_t rgb) {
    if (n >= 8) {
        size_t i = 0;
        for (; i + 8 <= n; i += 8)
            for (size_t k = 0; k < 8; ++k) p[i + k] = rgb;
        if (i < n)
            for (size_t k = 0; k < 8; ++k) p[n - 8 + k] = rgb;
    } else if (n >= 4) {
        for (size_t k = 0; k < 4; ++k) p[k] = rgb;
        for (size_t k = 0; k < 4; ++k) p[n - 4 + k] = rgb;
    } else {
        for (size_t i = 0; i < n; ++i) p[i] = rgb;
    }
}

void span_color(const Pixmap& dst, int y, int x0, int x1, uint32_t rgb, int rop2) {
    if (x1 <= x0) return;
    rgb = dst.ink(rgb); // a monochrome bitmap holds black and white only
    uint32_t* p = dst.row(y) + x0;
    const size_t n = static_cast<size_t>(x1 - x0);
    if (rop2 == R2_COPYPEN)
        fill_pixels(p, n, rgb);
    else if (rop2 != R2_NOP)
        kOps[static_cast<size_t>(rop2)](p, n, rgb);
}

void span_brush(const Pixmap& dst, int y, int x0, int x1, const Brush& brush, int rop2,
                const uint32_t* back) {
    if (brush.hollow || x1 <= x0) return;
    if (brush.pattern.solid) return span_color(dst, y, x0, x1, brush.pattern.rgb[0], rop2);
    uint32_t* row = dst.row(y);
    for (int x = x0; x < x1; ++x) {
        if (brush.pattern.set(x, y))
            row[x] = rop2_apply(rop2, dst.ink(brush.pattern.at(x, y)), row[x]);
        else if (back)
            row[x] = rop2_apply(rop2, dst.ink(*back), row[x]);
    }
}

Mask::Mask(Box within) : box(within) {
    if (box.empty()) box = Box{};
    cells.assign(static_cast<size_t>(box.width()) * static_cast<size_t>(box.height()), None);
}

void Mask::mark_span(int y, int x0, int x1, uint8_t what) {
    if (y < box.top || y >= box.bottom) return;
    x0 = std::max(x0, box.left);
    x1 = std::min(x1, box.right);
    if (x1 <= x0) return;
    uint8_t* row =
        cells.data() + static_cast<size_t>(y - box.top) * static_cast<size_t>(box.width());
    if (what == Gap) {
        for (int x = x0; x < x1; ++x)
            if (row[x - box.left] != Pen) row[x - box.left] = Gap;
        return;
    }
    std::memset(row + (x0 - box.left), what, static_cast<size_t>(x1 - x0));
}

Box Mask::paint(const Pixmap& dst, const DeviceContext& dc, uint32_t pen_rgb,
                const Brush* brush) const {
    Box touched{};
    const uint32_t* back = dc_back(dc);
    const size_t w = static_cast<size_t>(box.width());
    for (int y = box.top; y < box.bottom; ++y) {
        const uint8_t* row = cells.data() + static_cast<size_t>(y - box.top) * w;
        for (size_t i = 0; i < w;) {
            const uint8_t what = row[i];
            size_t j = i + 1;
            while (j < w && row[j] == what) ++j;
            const int x0 = box.left + static_cast<int>(i), x1 = box.left + static_cast<int>(j);
            if (what == Pen)
                span_color(dst, y, x0, x1, pen_rgb, dc.rop2);
            else if (what == Gap && back)
                span_color(dst, y, x0, x1, *back, dc.rop2);
            else if (what == Fill && brush)
                span_brush(dst, y, x0, x1, *brush, dc.rop2, back);
            if (what != None) {
                const Box part{x0, y, x1, y + 1};
                touched = touched.empty() ? part : unite(touched, part);
            }
            i = j;
        }
    }
    return touched;
}

} // namespace ws

using namespace ws;

int16_t SetROP2(HDC handle, int16_t mode) {
    WS_OWNER_ONLY(0);
    DeviceContext* dc = dc_get(handle);
    if (!dc || mode < R2_BLACK || mode > R2_WHITE) return 0;
    const int16_t previous = dc->rop2;
    dc->rop2 = mode;
    return previous;
}

int16_t GetROP2(HDC handle) {
    WS_OWNER_ONLY(0);
    const DeviceContext* dc = dc_get(handle);
    return dc ? dc->rop2 : 0;
}
