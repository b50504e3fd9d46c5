// The one rectangle type inside winsys.  RECT is what crosses the API; inside,
// every rectangle is a Box of whole ints, half open, so that sums of 16-bit
// coordinates cannot wrap.
#pragma once

#include <winsys/types.h>

#include <algorithm>
#include <cstdint>

namespace ws {

inline int16_t clamp16(int v) {
    return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}

struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool empty() const { return left >= right || top >= bottom; }
    bool contains(POINT p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    Box moved(int dx, int dy) const { return Box{left + dx, top + dy, right + dx, bottom + dy}; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Box&) const = default;
};

inline Box intersect(const Box& a, const Box& b) {
    return Box{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
}
// The smallest box holding both.
inline Box unite(const Box& a, const Box& b) {
    return Box{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom)};
}
inline bool overlaps(const Box& a, const Box& b) {
    return !intersect(a, b).empty();
}
inline Box box_of(const RECT& r) {
    return Box{r.left, r.top, r.right, r.bottom};
}
inline RECT rect_of(const Box& b) {
    return RECT{clamp16(b.left), clamp16(b.top), clamp16(b.right), clamp16(b.bottom)};
}

} // namespace ws
