// Bitmaps, brushes and stock objects.
//
// | real system                                 | here                                   |
// |---------------------------------------------|----------------------------------------|
// | device-dependent bitmaps of any depth       | 1 or 32 bits a pixel, one plane        |
// | bitmaps as large as memory allows           | at most 16,777,216 pixels              |
// | stock objects that live forever             | made on first use after a fresh desktop |
// | the default bitmap can be drawn on          | it stays 1x1 black: drawing on it fails |
// | CreateCompatibleBitmap of 0x0: 1x1 mono     | refused, as CreateBitmap               |
// | DeleteObject on a selected object: undefined | refused, the object stays valid        |
// | DeleteObject on a stock brush or pen        | TRUE, and nothing happens, as it was    |
// | GetObject on brushes, pens, fonts, palettes | bitmaps only                           |
// | bmBits of a device bitmap is null           | the same: pixels go through Get/SetBitmapBits |
#include "gdi_internal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

namespace ws {
namespace {

constexpr std::array<uint32_t, 5> kStockBrushRgb = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040,
                                                    0x000000};

struct Objects {
    std::unordered_map<uint16_t, std::unique_ptr<Bitmap>> bitmaps;
    std::unordered_map<uint16_t, std::unique_ptr<Brush>> brushes;
    std::unordered_map<uint16_t, std::unique_ptr<Pen>> pens;
    std::array<HBRUSH, kStockBrushRgb.size() + 1> stock_brushes{}; // NULL_BRUSH last
    std::array<HPEN, 3> stock_pens{};                              // from WHITE_PEN
    HBITMAP stock_bitmap = 0;
};

Immortal<Objects> state;
Objects& objects() {
    return state.value;
}

constexpr size_t kMaxBitmapPixels = size_t{1} << 24;

// A row's bytes as callers lay it out: 32-bit pixels, or one bit a pixel
// (bit 7 the left, 1 white) with rows a multiple of 16 bits.
size_t row_bytes(const Bitmap& b) {
    return b.mono ? static_cast<size_t>((b.width + 15) / 16 * 2) : static_cast<size_t>(b.width) * 4;
}

// Bytes as callers see them.
size_t bitmap_bytes(const Bitmap& b) {
    return row_bytes(b) * static_cast<size_t>(b.height);
}

// Visits the first n bytes of the bitmap as callers lay it out: f(row in
// storage, offset in the packed bytes, bytes).
template <class F> void for_packed_rows(const Bitmap& b, size_t n, F f) {
    for (size_t y = 0, done = 0; done < n; ++y) {
        const size_t k = std::min(row_bytes(b), n - done);
        f(b.pixels + y * static_cast<size_t>(b.stride), done, k);
        done += k;
    }
}

void unpack_mono(uint32_t* row, const unsigned char* from, size_t k, int width) {
    for (size_t byte = 0; byte < k; ++byte)
        for (int bit = 0; bit < 8; ++bit) {
            const int x = static_cast<int>(byte) * 8 + bit;
            if (x < width) row[x] = (from[byte] & (0x80 >> bit)) ? 0xFFFFFF : 0x000000;
        }
}

void pack_mono(unsigned char* to, const uint32_t* row, size_t k, int width) {
    for (size_t byte = 0; byte < k; ++byte) {
        unsigned char v = 0;
        for (int bit = 0; bit < 8; ++bit) {
            const int x = static_cast<int>(byte) * 8 + bit;
            if (x < width && row[x]) v |= static_cast<unsigned char>(0x80 >> bit);
        }
        to[byte] = v;
    }
}

void write_bits(Bitmap& b, size_t n, const void* bits) {
    for_packed_rows(b, n, [&](uint32_t* row, size_t at, size_t k) {
        const auto* from = static_cast<const unsigned char*>(bits) + at;
        if (b.mono) {
            unpack_mono(row, from, k, b.width);
            return;
        }
        std::memcpy(row, from, k);
    });
}

HBITMAP new_bitmap(int width, int height, const void* bits, bool stock, bool mono) {
    if (static_cast<size_t>(width) * static_cast<size_t>(height) > kMaxBitmapPixels) return 0;
    std::unique_ptr<Bitmap> bitmap;
    if (!failing_with(false, [&] {
            bitmap = std::make_unique<Bitmap>();
            bitmap->storage.resize(static_cast<size_t>(row_stride(width)) * height);
            return true;
        }))
        return 0;
    bitmap->pixels = bitmap->storage.data();
    bitmap->width = static_cast<int16_t>(width);
    bitmap->height = static_cast<int16_t>(height);
    bitmap->stride = row_stride(width);
    bitmap->mono = mono;
    if (bits) write_bits(*bitmap, bitmap_bytes(*bitmap), bits);
    bitmap->stock = stock;
    return file_new(objects().bitmaps, Kind::Bitmap, bitmap);
}

HBRUSH new_brush(uint32_t rgb, bool stock) {
    Brush like;
    like.rgb = rgb;
    like.pattern = solid_pattern(rgb);
    like.stock = stock;
    return brush_new(like);
}

template <class Map> void drop_all(Map& map, Kind kind) {
    for (auto& [handle, object] : map)
        if (handle_object(kind, handle) == object.get()) handle_delete(handle);
    map.clear();
}

} // namespace

