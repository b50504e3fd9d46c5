// DrawText, the text metrics and the system metrics, observed in pixels.
#include "gdi_pictures.h"
#include "host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using pictures::Canvas;
using pictures::Picture;

namespace {

// Draws text on small canvases and compares the pixels, read back as rows of characters, with
// boxes worked out by hand or with a second picture made by TextOut. The colours are chosen so
// that ink reads as '#', text background as '_' and untouched canvas as '.'. DrawText is tested
// for alignment, line breaking, prefixes, measuring and bad arguments, and the metrics are then
// held against what is drawn. The remaining tests check system metrics against window sizes and
// mouse behaviour. The numbers rest on a fixed cell of 8 by 16 pixels.
constexpr int kCellW = 8;
constexpr int kCellH = 16;
// These characters go into the blue part of a colour, and the same characters are then looked for
// in the picture.
constexpr char kInk = '#';
constexpr char kBack = '_';

struct Box {
    // The right and bottom edges are exclusive: a single pixel at (3, 4) has the box (3, 4)-(4,
    // 5).
    int left, top, right, bottom;
    bool operator==(const Box&) const = default;
};
// Lets a failed comparison print the coordinates of both boxes.
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
}

// The box of every pixel of one of those characters; all zero when there is none.
Box box_of(const Picture& p, const std::string& chars) {
    // The left and top start beyond any picture used here, so the first match replaces them. A
    // right edge still at -1 afterwards means that nothing matched.
    Box b{1 << 20, 1 << 20, -1, -1};
    for (int y = 0; y < static_cast<int>(p.size()); ++y)
        for (int x = 0; x < static_cast<int>(p[y].size()); ++x)
            if (chars.find(p[y][x]) != std::string::npos) {
                b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1),
                     std::max(b.bottom, y + 1)};
            }
    return b.right < 0 ? Box{0, 0, 0, 0} : b;
}

// With opaque text the whole cell is painted, so a search for "#_" finds the cells; with
// transparent text only the glyph's ink changes the canvas.
void ink_on(HDC dc, bool opaque) {
    SetTextColor(dc, RGB(0, 0, kInk));
    SetBkColor(dc, RGB(0, 0, kBack));
    SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
}

struct Placed {
    int x, y;
    std::string text;
    // Counted in cells from the start of the shown text, after any ampersand has been removed. The
    // default lets most callers leave it out.
    std::vector<int> underlined = {}; // cells
};

// What the text looks like when each line is put down with TextOut at the place
// the old system gave it, and the underlines drawn by hand below the baseline.
Picture by_hand(int16_t width, int16_t height, const std::vector<Placed>& lines, bool opaque) {
    // The canvas must have the size of the one under test, since whole pictures are compared.
    Canvas canvas(width, height, '.');
    ink_on(canvas.dc(), opaque);
    HBRUSH ink = CreateSolidBrush(RGB(0, 0, kInk));
    for (const Placed& l : lines) {
        TextOut(canvas.dc(), static_cast<int16_t>(l.x), static_cast<int16_t>(l.y), l.text.data(),
                static_cast<int16_t>(l.text.size()));
        for (int cell : l.underlined) {
            const int x = l.x + cell * kCellW;
            // One row high and one cell wide. For a line at (1, 2) with cell 1 underlined this is
            // x 9 to 17, exclusive, in row 16.
            const RECT r{static_cast<int16_t>(x), static_cast<int16_t>(l.y + 14),
                         static_cast<int16_t>(x + kCellW), static_cast<int16_t>(l.y + 15)};
            FillRect(canvas.dc(), &r, ink);
        }
    }
    DeleteObject(ink);
    return canvas.picture();
}

class Text : public host::Desktop {};

// ---- DrawText

