// The looks of a button: a bitmap copied onto a window (SRCCOPY) and the
// window's rectangle inverted (DSTINVERT), against pixman_blt and a row-by-row
// memcpy between the very same bitmap's and window's pixels, so that both
// sides meet the same strides, alignments and aliasing of rows: the source as
// wide as the bitmap, the destination the 1024x768 window.
#include "bench_support.h"

#include <pixman.h>

#include <cstring>
#include <vector>

namespace {

constexpr int16_t kWindowWidth = 1024;
constexpr int16_t kWindowHeight = 768;

std::vector<uint32_t> pattern(int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0x00FFFFFF;
    return pixels;
}

// A window of 1024x768 client pixels, a context on it and a memory context
// holding a bitmap of the blitted size.
struct Scene {
    HWND window = 0;
    HDC screen = 0;
    HDC memory = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ previous = 0;
    std::vector<uint32_t> bits;

    Scene(int16_t width, int16_t height) : bits(pattern(width, height)) {
        bench::fresh_desktop(1280, 1024);
        window = bench::popup(0, 0, kWindowWidth, kWindowHeight);
        bench::settle();
        bitmap = CreateBitmap(width, height, 1, 32, bits.data());
        screen = GetDC(window);
        memory = CreateCompatibleDC(screen);
        previous = SelectObject(memory, bitmap);
    }
    ~Scene() {
        SelectObject(memory, previous);
        DeleteDC(memory);
        ReleaseDC(window, screen);
        DeleteObject(bitmap);
    }
    bool ready() const { return window && screen && memory && bitmap && previous; }
};

// The baselines work on the scene's own pixels: the bitmap's rows, and the
// window's rows at the blit's corner, with the strides the window system gave
// them.
struct Bits {
    const uint32_t* source = nullptr;
    uint32_t* dest = nullptr;
    int source_stride = 0;
    int dest_stride = 0;
    explicit Bits(const Scene& scene) {
        source = wsim_dc_bits(scene.memory, &source_stride);
        dest = wsim_dc_bits(scene.screen, &dest_stride);
    }
    bool ready() const { return source && dest; }
};

void set_throughput(benchmark::State& state, int width, int height) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * width * height * 4);
}

void BM_BitBltSrcCopy(benchmark::State& state) {
    const auto width = static_cast<int16_t>(state.range(0));
    const auto height = static_cast<int16_t>(state.range(1));
    Scene scene(width, height);
    if (!scene.ready()) return state.SkipWithError("no window, context or bitmap");
    for (auto _ : state) {
        BitBlt(scene.screen, 0, 0, width, height, scene.memory, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    const size_t last = static_cast<size_t>(width) * height - 1;
    if (wsim_client_pixel(scene.window, width - 1, height - 1) != scene.bits[last])
        return state.SkipWithError("the bitmap did not reach the window");
    set_throughput(state, width, height);
}

void BM_BitBltDstInvert(benchmark::State& state) {
    const auto width = static_cast<int16_t>(state.range(0));
    const auto height = static_cast<int16_t>(state.range(1));
    Scene scene(width, height);
    if (!scene.ready()) return state.SkipWithError("no window, context or bitmap");
    BitBlt(scene.screen, 0, 0, width, height, scene.memory, 0, 0, SRCCOPY);
    int64_t inversions = 0;
    for (auto _ : state) {
        BitBlt(scene.screen, 0, 0, width, height, scene.memory, 0, 0, DSTINVERT);
        benchmark::ClobberMemory();
        ++inversions;
    }
    const size_t last = static_cast<size_t>(width) * height - 1;
    const uint32_t expected = inversions % 2 ? ~scene.bits[last] & 0x00FFFFFF : scene.bits[last];
    if (wsim_client_pixel(scene.window, width - 1, height - 1) != expected)
        return state.SkipWithError("the rectangle was not inverted");
    set_throughput(state, width, height);
}

void BM_PixmanBlt(benchmark::State& state) {
    const auto width = static_cast<int16_t>(state.range(0));
    const auto height = static_cast<int16_t>(state.range(1));
    Scene scene(width, height);
    const Bits b(scene);
    if (!scene.ready() || !b.ready()) return state.SkipWithError("no window, context or bitmap");
    for (auto _ : state) {
        if (!pixman_blt(const_cast<uint32_t*>(b.source), b.dest, b.source_stride, b.dest_stride, 32,
                        32, 0, 0, 0, 0, width, height))
            return state.SkipWithError("pixman_blt refused the copy");
        benchmark::ClobberMemory();
    }
    const size_t last = static_cast<size_t>(width) * height - 1;
    if (wsim_client_pixel(scene.window, width - 1, height - 1) != scene.bits[last])
        return state.SkipWithError("pixman_blt did not reach the window");
    set_throughput(state, width, height);
}

void BM_MemcpyRows(benchmark::State& state) {
    const auto width = static_cast<int16_t>(state.range(0));
    const auto height = static_cast<int16_t>(state.range(1));
    Scene scene(width, height);
    const Bits b(scene);
    if (!scene.ready() || !b.ready()) return state.SkipWithError("no window, context or bitmap");
    for (auto _ : state) {
        for (int row = 0; row < height; ++row)
            std::memcpy(b.dest + static_cast<size_t>(row) * b.dest_stride,
                        b.source + static_cast<size_t>(row) * b.source_stride,
                        static_cast<size_t>(width) * 4);
        benchmark::ClobberMemory();
    }
    const size_t last = static_cast<size_t>(width) * height - 1;
    if (wsim_client_pixel(scene.window, width - 1, height - 1) != scene.bits[last])
        return state.SkipWithError("the rows did not reach the window");
    set_throughput(state, width, height);
}

// 1x1 measures what a call costs before its rows: what bounds the small blocks.
void sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"w", "h"});
    for (auto [w, h] : {std::pair{1, 1}, {16, 16}, {64, 64}, {256, 256}, {1024, 768}})
        b->Args({w, h});
}

} // namespace

BENCHMARK(BM_BitBltSrcCopy)->Apply(sizes);
BENCHMARK(BM_PixmanBlt)->Apply(sizes);
BENCHMARK(BM_BitBltDstInvert)->Apply(sizes);
BENCHMARK(BM_MemcpyRows)->Apply(sizes);
