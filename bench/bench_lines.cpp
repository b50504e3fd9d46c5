// What a host draws with, on a 1024x768 window: LineTo at every slope against
// a bare Bresenham loop into a buffer of the same geometry; Rectangle and
// FillRect against pixman_fill of the same rectangle; a 256x256 Ellipse
// against pixman_fill of the same spans, one call a row.
#include "bench_support.h"

#include <pixman.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr int16_t kWindowWidth = 1024;
constexpr int16_t kWindowHeight = 768;
// The same colour in two layouts: kInk is 0x00RRGGBB, as the baselines write it and the pixel
// checks expect it, while a COLORREF keeps red in the low byte, here 0x00996633. Change both
// together.
constexpr uint32_t kInk = 0x00336699;
constexpr COLORREF kInkRef = RGB(0x33, 0x66, 0x99);

// A window and a context on it, with a solid pen and brush of the ink.
struct Scene {
    HWND window = 0;
    HDC dc = 0;
    HPEN pen = 0;
    HBRUSH brush = 0;
    Scene() {
        bench::fresh_desktop(1280, 1024);
        window = bench::popup(0, 0, kWindowWidth, kWindowHeight);
        bench::settle();
        dc = GetDC(window);
        pen = CreatePen(PS_SOLID, 1, kInkRef);
        brush = CreateSolidBrush(kInkRef);
        SelectObject(dc, pen);
        SelectObject(dc, brush);
    }
    // The stock pen and brush go back in first, because a GDI object must not be deleted while it
    // is selected into a context.
    ~Scene() {
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        ReleaseDC(window, dc);
        DeleteObject(pen);
        DeleteObject(brush);
    }
    bool ready() const { return window && dc && pen && brush; }
};

// The baselines' buffer, a little way into its allocation (see bench_blit.cpp).
struct Buffer {
    static constexpr size_t kSkew = 272;
    // Declared before pixels, which is initialized from its data(). Filling it also touches the
    // memory before any timing starts.
    std::vector<uint32_t> storage;
    uint32_t* pixels;
    Buffer()
        : storage(static_cast<size_t>(kWindowWidth) * kWindowHeight + kSkew, 0xFFFFFF),
          pixels(storage.data() + kSkew) {}
};

// From the middle to 128 points around a square of side 600: every slope, both
// axes leading, each direction.
std::vector<std::pair<int, int>> ends() {
    std::vector<std::pair<int, int>> out;
    const int cx = 512, cy = 384, r = 300;
    // Integer division makes the step 18, so k runs from -300 to 294 in 34 values and gives 136
    // ends, one on each side of the square per value. The first is the corner (212, 84). All lie
    // inside the 1024x768 buffer, which bresenham() relies on.
    for (int k = -r; k < r; k += 600 / 32) {
        out.push_back({cx + k, cy - r});
        out.push_back({cx + r, cy + k});
        out.push_back({cx - k, cy + r});
        out.push_back({cx - r, cy - k});
    }
    return out;
}

// The textbook loop: one pixel a step on the longer axis, an error term for the
// other, no clipping, the end point left out.
void bresenham(uint32_t* p, int stride, int x0, int y0, int x1, int y1, uint32_t rgb) {
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    if (dx >= dy) {
        // Starting at half the threshold of 2 * dx rounds to the nearest row. From (0, 0) to (4,
        // 1), err goes 4, 6, 8 and back to 0, so y steps after the second pixel: (0, 0), (1, 0),
        // (2, 1), (3, 1). As dy is at most dx, one subtraction a step is enough. Equal points draw
        // nothing.
        int err = dx;
        for (int i = 0; i < dx; ++i) {
            p[y0 * stride + x0] = rgb;
            x0 += sx;
            err += 2 * dy;
            if (err >= 2 * dx) err -= 2 * dx, y0 += sy;
        }
    } else {
        // The same with the axes swapped, for lines steeper than the diagonal.
        int err = dy;
        for (int i = 0; i < dy; ++i) {
            p[y0 * stride + x0] = rgb;
            y0 += sy;
            err += 2 * dx;
            if (err >= 2 * dy) err -= 2 * dy, x0 += sx;
        }
    }
}

int64_t line_pixels(const std::vector<std::pair<int, int>>& to) {
    int64_t n = 0;
    // A line without its end point has as many pixels as its longer axis has steps. Each end from
    // ends() is 300 away on one axis, so the 136 lines make 40800 pixels. The literals must stay
    // the centre used there.
    for (auto [x, y] : to) n += std::max(std::abs(x - 512), std::abs(y - 384));
    return n;
}

void BM_LineToEverySlope(benchmark::State& state) {
    Scene scene;
    if (!scene.ready()) return state.SkipWithError("no window or context");
    const auto to = ends();
    for (auto _ : state) {
        for (auto [x, y] : to) {
            // LineTo leaves the current position at its end, so each line has to be moved back to
            // the middle.
            MoveTo(scene.dc, 512, 384);
            LineTo(scene.dc, static_cast<int16_t>(x), static_cast<int16_t>(y));
        }
        benchmark::ClobberMemory();
    }
    // The middle is the first pixel of every line. (213, 85) is the last one of the diagonal to
    // (212, 84), whose end point is not drawn.
    if (wsim_client_pixel(scene.window, 512, 384) != kInk ||
        wsim_client_pixel(scene.window, 213, 85) != kInk)
        return state.SkipWithError("the lines did not reach the window");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * line_pixels(to));
}

