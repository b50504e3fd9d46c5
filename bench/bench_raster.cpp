// Stretching and monochrome blits against pixman doing the same work:
//   StretchBlt of 256x256 to 512x512 and of 512x512 to 256x256 (COLORONCOLOR,
//     each destination pixel taking one source pixel) against pixman's
//     nearest-filter scaled composite of the same rectangle;
//   a monochrome-to-colour BitBlt of 256x256 against pixman filling the
//     background colour and compositing the text colour through the a1 bits.
#include "bench_support.h"

#include <pixman.h>

#include <vector>

namespace {

// The multiplier is odd and the pictures hold far fewer than 2^24 pixels, so no two pixels share a
// colour and only pixel 0 is black. A pixel read back therefore tells which source pixel it came
// from. The mask keeps the unused top byte clear.
std::vector<uint32_t> pattern(int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0x00FFFFFF;
    return pixels;
}

// A bitmap in a memory context of its own.
struct Held {
    HBITMAP bitmap = 0;
    HDC dc = 0;
    HGDIOBJ previous = 0;
    Held(int width, int height, UINT bits, const void* data) {
        bitmap =
            CreateBitmap(static_cast<int16_t>(width), static_cast<int16_t>(height), 1, bits, data);
        dc = CreateCompatibleDC(0);
        previous = SelectObject(dc, bitmap);
    }
    // The old bitmap goes back in first: GDI does not delete a bitmap that is still selected into
    // a context.
    ~Held() {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    bool ready() const { return bitmap && dc && previous; }
};

// Times the blit alone, then reads one pixel back, so a stretch that failed or stopped short is
// reported as an error and not as a fast result.
void stretch(benchmark::State& state, int from, int to) {
    bench::fresh_desktop(640, 480);
    const std::vector<uint32_t> bits = pattern(from, from);
    Held src(from, from, 32, bits.data());
    Held dst(to, to, 32, nullptr);
    if (!src.ready() || !dst.ready()) return state.SkipWithError("no bitmaps");
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    const auto f = static_cast<int16_t>(from), t = static_cast<int16_t>(to);
    for (auto _ : state) {
        StretchBlt(dst.dc, 0, 0, t, t, src.dc, 0, 0, f, f, SRCCOPY);
        benchmark::ClobberMemory();
    }
    // The last pixel samples the source's last row and column.
    const COLORREF last =
        GetPixel(dst.dc, static_cast<int16_t>(to - 1), static_cast<int16_t>(to - 1));
    // The pattern is 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so the channels are taken apart
    // and put together again. For a 256x256 source the last pixel is 0x79864F, which GetPixel has
    // to return as 0x4F8679.
    const uint32_t want = bits.back();
    if (last != RGB(want >> 16, (want >> 8) & 0xFF, want & 0xFF))
        return state.SkipWithError("the stretch did not reach the corner");
    // Items are destination pixels, as in pixman_scale, so the two rates compare directly: 262144
    // an iteration for 512x512.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * to * to);
}

void pixman_scale(benchmark::State& state, int from, int to) {
    std::vector<uint32_t> src_bits = pattern(from, from);
    std::vector<uint32_t> dst_bits(static_cast<size_t>(to) * to);
    // Pixman works on the caller's memory and the stride is in bytes. The vectors must outlive the
    // images, and dst_bits can still be read once they are released.
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, from, from, src_bits.data(), from * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, to, to, dst_bits.data(), to * 4);
    pixman_transform_t t;
    // The transform maps destination to source, hence from / to in 16.16 fixed point: doubling
    // gives 0x8000 (0.5), halving 0x20000 (2.0).
    pixman_transform_init_scale(&t, pixman_int_to_fixed(from) / to, pixman_int_to_fixed(from) / to);
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, to, to);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    // The destination starts as zeros, so a last pixel that is not zero was written by the
    // composite. Which source pixel it took is not checked.
    if (dst_bits.back() == 0 && src_bits.back() != 0)
        return state.SkipWithError("pixman did not reach the corner");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * to * to);
}

