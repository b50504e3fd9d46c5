// The measuring and picking rules, written from their description for the
// tests alone, so that the demo's totals are checked against something that
// does not share its code.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace rules {

// The step length as the hook computes it: dy / sin(atan(dy / dx)), truncated.
inline int32_t step_length(int x1, int y1, int x2, int y2) {
    double dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    if (dx == 0) return 0;
    double angle = std::atan(dy / dx);
    if (angle == 0) return 0;
    return static_cast<int32_t>(dy / std::sin(angle));
}

// Step reports as the hook sends them while measuring is on: each move after
// the first measures a step; every message, move or button, reports the last
// length when it is not 0.
struct Meter {
    bool sampled = false;
    int x = 0, y = 0;
    int32_t last = 0;
    uint64_t reports = 0;
    int64_t sum = 0;

    void report() {
        if (last != 0) ++reports, sum += last;
    }
    void move(int nx, int ny) {
        if (sampled) last = step_length(x, y, nx, ny);
        sampled = true;
        x = nx;
        y = ny;
        report();
    }
    void button() { report(); }
};

} // namespace rules