TEST_F(Text, AlignmentPutsTheCellsWhereTheFlagsSay) {
    // "Hello" is 5 cells: 40 x 16 in the 100 x 40 rectangle (10, 5)-(110, 45).
    struct Case {
        const char* what;
        RECT rect;
        UINT format;
        // The area the cells cover on the canvas after clipping. For the centred row the room is
        // 100 - 40 = 60, half of it 30, so the cells start at 10 + 30 = 40. With odd room, 51 - 40
        // = 11 gives 5 and a start at 15. Text wider than its rectangle gets negative room: 20 -
        // 40 = -20 moves it 10 to the left, and clipping then cuts both ends.
        Box cells;
    } cases[] = {
        {"left top", {10, 5, 110, 45}, DT_LEFT | DT_TOP, {10, 5, 50, 21}},
        {"centre", {10, 5, 110, 45}, DT_CENTER, {40, 5, 80, 21}},
        {"right", {10, 5, 110, 45}, DT_RIGHT, {70, 5, 110, 21}},
        {"vcentre", {10, 5, 110, 45}, DT_SINGLELINE | DT_VCENTER, {10, 17, 50, 33}},
        {"bottom", {10, 5, 110, 45}, DT_SINGLELINE | DT_BOTTOM, {10, 29, 50, 45}},
        {"centre vcentre",
         {10, 5, 110, 45},
         DT_SINGLELINE | DT_CENTER | DT_VCENTER,
         {40, 17, 80, 33}},
        {"right bottom", {10, 5, 110, 45}, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, {70, 29, 110, 45}},
        {"vcentre needs a single line", {10, 5, 110, 45}, DT_VCENTER, {10, 5, 50, 21}},
        {"bottom needs a single line", {10, 5, 110, 45}, DT_BOTTOM | DT_RIGHT, {70, 5, 110, 21}},
        {"odd room centres rounding down", {10, 5, 61, 45}, DT_CENTER, {15, 5, 55, 21}},
        {"clipped to the rectangle", {10, 5, 30, 15}, DT_LEFT, {10, 5, 30, 15}},
        {"not clipped", {10, 5, 30, 15}, DT_LEFT | DT_NOCLIP, {10, 5, 50, 21}},
        {"centred wider than the rectangle", {20, 5, 40, 45}, DT_CENTER, {20, 5, 40, 21}},
        {"centred wider, not clipped", {20, 5, 40, 45}, DT_CENTER | DT_NOCLIP, {10, 5, 50, 21}},
        {"right of the canvas", {100, 0, 130, 16}, DT_LEFT, {100, 0, 120, 16}},
    };
    for (const Case& c : cases) {
        Canvas canvas(120, 50, '.');
        ink_on(canvas.dc(), true);
        RECT rect = c.rect;
        // The height returned is that of the line, even where the rectangle is only 10 pixels high
        // and cuts it.
        EXPECT_EQ(DrawText(canvas.dc(), "Hello", 5, &rect, c.format), kCellH) << c.what;
        const Picture drawn = canvas.picture();
        // Ink and background together make up the cells, so this checks the placing without
        // depending on the shape of the letters.
        EXPECT_EQ(box_of(drawn, "#_"), c.cells) << c.what;
        // The ink inside is the glyphs' own, wherever the cells are not clipped.
        const Box ink = box_of(drawn, "#");
        EXPECT_GE(ink.left, c.cells.left) << c.what;
        EXPECT_LE(ink.right, c.cells.right) << c.what;
        // by_hand does not clip to a rectangle, so only cases that show all of the 40 x 16 pixels
        // can be compared with it.
        if (c.cells.right - c.cells.left == 40 && c.cells.bottom - c.cells.top == kCellH) {
            EXPECT_EQ(drawn, by_hand(120, 50, {{c.cells.left, c.cells.top, "Hello"}}, true))
                << c.what;
        }
        // Without DT_CALCRECT the rectangle is input only, whatever the alignment.
        EXPECT_EQ(std::memcmp(&rect, &c.rect, sizeof rect), 0) << c.what << ": rect kept";
    }
}