void BM_StretchBltDouble(benchmark::State& state) {
    stretch(state, 256, 512);
}
void BM_PixmanScaleDouble(benchmark::State& state) {
    pixman_scale(state, 256, 512);
}
void BM_StretchBltHalve(benchmark::State& state) {
    stretch(state, 512, 256);
}
void BM_PixmanScaleHalve(benchmark::State& state) {
    pixman_scale(state, 512, 256);
}

constexpr int kMono = 256;

// Rows are 32 bytes, so i >> 5 is the row number. Without it the bytes would repeat every 8 rows,
// as 8 * 32 * 37 is a multiple of 256.
std::vector<uint8_t> mono_bits() {
    std::vector<uint8_t> bits(static_cast<size_t>(kMono / 8) * kMono);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(i * 37 + (i >> 5));
    return bits;
}

void BM_BitBltMonoToColour(benchmark::State& state) {
    bench::fresh_desktop(640, 480);
    const std::vector<uint8_t> bits = mono_bits(); // 256 is a whole number of words
    Held src(kMono, kMono, 1, bits.data());
    Held dst(kMono, kMono, 32, nullptr);
    if (!src.ready() || !dst.ready()) return state.SkipWithError("no bitmaps");
    SetTextColor(dst.dc, RGB(0x10, 0x20, 0x30));
    SetBkColor(dst.dc, RGB(0xF0, 0xE0, 0xD0));
    for (auto _ : state) {
        BitBlt(dst.dc, 0, 0, kMono, kMono, src.dc, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    // The top bit of the first byte is the leftmost pixel. A set bit takes the background colour
    // and a clear one the text colour; bits[0] is 0 here, so the text colour is expected.
    const bool one = bits[0] & 0x80;
    if (GetPixel(dst.dc, 0, 0) != (one ? RGB(0xF0, 0xE0, 0xD0) : RGB(0x10, 0x20, 0x30)))
        return state.SkipWithError("the bits did not take the colours");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMono * kMono);
}

void BM_PixmanMonoToColour(benchmark::State& state) {
    std::vector<uint8_t> bits = mono_bits();
    std::vector<uint32_t> dst_bits(static_cast<size_t>(kMono) * kMono);
    pixman_image_t* mask = pixman_image_create_bits(
        PIXMAN_a1, kMono, kMono, reinterpret_cast<uint32_t*>(bits.data()), kMono / 8);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kMono, kMono, dst_bits.data(), kMono * 4);
    // Pixman's channels have 16 bits: each byte of the blit's colours is repeated, 0xF0 becoming
    // 0xF0F0.
    const pixman_color_t back{0xF0F0, 0xE0E0, 0xD0D0, 0xFFFF};
    const pixman_color_t text{0x1010, 0x2020, 0x3030, 0xFFFF};
    pixman_image_t* ink = pixman_image_create_solid_fill(&text);
    const pixman_box32_t all{0, 0, kMono, kMono};
    for (auto _ : state) {
        // The fill has to come first in each iteration: OVER leaves the destination as it was
        // wherever a mask bit is clear.
        pixman_image_fill_boxes(PIXMAN_OP_SRC, dst, &back, 1, &all);
        pixman_image_composite32(PIXMAN_OP_OVER, ink, mask, dst, 0, 0, 0, 0, 0, 0, kMono, kMono);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(ink);
    pixman_image_unref(mask);
    pixman_image_unref(dst);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMono * kMono);
}

} // namespace

BENCHMARK(BM_StretchBltDouble);
BENCHMARK(BM_PixmanScaleDouble);
BENCHMARK(BM_StretchBltHalve);
BENCHMARK(BM_PixmanScaleHalve);
BENCHMARK(BM_BitBltMonoToColour);
BENCHMARK(BM_PixmanMonoToColour);
