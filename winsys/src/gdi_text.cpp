// Text in the system font: one fixed 8x16 font, code page 1252.
//
// | real system                               | here                                       |
// |-------------------------------------------|--------------------------------------------|
// | fonts, sizes; the system font proportional | one font, every character in an 8x16 cell  |
// | alignment and the current position        | the cell's top-left corner at (x, y)       |
// | bytes with no character in the code page  | the default glyph, a hollow box            |
// | GetTextExtent of a long string            | the width capped at 32767, the largest coordinate |
#include "gdi_internal.h"
#include "seam.h"

#include <algorithm>
#include <cstddef>

namespace ws {
namespace {

#include "system_font.inc"

static_assert(kSystemFontAscent + kSystemFontDescent == kGlyphHeight);
static_assert(kSystemFontAscent == kUnderlineRow);
static_assert(offsetof(TEXTMETRIC, tmItalic) == 16 && offsetof(TEXTMETRIC, tmCharSet) == 24 &&
              offsetof(TEXTMETRIC, tmOverhang) == 26 && sizeof(TEXTMETRIC) == 32);

} // namespace

void text_box(const Pixmap& dst, int x, int y, const char* text, size_t count, uint32_t rgb,
              const uint32_t* back, Box clip) {
    if (!dst.pixels || !text) return;
    clip = intersect(clip, dst.bounds());
    for (size_t i = 0; i < count; ++i) {
        const int cx = x + static_cast<int>(i) * kGlyphWidth;
        if (cx >= clip.right) break;
        const Box cell = intersect(clip, Box{cx, y, cx + kGlyphWidth, y + kGlyphHeight});
        if (cell.empty()) continue;
        if (back) fill_box(dst, cell, *back);
        const unsigned char* glyph = kSystemFontGlyphs[static_cast<unsigned char>(text[i])];
        for (int py = cell.top; py < cell.bottom; ++py) {
            const uint8_t bits = glyph[py - y];
            if (!bits) continue;
            uint32_t* row = dst.row(py);
            for (int px = cell.left; px < cell.right; ++px)
                if (bits & (0x80 >> (px - cx))) row[px] = rgb;
        }
    }
}

void draw_text(Surface& surface, int x, int y, const char* text, size_t count, uint32_t rgb) {
    const Pixmap p = pixmap_of(surface);
    text_box(p, x, y, text, count, rgb, nullptr, p.bounds());
}

} // namespace ws

using namespace ws;

BOOL TextOut(HDC dc, int16_t x, int16_t y, LPCSTR text, int16_t count) {
    WS_OWNER_ONLY(FALSE);
    const DeviceContext* context = dc_get(dc);
    const Pixmap p = dc_pixmap(dc, true);
    if (!context || !p.pixels || !text || count < 0) return FALSE;
    const uint32_t* back = context->back_mode == OPAQUE ? &context->back_rgb : nullptr;
    dc_fetch(dc, intersect(Box{x, y, x + count * kGlyphWidth, y + kGlyphHeight}, p.bounds()));
    text_box(p, x, y, text, static_cast<size_t>(count), context->text_rgb, back, p.bounds());
    dc_drew(dc, intersect(Box{x, y, x + count * kGlyphWidth, y + kGlyphHeight}, p.bounds()));
    return TRUE;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
    WS_OWNER_ONLY(FALSE);
    if (!dc_get(dc) || !metrics) return FALSE;
    *metrics = TEXTMETRIC{};
    metrics->tmHeight = kGlyphHeight;
    metrics->tmAscent = kSystemFontAscent;
    metrics->tmDescent = kSystemFontDescent;
    metrics->tmAveCharWidth = kGlyphWidth;
    metrics->tmMaxCharWidth = kGlyphWidth;
    metrics->tmWeight = FW_NORMAL;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFF;
    metrics->tmDefaultChar = kSystemFontDefaultChar;
    metrics->tmBreakChar = ' ';
    metrics->tmPitchAndFamily = FF_MODERN; // the low bit clear: fixed pitch
    metrics->tmCharSet = ANSI_CHARSET;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    return TRUE;
}

DWORD GetTextExtent(HDC dc, LPCSTR text, int16_t count) {
    WS_OWNER_ONLY(0);
    if (!dc_get(dc) || !text || count < 0) return 0;
    const int width = std::min(count * kGlyphWidth, 0x7FFF);
    return static_cast<DWORD>(MAKELONG(width, kGlyphHeight));
}