TEST_F(Text, TransparentTextLeavesTheBackgroundAndTheContextsColoursAreUsed) {
    Canvas canvas(60, 20, '.');
    ink_on(canvas.dc(), false);
    RECT rect{2, 2, 60, 20};
    // A count of -1 takes the text up to its NUL.
    EXPECT_EQ(DrawText(canvas.dc(), "Mj", -1, &rect, DT_LEFT), kCellH);
    const Picture drawn = canvas.picture();
    // The all-zero box means that no pixel has the background colour, although one was set.
    EXPECT_EQ(box_of(drawn, "_"), (Box{0, 0, 0, 0}));
    EXPECT_EQ(drawn, by_hand(60, 20, {{2, 2, "Mj"}}, false));
}

TEST_F(Text, LinesEndAtCrLfAndWordsBreakAtSpaces) {
    struct Case {
        const char* what;
        const char* text;
        // The width in pixels: 80 is ten cells and 40 is five. "aaaa bbbb" takes nine and "cccc"
        // would end at fourteen, so it moves down, while "bb cc" fills five exactly and stays.
        int16_t width;
        UINT format;
        // The lines as TextOut has to draw them: spaces at a break are gone, and a tab has become
        // the spaces up to the next multiple of eight cells.
        std::vector<std::string> lines;
    } cases[] = {
        {"one line", "abc", 80, 0, {"abc"}},
        {"LF, CR LF, CR", "ab\ncd\r\nef\rgh", 80, 0, {"ab", "cd", "ef", "gh"}},
        {"an empty line between", "ab\n\ncd", 80, 0, {"ab", "", "cd"}},
        {"a final line end adds no line", "ab\n", 80, 0, {"ab"}},
        {"no breaking without the flag", "aaaa bbbb cccc", 80, 0, {"aaaa bbbb cccc"}},
        {"breaks before the word that crosses",
         "aaaa bbbb cccc",
         80,
         DT_WORDBREAK,
         {"aaaa bbbb", "cccc"}},
        {"a word that ends at the edge stays",
         "aaaaaaaaaa bb",
         80,
         DT_WORDBREAK,
         {"aaaaaaaaaa", "bb"}},
        {"the spaces at a break go", "aaaa    bbbbbbbb", 80, DT_WORDBREAK, {"aaaa", "bbbbbbbb"}},
        {"a word wider than the rectangle stands alone",
         "xy abcdefghijklmn xy",
         80,
         DT_WORDBREAK,
         {"xy", "abcdefghijklmn", "xy"}},
        {"line ends and breaks together",
         "aa\nbb cc dd ee ff",
         40,
         DT_WORDBREAK,
         {"aa", "bb cc", "dd ee", "ff"}},
        {"single line draws line ends as glyphs",
         "ab\ncd",
         80,
         DT_SINGLELINE | DT_WORDBREAK,
         {"ab\ncd"}},
        {"tabs are glyphs without the flag", "a\tb", 200, 0, {"a\tb"}},
        {"tabs expand to every eighth cell", "a\tb\tc", 200, DT_EXPANDTABS, {"a       b       c"}},
        {"a tab at a stop goes to the next",
         "abcdefgh\tz",
         200,
         DT_EXPANDTABS,
         {"abcdefgh        z"}},
    };
    for (const Case& c : cases) {
        Canvas canvas(210, 80, '.');
        // Opaque text makes blanks visible, so a space left over at a break, or a tab gap without
        // background, would change the picture.
        ink_on(canvas.dc(), true);
        RECT rect{3, 2, static_cast<int16_t>(3 + c.width), 80};
        // Without clipping, the word of 14 cells, 112 pixels, is drawn whole in a rectangle of 80
        // and can be compared with by_hand.
        const int16_t height = DrawText(canvas.dc(), c.text, -1, &rect, c.format | DT_NOCLIP);
        // An empty line counts like any other: "ab", "" and "cd" give 3 * 16 = 48.
        EXPECT_EQ(height, static_cast<int16_t>(c.lines.size() * kCellH)) << c.what;
        std::vector<Placed> placed;
        for (size_t i = 0; i < c.lines.size(); ++i)
            placed.push_back({3, static_cast<int>(2 + i * kCellH), c.lines[i]});
        EXPECT_EQ(canvas.picture(), by_hand(210, 80, placed, true)) << c.what;
    }
}

