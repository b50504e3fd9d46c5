// Bitmaps, brushes and stock objects.
//
// | real system                                 | here                                   |
// |---------------------------------------------|----------------------------------------|
// | device-dependent bitmaps of any depth       | 32 bits per pixel, one plane, only     |
// | stock objects that live forever             | made on first use after a fresh desktop |
// | the default bitmap can be drawn on          | it stays 1x1 black: drawing on it fails |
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

// Visits the first n bytes of the bitmap as callers lay it out, rows packed
// width pixels apart: f(row in storage, offset in the packed bytes, bytes).
template <class F> void for_packed_rows(const Bitmap& b, size_t n, F f) {
    const size_t row_bytes = static_cast<size_t>(b.width) * 4;
    for (size_t y = 0, done = 0; done < n; ++y) {
        const size_t k = std::min(row_bytes, n - done);
        f(b.pixels + y * static_cast<size_t>(b.stride), done, k);
        done += k;
    }
}

// Bytes as callers see them, rows packed.
size_t bitmap_bytes(const Bitmap& b) {
    return static_cast<size_t>(b.width) * b.height * 4;
}

HBITMAP new_bitmap(int width, int height, const void* bits, bool stock) {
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
    if (bits)
        for_packed_rows(*bitmap, bitmap_bytes(*bitmap), [&](uint32_t* row, size_t at, size_t k) {
            std::memcpy(row, static_cast<const char*>(bits) + at, k);
        });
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
    if (!bitmap_get(o.stock_bitmap)) o.stock_bitmap = new_bitmap(1, 1, nullptr, true);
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
    if (width <= 0 || height <= 0 || planes != 1 || bits_per_pixel != 32) return 0;
    return new_bitmap(width, height, bits, false);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    WS_OWNER_ONLY(0);
    return new_brush(colorref_to_rgb(color), false);
}

HGDIOBJ GetStockObject(int16_t index) {
    WS_OWNER_ONLY(0);
    if (index >= WHITE_PEN && index <= NULL_PEN) return stock_pen(index);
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
    info.bmWidthBytes = static_cast<int16_t>(bitmap->width * 4);
    info.bmPlanes = 1;
    info.bmBitsPixel = 32;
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
        std::memcpy(static_cast<char*>(buffer) + at, row, k);
    });
    return static_cast<LONG>(n);
}

LONG SetBitmapBits(HBITMAP handle, DWORD bytes, const void* buffer) {
    WS_OWNER_ONLY(0);
    Bitmap* bitmap = bitmap_get(handle);
    if (!bitmap || bitmap->stock || !buffer || bytes == 0) return 0;
    size_t n = std::min(static_cast<size_t>(bytes), bitmap_bytes(*bitmap));
    for_packed_rows(*bitmap, n, [&](uint32_t* row, size_t at, size_t k) {
        std::memcpy(row, static_cast<const char*>(buffer) + at, k);
    });
    return static_cast<LONG>(n);
}