Brush* brush_get(HBRUSH brush) {
    return lookup<Brush>(Kind::Brush, brush);
}
Bitmap* bitmap_get(HBITMAP bitmap) {
    return lookup<Bitmap>(Kind::Bitmap, bitmap);
}
Pen* pen_get(HPEN pen) {
    return lookup<Pen>(Kind::Pen, pen);
}

HBRUSH brush_new(const Brush& like) {
    return failing_with<HBRUSH>(0, [&] {
        auto brush = std::make_unique<Brush>(like);
        brush->selections = 0;
        brush->made = brush->pattern;
        return file_new(objects().brushes, Kind::Brush, brush);
    });
}

HPEN pen_new(const Pen& like) {
    return failing_with<HPEN>(0, [&] {
        auto pen = std::make_unique<Pen>(like);
        pen->selections = 0;
        return file_new(objects().pens, Kind::Pen, pen);
    });
}

HBITMAP stock_bitmap() {
    Objects& o = objects();
    if (!bitmap_get(o.stock_bitmap)) o.stock_bitmap = new_bitmap(1, 1, nullptr, true, true);
    return o.stock_bitmap;
}

HPEN stock_pen(int16_t index) {
    HPEN& pen = objects().stock_pens[static_cast<size_t>(index - WHITE_PEN)];
    if (!pen_get(pen))
        pen = index == NULL_PEN ? pen_make(PS_NULL, 0, 0, true)
                                : pen_make(PS_SOLID, 0, index == WHITE_PEN ? 0xFFFFFF : 0, true);
    return pen;
}

bool brush_color(HBRUSH handle, uint32_t* rgb) {
    const Brush* brush = brush_get(handle);
    if (!brush || brush->hollow) return false; // NULL_BRUSH erases nothing
    if (rgb) *rgb = brush->rgb;
    return true;
}

void gdi_reset() {
    Objects& o = objects();
    drop_all(o.bitmaps, Kind::Bitmap);
    drop_all(o.brushes, Kind::Brush);
    drop_all(o.pens, Kind::Pen);
    o.stock_brushes = {};
    o.stock_pens = {};
    o.stock_bitmap = 0;
    fonts_reset();
}
namespace {
const ResetStep registered{Part::Objects, gdi_reset};
} // namespace

void gdi_counters(WsimCounters& out) {
    dc_counters(out);
    const Objects& o = objects();
    out.bitmaps = static_cast<int>(std::count_if(o.bitmaps.begin(), o.bitmaps.end(),
                                                 [](const auto& e) { return !e.second->stock; }));
    out.brushes = static_cast<int>(std::count_if(o.brushes.begin(), o.brushes.end(),
                                                 [](const auto& e) { return !e.second->stock; }));
    out.pens = static_cast<int>(std::count_if(o.pens.begin(), o.pens.end(),
                                              [](const auto& e) { return !e.second->stock; }));
}

} // namespace ws

using namespace ws;

HBITMAP CreateBitmap(int16_t width, int16_t height, UINT planes, UINT bits_per_pixel,
                     const void* bits) {
    WS_OWNER_ONLY(0);
    if (width <= 0 || height <= 0 || planes != 1 || (bits_per_pixel != 32 && bits_per_pixel != 1))
        return 0;
    return new_bitmap(width, height, bits, false, bits_per_pixel == 1);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    WS_OWNER_ONLY(0);
    return new_brush(colorref_to_rgb(color), false);
}