void BM_BareBresenham(benchmark::State& state) {
    Buffer b;
    const auto to = ends();
    for (auto _ : state) {
        for (auto [x, y] : to) bresenham(b.pixels, kWindowWidth, 512, 384, x, y, kInk);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * line_pixels(to));
}

void BM_Rectangle(benchmark::State& state) {
    const auto w = static_cast<int16_t>(state.range(0)), h = static_cast<int16_t>(state.range(1));
    Scene scene;
    if (!scene.ready()) return state.SkipWithError("no window or context");
    for (auto _ : state) {
        Rectangle(scene.dc, 0, 0, w, h);
        benchmark::ClobberMemory();
    }
    // Right and bottom edges are exclusive, so (w - 1, h - 1) is the last corner, drawn by the
    // pen, and the middle shows the brush's fill. Both have the same ink, which leaves one solid
    // rectangle to compare with a single fill.
    if (wsim_client_pixel(scene.window, w - 1, h - 1) != kInk ||
        wsim_client_pixel(scene.window, w / 2, h / 2) != kInk)
        return state.SkipWithError("the rectangle did not reach the window");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * w * h * 4);
}

void BM_FillRect(benchmark::State& state) {
    const auto w = static_cast<int16_t>(state.range(0)), h = static_cast<int16_t>(state.range(1));
    Scene scene;
    if (!scene.ready()) return state.SkipWithError("no window or context");
    const RECT r{0, 0, w, h};
    for (auto _ : state) {
        FillRect(scene.dc, &r, scene.brush);
        benchmark::ClobberMemory();
    }
    if (wsim_client_pixel(scene.window, w - 1, h - 1) != kInk)
        return state.SkipWithError("the rectangle did not reach the window");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * w * h * 4);
}

void BM_PixmanFill(benchmark::State& state) {
    const auto w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Buffer b;
    for (auto _ : state) {
        // pixman counts the stride in 32-bit words, not bytes, so the width in pixels serves as it
        // is. It returns false when it has no fill for the request, and the run is then skipped.
        if (!pixman_fill(b.pixels, kWindowWidth, 32, 0, 0, w, h, kInk))
            return state.SkipWithError("pixman_fill refused");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * w * h * 4);
}

// Half open: left is the first inked column, right the one after the last, so right - left is the
// width.
struct Span {
    int y, left, right;
};

// The spans an Ellipse of 256x256 at (100, 100) covers, read back from a window.
std::vector<Span> ellipse_spans(const Scene& scene) {
    Ellipse(scene.dc, 100, 100, 356, 356);
    std::vector<Span> spans;
    for (int y = 100; y < 356; ++y) {
        // -1 means no ink met yet in this row. Ink in columns 220 to 235 gives left 220 and right
        // 236. Only the outermost pixels count, which suits a filled shape without gaps.
        int l = -1, r = -1;
        for (int x = 100; x < 356; ++x)
            if (wsim_client_pixel(scene.window, static_cast<int16_t>(x), static_cast<int16_t>(y)) ==
                kInk) {
                if (l < 0) l = x;
                r = x + 1;
            }
        // Rows without ink add no span, so a size of 256 means that every row of the box was
        // reached.
        if (l >= 0) spans.push_back(Span{y, l, r});
    }
    return spans;
}

void BM_Ellipse256(benchmark::State& state) {
    Scene scene;
    if (!scene.ready()) return state.SkipWithError("no window or context");
    for (auto _ : state) {
        Ellipse(scene.dc, 100, 100, 356, 356);
        benchmark::ClobberMemory();
    }
    // Draws the ellipse once more and reads it back, after the loop and so outside the timing.
    if (ellipse_spans(scene).size() != 256) return state.SkipWithError("the ellipse is not whole");
}

void BM_PixmanFillEllipseSpans(benchmark::State& state) {
    std::vector<Span> spans;
    {
        Scene scene;
        if (!scene.ready()) return state.SkipWithError("no window or context");
        spans = ellipse_spans(scene);
    }
    if (spans.size() != 256) return state.SkipWithError("the ellipse is not whole");
    Buffer b;
    for (auto _ : state) {
        for (const Span& s : spans)
            pixman_fill(b.pixels, kWindowWidth, 32, s.left, s.y, s.right - s.left, 1, kInk);
        benchmark::ClobberMemory();
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"w", "h"});
    // The first element names std::pair so that the type of the whole list can be deduced. Width
    // comes first, as range(0) and range(1) expect. The largest size fills the window and Buffer
    // exactly; a bigger one would make pixman_fill write past the rows or the storage.
    for (auto [w, h] : {std::pair{16, 16}, {64, 64}, {256, 256}, {1024, 768}}) b->Args({w, h});
}

} // namespace

BENCHMARK(BM_LineToEverySlope);
BENCHMARK(BM_BareBresenham);
// One list of sizes for all three, so each rectangle has a fill of the same size to be compared
// with.
BENCHMARK(BM_Rectangle)->Apply(sizes);
BENCHMARK(BM_FillRect)->Apply(sizes);
BENCHMARK(BM_PixmanFill)->Apply(sizes);
BENCHMARK(BM_Ellipse256);
BENCHMARK(BM_PixmanFillEllipseSpans);