TEST_F(Text, BrokenLinesAreAlignedOneByOne) {
    Canvas canvas(100, 40, '.');
    ink_on(canvas.dc(), true);
    RECT rect{0, 0, 80, 40};
    EXPECT_EQ(DrawText(canvas.dc(), "aaaa bbbb cc", -1, &rect, DT_WORDBREAK | DT_RIGHT), 32);
    // "aaaa bbbb" is 72 pixels wide and starts at 80 - 72 = 8; "cc" is 16 wide and starts at 64.
    // The space at the break is left out of the width, or the first line would start at 0.
    EXPECT_EQ(canvas.picture(), by_hand(100, 40, {{8, 0, "aaaa bbbb"}, {64, 16, "cc"}}, true));
}

TEST_F(Text, AnAmpersandUnderlinesTheNextCharacter) {
    struct Case {
        const char* text;
        UINT format;
        std::string shown;
        // Cells of the shown text and not of the source: in "&&&x" the first two make one '&' in
        // cell 0, and the third marks the x in cell 1. An ampersand at the very end marks nothing
        // and disappears.
        std::vector<int> underlined;
    } cases[] = {
        {"&File", 0, "File", {0}},
        {"E&xit", 0, "Exit", {1}},
        {"A&&B", 0, "A&B", {}},
        {"&&&x", 0, "&x", {1}},
        {"a&b&c", 0, "abc", {1, 2}},
        {"ab&", 0, "ab", {}},
        {"&File", DT_NOPREFIX, "&File", {}},
        {"A&&B", DT_NOPREFIX, "A&&B", {}},
    };
    for (const Case& c : cases) {
        Canvas canvas(60, 20, '.');
        // Transparent, so that the picture holds only glyphs and underlines and a stray line
        // stands out.
        ink_on(canvas.dc(), false);
        RECT rect{1, 2, 60, 20};
        EXPECT_EQ(DrawText(canvas.dc(), c.text, -1, &rect, c.format), kCellH) << c.text;
        EXPECT_EQ(canvas.picture(), by_hand(60, 20, {{1, 2, c.shown, c.underlined}}, false))
            << c.text;
    }
    // The underline is the row below the baseline, across the whole cell.
    Canvas canvas(16, 16, '.');
    ink_on(canvas.dc(), false);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(canvas.dc(), &tm));
    RECT rect{0, 0, 16, 16};
    DrawText(canvas.dc(), "&_", 2, &rect, DT_LEFT);
    // The row is taken from tmAscent here, where by_hand uses a fixed 14. The second half of the
    // row must stay empty, since the only character shown fills one cell.
    EXPECT_EQ(canvas.picture()[static_cast<size_t>(tm.tmAscent)], std::string(8, '#') + "........");
}

