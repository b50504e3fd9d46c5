// The looks of a button: a bitmap copied onto a window (SRCCOPY) and the
// window's rectangle inverted (DSTINVERT), against pixman_blt and a row-by-row
// memcpy over buffers of the same geometry: the source as wide as the bitmap,
// the destination as wide as the 1024x768 window.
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

// The baselines' two buffers.  Large vectors start at the same offset into a
// page, and a copy between rows whose addresses agree in their low 12 bits
// stalls on every load after a store; starting the destination a little way
// in keeps the baselines at their real speed.
struct Buffers {
    static constexpr size_t kSkew = 272; // pixels: 1088 bytes
    std::vector<uint32_t> source;
    std::vector<uint32_t> storage;
    uint32_t* dest;
    Buffers(int width, int height)
        : source(pattern(width, height)),
          storage(static_cast<size_t>(kWindowWidth) * kWindowHeight + kSkew),
          dest(storage.data() + kSkew) {}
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
    const auto width = static_cast<int>(state.range(0));
    const auto height = static_cast<int>(state.range(1));
    Buffers b(width, height);
    for (auto _ : state) {
        if (!pixman_blt(b.source.data(), b.dest, width, kWindowWidth, 32, 32, 0, 0, 0, 0, width,
                        height))
            return state.SkipWithError("pixman_blt refused the copy");
        benchmark::ClobberMemory();
    }
    set_throughput(state, width, height);
}

void BM_MemcpyRows(benchmark::State& state) {
    const auto width = static_cast<int>(state.range(0));
    const auto height = static_cast<int>(state.range(1));
    Buffers b(width, height);
    for (auto _ : state) {
        for (int row = 0; row < height; ++row)
            std::memcpy(b.dest + static_cast<size_t>(row) * kWindowWidth,
                        b.source.data() + static_cast<size_t>(row) * width,
                        static_cast<size_t>(width) * 4);
        benchmark::ClobberMemory();
    }
    set_throughput(state, width, height);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"w", "h"});
    for (auto [w, h] : {std::pair{16, 16}, {64, 64}, {256, 256}, {1024, 768}}) b->Args({w, h});
}

} // namespace

BENCHMARK(BM_BitBltSrcCopy)->Apply(sizes);
BENCHMARK(BM_PixmanBlt)->Apply(sizes);
BENCHMARK(BM_BitBltDstInvert)->Apply(sizes);
BENCHMARK(BM_MemcpyRows)->Apply(sizes);
