// Lines: the current position, MoveTo, LineTo and Polyline.
//
// A styled pen's pattern goes on from one LineTo to the next until MoveTo or
// SelectObject; Polyline and every shape start it afresh and carry it from one
// segment to the next.
#include "gdi_internal.h"
#include "seam.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace ws {
namespace {

// Calls f(x, y, i) for step i of the line's pixels that fall inside clip.
template <class F> void walk_line(int x0, int y0, int x1, int y1, const Box& clip, F&& f) {
    const int adx = std::abs(x1 - x0), ady = std::abs(y1 - y0);
    const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    const bool x_major = adx >= ady;
    const int steps = x_major ? adx : ady;
    if (steps == 0 || clip.empty()) return;
    const int minor_d = x_major ? ady : adx;
    const int major0 = x_major ? x0 : y0;
    const int major_s = x_major ? sx : sy;
    const int minor_s = x_major ? sy : sx;
    const int lo = x_major ? clip.left : clip.top, hi = x_major ? clip.right : clip.bottom;
    // The steps whose major coordinate lies in [lo, hi).
    const int i0 = std::max(0, major_s > 0 ? lo - major0 : major0 - hi + 1);
    const int i1 = std::min(steps, major_s > 0 ? hi - major0 : major0 - lo + 1);
    if (i0 >= i1) return;
    const int bias = minor_s > 0 ? 1 : 0; // ties to the smaller coordinate
    const long long two_steps = 2LL * steps;
    const long long num = 2LL * i0 * minor_d + steps - bias;
    long long err = num % two_steps;
    const int k = static_cast<int>(num / two_steps);
    const long long rise = 2LL * minor_d;
    if (x_major) {
        int x = x0 + sx * i0, y = y0 + sy * k;
        for (int i = i0; i < i1; ++i) {
            if (y >= clip.top && y < clip.bottom) f(x, y, i);
            x += sx;
            err += rise;
            if (err >= two_steps) err -= two_steps, y += sy;
        }
    } else {
        int y = y0 + sy * i0, x = x0 + sx * k;
        for (int i = i0; i < i1; ++i) {
            if (x >= clip.left && x < clip.right) f(x, y, i);
            y += sy;
            err += rise;
            if (err >= two_steps) err -= two_steps, x += sx;
        }
    }
}

int steps_of(int x0, int y0, int x1, int y1) {
    return std::max(std::abs(x1 - x0), std::abs(y1 - y0));
}

bool on(const Stroke& s, int phase, int i) {
    return s.length == 0 || ((s.pattern >> ((phase + i) % s.length)) & 1);
}

int next_phase(const Stroke& s, int phase, int steps) {
    return s.length ? (phase + steps) % s.length : 0;
}

Box line_box(int x0, int y0, int x1, int y1, int grow) {
    return Box{std::min(x0, x1) - grow, std::min(y0, y1) - grow, std::max(x0, x1) + 1 + grow,
               std::max(y0, y1) + 1 + grow};
}

// A one-pixel line straight onto the pixels: the common case, kept free of masks.
int thin_line(const Pixmap& p, const DeviceContext& dc, const Stroke& s, int x0, int y0, int x1,
              int y1, int phase) {
    uint32_t* const base = p.pixels;
    const size_t stride = static_cast<size_t>(p.stride);
    const uint32_t rgb = s.rgb;
    if (s.length == 0 && dc.rop2 == R2_COPYPEN) {
        walk_line(x0, y0, x1, y1, p.bounds(), [&](int x, int y, int) {
            base[static_cast<size_t>(y) * stride + static_cast<size_t>(x)] = rgb;
        });
    } else {
        const uint32_t* back = dc_back(dc);
        const int rop = dc.rop2;
        walk_line(x0, y0, x1, y1, p.bounds(), [&](int x, int y, int i) {
            uint32_t& px = base[static_cast<size_t>(y) * stride + static_cast<size_t>(x)];
            if (on(s, phase, i))
                px = rop2_apply(rop, rgb, px);
            else if (back)
                px = rop2_apply(rop, *back, px);
        });
    }
    return next_phase(s, phase, steps_of(x0, y0, x1, y1));
}

// The rows of a disc of the pen's width about its centre pixel: dy, dx0, dx1.
struct DiscRow {
    int dy, dx0, dx1;
};
std::vector<DiscRow> disc(int w) {
    std::vector<DiscRow> rows;
    const int c = (w - 1) / 2;
    for (int j = 0; j < w; ++j) {
        const int e = ellipse_inset(w, w, j);
        if (e >= 0) rows.push_back(DiscRow{j - c, e - c, w - e - c});
    }
    return rows;
}

// Draws a line with the context's pen, the current position's way: one pixel
// wide onto the pixels, wider through a mask.
int draw_line(HDC handle, const Pixmap& p, const DeviceContext& dc, const Stroke& s, int x0, int y0,
              int x1, int y1, int phase) {
    if (s.none) return phase;
    if (s.width == 1) {
        // A context on the screen holds what it shows only where it was fetched.
        const Box box = intersect(line_box(x0, y0, x1, y1, 0), p.bounds());
        dc_fetch(handle, box);
        const int after = thin_line(p, dc, s, x0, y0, x1, y1, phase);
        dc_drew(handle, box);
        return after;
    }
    Mask mask(intersect(line_box(x0, y0, x1, y1, s.width), p.bounds()));
    if (mask.box.empty()) return phase;
    const int after = stroke_line(mask, s, x0, y0, x1, y1, phase);
    dc_fetch(handle, mask.box);
    dc_drew(handle, mask.paint(p, dc, s.rgb, nullptr));
    return after;
}

DWORD pack(POINT p) {
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

} // namespace

int stroke_line(Mask& mask, const Stroke& s, int x0, int y0, int x1, int y1, int phase) {
    if (s.none) return phase;
    if (s.width == 1) {
        walk_line(x0, y0, x1, y1, mask.box, [&](int x, int y, int i) {
            mask.mark(x, y, on(s, phase, i) ? Mask::Pen : Mask::Gap);
        });
        return next_phase(s, phase, steps_of(x0, y0, x1, y1));
    }
    // Every disc row holds its centre's column and the centres step by one
    // pixel, so what the discs cover of each row is one span: gather its ends.
    const std::vector<DiscRow> rows = disc(s.width);
    const Box reach{mask.box.left - s.width, mask.box.top - s.width, mask.box.right + s.width,
                    mask.box.bottom + s.width};
    const size_t height = static_cast<size_t>(mask.box.height());
    std::vector<int> lo(height, kDeviceLimit * 2), hi(height, -kDeviceLimit * 2);
    walk_line(x0, y0, x1, y1, reach, [&](int x, int y, int) {
        for (const DiscRow& r : rows) {
            const int row = y + r.dy - mask.box.top;
            if (row < 0 || row >= static_cast<int>(height)) continue;
            int& l = lo[static_cast<size_t>(row)];
            int& h = hi[static_cast<size_t>(row)];
            l = std::min(l, x + r.dx0);
            h = std::max(h, x + r.dx1);
        }
    });
    for (size_t row = 0; row < height; ++row)
        if (lo[row] < hi[row])
            mask.mark_span(mask.box.top + static_cast<int>(row), lo[row], hi[row], Mask::Pen);
    return phase;
}

} // namespace ws