TEST_F(Text, CalcRectMeasuresAndDrawsNothing) {
    struct Case {
        const char* text;
        RECT rect;
        UINT format;
        // The left and top stay, and alignment does not move the result. A single line sets the
        // right edge to its own width, wider or narrower than before: 14 cells from 4 give 4 + 112
        // = 116. With several lines the right edge stays and only the bottom follows the text, as
        // in 8 + 32 = 40. Empty text closes the rectangle to nothing.
        RECT measured;
        int16_t height;
    } cases[] = {
        {"Hello", {10, 5, 110, 45}, 0, {10, 5, 50, 21}, 16},
        {"Hello", {10, 5, 110, 45}, DT_CENTER | DT_SINGLELINE | DT_VCENTER, {10, 5, 50, 21}, 16},
        {"Hello", {10, 5, 12, 7}, 0, {10, 5, 50, 21}, 16},
        {"&File", {0, 0, 100, 0}, 0, {0, 0, 32, 16}, 16},
        {"&File", {0, 0, 100, 0}, DT_NOPREFIX, {0, 0, 40, 16}, 16},
        {"a\tb", {0, 0, 100, 0}, DT_EXPANDTABS, {0, 0, 72, 16}, 16},
        {"ab\ncd", {0, 0, 100, 0}, 0, {0, 0, 100, 32}, 32},
        {"aaaa bbbb cccc", {4, 8, 84, 9}, DT_WORDBREAK, {4, 8, 84, 40}, 32},
        {"aaaa bbbb cccc", {4, 8, 84, 9}, DT_WORDBREAK | DT_SINGLELINE, {4, 8, 116, 24}, 16},
        {"", {4, 8, 84, 9}, 0, {4, 8, 4, 8}, 0},
    };
    for (const Case& c : cases) {
        Canvas canvas(20, 20, '.');
        RECT rect = c.rect;
        EXPECT_EQ(DrawText(canvas.dc(), c.text, -1, &rect, c.format | DT_CALCRECT), c.height)
            << c.text;
        EXPECT_EQ(rect.left, c.measured.left) << c.text;
        EXPECT_EQ(rect.top, c.measured.top) << c.text;
        EXPECT_EQ(rect.right, c.measured.right) << c.text;
        EXPECT_EQ(rect.bottom, c.measured.bottom) << c.text;
        // The canvas must still be blank, as DT_CALCRECT only measures.
        EXPECT_EQ(canvas.picture(), Picture(20, std::string(20, '.'))) << c.text;
    }
}

TEST_F(Text, CountsAreReadUpToTheNulAndBadArgumentsDrawNothing) {
    // The string ends its allocation, so a read past the NUL is caught under the sanitizers.
    auto hello = std::make_unique<char[]>(6);
    // Six bytes, five letters and the NUL, with nothing of the allocation left after them.
    std::memcpy(hello.get(), "Hello", 6);
    struct Case {
        // A negative count, not just -1, means up to the NUL. Counts of 6 and 32767 go beyond the
        // text and must stop at the NUL as well, without drawing it.
        int16_t count;
        std::string shown;
    } cases[] = {{5, "Hello"}, {3, "Hel"},       {-1, "Hello"}, {-7, "Hello"},
                 {6, "Hello"}, {32767, "Hello"}, {0, ""}};
    for (const Case& c : cases) {
        Canvas canvas(60, 20, '.');
        ink_on(canvas.dc(), true);
        RECT rect{0, 0, 60, 20};
        // A count of 0 draws no line, so the height is 0 and not one cell.
        EXPECT_EQ(DrawText(canvas.dc(), hello.get(), c.count, &rect, 0),
                  c.shown.empty() ? 0 : kCellH)
            << c.count;
        EXPECT_EQ(canvas.picture(), by_hand(60, 20, {{0, 0, c.shown}}, true)) << c.count;
        RECT measure{0, 0, 60, 20};
        DrawText(canvas.dc(), hello.get(), c.count, &measure, DT_CALCRECT);
        // Measuring must obey the count in the same way: three characters give 24, and a count of
        // 0 leaves the right edge at the left one.
        EXPECT_EQ(measure.right, static_cast<int16_t>(c.shown.size() * kCellW)) << c.count;
    }
    Canvas canvas(20, 20, '.');
    RECT rect{0, 0, 20, 20};
    EXPECT_EQ(DrawText(canvas.dc(), nullptr, 5, &rect, 0), 0);
    // Measuring a null text also answers 0 and must leave the rectangle as it is, which the last
    // check of this test confirms.
    EXPECT_EQ(DrawText(canvas.dc(), nullptr, -1, &rect, DT_CALCRECT), 0);
    EXPECT_EQ(DrawText(canvas.dc(), "Hello", 5, nullptr, 0), 0);
    EXPECT_EQ(DrawText(0, "Hello", 5, &rect, 0), 0);
    EXPECT_EQ(canvas.picture(), Picture(20, std::string(20, '.')));
    EXPECT_EQ(rect.right, 20);
}

