// Text in one built-in fixed font: 8x8 cells, glyphs five pixels wide.
//
// | real system                               | here                                  |
// |-------------------------------------------|---------------------------------------|
// | fonts, sizes, character sets              | one 8x8 font, printable ASCII         |
// | alignment and the current position        | the cell's top-left corner at (x, y)  |
// | characters outside the font               | drawn as a hollow box                 |
#include "gdi_internal.h"
#include "seam.h"

#include <array>

namespace ws {
namespace {

// Each glyph is eight rows of five columns, top down; '#' is ink.  Rows 0-6 hold
// capitals and digits, lowercase stands on row 6 and descends to row 7.
constexpr const char* kGlyphArt[] = {
    "..... ..... ..... ..... ..... ..... ..... .....", // space
    "..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#.. .....", // !
    ".#.#. .#.#. .#.#. ..... ..... ..... ..... .....", // "
    ".#.#. .#.#. ##### .#.#. ##### .#.#. .#.#. .....", // #
    "..#.. .#### #.#.. .###. ..#.# ####. ..#.. .....", // $
    "##... ##..# ...#. ..#.. .#... #..## ...## .....", // %
    ".##.. #..#. #.#.. .#... #.#.# #..#. .##.# .....", // &
    "..#.. ..#.. .#... ..... ..... ..... ..... .....", // '
    "...#. ..#.. .#... .#... .#... ..#.. ...#. .....", // (
    ".#... ..#.. ...#. ...#. ...#. ..#.. .#... .....", // )
    "..... ..#.. #.#.# .###. #.#.# ..#.. ..... .....", // *
    "..... ..#.. ..#.. ##### ..#.. ..#.. ..... .....", // +
    "..... ..... ..... ..... ..... .##.. ..#.. .#...", // ,
    "..... ..... ..... ##### ..... ..... ..... .....", // -
    "..... ..... ..... ..... ..... .##.. .##.. .....", // .
    "....# ...#. ...#. ..#.. .#... .#... #.... .....", // /
    ".###. #...# #..## #.#.# ##..# #...# .###. .....", // 0
    "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###. .....", // 1
    ".###. #...# ....# ..##. .#... #.... ##### .....", // 2
    "####. ....# ....# .###. ....# ....# ####. .....", // 3
    "...#. ..##. .#.#. #..#. ##### ...#. ...#. .....", // 4
    "##### #.... ####. ....# ....# #...# .###. .....", // 5
    "..##. .#... #.... ####. #...# #...# .###. .....", // 6
    "##### ....# ...#. ..#.. .#... .#... .#... .....", // 7
    ".###. #...# #...# .###. #...# #...# .###. .....", // 8
    ".###. #...# #...# .#### ....# ...#. .##.. .....", // 9
    "..... .##.. .##.. ..... .##.. .##.. ..... .....", // :
    "..... .##.. .##.. ..... .##.. ..#.. .#... .....", // ;
    "...#. ..#.. .#... #.... .#... ..#.. ...#. .....", // <
    "..... ..... ##### ..... ##### ..... ..... .....", // =
    ".#... ..#.. ...#. ....# ...#. ..#.. .#... .....", // >
    ".###. #...# ....# ..##. ..#.. ..... ..#.. .....", // ?
    ".###. #...# #.### #.#.# #.### #.... .###. .....", // @
    "..#.. .#.#. #...# #...# ##### #...# #...# .....", // A
    "####. #...# #...# ####. #...# #...# ####. .....", // B
    ".###. #...# #.... #.... #.... #...# .###. .....", // C
    "###.. #..#. #...# #...# #...# #..#. ###.. .....", // D
    "##### #.... #.... ####. #.... #.... ##### .....", // E
    "##### #.... #.... ####. #.... #.... #.... .....", // F
    ".###. #...# #.... #.### #...# #...# .#### .....", // G
    "#...# #...# #...# ##### #...# #...# #...# .....", // H
    ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###. .....", // I
    "..### ...#. ...#. ...#. ...#. #..#. .##.. .....", // J
    "#...# #..#. #.#.. ##... #.#.. #..#. #...# .....", // K
    "#.... #.... #.... #.... #.... #.... ##### .....", // L
    "#...# ##.## #.#.# #.#.# #...# #...# #...# .....", // M
    "#...# ##..# #.#.# #.#.# #..## #...# #...# .....", // N
    ".###. #...# #...# #...# #...# #...# .###. .....", // O
    "####. #...# #...# ####. #.... #.... #.... .....", // P
    ".###. #...# #...# #...# #.#.# #..#. .##.# .....", // Q
    "####. #...# #...# ####. #.#.. #..#. #...# .....", // R
    ".#### #.... #.... .###. ....# ....# ####. .....", // S
    "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. .....", // T
    "#...# #...# #...# #...# #...# #...# .###. .....", // U
    "#...# #...# #...# #...# #...# .#.#. ..#.. .....", // V
    "#...# #...# #...# #.#.# #.#.# #.#.# .#.#. .....", // W
    "#...# #...# .#.#. ..#.. .#.#. #...# #...# .....", // X
    "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#.. .....", // Y
    "##### ....# ...#. ..#.. .#... #.... ##### .....", // Z
    ".###. .#... .#... .#... .#... .#... .###. .....", // [
    "#.... .#... .#... ..#.. ...#. ...#. ....# .....", // backslash
    ".###. ...#. ...#. ...#. ...#. ...#. .###. .....", // ]
    "..#.. .#.#. #...# ..... ..... ..... ..... .....", // ^
    "..... ..... ..... ..... ..... ..... ..... #####", // _
    ".#... ..#.. ...#. ..... ..... ..... ..... .....", // `
    "..... ..... .###. ....# .#### #...# .#### .....", // a
    "#.... #.... ####. #...# #...# #...# ####. .....", // b
    "..... ..... .###. #.... #.... #.... .###. .....", // c
    "....# ....# .#### #...# #...# #...# .#### .....", // d
    "..... ..... .###. #...# ##### #.... .###. .....", // e
    "..##. .#... .#... ####. .#... .#... .#... .....", // f
    "..... ..... .#### #...# #...# .#### ....# .###.", // g
    "#.... #.... ####. #...# #...# #...# #...# .....", // h
    "..#.. ..... .##.. ..#.. ..#.. ..#.. .###. .....", // i
    "...#. ..... ..##. ...#. ...#. ...#. #..#. .##..", // j
    "#.... #.... #..#. #.#.. ##... #.#.. #..#. .....", // k
    ".##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###. .....", // l
    "..... ..... ##.#. #.#.# #.#.# #.#.# #.#.# .....", // m
    "..... ..... ####. #...# #...# #...# #...# .....", // n
    "..... ..... .###. #...# #...# #...# .###. .....", // o
    "..... ..... ####. #...# #...# ####. #.... #....", // p
    "..... ..... .#### #...# #...# .#### ....# ....#", // q
    "..... ..... #.##. ##..# #.... #.... #.... .....", // r
    "..... ..... .#### #.... .###. ....# ####. .....", // s
    ".#... .#... ####. .#... .#... .#..# ..##. .....", // t
    "..... ..... #...# #...# #...# #...# .#### .....", // u
    "..... ..... #...# #...# #...# .#.#. ..#.. .....", // v
    "..... ..... #...# #...# #.#.# #.#.# .#.#. .....", // w
    "..... ..... #...# .#.#. ..#.. .#.#. #...# .....", // x
    "..... ..... #...# #...# #...# .#### ....# .###.", // y
    "..... ..... ##### ...#. ..#.. .#... ##### .....", // z
    "...## ..#.. ..#.. ##... ..#.. ..#.. ...## .....", // {
    "..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. .....", // |
    "##... ..#.. ..#.. ...## ..#.. ..#.. ##... .....", // }
    "..... ..... .#... #.#.# ...#. ..... ..... .....", // ~
    "##### #...# #...# #...# #...# #...# ##### .....", // anything else
};
constexpr char kFirst = ' ';
constexpr size_t kGlyphs = sizeof kGlyphArt / sizeof kGlyphArt[0];
static_assert(kGlyphs == 96, "printable ASCII and one fallback");

constexpr bool art_well_formed() {
    for (const char* art : kGlyphArt) {
        size_t n = 0;
        for (; art[n]; ++n)
            if (art[n] != '#' && art[n] != '.' && (art[n] != ' ' || n % 6 != 5)) return false;
        if (n != 47) return false;
    }
    return true;
}
static_assert(art_well_formed(), "eight rows of five, one space apart");

using Glyph = std::array<uint8_t, kGlyphHeight>; // bit 7 is the cell's left column

// A glyph's five columns sit in cell columns 1-5, leaving a gap between cells.
constexpr std::array<Glyph, kGlyphs> parse_font() {
    std::array<Glyph, kGlyphs> font{};
    for (size_t g = 0; g < kGlyphs; ++g)
        for (size_t row = 0; row < kGlyphHeight; ++row)
            for (size_t col = 0; col < 5; ++col)
                if (kGlyphArt[g][row * 6 + col] == '#')
                    font[g][row] = static_cast<uint8_t>(font[g][row] | (0x40 >> col));
    return font;
}
constexpr std::array<Glyph, kGlyphs> kFont = parse_font();

const Glyph& glyph_of(char c) {
    auto u = static_cast<unsigned char>(c);
    if (u < static_cast<unsigned char>(kFirst) ||
        u >= static_cast<unsigned char>(kFirst) + kGlyphs - 1)
        return kFont[kGlyphs - 1];
    return kFont[u - static_cast<unsigned char>(kFirst)];
}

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
        const Glyph& glyph = glyph_of(text[i]);
        for (int py = cell.top; py < cell.bottom; ++py) {
            const uint8_t bits = glyph[static_cast<size_t>(py - y)];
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
    text_box(p, x, y, text, static_cast<size_t>(count), context->text_rgb, back, p.bounds());
    dc_drew(dc, intersect(Box{x, y, x + count * kGlyphWidth, y + kGlyphHeight}, p.bounds()));
    return TRUE;
}