HGDIOBJ GetStockObject(int16_t index) {
    WS_OWNER_ONLY(0);
    if (index >= WHITE_PEN && index <= NULL_PEN) return stock_pen(index);
    if (HFONT font = stock_font(index)) return font;
    if (index < 0 || index > NULL_BRUSH) return 0;
    HBRUSH& stock = objects().stock_brushes[static_cast<size_t>(index)];
    if (brush_get(stock)) return stock;
    if (index == NULL_BRUSH) {
        Brush hollow;
        hollow.hollow = true;
        hollow.stock = true;
        stock = brush_new(hollow);
    } else {
        stock = new_brush(kStockBrushRgb[static_cast<size_t>(index)], true);
    }
    return stock;
}

BOOL DeleteObject(HGDIOBJ object) {
    WS_OWNER_ONLY(FALSE);
    Objects& o = objects();
    if (font_get(object)) return font_delete(object) ? TRUE : FALSE;
    if (Bitmap* bitmap = bitmap_get(object)) {
        if (bitmap->stock || bitmap->selected_in) return FALSE;
        handle_delete(object);
        o.bitmaps.erase(object);
        return TRUE;
    }
    if (Brush* brush = brush_get(object)) {
        if (brush->stock) return TRUE; // as the old system: a no-op that succeeds
        if (brush->selections > 0) return FALSE;
        handle_delete(object);
        o.brushes.erase(object);
        return TRUE;
    }
    if (Pen* pen = pen_get(object)) {
        if (pen->stock) return TRUE; // as the old system: a no-op that succeeds
        if (pen->selections > 0) return FALSE;
        handle_delete(object);
        o.pens.erase(object);
        return TRUE;
    }
    return FALSE;
}

int16_t GetObject(HGDIOBJ object, int16_t size, LPVOID buffer) {
    WS_OWNER_ONLY(0);
    const Bitmap* bitmap = bitmap_get(object);
    if (!bitmap) return 0;
    if (!buffer) return static_cast<int16_t>(sizeof(BITMAP));
    if (size <= 0) return 0;
    BITMAP info{};
    info.bmType = 0;
    info.bmWidth = bitmap->width;
    info.bmHeight = bitmap->height;
    info.bmWidthBytes = static_cast<int16_t>(row_bytes(*bitmap));
    info.bmPlanes = 1;
    info.bmBitsPixel = bitmap->mono ? 1 : 32;
    info.bmBits = nullptr;
    size_t n = std::min(static_cast<size_t>(size), sizeof(BITMAP));
    std::memcpy(buffer, &info, n);
    return static_cast<int16_t>(n);
}

LONG GetBitmapBits(HBITMAP handle, LONG bytes, LPVOID buffer) {
    WS_OWNER_ONLY(0);
    const Bitmap* bitmap = bitmap_get(handle);
    if (!bitmap || !buffer || bytes <= 0) return 0;
    size_t n = std::min(static_cast<size_t>(bytes), bitmap_bytes(*bitmap));
    for_packed_rows(*bitmap, n, [&](const uint32_t* row, size_t at, size_t k) {
        auto* to = static_cast<unsigned char*>(buffer) + at;
        if (bitmap->mono)
            pack_mono(to, row, k, bitmap->width);
        else
            std::memcpy(to, row, k);
    });
    return static_cast<LONG>(n);
}

LONG SetBitmapBits(HBITMAP handle, DWORD bytes, const void* buffer) {
    WS_OWNER_ONLY(0);
    Bitmap* bitmap = bitmap_get(handle);
    if (!bitmap || bitmap->stock || !buffer || bytes == 0) return 0;
    size_t n = std::min(static_cast<size_t>(bytes), bitmap_bytes(*bitmap));
    write_bits(*bitmap, n, buffer);
    return static_cast<LONG>(n);
}

// A memory context's bitmaps take the format of the one it holds (a fresh
// one's is monochrome); every other context's are colour.
HBITMAP CreateCompatibleBitmap(HDC handle, int16_t width, int16_t height) {
    WS_OWNER_ONLY(0);
    const DeviceContext* dc = dc_get(handle);
    if (!dc) return 0;
    const Bitmap* selected = dc->memory ? bitmap_get(dc->bitmap) : nullptr;
    return CreateBitmap(width, height, 1, selected && selected->mono ? 1 : 32, nullptr);
}
