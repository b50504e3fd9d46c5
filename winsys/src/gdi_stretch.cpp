// StretchBlt: a block transfer that scales, shrinking by one of three modes.
//
// Destination pixel i of an extent of D pixels (counted from the corner given,
// leftwards or upwards for a negative extent) covers source pixels
// [i*S/D, (i+1)*S/D) of an extent of S.  Stretching (S <= D) and COLORONCOLOR
// take the one source pixel under that span's centre, floor((2i+1)*S/(2D));
// shrinking in BLACKONWHITE ANDs every pixel of the span, in WHITEONBLACK ORs
// them.  Extents of opposite signs mirror the image.
//
// | real system                                 | here                                    |
// |---------------------------------------------|-----------------------------------------|
// | a zero extent                               | FALSE, nothing drawn                    |
// | pixels beyond the source's edge: undefined  | clipped away, the destination keeps them |
// | HALFTONE and other modes                    | refused: the mode stays                 |
#include "gdi_internal.h"
#include "seam.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ws {
namespace {

// The source range each destination pixel of one axis takes, as absolute
// source coordinates, for destination positions [first, first + count).
struct Axis {
    int first = 0; // the first destination position drawn
    std::vector<int> lo, hi;
};

// Destination extent `to` from `at`, source extent `from` from `src_at`;
// limit the destination's size, src_limit the source's.
Axis axis_of(int at, int to, int src_at, int from, int limit, int src_limit, bool combine) {
    Axis axis;
    const int d = std::abs(to), s = std::abs(from);
    // Destination positions covered, left to right.
    const int begin = to > 0 ? at : at - d + 1;
    const int p0 = std::max(begin, 0), p1 = std::min(begin + d, limit);
    const bool shrink = combine && s > d;
    for (int p = p0; p < p1; ++p) {
        const int i = to > 0 ? p - begin : begin + d - 1 - p; // index from the corner given
        int a, b;
        if (shrink) {
            a = static_cast<int>(static_cast<int64_t>(i) * s / d);
            b = static_cast<int>(static_cast<int64_t>(i + 1) * s / d);
        } else {
            a = static_cast<int>((2 * static_cast<int64_t>(i) + 1) * s /
                                 (2 * static_cast<int64_t>(d)));
            b = a + 1;
        }
        int lo = from > 0 ? src_at + a : src_at - b + 1;
        int hi = from > 0 ? src_at + b : src_at - a + 1;
        lo = std::max(lo, 0);
        hi = std::min(hi, src_limit);
        if (lo >= hi) {
            if (axis.lo.empty()) continue; // before the source starts
            break;                         // past its end: the rest is too
        }
        if (axis.lo.empty()) axis.first = p;
        axis.lo.push_back(lo);
        axis.hi.push_back(hi);
    }
    return axis;
}

thread_local std::vector<uint32_t> sampled;

} // namespace
} // namespace ws

using namespace ws;

int16_t SetStretchBltMode(HDC handle, int16_t mode) {
    WS_OWNER_ONLY(0);
    DeviceContext* dc = dc_get(handle);
    if (!dc || mode < BLACKONWHITE || mode > COLORONCOLOR) return 0;
    const int16_t previous = dc->stretch_mode;
    dc->stretch_mode = mode;
    return previous;
}

int16_t GetStretchBltMode(HDC handle) {
    WS_OWNER_ONLY(0);
    const DeviceContext* dc = dc_get(handle);
    return dc ? dc->stretch_mode : 0;
}

