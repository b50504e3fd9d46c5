// Block transfers and single pixels.
//
// | real system                                 | here                                    |
// |---------------------------------------------|-----------------------------------------|
// | negative extents mirror the image           | refused; StretchBlt mirrors             |
// | pixels beyond the source's edge: undefined  | clipped away, the destination keeps them |
// | overlapping source and destination          | copied as if through a buffer           |
// | the pattern of any brush                    | the selected brush's colour, solid      |
#include "gdi_internal.h"
#include "seam.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace ws {
namespace {

constexpr uint32_t kInvert = 0x00FFFFFF;

// Whole blocks, built for AVX2 as well as for the base instruction set and
// chosen by the loader on the processor at hand: one dispatch a block, and
// fixed-length inner loops that the compiler turns into vector code at -O2 in
// either build; tails go one by one.
#define WS_BLOCK_KERNEL __attribute__((target_clones("avx2", "default")))

// Pixels before the first 32-byte boundary of a long row: vector stores from
// there on split no cache line.  A short row is done sooner than aligned.
inline size_t unaligned_head(const uint32_t* p, size_t n) {
    return n < 32 ? 0 : ((32 - (reinterpret_cast<uintptr_t>(p) & 31)) & 31) / sizeof(uint32_t);
}

WS_BLOCK_KERNEL void invert_block(uint32_t* p, size_t stride, size_t n, int rows) {
    for (int y = 0; y < rows; ++y, p += stride) {
        size_t i = 0;
        for (const size_t head = unaligned_head(p, n); i < head; ++i) p[i] ^= kInvert;
        for (; i + 16 <= n; i += 16)
            for (size_t k = 0; k < 16; ++k) p[i + k] ^= kInvert;
        for (; i + 4 <= n; i += 4)
            for (size_t k = 0; k < 4; ++k) p[i + k] ^= kInvert;
        for (; i < n; ++i) p[i] ^= kInvert;
    }
}

// Eight pixels moved as one: in the AVX2 build one 32-byte load and store,
// which a memcpy of 32 bytes between the rows would split in two.  Through a
// vector value, as not every compiler takes a vector type's alignment lowered.
using Pixels8 = uint32_t __attribute__((vector_size(32)));

// Rows are copied inline: a library call per row costs more than a short
// row's copy, and no less for long ones.
WS_BLOCK_KERNEL void copy_block(uint32_t* __restrict to, size_t to_stride,
                                const uint32_t* __restrict from, size_t from_stride, size_t n,
                                int rows) {
    for (int y = 0; y < rows; ++y, to += to_stride, from += from_stride) {
        size_t i = 0;
        for (const size_t head = unaligned_head(to, n); i < head; ++i) to[i] = from[i];
        for (; i + 16 <= n; i += 16) {
            Pixels8 a, b;
            std::memcpy(&a, from + i, sizeof a);
            std::memcpy(&b, from + i + 8, sizeof b);
            std::memcpy(to + i, &a, sizeof a);
            std::memcpy(to + i + 8, &b, sizeof b);
        }
        for (; i + 8 <= n; i += 8) {
            Pixels8 a;
            std::memcpy(&a, from + i, sizeof a);
            std::memcpy(to + i, &a, sizeof a);
        }
        for (; i + 4 <= n; i += 4) std::memcpy(to + i, from + i, 16);
        for (; i < n; ++i) to[i] = from[i];
    }
}

void fill_row(uint32_t* p, size_t n, uint32_t rgb) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (size_t k = 0; k < 8; ++k) p[i + k] = rgb;
    for (; i < n; ++i) p[i] = rgb;
}

// Monochrome pixels (0 or not) to the two colours.
void expand_row(uint32_t* __restrict to, const uint32_t* __restrict from, size_t n, uint32_t zero,
                uint32_t one) {
    for (size_t i = 0; i < n; ++i) to[i] = from[i] ? one : zero;
}

// Colour pixels to monochrome: `white` becomes 1, the rest 0.
void reduce_row(uint32_t* __restrict to, const uint32_t* __restrict from, size_t n,
                uint32_t white) {
    for (size_t i = 0; i < n; ++i) to[i] = (from[i] & kInvert) == white ? kInvert : 0;
}

