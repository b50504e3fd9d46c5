// The stock fonts, CreateFont's nearest face, alignment, ExtTextOut and
// character spacing, observed through pixels, metrics and extents.
#include "gdi_pictures.h"

#include <gtest/gtest.h>

#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <algorithm>
#include <cstring>
#include <string>

using pictures::Canvas;
using pictures::Picture;

namespace {

// Resetting the simulator before the test body gives it a fresh desktop, so handles and selections
// left by an earlier test cannot affect it.
class Fonts : public ::testing::Test {
  protected:
    void SetUp() override { wsim_reset(640, 480); }
};

// The buffer is zero-filled first, so a GetTextFace call that writes nothing yields an empty
// string instead of stray bytes.
std::string face_of(HDC dc) {
    char name[64] = {};
    GetTextFace(dc, sizeof name, name);
    return name;
}

// The box of every pixel that is not '.', as left, top, right, bottom.
struct Ink {
    // The box starts inside out, so the first inked pixel sets all four sides through min and max.
    // Check empty() before using the sides: with no ink, left stays at 1 << 20 and right at -1.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};
Ink ink_of(const Picture& p) {
    Ink ink;
    for (int y = 0; y < static_cast<int>(p.size()); ++y)
        for (int x = 0; x < static_cast<int>(p[y].size()); ++x)
            if (p[y][x] != '.') {
                // Right and bottom are exclusive. A lone pixel at (2, 5) gives left 2, top 5,
                // right 3, bottom 6, so right - left is the width in pixels.
                ink.left = std::min(ink.left, x), ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1), ink.bottom = std::max(ink.bottom, y + 1);
            }
    return ink;
}

// A canvas with a font selected and text drawn in '#' on '.', transparent.
struct Writing : Canvas {
    // The font stays selected for the life of the canvas; the base destructor puts back the bitmap
    // but not the font, which does no harm with the stock fonts passed in here.
    Writing(int16_t w, int16_t h, HGDIOBJ font) : Canvas(w, h, '.') {
        SelectObject(dc(), font);
        // The character goes into the blue byte because blue is the low byte of a stored
        // 0x00RRGGBB pixel, which is what char_of turns back into '#'.
        SetTextColor(dc(), RGB(0, 0, '#'));
        // In the default opaque mode the white cell background would read back as '?', and ink_of
        // would then count the whole cell as ink.
        SetBkMode(dc(), TRANSPARENT);
    }
};

TEST_F(Fonts, EveryStockFontHasItsFaceAndMetrics) {
    struct Case {
        int16_t index;
        const char* face;
        int height, ascent, width; // width: fixed pitch, 0 variable
        BYTE charset;
    } cases[] = {{SYSTEM_FONT, "System", 16, 14, 8, ANSI_CHARSET},
                 {SYSTEM_FIXED_FONT, "System", 16, 14, 8, ANSI_CHARSET},
                 {DEVICE_DEFAULT_FONT, "System", 16, 14, 8, ANSI_CHARSET},
                 {ANSI_FIXED_FONT, "Fixed", 13, 11, 6, ANSI_CHARSET},
                 {ANSI_VAR_FONT, "Variable", 13, 11, 0, ANSI_CHARSET},
                 {OEM_FIXED_FONT, "OEM Fixed", 13, 11, 8, OEM_CHARSET}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        HGDIOBJ font = GetStockObject(c.index);
        ASSERT_NE(font, 0);
        EXPECT_EQ(GetStockObject(c.index), font) << "one object a stock font";
        Canvas canvas(4, 4, '.');
        SelectObject(canvas.dc(), font);
        EXPECT_EQ(face_of(canvas.dc()), c.face);
        TEXTMETRIC tm{};
        ASSERT_TRUE(GetTextMetrics(canvas.dc(), &tm));
        EXPECT_EQ(tm.tmHeight, c.height);
        EXPECT_EQ(tm.tmAscent, c.ascent);
        // The table gives no descent; it follows from height and ascent, 16 - 14 = 2 for the
        // System face and 13 - 11 = 2 for the others.
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        EXPECT_EQ(tm.tmCharSet, c.charset);
        EXPECT_EQ((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0, c.width == 0)
            << "the low bit means variable pitch";
        // A variable font has no single width to compare, so its row carries 0 and skips this
        // block. For a fixed font five characters take five cells, for instance 5 * 6 = 30 for
        // "Fixed".
        if (c.width) {
            EXPECT_EQ(tm.tmAveCharWidth, c.width);
            EXPECT_EQ(tm.tmMaxCharWidth, c.width);
            EXPECT_EQ(LOWORD(GetTextExtent(canvas.dc(), "abcde", 5)), 5 * c.width);
        }
        EXPECT_EQ(HIWORD(GetTextExtent(canvas.dc(), "abcde", 5)), c.height);
        EXPECT_FALSE(DeleteObject(font)) << "stock";
    }
}

TEST_F(Fonts, AFreshContextHoldsTheSystemFont) {
    Canvas canvas(4, 4, '.');
    EXPECT_EQ(face_of(canvas.dc()), "System");
    // SelectObject answers the font it replaced, so the default is identified by its handle as
    // well as by its face name.
    const HGDIOBJ previous = SelectObject(canvas.dc(), GetStockObject(ANSI_VAR_FONT));
    EXPECT_EQ(previous, GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SelectObject(canvas.dc(), previous), GetStockObject(ANSI_VAR_FONT));
}

// Each glyph of the variable font is as wide as its ink and a column; the
// space is 3.  Measured from the glyphs as drawn, one at a time.
TEST_F(Fonts, ExtentsOfTheVariableFontAreTheSumOfItsGlyphsWidths) {
    HGDIOBJ font = GetStockObject(ANSI_VAR_FONT);
    const std::string text = "Willow, iris & 1972!";
    int expected = 0;
    for (char c : text) {
        // Drawing at x = 2 leaves two free columns on the left, so ink that strays before the cell
        // would show up as left < 2 instead of being clipped away.
        Writing w(12, 13, font);
        TextOut(w.dc(), 2, 0, &c, 1);
        const Ink ink = ink_of(w.picture());
        // A space leaves no ink to measure, hence the literal 3. For another glyph with ink in
        // columns 2 to 6, left is 2 and right is 7, so its width is 7 - 2 + 1 = 6.
        expected += c == ' ' ? 3 : ink.right - ink.left + 1;
        if (c != ' ') {
            EXPECT_EQ(ink.left, 2) << "'" << c << "' starts at its cell's left";
        }
    }
    Canvas canvas(4, 4, '.');
    SelectObject(canvas.dc(), font);
    EXPECT_EQ(LOWORD(GetTextExtent(canvas.dc(), text.data(), static_cast<int16_t>(text.size()))),
              expected);
    // Equal extents here would mean the font was being measured as if it had a fixed pitch.
    EXPECT_LT(LOWORD(GetTextExtent(canvas.dc(), "iiii", 4)),
              LOWORD(GetTextExtent(canvas.dc(), "WWWW", 4)));
    // The whole string drawn ends where the extent says.
    Writing all(200, 13, font);
    TextOut(all.dc(), 0, 0, text.data(), static_cast<int16_t>(text.size()));
    // The extent includes the blank column after the final '!', while the ink stops before it,
    // hence the - 1. The canvas must stay wider than the text, or clipping would shorten the ink.
    EXPECT_EQ(ink_of(all.picture()).right, expected - 1);
}

TEST_F(Fonts, TheOemFontDrawsBoxesThatJoin) {
    HGDIOBJ font = GetStockObject(OEM_FIXED_FONT);
    // A horizontal line crosses its cell from edge to edge; a vertical one
    // runs from the top row to the bottom.
    const char horizontal = static_cast<char>(0xC4), vertical = static_cast<char>(0xB3);
    // These are the code page 437 bytes for the crossing lines and the full block. The casts are
    // needed because the values exceed the range of a signed char.
    const char cross = static_cast<char>(0xC5), block = static_cast<char>(0xDB);
    // The canvas is exactly one 8x13 cell, so ink at column 0 and an exclusive right of 8 mean
    // that the line reaches both edges and meets its neighbours.
    Writing h(8, 13, font);
    TextOut(h.dc(), 0, 0, &horizontal, 1);
    Ink ink = ink_of(h.picture());
    EXPECT_EQ(ink.left, 0);
    EXPECT_EQ(ink.right, 8);
    EXPECT_EQ(ink.bottom - ink.top, 1);
    Writing v(8, 13, font);
    TextOut(v.dc(), 0, 0, &vertical, 1);
    ink = ink_of(v.picture());
    EXPECT_EQ(ink.top, 0);
    EXPECT_EQ(ink.bottom, 13);
    Writing c(8, 13, font);
    TextOut(c.dc(), 0, 0, &cross, 1);
    ink = ink_of(c.picture());
    EXPECT_EQ(ink.left, 0);
    EXPECT_EQ(ink.right, 8);
    EXPECT_EQ(ink.top, 0);
    EXPECT_EQ(ink.bottom, 13);
    Writing b(8, 13, font);
    TextOut(b.dc(), 0, 0, &block, 1);
    EXPECT_EQ(b.picture(), Picture(13, "########")) << "the full block fills the cell";
    // The old set's pictures below 0x20: a face, not the hollow box.
    Writing face(8, 13, font);
    const char smiley = 1;
    TextOut(face.dc(), 0, 0, &smiley, 1);
    Writing box(8, 13, font);
    // Byte 0 stands in for the hollow box. The smiley must both have ink and differ from this
    // picture, since either check alone would accept a wrong glyph.
    const char none = 0;
    TextOut(box.dc(), 0, 0, &none, 1);
    EXPECT_FALSE(ink_of(face.picture()).empty());
    EXPECT_NE(face.picture(), box.picture());
}

TEST_F(Fonts, AlignmentPlacesTheTextAroundThePoint) {
    HGDIOBJ font = GetStockObject(SYSTEM_FONT); // 8x16, ascent 14
    // "HH" is 2 * 8 = 16 wide and 16 high. Right alignment gives left 40 - 16 = 24 and centring 40
    // - 8 = 32; bottom gives top 30 - 16 = 14 and baseline 30 - 14 = 16.
    struct Case {
        UINT align;
        int left, top; // the cell's top left for the point (40, 30), text "HH"
    } cases[] = {{TA_LEFT | TA_TOP, 40, 30},      {TA_RIGHT | TA_TOP, 24, 30},
                 {TA_CENTER | TA_TOP, 32, 30},    {TA_LEFT | TA_BOTTOM, 40, 14},
                 {TA_LEFT | TA_BASELINE, 40, 16}, {TA_RIGHT | TA_BASELINE, 24, 16},
                 {TA_CENTER | TA_BOTTOM, 32, 14}};
    // Comparing ink with ink cancels the blank margin inside the H's cell, so the differences are
    // pure cell offsets and the glyph's shape does not matter.
    Writing reference(80, 60, font);
    TextOut(reference.dc(), 40, 30, "HH", 2);
    const Ink at = ink_of(reference.picture());
    for (const Case& c : cases) {
        Writing w(80, 60, font);
        EXPECT_EQ(SetTextAlign(w.dc(), c.align), TA_LEFT | TA_TOP);
        EXPECT_EQ(GetTextAlign(w.dc()), c.align);
        ASSERT_TRUE(TextOut(w.dc(), 40, 30, "HH", 2));
        const Ink ink = ink_of(w.picture());
        EXPECT_EQ(ink.left - at.left, c.left - 40) << std::hex << c.align;
        EXPECT_EQ(ink.top - at.top, c.top - 30) << std::hex << c.align;
    }
}

TEST_F(Fonts, UpdatingTheCurrentPositionContinuesTheLine) {
    HGDIOBJ font = GetStockObject(ANSI_FIXED_FONT); // 6 wide
    Writing together(60, 13, font);
    TextOut(together.dc(), 0, 0, "abcd", 4);
    Writing parts(60, 13, font);
    SetTextAlign(parts.dc(), TA_UPDATECP);
    // The points given are not used: the text goes on from the current position.
    TextOut(parts.dc(), 30, 5, "ab", 2);
    // The position starts at (0, 0). "ab" moves it to 12, so "cd" covers columns 12 to 23 and
    // leaves it at 24.
    TextOut(parts.dc(), 50, 9, "cd", 2);
    EXPECT_EQ(parts.picture(), together.picture());
    // Right-aligned text ends at the position and moves it back.
    SetTextAlign(parts.dc(), TA_UPDATECP | TA_RIGHT);
    // From 24 the right-aligned "cd" spans 12 to 23 and moves the position back to 12, where "ab"
    // then ends. Redrawing the same transparent glyphs leaves the picture unchanged.
    TextOut(parts.dc(), 0, 0, "cd", 2); // over the same "cd"
    TextOut(parts.dc(), 0, 0, "ab", 2);
    EXPECT_EQ(parts.picture(), together.picture());
}

TEST_F(Fonts, ExtTextOutOpaquesClipsAndSpaces) {
    HGDIOBJ font = GetStockObject(ANSI_FIXED_FONT);
    Writing w(40, 13, font);
    SetBkColor(w.dc(), RGB(0, 0, 'o'));
    const RECT rect{2, 1, 10, 12};
    // The background mode is transparent and the string is empty, so the fill comes from
    // ETO_OPAQUE alone. It follows the rectangle, not the text point at x = 20.
    ASSERT_TRUE(ExtTextOut(w.dc(), 20, 0, ETO_OPAQUE, &rect, "", 0, nullptr));
    Picture p = w.picture();
    EXPECT_EQ(p[0], std::string(40, '.'));
    EXPECT_EQ(p[1], ".." + std::string(8, 'o') + std::string(30, '.'));

    // Clipped: only the part inside the rectangle shows.
    Writing clipped(40, 13, font);
    Writing whole(40, 13, font);
    // The right edge at 9 falls inside the second 6-pixel cell, columns 6 to 11, so the clip has
    // to cut through a glyph and not just drop whole characters.
    const RECT half{0, 0, 9, 13};
    ASSERT_TRUE(ExtTextOut(clipped.dc(), 0, 0, ETO_CLIPPED, &half, "MMM", 3, nullptr));
    ASSERT_TRUE(ExtTextOut(whole.dc(), 0, 0, 0, nullptr, "MMM", 3, nullptr));
    const Picture c = clipped.picture(), wp = whole.picture();
    for (int y = 0; y < 13; ++y) {
        EXPECT_EQ(c[y].substr(0, 9), wp[y].substr(0, 9)) << y;
        EXPECT_EQ(c[y].substr(9), std::string(31, '.')) << y;
    }

    // Advances given: each character where dx puts it.
    Writing spaced(40, 13, font);
    // An advance of 10 replaces the font's own 6, so the three cells start at 0, 10 and 20.
    const int dx[3] = {10, 10, 10};
    ASSERT_TRUE(ExtTextOut(spaced.dc(), 0, 0, 0, nullptr, "III", 3, dx));
    Writing one(40, 13, font);
    TextOut(one.dc(), 0, 0, "I", 1);
    const Ink i = ink_of(one.picture());
    const Picture s = spaced.picture();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(s[i.top][i.left + 10 * k], '#') << k;
    EXPECT_FALSE(ExtTextOut(0, 0, 0, 0, nullptr, "x", 1, nullptr));
}

TEST_F(Fonts, CharacterExtraWidensExtentsAndDrawing) {
    Writing w(80, 16, GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SetTextCharacterExtra(w.dc(), 3), 0);
    EXPECT_EQ(GetTextCharacterExtra(w.dc()), 3);
    // The extra is added after the last character too: 4 * 11 = 44, not 41.
    EXPECT_EQ(LOWORD(GetTextExtent(w.dc(), "abcd", 4)), 4 * (8 + 3));
    TextOut(w.dc(), 0, 0, "II", 2);
    Writing plain(80, 16, GetStockObject(SYSTEM_FONT));
    TextOut(plain.dc(), 0, 0, "I I", 3); // the second I 16 pixels on
    const Ink a = ink_of(w.picture()), b = ink_of(plain.picture());
    EXPECT_EQ(a.right - a.left, b.right - b.left - 16 + 11);
}

TEST_F(Fonts, CreateFontAnswersTheNearestFace) {
    // The rows show what decides the match: the OEM character set wins over height and family, a
    // known face name is found whatever its case, and an unknown name falls back to the other
    // fields.
    struct Case {
        int16_t height;
        BYTE charset, pitch_family;
        const char* face_name;
        const char* face;
    } cases[] = {
        {0, ANSI_CHARSET, 0, "", "System"},
        {16, ANSI_CHARSET, 0, "", "System"},
        {13, ANSI_CHARSET, FF_MODERN, "", "Fixed"},
        {12, ANSI_CHARSET, 1 /* FIXED_PITCH */, "", "Fixed"},
        {12, ANSI_CHARSET, 2 /* VARIABLE_PITCH */, "", "Variable"},
        {-11, ANSI_CHARSET, FF_SWISS, "", "Variable"},
        {24, ANSI_CHARSET, FF_ROMAN, "", "Variable"},
        {0, OEM_CHARSET, 0, "", "OEM Fixed"},
        {40, OEM_CHARSET, FF_SWISS, "", "OEM Fixed"},
        {0, ANSI_CHARSET, 0, "variable", "Variable"},
        {0, ANSI_CHARSET, 0, "No Such Face", "System"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face_name) + " " + std::to_string(c.height));
        HFONT made = CreateFont(c.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, c.charset, 0, 0, 0,
                                c.pitch_family, c.face_name);
        ASSERT_NE(made, 0);
        LOGFONT lf{};
        lf.lfHeight = c.height;
        lf.lfCharSet = c.charset;
        lf.lfPitchAndFamily = c.pitch_family;
        // The structure is zeroed and at most LF_FACESIZE - 1 characters are copied, so the name
        // stays terminated.
        std::strncpy(lf.lfFaceName, c.face_name, LF_FACESIZE - 1);
        HFONT indirect = CreateFontIndirect(&lf);
        ASSERT_NE(indirect, 0);
        Canvas canvas(2, 2, '.');
        HGDIOBJ old = SelectObject(canvas.dc(), made);
        EXPECT_EQ(face_of(canvas.dc()), c.face);
        EXPECT_FALSE(DeleteObject(made)) << "selected";
        // Selecting the second font releases the first. Both must be out of the context before the
        // DeleteObject calls below can succeed.
        SelectObject(canvas.dc(), indirect);
        EXPECT_EQ(face_of(canvas.dc()), c.face);
        SelectObject(canvas.dc(), old);
        EXPECT_TRUE(DeleteObject(made));
        EXPECT_TRUE(DeleteObject(indirect));
        EXPECT_EQ(SelectObject(canvas.dc(), made), 0) << "deleted";
    }
    EXPECT_EQ(CreateFontIndirect(nullptr), 0);
}

TEST_F(Fonts, GetTextFaceCutsToTheBuffer) {
    Canvas canvas(2, 2, '.');
    SelectObject(canvas.dc(), GetStockObject(OEM_FIXED_FONT));
    char small[4] = {'x', 'x', 'x', 'x'};
    // The count covers the terminator, so a buffer of 4 takes three letters, and the answer 3
    // leaves the terminator out.
    EXPECT_EQ(GetTextFace(canvas.dc(), 4, small), 3);
    EXPECT_STREQ(small, "OEM");
    EXPECT_EQ(GetTextFace(canvas.dc(), 0, small), 0);
    EXPECT_EQ(GetTextFace(0, 4, small), 0);
}

TEST_F(Fonts, TextOnMonochromeTakesTheNearerOfBlackAndWhite) {
    HBITMAP mono = CreateBitmap(16, 16, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, mono);
    // Neither colour is pure, so a one-bit pixel must round: 250 goes to white and 10 to black.
    SetTextColor(dc, RGB(250, 250, 250));
    SetBkColor(dc, RGB(10, 10, 10));
    TextOut(dc, 0, 0, "I", 1);
    int white = 0;
    // Eight columns by sixteen rows is the single System cell that TextOut painted; the right half
    // of the bitmap is not examined.
    for (int16_t y = 0; y < 16; ++y)
        for (int16_t x = 0; x < 8; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            EXPECT_TRUE(c == 0 || c == RGB(255, 255, 255));
            white += c != 0;
        }
    EXPECT_GT(white, 0);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(mono);
}

} // namespace
