// Block transfers and single pixels.
//
// | real system                                 | here                                    |
// |---------------------------------------------|-----------------------------------------|
// | 256 ternary raster operations               | SRCCOPY, DSTINVERT, BLACKNESS, WHITENESS |
// | negative extents mirror the image           | refused                                 |
// | pixels beyond the source's edge: undefined  | clipped away, the destination keeps them |
// | overlapping source and destination          | copied as if through a buffer           |
#include "gdi_internal.h"
#include "seam.h"

#include <algorithm>
#include <cstring>

namespace ws {
namespace {

constexpr uint32_t kInvert = 0x00FFFFFF;

// Eight pixels a step in a fixed-length inner loop, which the compiler turns
// into vector code at -O2; the tail goes one by one.
void invert_row(uint32_t* p, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (size_t k = 0; k < 8; ++k) p[i + k] ^= kInvert;
    for (; i < n; ++i) p[i] ^= kInvert;
}

// Rows are copied inline, the destination aligned to 16 bytes first so that
// no store splits a cache line; a library call per row costs more than a
// short row's copy, and no less for long ones.
void copy_row(uint32_t* __restrict to, const uint32_t* __restrict from, size_t n) {
    for (; n && (reinterpret_cast<uintptr_t>(to) & 15); --n) *to++ = *from++;
    if (n == 0) return; // a row too short to reach the boundary leaves `to` unaligned
    auto* __restrict aligned = static_cast<uint32_t*>(__builtin_assume_aligned(to, 16));
    for (; n >= 16; n -= 16, aligned += 16, from += 16) std::memcpy(aligned, from, 64);
    for (; n >= 4; n -= 4, aligned += 4, from += 4) std::memcpy(aligned, from, 16);
    for (; n; --n) *aligned++ = *from++;
}

void fill_row(uint32_t* p, size_t n, uint32_t rgb) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (size_t k = 0; k < 8; ++k) p[i + k] = rgb;
    for (; i < n; ++i) p[i] = rgb;
}

} // namespace

void fill_box(const Pixmap& dst, Box box, uint32_t rgb) {
    if (!dst.pixels) return;
    box = intersect(box, dst.bounds());
    if (box.empty()) return;
    for (int y = box.top; y < box.bottom; ++y)
        fill_row(dst.row(y) + box.left, static_cast<size_t>(box.right - box.left), rgb);
}

} // namespace ws

using namespace ws;

BOOL BitBlt(HDC dest, int16_t x, int16_t y, int16_t width, int16_t height, HDC source,
            int16_t src_x, int16_t src_y, DWORD rop) {
    WS_OWNER_ONLY(FALSE);
    if (rop != SRCCOPY && rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS) return FALSE;
    if (width < 0 || height < 0) return FALSE;
    const Pixmap dst = dc_pixmap(dest, true);
    if (!dst.pixels) return FALSE;
    const bool copy = rop == SRCCOPY;
    const Pixmap src = copy ? dc_pixmap(source, false) : Pixmap{};
    if (copy && !src.pixels) return FALSE;

    // The block as offsets from its corner, cut to what both ends can take.
    Box block{0, 0, width, height};
    block = intersect(block, Box{-x, -y, dst.width - x, dst.height - y});
    if (copy) block = intersect(block, Box{-src_x, -src_y, src.width - src_x, src.height - src_y});
    if (block.empty()) return TRUE;
    dc_drew(dest, block.moved(x, y));
    const size_t n = static_cast<size_t>(block.right - block.left);

    const int rows = block.bottom - block.top;
    if (copy) {
        const uint32_t* from = src.row(src_y + block.top) + src_x + block.left;
        uint32_t* to = dst.row(y + block.top) + x + block.left;
        ptrdiff_t from_step = src.stride;
        ptrdiff_t to_step = dst.stride;
        const bool same = src.pixels == dst.pixels;
        // Within one surface a block moving down is copied bottom row first, and
        // one moving along its own rows needs memmove.
        if (same && y > src_y) {
            from += (rows - 1) * from_step;
            to += (rows - 1) * to_step;
            from_step = -from_step;
            to_step = -to_step;
        }
        if (same && y == src_y) {
            for (int i = 0; i < rows; ++i, from += from_step, to += to_step)
                std::memmove(to, from, n * sizeof(uint32_t));
        } else {
            for (int i = 0; i < rows; ++i, from += from_step, to += to_step) copy_row(to, from, n);
        }
        return TRUE;
    }
    for (int row = block.top; row < block.bottom; ++row) {
        uint32_t* p = dst.row(y + row) + x + block.left;
        if (rop == DSTINVERT)
            invert_row(p, n);
        else
            fill_row(p, n, rop == BLACKNESS ? 0x000000 : 0xFFFFFF);
    }
    return TRUE;
}

COLORREF GetPixel(HDC dc, int16_t x, int16_t y) {
    WS_OWNER_ONLY(0xFFFFFFFF);
    const Pixmap p = dc_pixmap(dc, false);
    if (!p.pixels || x < 0 || y < 0 || x >= p.width || y >= p.height) return 0xFFFFFFFF;
    return rgb_to_colorref(p.row(y)[x]);
}

// The color set, or 0xFFFFFFFF when the point is outside or the context bad.
COLORREF SetPixel(HDC dc, int16_t x, int16_t y, COLORREF color) {
    WS_OWNER_ONLY(0xFFFFFFFF);
    const Pixmap p = dc_pixmap(dc, true);
    if (!p.pixels || x < 0 || y < 0 || x >= p.width || y >= p.height) return 0xFFFFFFFF;
    p.row(y)[x] = colorref_to_rgb(color);
    dc_drew(dc, Box{x, y, x + 1, y + 1});
    return color & 0x00FFFFFF;
}