// The truth table r as a sum of its minterms; the named operations get the
// short form they are known by.
template <unsigned R> inline uint32_t rop3(uint32_t p, uint32_t s, uint32_t d) {
    if constexpr (R == 0xCC)
        return s; // SRCCOPY
    else if constexpr (R == 0xEE)
        return s | d; // SRCPAINT
    else if constexpr (R == 0x88)
        return s & d; // SRCAND
    else if constexpr (R == 0x66)
        return s ^ d; // SRCINVERT
    else if constexpr (R == 0x44)
        return s & ~d; // SRCERASE
    else if constexpr (R == 0x33)
        return ~s; // NOTSRCCOPY
    else if constexpr (R == 0x11)
        return ~(s | d); // NOTSRCERASE
    else if constexpr (R == 0xC0)
        return p & s; // MERGECOPY
    else if constexpr (R == 0xBB)
        return ~s | d; // MERGEPAINT
    else if constexpr (R == 0xF0)
        return p; // PATCOPY
    else if constexpr (R == 0xFB)
        return p | ~s | d; // PATPAINT
    else if constexpr (R == 0x5A)
        return p ^ d; // PATINVERT
    else if constexpr (R == 0x55)
        return ~d; // DSTINVERT
    else if constexpr (R == 0xB8)
        return (p & ~s) | (d & s); // the pattern where the source is 0
    else if constexpr (R == 0xE2)
        return (d & ~s) | (p & s); // the pattern where the source is 1
    else {
        uint32_t r = 0;
        if constexpr (R & 0x01) r |= ~p & ~s & ~d;
        if constexpr (R & 0x02) r |= ~p & ~s & d;
        if constexpr (R & 0x04) r |= ~p & s & ~d;
        if constexpr (R & 0x08) r |= ~p & s & d;
        if constexpr (R & 0x10) r |= p & ~s & ~d;
        if constexpr (R & 0x20) r |= p & ~s & d;
        if constexpr (R & 0x40) r |= p & s & ~d;
        if constexpr (R & 0x80) r |= p & s & d;
        return r;
    }
}

using RowOp = void (*)(uint32_t* __restrict d, const uint32_t* __restrict s,
                       const uint32_t* __restrict p, size_t n);

template <unsigned R>
void rop_row(uint32_t* __restrict d, const uint32_t* __restrict s, const uint32_t* __restrict p,
             size_t n) {
    for (size_t i = 0; i < n; ++i) d[i] = rop3<R>(p[i], s[i], d[i]) & kInvert;
}

template <size_t... R> constexpr auto make_rows(std::index_sequence<R...>) {
    return std::array<RowOp, sizeof...(R)>{&rop_row<R>...};
}
constexpr auto kRows = make_rows(std::make_index_sequence<256>{});

// Scratch rows reused between calls: a transfer's rows are converted into them.
thread_local std::vector<uint32_t> scratch;

} // namespace

// The selected brush's pattern as a raster operation reads it: a hatch's gaps
// in the background colour.
Pattern dc_pattern(const DeviceContext& dc) {
    const Brush* brush = brush_get(dc.brush);
    if (!brush) return solid_pattern(0xFFFFFF);
    Pattern p = brush->pattern;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (!p.set(x, y)) p.rgb[static_cast<size_t>(y * 8 + x)] = dc.back_rgb;
    return p;
}

void fill_box(const Pixmap& dst, Box box, uint32_t rgb) {
    if (!dst.pixels) return;
    box = intersect(box, dst.bounds());
    if (box.empty()) return;
    rgb = dst.ink(rgb);
    for (int y = box.top; y < box.bottom; ++y)
        fill_row(dst.row(y) + box.left, static_cast<size_t>(box.right - box.left), rgb);
}

void rop_blit(const Pixmap& dst, Box block, const BlitSource* source, const Pattern* pattern,
              BlitColours colours, uint8_t r) {
    if (block.empty() || !dst.pixels) return;
    const size_t n = static_cast<size_t>(block.width());
    const int rows = block.height();
    const bool reads_source = rop_uses_source(r) && source && source->pixels.pixels;
    const bool reads_pattern = rop_uses_pattern(r);
    if (r == 0xAA) return; // the destination as it is
    if (!reads_source && !reads_pattern) {
        if (r == 0x55) {
            invert_block(dst.row(block.top) + block.left, static_cast<size_t>(dst.stride), n, rows);
            return;
        }
        for (int y = block.top; y < block.bottom; ++y) {
            uint32_t* p = dst.row(y) + block.left;
            if (r == 0x00 || r == 0xFF)
                fill_row(p, n, r ? kInvert : 0);
            else
                kRows[r](p, p, p, n); // reads only the destination
        }
        return;
    }

    // The source, converted to the destination's format when they differ.
    const Pixmap* src = reads_source ? &source->pixels : nullptr;
    enum class Convert { none, expand, reduce } convert = Convert::none;
    if (src && src->mono && !dst.mono) convert = Convert::expand;
    if (src && !src->mono && dst.mono) convert = Convert::reduce;
    const bool same = src && src->pixels == dst.pixels;
    const int sx = reads_source ? source->x : 0;
    const int sy = reads_source ? source->y : 0;

    if (r == 0xCC && !same && convert == Convert::none) {
        copy_block(dst.row(block.top) + block.left, static_cast<size_t>(dst.stride),
                   src->row(sy) + sx, static_cast<size_t>(src->stride), n, rows);
        return;
    }
    if (r == 0xCC && !same) { // SRCCOPY across surfaces: straight into the destination
        for (int i = 0; i < rows; ++i) {
            const uint32_t* from = src->row(sy + i) + sx;
            uint32_t* to = dst.row(block.top + i) + block.left;
            if (convert == Convert::expand)
                expand_row(to, from, n, colours.text_rgb, colours.back_rgb);
            else
                reduce_row(to, from, n, source->back_rgb);
        }
        return;
    }

    // One scratch row for the source and eight for the pattern's rows laid
    // along the block.
    const size_t pattern_rows = reads_pattern ? 8 : 0;
    scratch.resize(n * (1 + pattern_rows) + 8);
    uint32_t* src_row = scratch.data();
    uint32_t* pat = src_row + n;
    if (reads_pattern) {
        for (int k = 0; k < 8; ++k) {
            const uint32_t* tile = pattern ? &pattern->rgb[static_cast<size_t>(k) * 8] : nullptr;
            for (size_t i = 0; i < n; ++i)
                pat[k * n + i] =
                    dst.ink(tile ? tile[(static_cast<size_t>(block.left) + i) & 7] : 0xFFFFFF);
        }
    }
    const RowOp op = kRows[r];
    // Within one surface rows moving down go bottom first, so that each source
    // row is read before it is overwritten.
    const bool upward = same && block.top > sy;
    for (int k = 0; k < rows; ++k) {
        const int i = upward ? rows - 1 - k : k;
        uint32_t* to = dst.row(block.top + i) + block.left;
        if (src) {
            const uint32_t* from = src->row(sy + i) + sx;
            if (convert == Convert::expand)
                expand_row(src_row, from, n, colours.text_rgb, colours.back_rgb);
            else if (convert == Convert::reduce)
                reduce_row(src_row, from, n, source->back_rgb);
            else
                std::memcpy(src_row, from, n * sizeof(uint32_t));
        } else {
            std::fill_n(src_row, n, 0u);
        }
        const uint32_t* p =
            reads_pattern ? pat + static_cast<size_t>((block.top + i) & 7) * n : src_row;
        op(to, src_row, p, n);
    }
}

} // namespace ws