TEST_F(Text, DrawTextOnAWindowShowsOnTheScreen) {
    // A popup without a border, so client point (0, 0) is screen point (20, 30).
    HWND w = host::recorder_window("T", WS_POPUP | WS_VISIBLE, 20, 30, 100, 40);
    // Messages from creating the window are handled first, so that a paint still waiting does not
    // come after the text.
    host::pump();
    HDC dc = GetDC(w);
    // The background mode is not set, so the blue cells also depend on a window's DC starting out
    // opaque.
    SetBkColor(dc, RGB(0, 0, 255));
    RECT rect{0, 0, 100, 40};
    EXPECT_EQ(DrawText(dc, "Ok", 2, &rect, DT_SINGLELINE | DT_CENTER | DT_VCENTER), kCellH);
    ReleaseDC(w, dc);
    // The cells of "Ok", 16 x 16 centred at (42, 12), on the blue background.
    struct Probe {
        // Client coordinates. The probes stand in pairs on both sides of an edge: 41 and 42, 57
        // and 58 across, 11 and 12, 27 and 28 down. The inner ones are corners of the cells, where
        // the glyphs leave the background showing.
        int x, y;
        bool blue;
    } probes[] = {{41, 12, false}, {42, 12, true},  {57, 27, true},
                  {58, 27, false}, {42, 11, false}, {57, 28, false}};
    // The screen pixel has blue in its low byte, while a COLORREF from RGB has red there, so the
    // same blue is written 0x0000FF here.
    for (const Probe& p : probes)
        EXPECT_EQ(wsim_screen_pixel(static_cast<int16_t>(20 + p.x),
                                    static_cast<int16_t>(30 + p.y)) == 0x0000FFu,
                  p.blue)
            << p.x << "," << p.y;
}

// ---- text metrics

TEST_F(Text, MetricsDescribeTheCellsThatAreDrawn) {
    // The canvas is exactly one cell, so the rows of the picture can be read directly as the
    // metrics' heights.
    Canvas canvas(8, 16, '.');
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(canvas.dc(), &tm));
    EXPECT_EQ(tm.tmHeight, kCellH);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_EQ(tm.tmAveCharWidth, kCellW);
    EXPECT_EQ(tm.tmMaxCharWidth, kCellW);
    EXPECT_EQ(tm.tmInternalLeading, 0);
    EXPECT_EQ(tm.tmExternalLeading, 0);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    EXPECT_EQ(tm.tmItalic, 0);
    EXPECT_EQ(tm.tmUnderlined, 0);
    EXPECT_EQ(tm.tmStruckOut, 0);
    EXPECT_EQ(tm.tmFirstChar, 0x20);
    EXPECT_EQ(tm.tmLastChar, 0xFF);
    EXPECT_EQ(tm.tmBreakChar, ' ');
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "the bit set means variable pitch";
    EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
    EXPECT_EQ(tm.tmOverhang, 0);
    EXPECT_EQ(tm.tmDigitizedAspectX, 96);
    EXPECT_EQ(tm.tmDigitizedAspectY, 96);

    // Capitals stand on the baseline, descenders reach the last row, accents the first.
    struct Case {
        char c;
        // The bottom is exclusive: a capital whose box ends at tmAscent has its last ink in the
        // row above it.
        int top, bottom;
    } cases[] = {{'H', 1, tm.tmAscent}, {'g', 5, tm.tmHeight}, {'\xC9', 0, tm.tmAscent}};
    for (const Case& c : cases) {
        ink_on(canvas.dc(), false);
        const RECT all{0, 0, 8, 16};
        // The canvas is shared by the cases and the text is transparent, so without this fill the
        // ink of the glyph before would be counted too.
        HBRUSH clear = CreateSolidBrush(RGB(0, 0, '.'));
        FillRect(canvas.dc(), &all, clear);
        DeleteObject(clear);
        // The address is that of a single char with no NUL after it, so the count of 1 is what
        // ends the text.
        TextOut(canvas.dc(), 0, 0, &c.c, 1);
        const Box ink = box_of(canvas.picture(), "#");
        EXPECT_EQ(ink.top, c.top) << c.c;
        EXPECT_EQ(ink.bottom, c.bottom) << c.c;
    }

    // The default character is the glyph of a byte without a character.
    Canvas a(8, 16, '.'), b(8, 16, '.');
    ink_on(a.dc(), false);
    ink_on(b.dc(), false);
    // The metric is an unsigned byte and TextOut takes char, hence the cast; the bits stay the
    // same.
    const char default_char = static_cast<char>(tm.tmDefaultChar);
    TextOut(a.dc(), 0, 0, &default_char, 1);
    TextOut(b.dc(), 0, 0, "\x81", 1);
    EXPECT_EQ(a.picture(), b.picture());

    // A null structure and a null DC both answer FALSE.
    EXPECT_FALSE(GetTextMetrics(canvas.dc(), nullptr));
    EXPECT_FALSE(GetTextMetrics(0, &tm));
}

