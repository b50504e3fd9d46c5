// Mapping modes: how a context's logical coordinates become its pixels.
//
// | real system                                   | here                                    |
// |-----------------------------------------------|-----------------------------------------|
// | metric modes at the device's size in mm       | 96 pixels an inch: 254 units of 0.1 mm, |
// |                                               | 100 of 0.01 inch, 1440 twips            |
// | MM_ISOTROPIC shrinks the larger viewport scale | the same; the result rounded to nearest |
// | Set*Ext in a fixed mode: ignored              | ignored, answers 0                      |
// | a zero extent                                 | refused, answers 0, nothing changes     |
// | device coordinates beyond 16 bits             | kept up to 2^20, then clamped           |
#include "gdi_internal.h"

#include <algorithm>
#include <cstdlib>

namespace ws {
namespace {

// Keeps each context's Mapping and converts points through it. The Set and Offset calls go through
// change, which looks up the context, edits its Mapping in place and answers the old value packed
// in a DWORD. Drawing converts with device_x, device_y and device_box, which clamp to
// kDeviceLimit, while LPtoDP and DPtoLP rewrite a caller's array and saturate to 16 bits. Both
// directions divide by an extent in Mapping::scale, so no extent may become zero: the setters
// refuse it and make_isotropic never goes below 1.
constexpr int kDpi = 96;

// x goes in the low word and y in the high word, negatives as two's complement: (-1, 2) packs to
// 0x0002FFFF.
DWORD pack(POINT p) {
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

int16_t clamp16(long long v) {
    return static_cast<int16_t>(std::clamp<long long>(v, -32768, 32767));
}

// Integer division truncates towards zero, so the sign is moved to n and negatives are rounded as
// positives: 5 / 2 gives 3 and -5 / 2 gives -3. d must not be zero.
long long rounded(long long n, long long d) {
    if (d < 0) n = -n, d = -d;
    return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
}

// The smaller of the two scales for both axes: pixels are square here.
void make_isotropic(Mapping& m) {
    const long long vx = std::abs(m.viewport_ext.x), vy = std::abs(m.viewport_ext.y);
    const long long wx = std::abs(m.window_ext.x), wy = std::abs(m.window_ext.y);
    // Cross-multiplied to compare without division. Window 100 x 200 with viewport 300 x 400 gives
    // 60000 against 40000, so x has the larger scale and its extent becomes 400 * 100 / 200 = 200:
    // two pixels a unit on both axes.
    const long long sx = vx * wy, sy = vy * wx; // compares vx / wx with vy / wy
    if (sx > sy) {
        // At least 1, since a quotient rounded to 0 would leave a zero extent for to_logical_x to
        // divide by.
        const int16_t x = clamp16(std::max(1LL, rounded(vy * wx, wy)));
        // The sign is put back, so an axis the caller flipped stays flipped.
        m.viewport_ext.x = static_cast<int16_t>(m.viewport_ext.x < 0 ? -x : x);
    } else if (sy > sx) {
        const int16_t y = clamp16(std::max(1LL, rounded(vx * wy, wx)));
        m.viewport_ext.y = static_cast<int16_t>(m.viewport_ext.y < 0 ? -y : y);
    }
}

bool free_extents(const Mapping& m) {
    return m.mode == MM_ISOTROPIC || m.mode == MM_ANISOTROPIC;
}

// Logical units an inch of the fixed modes; y grows upwards in all of them.
int units_an_inch(int16_t mode) {
    switch (mode) {
    case MM_LOMETRIC:
        return 254;
    case MM_HIMETRIC:
        return 2540;
    case MM_LOENGLISH:
        return 100;
    case MM_HIENGLISH:
        return 1000;
    case MM_TWIPS:
        return 1440;
    default:
        // Zero marks a mode without fixed units; SetMapMode relies on it to go on to the isotropic
        // case.
        return 0;
    }
}

// A missing context answers 0, which is also how a previous value of (0, 0) packs.
template <class F> DWORD change(HDC handle, F f) {
    DeviceContext* dc = dc_get(handle);
    if (!dc) return 0;
    return f(dc->mapping);
}

} // namespace

int Mapping::scale(int v, int num, int den) {
    // Equal extents, as in MM_TEXT, return v as it is, without the clamp below.
    if (num == den) return v;
    return static_cast<int>(std::clamp<long long>(rounded(static_cast<long long>(v) * num, den),
                                                  -kDeviceLimit, kDeviceLimit));
}

// Only the extents count, as a length has no origin; a mirrored x axis would otherwise make it
// negative.
int Mapping::width(int l) const {
    return std::abs(scale(l, viewport_ext.x, window_ext.x));
}

// Clamped again because the viewport origin is added after scale's own clamp and can carry the sum
// past the limit.
int device_x(const DcState& s, int x) {
    return std::clamp(s.mapping.x(x), -kDeviceLimit, kDeviceLimit);
}
int device_y(const DcState& s, int y) {
    return std::clamp(s.mapping.y(y), -kDeviceLimit, kDeviceLimit);
}

Box device_box(const DcState& s, int left, int top, int right, int bottom) {
    int l = device_x(s, left), r = device_x(s, right);
    int t = device_y(s, top), b = device_y(s, bottom);
    // A negative extent reverses the edges: in MM_LOENGLISH with zero origins, top 0 and bottom
    // 100 become 0 and -96.
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    return Box{l, t, r, b};
}

} // namespace ws

using namespace ws;

int16_t SetMapMode(HDC handle, int16_t mode) {
    WS_OWNER_ONLY(0);
    DeviceContext* dc = dc_get(handle);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    Mapping& m = dc->mapping;
    const int16_t previous = m.mode;
    // Only mode and extents change; the origins carry over. MM_ANISOTROPIC matches no branch below
    // and so keeps the extents too.
    m.mode = mode;
    if (mode == MM_TEXT) {
        m.window_ext = POINT{1, 1};
        m.viewport_ext = POINT{1, 1};
    } else if (const int units = units_an_inch(mode)) {
        m.window_ext = POINT{static_cast<int16_t>(units), static_cast<int16_t>(units)};
        // The negative y extent makes y grow upwards: in MM_LOENGLISH, y = 100 lands 96 pixels
        // above the origin.
        m.viewport_ext = POINT{kDpi, -kDpi};
    } else if (mode == MM_ISOTROPIC) {
        make_isotropic(m); // the extents of the mode before are kept, made isotropic
    }
    return previous;
}

int16_t GetMapMode(HDC handle) {
    WS_OWNER_ONLY(0);
    const DeviceContext* dc = dc_get(handle);
    return dc ? dc->mapping.mode : 0;
}

DWORD SetWindowOrg(HDC dc, int16_t x, int16_t y) {
    WS_OWNER_ONLY(0);
    return change(dc, [&](Mapping& m) {
        const DWORD previous = pack(m.window_org);
        m.window_org = POINT{x, y};
        return previous;
    });
}

DWORD SetViewportOrg(HDC dc, int16_t x, int16_t y) {
    WS_OWNER_ONLY(0);
    return change(dc, [&](Mapping& m) {
        const DWORD previous = pack(m.viewport_org);
        m.viewport_org = POINT{x, y};
        return previous;
    });
}

DWORD OffsetWindowOrg(HDC dc, int16_t dx, int16_t dy) {
    WS_OWNER_ONLY(0);
    return change(dc, [&](Mapping& m) {
        const DWORD previous = pack(m.window_org);
        m.window_org = POINT{static_cast<int16_t>(m.window_org.x + dx),
                             static_cast<int16_t>(m.window_org.y + dy)};
        return previous;
    });
}

DWORD OffsetViewportOrg(HDC dc, int16_t dx, int16_t dy) {
    WS_OWNER_ONLY(0);
    return change(dc, [&](Mapping& m) {
        const DWORD previous = pack(m.viewport_org);
        m.viewport_org = POINT{static_cast<int16_t>(m.viewport_org.x + dx),
                               static_cast<int16_t>(m.viewport_org.y + dy)};
        return previous;
    });
}

DWORD SetWindowExt(HDC dc, int16_t x, int16_t y) {
    WS_OWNER_ONLY(0);
    return change(dc, [&](Mapping& m) -> DWORD {
        if (!free_extents(m) || x == 0 || y == 0) return 0;
        const DWORD previous = pack(m.window_ext);
        m.window_ext = POINT{x, y};
        // Only the viewport extent is adjusted, so order matters. Coming from MM_TEXT, window 200
        // x 50 and then viewport 200 x 50 stays 200 x 50; the other way round the viewport is
        // first cut to 50 x 50, then to 50 x 13.
        if (m.mode == MM_ISOTROPIC) make_isotropic(m);
        return previous;
    });
}

DWORD SetViewportExt(HDC dc, int16_t x, int16_t y) {
    WS_OWNER_ONLY(0);
    return change(dc, [&](Mapping& m) -> DWORD {
        if (!free_extents(m) || x == 0 || y == 0) return 0;
        // The extent in force, which make_isotropic may have shrunk from what was last asked for.
        const DWORD previous = pack(m.viewport_ext);
        m.viewport_ext = POINT{x, y};
        if (m.mode == MM_ISOTROPIC) make_isotropic(m);
        return previous;
    });
}

DWORD GetWindowOrg(HDC dc) {
    WS_OWNER_ONLY(0);
    return change(dc, [](Mapping& m) { return pack(m.window_org); });
}
DWORD GetWindowExt(HDC dc) {
    WS_OWNER_ONLY(0);
    return change(dc, [](Mapping& m) { return pack(m.window_ext); });
}
DWORD GetViewportOrg(HDC dc) {
    WS_OWNER_ONLY(0);
    return change(dc, [](Mapping& m) { return pack(m.viewport_org); });
}
DWORD GetViewportExt(HDC dc) {
    WS_OWNER_ONLY(0);
    return change(dc, [](Mapping& m) { return pack(m.viewport_ext); });
}

BOOL LPtoDP(HDC handle, POINT* points, int16_t count) {
    WS_OWNER_ONLY(FALSE);
    const DeviceContext* dc = dc_get(handle);
    // Null points are accepted with a count of 0, which succeeds and does nothing.
    if (!dc || count < 0 || (count > 0 && !points)) return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = POINT{clamp16(dc->mapping.x(points[i].x)), clamp16(dc->mapping.y(points[i].y))};
    return TRUE;
}

// Not an exact inverse of LPtoDP where units are finer than pixels: with zero origins, 7 twips
// round to pixel 0, which comes back as 0.
BOOL DPtoLP(HDC handle, POINT* points, int16_t count) {
    WS_OWNER_ONLY(FALSE);
    const DeviceContext* dc = dc_get(handle);
    if (!dc || count < 0 || (count > 0 && !points)) return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = POINT{clamp16(dc->mapping.to_logical_x(points[i].x)),
                          clamp16(dc->mapping.to_logical_y(points[i].y))};
    return TRUE;
}