using namespace ws;

BOOL BitBlt(HDC dest, int16_t x, int16_t y, int16_t width, int16_t height, HDC source,
            int16_t src_x, int16_t src_y, DWORD rop) {
    WS_OWNER_ONLY(FALSE);
    if (width < 0 || height < 0) return FALSE;
    // Each context is looked up once: a small block costs little more than its lookups.
    DeviceContext* dc = dc_get(dest);
    const Pixmap dst = dc_pixmap(dc, true);
    if (!dc || !dst.pixels) return FALSE;
    const uint8_t r = rop_table(rop);
    const bool reads = rop_uses_source(r);
    // Built in place: a copy of the returned pixmap would wait on its stores.
    const DeviceContext* sdc = reads ? dc_get(source) : nullptr;
    BlitSource src{reads ? dc_pixmap(sdc, false) : Pixmap{}};
    if (reads) {
        if (!sdc || !src.pixels.pixels) return FALSE;
        src.back_rgb = sdc->back_rgb;
    }

    // The block as offsets from its corner, cut to what both ends can take.
    Box block{0, 0, width, height};
    block = intersect(block, Box{-x, -y, dst.width - x, dst.height - y});
    if (reads)
        block = intersect(block,
                          Box{-src_x, -src_y, src.pixels.width - src_x, src.pixels.height - src_y});
    if (block.empty()) return TRUE;
    src.x = src_x + block.left;
    src.y = src_y + block.top;
    const Box drawn = block.moved(x, y);
    if (reads) dc_fetch(sdc, Box{src.x, src.y, src.x + block.width(), src.y + block.height()});
    if (rop_uses_dest(r)) dc_fetch(dc, drawn);
    // Only an operation that reads the pattern pays for laying it out.
    const BlitColours colours{dc->text_rgb, dc->back_rgb};
    if (rop_uses_pattern(r)) {
        const Pattern pattern = dc_pattern(*dc);
        rop_blit(dst, drawn, reads ? &src : nullptr, &pattern, colours, r);
    } else {
        rop_blit(dst, drawn, reads ? &src : nullptr, nullptr, colours, r);
    }
    dc_drew(dc, drawn);
    return TRUE;
}

COLORREF GetPixel(HDC dc, int16_t x, int16_t y) {
    WS_OWNER_ONLY(0xFFFFFFFF);
    const Pixmap p = dc_pixmap(dc, false);
    if (!p.pixels || x < 0 || y < 0 || x >= p.width || y >= p.height) return 0xFFFFFFFF;
    dc_fetch(dc, Box{x, y, x + 1, y + 1});
    return rgb_to_colorref(p.row(y)[x] & 0x00FFFFFF);
}

// The color set, or 0xFFFFFFFF when the point is outside or the context bad.
COLORREF SetPixel(HDC dc, int16_t x, int16_t y, COLORREF color) {
    WS_OWNER_ONLY(0xFFFFFFFF);
    const Pixmap p = dc_pixmap(dc, true);
    if (!p.pixels || x < 0 || y < 0 || x >= p.width || y >= p.height) return 0xFFFFFFFF;
    const uint32_t rgb = p.ink(colorref_to_rgb(color));
    p.row(y)[x] = rgb;
    dc_drew(dc, Box{x, y, x + 1, y + 1});
    return rgb_to_colorref(rgb);
}