TEST_F(Text, TheExtentOfAStringIsItsInkRoundedToCells) {
    const char* cases[] = {"Hello", "W", "iii", "a b", "Mj_", "\xC9t\xE9"};
    for (const char* s : cases) {
        Canvas canvas(100, 20, '.');
        ink_on(canvas.dc(), false);
        const auto n = static_cast<int16_t>(std::strlen(s));
        TextOut(canvas.dc(), 0, 0, s, n);
        const Box ink = box_of(canvas.picture(), "#");
        const DWORD extent = GetTextExtent(canvas.dc(), s, n);
        // The ink's right edge is rounded up to whole cells: ink ending at 37 gives (37 + 7) / 8 =
        // 5 cells, so 40.
        EXPECT_EQ(LOWORD(extent), (ink.right + kCellW - 1) / kCellW * kCellW) << s;
        EXPECT_GE(HIWORD(extent), ink.bottom) << s;
        EXPECT_EQ(HIWORD(extent), kCellH) << s;
        // With the left and top at 0, the measured right and bottom are the width and height
        // themselves, which must agree with GetTextExtent.
        RECT rect{0, 0, 0, 0};
        DrawText(canvas.dc(), s, n, &rect, DT_CALCRECT | DT_NOPREFIX);
        EXPECT_EQ(rect.right, LOWORD(extent)) << s;
        EXPECT_EQ(rect.bottom, HIWORD(extent)) << s;
    }
    Canvas canvas(8, 8, '.');
    // No characters still have the height of a line, unlike the null text, the negative count and
    // the null DC below, which give 0 for both halves.
    EXPECT_EQ(GetTextExtent(canvas.dc(), "", 0), static_cast<DWORD>(MAKELONG(0, kCellH)));
    // Unlike DrawText, the extent follows the count and does not stop at the NUL. 32767 cells of 8
    // pixels are 262136, too many for the 16-bit half, so the width is held at 0x7FFF.
    EXPECT_EQ(GetTextExtent(canvas.dc(), "abc", 32767),
              static_cast<DWORD>(MAKELONG(0x7FFF, kCellH)));
    EXPECT_EQ(GetTextExtent(canvas.dc(), nullptr, 3), 0u);
    EXPECT_EQ(GetTextExtent(canvas.dc(), "abc", -1), 0u);
    EXPECT_EQ(GetTextExtent(0, "abc", 3), 0u);
}

// ---- system metrics