BOOL StretchBlt(HDC dest, int16_t x, int16_t y, int16_t width, int16_t height, HDC source,
                int16_t src_x, int16_t src_y, int16_t src_width, int16_t src_height, DWORD rop) {
    WS_OWNER_ONLY(FALSE);
    const uint8_t r = rop_table(rop);
    if (!rop_uses_source(r)) {
        if (width == 0 || height == 0) return FALSE;
        const int16_t left = width > 0 ? x : static_cast<int16_t>(x + width + 1);
        const int16_t top = height > 0 ? y : static_cast<int16_t>(y + height + 1);
        return BitBlt(dest, left, top, static_cast<int16_t>(std::abs(width)),
                      static_cast<int16_t>(std::abs(height)), 0, 0, 0, rop);
    }
    if (width == 0 || height == 0 || src_width == 0 || src_height == 0) return FALSE;
    const DeviceContext* dc = dc_get(dest);
    const DeviceContext* sdc = dc_get(source);
    const Pixmap dst = dc_pixmap(dest, true);
    Pixmap src = dc_pixmap(source, false);
    if (!dc || !sdc || !dst.pixels || !src.pixels) return FALSE;

    const int mode = dc->stretch_mode;
    const bool combine = mode != COLORONCOLOR;
    const bool and_mode = mode == BLACKONWHITE;
    const Axis cols = axis_of(x, width, src_x, src_width, dst.width, src.width, combine);
    const Axis rows = axis_of(y, height, src_y, src_height, dst.height, src.height, combine);
    if (cols.lo.empty() || rows.lo.empty()) return TRUE;
    const size_t n = cols.lo.size();
    const Box drawn{cols.first, rows.first, cols.first + static_cast<int>(n),
                    rows.first + static_cast<int>(rows.lo.size())};
    dc_fetch(source, Box{*std::min_element(cols.lo.begin(), cols.lo.end()),
                         *std::min_element(rows.lo.begin(), rows.lo.end()),
                         *std::max_element(cols.hi.begin(), cols.hi.end()),
                         *std::max_element(rows.hi.begin(), rows.hi.end())});
    if (rop_uses_dest(r)) dc_fetch(dest, drawn);

    // Within one surface the source is read from a copy.
    std::vector<uint32_t> copy;
    if (src.pixels == dst.pixels) {
        copy.assign(src.pixels, src.pixels + static_cast<size_t>(src.stride) * src.height);
        src.pixels = copy.data();
    }
    bool single = true;
    for (size_t i = 0; i < n && single; ++i) single = cols.hi[i] - cols.lo[i] == 1;
    // Columns an even step apart (a whole-number shrink, or none) are read
    // with that step instead of through the table.
    int step = n > 1 ? cols.lo[1] - cols.lo[0] : 1;
    for (size_t i = 1; i < n && single && step > 0; ++i)
        if (cols.lo[i] - cols.lo[i - 1] != step) step = 0;

    // Each destination row is sampled into a row of the source's format,
    // then goes through the raster operation engine as a one-row blit.
    sampled.resize(n);
    const Pattern pattern = rop_uses_pattern(r) ? dc_pattern(*dc) : Pattern{};
    const BlitColours colours{dc->text_rgb, dc->back_rgb};
    BlitSource row_source;
    row_source.pixels =
        Pixmap{sampled.data(), static_cast<int>(n), 1, static_cast<int>(n), src.mono};
    row_source.back_rgb = sdc->back_rgb;
    const bool plain_copy = r == 0xCC && src.mono == dst.mono;
    for (size_t k = 0; k < rows.lo.size(); ++k) {
        const int ty = rows.first + static_cast<int>(k);
        uint32_t* to = dst.row(ty) + cols.first;
        // A stretched copy repeats the row above when it samples the same one.
        if (plain_copy && k > 0 && rows.lo[k] == rows.lo[k - 1] && rows.hi[k] == rows.hi[k - 1]) {
            std::memcpy(to, to - dst.stride, n * sizeof(uint32_t));
            continue;
        }
        uint32_t* out = plain_copy ? to : sampled.data();
        if (single && rows.hi[k] - rows.lo[k] == 1) {
            const uint32_t* from = src.row(rows.lo[k]);
            const int* lo = cols.lo.data();
            if (step > 0) {
                const uint32_t* at = from + lo[0];
                const size_t by = static_cast<size_t>(step);
                for (size_t i = 0; i < n; ++i) out[i] = at[i * by];
            } else {
                for (size_t i = 0; i < n; ++i) out[i] = from[lo[i]];
            }
        } else {
            for (size_t i = 0; i < n; ++i) {
                uint32_t v = and_mode ? 0xFFFFFFFFu : 0u;
                for (int sy = rows.lo[k]; sy < rows.hi[k]; ++sy) {
                    const uint32_t* from = src.row(sy);
                    for (int sx = cols.lo[i]; sx < cols.hi[i]; ++sx)
                        v = and_mode ? (v & from[sx]) : (v | from[sx]);
                }
                out[i] = v & 0x00FFFFFF;
            }
        }
        if (plain_copy) continue;
        rop_blit(dst, Box{cols.first, ty, cols.first + static_cast<int>(n), ty + 1}, &row_source,
                 &pattern, colours, r);
    }
    dc_drew(dest, drawn);
    return TRUE;
}