using namespace ws;

DWORD MoveTo(HDC handle, int16_t x, int16_t y) {
    WS_OWNER_ONLY(0);
    DeviceContext* dc = dc_get(handle);
    if (!dc) return 0;
    const DWORD previous = pack(dc->position);
    dc->position = POINT{x, y};
    dc->style_phase = 0;
    return previous;
}

DWORD GetCurrentPosition(HDC handle) {
    WS_OWNER_ONLY(0);
    const DeviceContext* dc = dc_get(handle);
    return dc ? pack(dc->position) : 0;
}

BOOL LineTo(HDC handle, int16_t x, int16_t y) {
    WS_OWNER_ONLY(FALSE);
    DeviceContext* dc = dc_get(handle);
    const Pixmap p = dc_pixmap(handle, true);
    if (!dc || !p.pixels) return FALSE;
    const Stroke s = dc_stroke(*dc);
    const POINT from = dc->position;
    dc->style_phase = failing_with(dc->style_phase, [&] {
        return draw_line(handle, p, *dc, s, device_x(*dc, from.x), device_y(*dc, from.y),
                         device_x(*dc, x), device_y(*dc, y), dc->style_phase);
    });
    dc->position = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC handle, const POINT* points, int16_t count) {
    WS_OWNER_ONLY(FALSE);
    const DeviceContext* dc = dc_get(handle);
    const Pixmap p = dc_pixmap(handle, true);
    if (!dc || !p.pixels || !points || count < 2) return FALSE;
    const Stroke s = dc_stroke(*dc);
    return failing_with(FALSE, [&] {
        int phase = 0;
        for (int i = 1; i < count; ++i)
            phase = draw_line(handle, p, *dc, s, device_x(*dc, points[i - 1].x),
                              device_y(*dc, points[i - 1].y), device_x(*dc, points[i].x),
                              device_y(*dc, points[i].y), phase);
        return TRUE;
    });
}