TEST_F(Text, SystemMetricsAreTheScreensAndTheOldSizes) {
    struct Case {
        int16_t index;
        // The values fit together: the full-screen height is 480 less the caption's 19, which is
        // 461. An index that names no metric, such as -1, 18 or 99, answers 0.
        int16_t value;
    } cases[] = {
        {SM_CXSCREEN, 640},
        {SM_CYSCREEN, 480},
        {SM_CXCURSOR, 32},
        {SM_CYCURSOR, 32},
        {SM_CXICON, 32},
        {SM_CYICON, 32},
        {SM_CXVSCROLL, 17},
        {SM_CYHSCROLL, 17},
        {SM_MOUSEPRESENT, 1},
        {SM_SWAPBUTTON, 0},
        {SM_DEBUG, 0},
        {SM_CXFULLSCREEN, 640},
        {SM_CYFULLSCREEN, 461},
        {SM_CXMIN, 100},
        {SM_CYMIN, 26}, // the caption bar and two sizing borders
        {SM_CXDOUBLECLK, 8},
        {SM_CYDOUBLECLK, 8},
        {SM_CYCAPTION, 19},
        {SM_CXBORDER, 1},
        {SM_CYBORDER, 1},
        {SM_CXFRAME, 4}, // a sizing border
        {SM_CYFRAME, 4},
        {SM_CXSIZE, 18}, // the caption's boxes
        {SM_CYSIZE, 18},
        {-1, 0},
        {18, 0},
        {99, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
    // The screen metrics must follow the new size and not keep the one the desktop started with.
    wsim_reset(1024, 768);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
}

TEST_F(Text, FrameMetricsAddUpToTheWindowsItMakes) {
    // The old arithmetic: a captioned window's height is the client's, the caption
    // (counted with its border line) and the bottom border.
    HWND w = host::recorder_window("M", WS_CAPTION | WS_VISIBLE, 10, 10, 120, 90);
    // A client rectangle starts at (0, 0), so its right and bottom are the width and height.
    RECT client{};
    GetClientRect(w, &client);
    EXPECT_EQ(client.right + 2 * GetSystemMetrics(SM_CXBORDER), 120);
    // Of the 90 rows the caption takes 19 and the bottom border 1, which leaves a client height of
    // 70. The top border is not added, as the caption's 19 already include it.
    EXPECT_EQ(client.bottom + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYBORDER), 90);
    HWND b = host::recorder_window("B", WS_BORDER | WS_VISIBLE, 200, 10, 120, 90);
    GetClientRect(b, &client);
    // Without a caption both borders count, so the client is 88 high.
    EXPECT_EQ(client.bottom + 2 * GetSystemMetrics(SM_CYBORDER), 90);
}

TEST_F(Text, TheDoubleClickRectangleIsWhereASecondPressCounts) {
    // Half of 8 is 4, and it serves for both directions because the two metrics are equal.
    const int16_t half = static_cast<int16_t>(GetSystemMetrics(SM_CXDOUBLECLK) / 2);
    struct Case {
        // How far the second press is from the first. A distance of 4 still counts on either side
        // and 5 does not, so the edge belongs to the rectangle.
        int16_t dx, dy;
        bool double_click;
    } cases[] = {{half, 0, true},
                 {0, half, true},
                 {static_cast<int16_t>(-half), 0, true},
                 {static_cast<int16_t>(half + 1), 0, false},
                 {0, static_cast<int16_t>(half + 1), false}};
    for (const Case& c : cases) {
        // A new desktop for each case keeps a press from the case before from pairing with the
        // first press of this one. It also means that the window has to be made again.
        host::fresh_desktop(640, 480);
        HWND w = host::recorder_window("D", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
        wsim_mouse_button_at(WSIM_LEFT, TRUE, 50, 50);
        wsim_mouse_button(WSIM_LEFT, FALSE);
        // No time is advanced between the two presses, so the distance alone decides.
        wsim_mouse_button_at(WSIM_LEFT, TRUE, static_cast<int16_t>(50 + c.dx),
                             static_cast<int16_t>(50 + c.dy));
        host::pump();
        EXPECT_EQ(host::received(w, WM_LBUTTONDBLCLK).size(), c.double_click ? 1u : 0u)
            << c.dx << "," << c.dy;
        host::clear_received();
    }
}

} // namespace
