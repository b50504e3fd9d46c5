// Lines, pens, shapes, brushes, binary raster operations and mapping modes.
#include "gdi_pictures.h"
#include "host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

using pictures::Canvas;
using pictures::Picture;

namespace {

// Exercises the GDI drawing calls on small in-memory canvases and compares the outcome with
// pictures written as rows of characters. The colours carry a character code in their blue byte,
// so a pixel reads back as the letter of whatever drew it. A test usually builds a Canvas, puts an
// Ink on it to select pen and brush, draws, and then compares the whole picture or the set of
// pixels that show one letter. Lines are also checked against an independent exact calculation,
// and curves against properties such as symmetry. Objects have to be deselected before they are
// deleted, so the Ink must be declared after its Canvas and go away first.
constexpr COLORREF kInk = RGB(0, 0, '#');  // pixels drawn by the pen show as '#'
constexpr COLORREF kFill = RGB(0, 0, 'o'); // and by the brush as 'o'
constexpr COLORREF kBack = RGB(0, 0, '-'); // and the background colour as '-'

// Tests compare absolute object counts, such as no pens left at the end, so each one begins from a
// reset rather than from what the test before it left behind.
class Lines : public ::testing::Test {
  protected:
    void SetUp() override { wsim_reset(640, 480); }
};

// A canvas with an ink pen and a fill brush selected, given back on exit.
class Ink {
  public:
    // The handles are created in the initialiser list and selected in the body, where the objects
    // they replace are remembered for the destructor. The background colour set here is not given
    // back, so it stays on the canvas after the Ink has gone.
    Ink(Canvas& canvas, int16_t style = PS_SOLID, int16_t width = 0)
        : dc_(canvas.dc()), pen_(CreatePen(style, width, kInk)), brush_(CreateSolidBrush(kFill)) {
        old_pen_ = SelectObject(dc_, pen_);
        old_brush_ = SelectObject(dc_, brush_);
        SetBkColor(dc_, kBack);
    }
    // Selecting the old objects comes first because DeleteObject refuses a pen that is still
    // selected. Two Inks on one context must end in reverse order of creation, since the later one
    // holds the earlier one's pen as its old pen.
    ~Ink() {
        SelectObject(dc_, old_pen_);
        SelectObject(dc_, old_brush_);
        DeleteObject(pen_);
        DeleteObject(brush_);
    }
    // A copy would delete the same pen and brush a second time.
    Ink(const Ink&) = delete;
    Ink& operator=(const Ink&) = delete;
    // Lets a test select the ink pen again after it has tried a stock pen; the Ink still owns the
    // handle.
    HPEN pen() const { return pen_; }

  private:
    HDC dc_;
    HPEN pen_;
    HBRUSH brush_;
    HGDIOBJ old_pen_ = 0, old_brush_ = 0;
};

using Pixels = std::set<std::pair<int, int>>;

// A box in device pixels with right and bottom exclusive, as the loops and comparisons below
// assume: {3, 3, 17, 17} covers columns and rows 3 to 16.
struct Frame {
    int left, top, right, bottom;
};

// Gives (x, y) pairs, column first, although the picture itself is indexed by row first. A set
// makes comparisons independent of drawing order and of pixels drawn twice.
Pixels pixels_of(const Picture& picture, char c) {
    Pixels out;
    for (size_t y = 0; y < picture.size(); ++y)
        for (size_t x = 0; x < picture[y].size(); ++x)
            if (picture[y][x] == c) out.insert({static_cast<int>(x), static_cast<int>(y)});
    return out;
}

// The pixels of a line by the documented rule, worked out with exact fractions:
// a pixel a step along the longer axis, the other coordinate the nearest, a
// tie to the smaller; the end point left out.
Pixels reference_line(int x0, int y0, int x1, int y1) {
    Pixels out;
    const int dx = x1 - x0, dy = y1 - y0;
    // An exact diagonal counts as running along x; both coordinates then move one pixel a step, so
    // the choice does not alter the result.
    const bool x_major = std::abs(dx) >= std::abs(dy);
    // Equal end points give n = 0, so the loop is not entered and the divisions by n are never
    // reached.
    const int n = std::max(std::abs(dx), std::abs(dy));
    for (int i = 0; i < n; ++i) {
        const int major_step = (x_major ? (dx > 0 ? 1 : -1) : (dy > 0 ? 1 : -1)) * i;
        // minor = minor0 + d_minor * i / n, as num / n
        const long num =
            static_cast<long>(x_major ? y0 : x0) * n + static_cast<long>(x_major ? dy : dx) * i;
        // Integer division in C++ rounds towards zero, so negative numerators need their own
        // branch: num = -1 with n = 4 gives -((1 + 3) / 4) = -1, where plain division would give
        // 0.
        long f = num >= 0 ? num / n : -((-num + n - 1) / n); // floor
        // Because f is the floor, the remainder lies between 0 and n - 1 for negative coordinates
        // too, and one comparison serves both signs.
        const long rem = num - f * n;
        // The strict comparison is what sends ties to the smaller coordinate. From (0,0) to (4,1),
        // step 2 has rem = 2 and 4 > 4 fails, so row 0 stays; step 3 has rem = 3 and 6 > 4 moves
        // on to row 1.
        if (2 * rem > n) ++f;
        if (x_major)
            out.insert({x0 + major_step, static_cast<int>(f)});
        else
            out.insert({static_cast<int>(f), y0 + major_step});
    }
    return out;
}

// Draws one line with the real calls on a fresh canvas whose columns and rows run from 0 to 40,
// with (20,20) in the middle. Ends may lie outside the canvas, but they have to fit 16 bits
// because they are narrowed before the call.
Pixels drawn_line(int x0, int y0, int x1, int y1) {
    Canvas canvas(41, 41, '.');
    Ink ink(canvas);
    MoveTo(canvas.dc(), static_cast<int16_t>(x0), static_cast<int16_t>(y0));
    LineTo(canvas.dc(), static_cast<int16_t>(x1), static_cast<int16_t>(y1));
    return pixels_of(canvas.picture(), '#');
}

// ---- lines

TEST_F(Lines, LineToLeavesTheEndPointOutAndMovesThere) {
    Canvas canvas(6, 4, '.');
    Ink ink(canvas);
    // MoveTo answers the position it leaves, x in the low word and y in the high word, so 0 stands
    // for (0,0).
    EXPECT_EQ(MoveTo(canvas.dc(), 0, 0), 0u) << "a fresh context stands at the origin";
    EXPECT_EQ(MoveTo(canvas.dc(), 1, 1), 0u);
    EXPECT_TRUE(LineTo(canvas.dc(), 5, 1));
    EXPECT_EQ(GetCurrentPosition(canvas.dc()), static_cast<DWORD>(MAKELONG(5, 1)));
    // Starts at (5,1), the pixel the line before left out, and so completes row 1 up to column 5.
    EXPECT_TRUE(LineTo(canvas.dc(), 5, 3));
    EXPECT_EQ(MoveTo(canvas.dc(), 0, 3), static_cast<DWORD>(MAKELONG(5, 3)));
    // Covers (0,3), (1,2) and (2,1); the end point (3,0) is left out, which is why the top row of
    // the picture stays empty.
    EXPECT_TRUE(LineTo(canvas.dc(), 3, 0));
    EXPECT_EQ(canvas.picture(), (Picture{"......", ".#####", ".#...#", "#....."}));
}

// Lines run from the centre to points all round a square and are compared with reference_line,
// then drawn again from the far end.
TEST_F(Lines, EverySlopeFollowsTheRuleAndTheReverseCoversTheSamePixels) {
    std::vector<std::pair<int, int>> ends;
    // The values 20 + k run from 3 to 37, so the four points added here walk along the four sides
    // of a square around (20,20) and give shallow, steep, straight and diagonal lines in all
    // directions.
    for (int k = -17; k <= 17; ++k) {
        ends.push_back({20 + k, 3});
        ends.push_back({20 + k, 37});
        ends.push_back({3, 20 + k});
        ends.push_back({37, 20 + k});
    }
    ends.push_back({21, 20});
    ends.push_back({20, 20}); // no pixel at all
    for (auto [x, y] : ends) {
        const Pixels forward = drawn_line(20, 20, x, y);
        EXPECT_EQ(forward, reference_line(20, 20, x, y)) << "to " << x << "," << y;
        // Each direction leaves out its own end point, so the reverse line has (x, y) but lacks
        // (20,20), and the forward line the other way round. With both starting pixels erased,
        // only the shared pixels between them remain to be compared.
        Pixels back = drawn_line(x, y, 20, 20);
        back.erase({x, y});
        Pixels without_start = forward;
        without_start.erase({20, 20});
        if (x != 20 || y != 20) {
            EXPECT_EQ(back, without_start) << "from " << x << "," << y;
        }
    }
    // Ties: from (0,0) to (4,1) the half-way column 2 stays on row 0; upwards too.
    EXPECT_EQ(drawn_line(0, 0, 4, 1), (Pixels{{0, 0}, {1, 0}, {2, 0}, {3, 1}}));
    // Going up, column 2 lies at 9.5 and the tie goes to the smaller row, 9, not to the row the
    // line comes from.
    EXPECT_EQ(drawn_line(0, 10, 4, 9), (Pixels{{0, 10}, {1, 10}, {2, 9}, {3, 9}}));
}

TEST_F(Lines, LinesAreClippedWithoutMovingTheirPixels) {
    // Clipping a line keeps the pixels it has inside: compare with a bigger canvas.
    const Pixels whole = drawn_line(-30, 5, 70, 33);
    // Filters the unclipped reference down to the canvas. A line started afresh at the clipped
    // edge would differ: column 0 is step 30, at 5 + 30 * 28 / 100 = 13.4, so row 13, and column 1
    // is at 13.68, so row 14. Restarting from (0,13) would put column 1 at 13.28 and so on row 13.
    Pixels inside;
    for (auto p : reference_line(-30, 5, 70, 33))
        if (p.first >= 0 && p.first < 41 && p.second >= 0 && p.second < 41) inside.insert(p);
    EXPECT_EQ(whole, inside);
    // The ends of 16 bits neither crash nor wrap.
    Canvas canvas(8, 8, '.');
    Ink ink(canvas);
    // The distance between these ends is 65535 on both axes, more than a signed 16-bit number
    // holds, so the line calculation needs wider arithmetic.
    MoveTo(canvas.dc(), -32768, -32768);
    EXPECT_TRUE(LineTo(canvas.dc(), 32767, 32767));
    const Picture p = canvas.picture();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i][i], '#') << i;
    // The count shows that nothing was drawn off the diagonal, which the loop above does not look
    // at.
    EXPECT_EQ(pixels_of(p, '#').size(), 8u);
}

TEST_F(Lines, PolylineNeitherUsesNorMovesTheCurrentPosition) {
    Canvas canvas(5, 3, '.');
    Ink ink(canvas);
    MoveTo(canvas.dc(), 4, 2);
    // Three points make two lines. The corner (3,0) is drawn as the start of the second, while the
    // last point (3,2) is left out as with LineTo.
    const POINT points[] = {{0, 0}, {3, 0}, {3, 2}};
    EXPECT_TRUE(Polyline(canvas.dc(), points, 3));
    EXPECT_EQ(GetCurrentPosition(canvas.dc()), static_cast<DWORD>(MAKELONG(4, 2)));
    EXPECT_EQ(canvas.picture(), (Picture{"####.", "...#.", "....."}));
    // A single point makes no line and is refused, as is a null array.
    EXPECT_FALSE(Polyline(canvas.dc(), points, 1));
    EXPECT_FALSE(Polyline(canvas.dc(), nullptr, 3));
}

// ---- pens

std::string styled_row(int16_t style, int length, int mode) {
    // The canvas is one row high and exactly as long as the line. The end point lies just outside
    // at column length, so leaving it out costs no pixel and the row returned is the bare pattern.
    Canvas canvas(static_cast<int16_t>(length), 1, '.');
    Ink ink(canvas, style);
    SetBkMode(canvas.dc(), static_cast<int16_t>(mode));
    MoveTo(canvas.dc(), 0, 0);
    LineTo(canvas.dc(), static_cast<int16_t>(length), 0);
    return canvas.picture()[0];
}

TEST_F(Lines, StyledPensDrawTheirDashesAndGaps) {
    // Thirty pixels show a full period and the start of the next. PS_DASHDOT, for example, has 9
    // on, 6 off, 3 on and 6 off, which makes 24, and then 6 pixels of the following dash.
    struct Case {
        int16_t style;
        std::string opaque;
    } cases[] = {
        {PS_SOLID, std::string(30, '#')},
        {PS_INSIDEFRAME, std::string(30, '#')},
        {PS_DASH, std::string(18, '#') + "------" + "######"},
        {PS_DOT, "###---###---###---###---###---"},
        {PS_DASHDOT, "#########------###------######"},
        {PS_DASHDOTDOT, "#########---###---###---######"},
        {PS_NULL, std::string(30, '.')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(styled_row(c.style, 30, OPAQUE), c.opaque) << c.style;
        // Only the opaque row is written down. Under TRANSPARENT the gaps must leave the canvas
        // alone, so the expected row is the same one with each '-' turned back into '.'.
        std::string transparent = c.opaque;
        std::replace(transparent.begin(), transparent.end(), '-', '.');
        EXPECT_EQ(styled_row(c.style, 30, TRANSPARENT), transparent) << c.style;
    }
}

// The position within the pattern belongs to the context, not to the single call. Row 0 reads as
// one unbroken run of twelve pixels although it is drawn in two pieces, while row 1, after a
// MoveTo, shows the first eight pixels of the pattern from column 4.
TEST_F(Lines, ThePatternGoesOnFromOneLineToTheNextUntilMoveTo) {
    Canvas canvas(12, 2, '.');
    Ink ink(canvas, PS_DOT);
    SetBkMode(canvas.dc(), TRANSPARENT);
    MoveTo(canvas.dc(), 0, 0);
    LineTo(canvas.dc(), 4, 0);
    LineTo(canvas.dc(), 12, 0); // goes on at the fifth pixel: one more off
    MoveTo(canvas.dc(), 4, 1);
    LineTo(canvas.dc(), 12, 1); // starts afresh
    EXPECT_EQ(canvas.picture(), (Picture{"###...###...", "....###...##"}));
}

// The pen is created with PS_DASH, yet at width 3 no gaps appear.
TEST_F(Lines, AWidePenDrawsSolidAndRoundAboutTheLine) {
    Canvas canvas(9, 7, '.');
    Ink ink(canvas, PS_DASH, 3);
    MoveTo(canvas.dc(), 2, 3);
    LineTo(canvas.dc(), 7, 3);
    // The line's own pixels are columns 2 to 6 on row 3, and the pen reaches one further on each
    // side, which covers columns 1 to 7 and rows 2 to 4. Column 8 stays clear because the end
    // point 7 is left out for wide pens too.
    EXPECT_EQ(canvas.picture(), (Picture{".........", ".........", ".#######.", ".#######.",
                                         ".#######.", ".........", "........."}))
        << "a disc three wide is a square";
    Canvas thin(4, 1, '.');
    // Both Inks share one context. They are destroyed in reverse order, so each gives back exactly
    // the pen and brush it replaced.
    Ink zero(thin, PS_SOLID, 0), one(thin, PS_SOLID, 1);
    MoveTo(thin.dc(), 0, 0);
    LineTo(thin.dc(), 4, 0);
    EXPECT_EQ(thin.picture(), (Picture{"####"})) << "widths 0 and 1 draw one pixel";
}

TEST_F(Lines, StockPensDrawTheirColoursAndSurviveDeletion) {
    Canvas canvas(3, 3, '.');
    SetBkColor(canvas.dc(), kBack);
    const HGDIOBJ black = GetStockObject(BLACK_PEN);
    ASSERT_NE(black, 0);
    // A stock object has one fixed handle, which is what lets the checks below compare handles.
    EXPECT_EQ(GetStockObject(BLACK_PEN), black);
    // A fresh context holds the black pen: selecting another answers it.
    const HGDIOBJ white = GetStockObject(WHITE_PEN);
    EXPECT_EQ(SelectObject(canvas.dc(), white), black);
    MoveTo(canvas.dc(), 0, 0);
    LineTo(canvas.dc(), 3, 0);
    EXPECT_EQ(SelectObject(canvas.dc(), GetStockObject(NULL_PEN)), white);
    MoveTo(canvas.dc(), 0, 1);
    // With the null pen the call still reports success; it just leaves no pixel, as row 1 of the
    // picture confirms below.
    EXPECT_TRUE(LineTo(canvas.dc(), 3, 1));
    EXPECT_TRUE(DeleteObject(black)) << "a no-op, as on the old system";
    // Selecting the handle again after DeleteObject and drawing with it shows that the pen still
    // works, not only that the call returned TRUE.
    SelectObject(canvas.dc(), black);
    MoveTo(canvas.dc(), 0, 2);
    LineTo(canvas.dc(), 3, 2);
    // White and black have no letter of their own here, so those rows are compared as raw pixels:
    // indices 0 to 2 are the top row and 6 to 8 the bottom one.
    const std::vector<uint32_t> px = canvas.pixels();
    EXPECT_EQ(std::vector<uint32_t>(px.begin(), px.begin() + 3),
              std::vector<uint32_t>(3, 0xFFFFFF));
    EXPECT_EQ(canvas.picture()[1], "...");
    EXPECT_EQ(std::vector<uint32_t>(px.begin() + 6, px.end()), std::vector<uint32_t>(3, 0));
    // Stock pens are left out of the count, so using them must not make it look as if a pen had
    // leaked.
    EXPECT_EQ(wsim_counters().pens, 0);
}

TEST_F(Lines, PensAreCountedRefusedWhileSelectedAndGoneOnceDeleted) {
    Canvas canvas(2, 2, '.');
    EXPECT_EQ(CreatePen(7, 1, kInk), 0) << "no such style";
    // The width of a LOGPEN is a POINT of which x is the width. Here it is valid, so the refusal
    // can only come from the style 9.
    LOGPEN bad{9, {1, 0}, kInk};
    EXPECT_EQ(CreatePenIndirect(&bad), 0);
    EXPECT_EQ(CreatePenIndirect(nullptr), 0);
    LOGPEN logical{PS_DOT, {1, 0}, kInk};
    HPEN pen = CreatePenIndirect(&logical);
    ASSERT_NE(pen, 0);
    EXPECT_EQ(wsim_counters().pens, 1);
    HGDIOBJ old = SelectObject(canvas.dc(), pen);
    // A refused deletion leaves the pen intact: the same call succeeds once another pen is
    // selected in its place.
    EXPECT_FALSE(DeleteObject(pen)) << "selected";
    SelectObject(canvas.dc(), old);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(wsim_counters().pens, 0);
    // A stale handle is answered with 0 and the pen selected before stays in place.
    EXPECT_EQ(SelectObject(canvas.dc(), pen), 0) << "deleted";
    EXPECT_FALSE(DeleteObject(pen));
}

// ---- binary raster operations

TEST_F(Lines, EveryBinaryRasterOperationFollowsItsTruthTable) {
    // In the lowest four bits P is 1100 and D is 1010, which pairs up as 1-1, 1-0, 0-1 and 0-0.
    // One pixel therefore tests a whole truth table: XOR, for instance, must give 0x005A66 and AND
    // 0x00A088.
    const uint32_t P = 0x00F0CC, D = 0x00AAAA; // every pair of bits occurs
    // Negation also sets the unused top byte. The mask clears it in the expected values, so the
    // pixels read back must have a top byte of zero as well.
    const uint32_t M = 0xFFFFFF;
    struct Case {
        int16_t mode;
        uint32_t expected;
    } cases[] = {
        {R2_BLACK, 0},
        {R2_NOTMERGEPEN, ~(P | D) & M},
        {R2_MASKNOTPEN, ~P & D & M},
        {R2_NOTCOPYPEN, ~P & M},
        {R2_MASKPENNOT, P & ~D & M},
        {R2_NOT, ~D & M},
        {R2_XORPEN, P ^ D},
        {R2_NOTMASKPEN, ~(P & D) & M},
        {R2_MASKPEN, P & D},
        {R2_NOTXORPEN, ~(P ^ D) & M},
        {R2_NOP, D},
        {R2_MERGENOTPEN, (~P | D) & M},
        {R2_COPYPEN, P},
        {R2_MERGEPENNOT, (P | ~D) & M},
        {R2_MERGEPEN, P | D},
        {R2_WHITE, M},
    };
    // A COLORREF has red in its lowest byte, the 32-bit pixel has it in the third, so these
    // components are the ones that store as P.
    const COLORREF pen_color = RGB(0x00, 0xF0, 0xCC);
    for (const Case& c : cases) {
        const uint32_t bits[9] = {D, D, D, D, D, D, D, D, D};
        HBITMAP bitmap = CreateBitmap(3, 3, 1, 32, bits);
        HDC dc = CreateCompatibleDC(0);
        HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
        HPEN pen = CreatePen(PS_SOLID, 1, pen_color);
        HBRUSH brush = CreateSolidBrush(pen_color);
        // Pen and brush have the same colour so that frame and inside must come out alike and one
        // expected value serves all nine pixels.
        HGDIOBJ old_pen = SelectObject(dc, pen), old_brush = SelectObject(dc, brush);
        // The setter answers the mode it replaces, which in a new context is R2_COPYPEN.
        EXPECT_EQ(SetROP2(dc, c.mode), R2_COPYPEN);
        EXPECT_EQ(GetROP2(dc), c.mode);
        EXPECT_TRUE(Rectangle(dc, 0, 0, 3, 3)); // the pen around, the brush inside
        uint32_t out[9];
        GetBitmapBits(bitmap, sizeof out, out);
        // This also shows that no pixel is drawn twice: under R2_XORPEN a second pass over a
        // corner would turn it back into D.
        for (uint32_t px : out) EXPECT_EQ(px, c.expected) << "R2 mode " << c.mode;
        // The order matters: objects leave the context first, then they are deleted, and the
        // bitmap goes after the context that held it.
        SelectObject(dc, old_pen);
        SelectObject(dc, old_brush);
        SelectObject(dc, old_bitmap);
        DeleteObject(pen);
        DeleteObject(brush);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Canvas canvas(1, 1, '.');
    // The modes run from 1 to 16. Values on either side are answered with 0 and the mode in force
    // is kept, as the last check shows.
    EXPECT_EQ(SetROP2(canvas.dc(), 0), 0);
    EXPECT_EQ(SetROP2(canvas.dc(), 17), 0);
    EXPECT_EQ(GetROP2(canvas.dc()), R2_COPYPEN);
}

// Both modes undo themselves bit by bit: NOT twice gives D back, and D ^ P ^ P is D. Shapes may
// overlap within a pass, since a pixel touched several times in the first pass is touched equally
// often in the second.
TEST_F(Lines, DrawingTwiceWithNotOrXorPenPutsThePictureBack) {
    const Picture start{"ab.cd.ef", "gh.ij.kl", "mn.op.qr", "st.uv.wx", "yz.AB.CD"};
    Canvas canvas(start);
    Ink ink(canvas, PS_SOLID, 3);
    for (int16_t mode : {R2_NOT, R2_XORPEN}) {
        SetROP2(canvas.dc(), mode);
        for (int pass = 0; pass < 2; ++pass) {
            MoveTo(canvas.dc(), 1, 1);
            LineTo(canvas.dc(), 7, 4);
            Rectangle(canvas.dc(), 0, 0, 6, 4);
            Ellipse(canvas.dc(), 2, 0, 8, 5);
            const POINT star[] = {{0, 0}, {7, 4}, {7, 0}, {0, 4}};
            Polygon(canvas.dc(), star, 4);
            Pie(canvas.dc(), 0, 0, 8, 5, 8, 2, 4, 0);
            // Without this check a context that drew nothing at all would pass the test.
            if (pass == 0) {
                EXPECT_NE(canvas.picture(), start) << mode;
            }
        }
        EXPECT_EQ(canvas.picture(), start) << "mode " << mode;
    }
}

// ---- shapes

TEST_F(Lines, RectangleFillsItsBoxButTheRightAndBottomEdges) {
    struct Case {
        // Stock object numbers start at 0, so a negative number is needed to say that no stock
        // object is wanted.
        int16_t pen;   // a stock pen, or -1 for the ink pen
        int16_t brush; // a stock brush, or -1 for the fill brush
        Picture expected;
    } cases[] = {
        {-1, -1, {"......", ".####.", ".#oo#.", ".####.", "......"}},
        {NULL_PEN, -1, {"......", ".oooo.", ".oooo.", ".oooo.", "......"}},
        {-1, NULL_BRUSH, {"......", ".####.", ".#..#.", ".####.", "......"}},
    };
    for (const Case& c : cases) {
        Canvas canvas(6, 5, '.');
        Ink ink(canvas);
        if (c.pen >= 0) SelectObject(canvas.dc(), GetStockObject(c.pen));
        if (c.brush >= 0) SelectObject(canvas.dc(), GetStockObject(c.brush));
        // The box covers columns 1 to 4 and rows 1 to 3. Without a pen the brush takes over the
        // frame's pixels, so the covered area stays the same size.
        EXPECT_TRUE(Rectangle(canvas.dc(), 1, 1, 5, 4));
        EXPECT_EQ(canvas.picture(), c.expected) << c.pen << " " << c.brush;
        EXPECT_TRUE(Rectangle(canvas.dc(), 5, 4, 1, 1)) << "corners in any order";
        EXPECT_EQ(canvas.picture(), c.expected);
        SelectObject(canvas.dc(), ink.pen());
    }
}

// The pattern runs clockwise from the top left without starting afresh at the corners. The top row
// uses positions 0 to 7, (7,1) is position 8 and still a dash, and the bottom row then runs from
// right to left, so positions 12 to 14 are columns 4 to 2. The frame has 18 pixels, exactly three
// periods of 6.
TEST_F(Lines, ADashedRectangleRunsItsPatternRoundTheFrame) {
    Canvas canvas(8, 3, '.');
    Ink ink(canvas, PS_DOT);
    SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
    SetBkMode(canvas.dc(), TRANSPARENT);
    Rectangle(canvas.dc(), 0, 0, 8, 3);
    EXPECT_EQ(canvas.picture(), (Picture{"###...##", ".......#", "..###..."}));
}

// The properties of a curve whose pixels are ours: within the box, symmetric
// about both middles, the fill shut in by the outline.
void expect_shape(const Picture& p, Frame box, const std::string& what) {
    // Visits each pixel that was drawn on. Callers leave a margin round the box, because the
    // neighbours of a fill pixel are looked up without a bounds check.
    for (int y = 0; y < static_cast<int>(p.size()); ++y)
        for (int x = 0; x < static_cast<int>(p[0].size()); ++x) {
            const char c = p[y][x];
            if (c == '.') continue;
            EXPECT_TRUE(x >= box.left && x < box.right && y >= box.top && y < box.bottom)
                << what << ": " << x << "," << y << " outside the box";
            // Mirrors the pixel within the box. As right and bottom are exclusive, one is taken
            // off: in a box from 2 to 30, column 2 maps to 29 and back.
            const int mx = box.left + box.right - 1 - x, my = box.top + box.bottom - 1 - y;
            EXPECT_EQ(p[y][mx], c) << what << ": not symmetric at " << x << "," << y;
            EXPECT_EQ(p[my][x], c) << what << ": not symmetric at " << x << "," << y;
            if (c == 'o') {
                // Looks at the four direct neighbours only. If fill touched untouched canvas,
                // there would be a hole in the outline between them.
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                    EXPECT_NE(p[y + dy][x + dx], '.')
                        << what << ": the fill leaks at " << x << "," << y;
            }
        }
    // The box's middle row and column reach its edges.
    const int cy = (box.top + box.bottom) / 2, cx = (box.left + box.right) / 2;
    // Together with the bounds check above this pins the size down: a shape drawn too small would
    // be symmetric and closed but would not reach the four edges.
    EXPECT_NE(p[cy][box.left], '.') << what;
    EXPECT_NE(p[cy][box.right - 1], '.') << what;
    EXPECT_NE(p[box.top][cx], '.') << what;
    EXPECT_NE(p[box.bottom - 1][cx], '.') << what;
}

TEST_F(Lines, EllipsesAndRoundRectanglesKeepToTheirBoxSymmetricAndClosed) {
    struct Case {
        int16_t l, t, r, b;
        int16_t width;
        // The cases with a wide pen use PS_INSIDEFRAME, since a solid wide pen reaches beyond the
        // box and would fail the bounds check.
        int16_t style;
        int16_t round; // 0: an ellipse, else RoundRect with corners of that size
    } cases[] = {
        {2, 2, 30, 20, 1, PS_SOLID, 0},  {3, 3, 8, 28, 1, PS_SOLID, 0},
        {2, 2, 33, 33, 1, PS_SOLID, 0},  {4, 4, 30, 20, 5, PS_INSIDEFRAME, 0},
        {2, 2, 30, 20, 1, PS_SOLID, 10}, {2, 2, 30, 20, 4, PS_INSIDEFRAME, 12},
        {5, 5, 6, 6, 1, PS_SOLID, 0},    {2, 2, 31, 21, 1, PS_SOLID, 7},
    };
    for (const Case& c : cases) {
        Canvas canvas(36, 36, '.');
        Ink ink(canvas, c.style, c.width);
        if (c.round)
            EXPECT_TRUE(RoundRect(canvas.dc(), c.l, c.t, c.r, c.b, c.round, c.round));
        else
            EXPECT_TRUE(Ellipse(canvas.dc(), c.l, c.t, c.r, c.b));
        const std::string what = (c.round ? "round " : "ellipse ") + std::to_string(c.r - c.l) +
                                 "x" + std::to_string(c.b - c.t) + " w" + std::to_string(c.width);
        const Picture p = canvas.picture();
        expect_shape(p, Frame{c.l, c.t, c.r, c.b}, what);
        // Leaves out the ellipse 5 wide and the one of a single pixel; the single pixel fills its
        // box, so it has neither a cut corner nor an inside.
        if (c.r - c.l > 6) {
            EXPECT_EQ(p[c.t][c.l], '.') << what << ": the corner is cut";
            EXPECT_FALSE(pixels_of(p, 'o').empty()) << what;
        }
    }
}

TEST_F(Lines, RoundCornersAsLargeAsTheBoxMakeTheEllipseAndNoneTheRectangle) {
    // Runs any callable that takes a context on a fresh canvas with the same pen and brush, so two
    // shapes can be compared as whole pictures, outline and fill together.
    auto draw = [](auto shape) {
        Canvas canvas(30, 20, '.');
        Ink ink(canvas, PS_SOLID, 3);
        shape(canvas.dc());
        return canvas.picture();
    };
    // The corner size 24 x 16 equals the box, 27 - 3 by 18 - 2, so the four quarter curves meet
    // and leave no straight edge.
    EXPECT_EQ(draw([](HDC dc) { RoundRect(dc, 3, 2, 27, 18, 24, 16); }),
              draw([](HDC dc) { Ellipse(dc, 3, 2, 27, 18); }));
    EXPECT_EQ(draw([](HDC dc) { RoundRect(dc, 3, 2, 27, 18, 100, 100); }),
              draw([](HDC dc) { Ellipse(dc, 3, 2, 27, 18); }))
        << "corners larger than the box are the box";
    EXPECT_EQ(draw([](HDC dc) { RoundRect(dc, 3, 2, 27, 18, 0, 0); }),
              draw([](HDC dc) { Rectangle(dc, 3, 2, 27, 18); }));
}

TEST_F(Lines, AWidePenStraddlesTheBoxUnlessInsideFrame) {
    for (int16_t style : {PS_SOLID, PS_INSIDEFRAME}) {
        Canvas canvas(20, 20, '.');
        Ink ink(canvas, style, 5);
        Rectangle(canvas.dc(), 5, 5, 15, 15);
        // A pen 5 wide centred on the frame adds 2 pixels on each side: the frame's columns 5 and
        // 14 become 3 to 16, hence the exclusive 17. PS_INSIDEFRAME keeps the outer edge on the
        // box.
        const Frame expected = style == PS_INSIDEFRAME ? Frame{5, 5, 15, 15} : Frame{3, 3, 17, 17};
        const Picture p = canvas.picture();
        Pixels drawn = pixels_of(p, '#'), fill = pixels_of(p, 'o');
        Pixels box, inner;
        for (int y = expected.top; y < expected.bottom; ++y)
            for (int x = expected.left; x < expected.right; ++x) {
                // What the pen leaves free is 5 pixels in from each edge. For the solid pen these
                // are columns and rows 8 to 11, or 16 fill pixels; for the inside frame the range
                // from 10 to 10 is empty, so no fill may show at all.
                const bool in = x >= expected.left + 5 && x < expected.right - 5 &&
                                y >= expected.top + 5 && y < expected.bottom - 5;
                (in ? inner : box).insert({x, y});
            }
        EXPECT_EQ(drawn, box) << style;
        EXPECT_EQ(fill, inner) << style;
    }
}

TEST_F(Lines, PolygonsCloseThemselvesAndFillByTheirMode) {
    // A five-pointed star: ALTERNATE leaves its middle empty, WINDING fills it.
    const POINT star[] = {{15, 1}, {24, 28}, {1, 11}, {29, 11}, {6, 28}};
    for (int16_t mode : {ALTERNATE, WINDING}) {
        Canvas canvas(31, 31, '.');
        Ink ink(canvas);
        // The canvas is new in each round, so the mode answered is the default ALTERNATE both
        // times.
        EXPECT_EQ(SetPolyFillMode(canvas.dc(), mode), ALTERNATE);
        EXPECT_EQ(GetPolyFillMode(canvas.dc()), mode);
        EXPECT_TRUE(Polygon(canvas.dc(), star, 5));
        const Picture p = canvas.picture();
        // Going outwards from the middle crosses two edges that run the same way round. ALTERNATE
        // counts an even number and leaves the pixel alone; WINDING adds them up to 2, which is
        // not zero, and fills.
        EXPECT_EQ(p[17][15], mode == WINDING ? 'o' : '.') << mode;
        // A point of the star is enclosed once, so both modes have to fill it.
        EXPECT_EQ(p[8][15], 'o') << "a point of the star";
        EXPECT_EQ(p[1][15], '#') << "the vertices are drawn";
        EXPECT_EQ(p[11][29], '#');
        EXPECT_EQ(p[28][6], '#') << "closed back to the first point";
    }
    Canvas canvas(6, 5, '.');
    Ink ink(canvas);
    // Unlike Rectangle, a polygon draws its vertices, so corners up to (4,3) give the same picture
    // as the rectangle (1,1) to (5,4).
    const POINT box[] = {{1, 1}, {4, 1}, {4, 3}, {1, 3}};
    EXPECT_TRUE(Polygon(canvas.dc(), box, 4));
    EXPECT_EQ(canvas.picture(), (Picture{"......", ".####.", ".#oo#.", ".####.", "......"}));
    EXPECT_FALSE(Polygon(canvas.dc(), box, 1));
    EXPECT_FALSE(Polygon(canvas.dc(), nullptr, 4));
    // An unknown fill mode is answered with 0.
    EXPECT_EQ(SetPolyFillMode(canvas.dc(), 3), 0);
}

TEST_F(Lines, APolygonOfTenThousandPointsAndPolyPolygon) {
    Canvas canvas(64, 64, '.');
    Ink ink(canvas);
    // Without a pen only the fill remains, so the number of 'o' pixels is the area itself.
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    std::vector<POINT> many;
    for (int i = 0; i < 10000; ++i) { // a square's outline, walked in tiny steps
        // Each side takes 2500 points while at goes from 0 to 59, so about 41 points in a row are
        // the same. The polygon thus has thousands of edges of no length, which must not disturb
        // the fill.
        const int side = i / 2500, at = (i % 2500) * 60 / 2500;
        const int x = side == 0 ? 2 + at : side == 1 ? 62 : side == 2 ? 62 - at : 2;
        const int y = side == 0 ? 2 : side == 1 ? 2 + at : side == 2 ? 62 : 62 - at;
        many.push_back(POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    }
    EXPECT_TRUE(Polygon(canvas.dc(), many.data(), 10000));
    // The outline runs from 2 to 62 both ways and the right and bottom edges are left out, which
    // gives 60 x 60 pixels.
    EXPECT_EQ(pixels_of(canvas.picture(), 'o').size(), 60u * 60u);

    Canvas two(10, 4, '.');
    Ink ink2(two);
    SelectObject(two.dc(), GetStockObject(NULL_PEN));
    const POINT points[] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {5, 1}, {9, 1}, {9, 4}, {5, 4}};
    // Splits the flat array: the first four points are one square, the next four the other, and no
    // edge joins the two.
    const int counts[] = {4, 4};
    EXPECT_TRUE(PolyPolygon(two.dc(), points, counts, 2));
    EXPECT_EQ(two.picture(), (Picture{"ooo.......", "ooo..oooo.", "ooo..oooo.", ".....oooo."}));
    // One polygon with too few points makes the whole call fail, even though the first one is
    // valid.
    const int bad[] = {4, 1};
    EXPECT_FALSE(PolyPolygon(two.dc(), points, bad, 2));
}

TEST_F(Lines, ArcsPiesAndChordsRunCounterclockwiseFromStartToEnd) {
    const Frame box{2, 2, 32, 32};
    // Draws one figure in the fixed box. The start and end points only give directions from the
    // centre (17,17), so they may lie outside the ellipse, as (40,17) and (17,-10) do.
    auto draw = [&](auto call, int16_t xs, int16_t ys, int16_t xe, int16_t ye) {
        Canvas canvas(34, 34, '.');
        Ink ink(canvas);
        EXPECT_TRUE(call(canvas.dc(), 2, 2, 32, 32, xs, ys, xe, ye));
        return canvas.picture();
    };
    // From the right (3 o'clock) to the top (12 o'clock): the upper right quarter.
    for (auto call : {&Arc, &Pie, &Chord}) {
        // The three functions share one signature, so a single loop checks what they have in
        // common. The limits below leave a pixel or so of play round the centre lines.
        const Picture p = draw(call, 40, 17, 17, -10);
        for (auto [x, y] : pixels_of(p, 'o')) {
            EXPECT_GE(x, 16) << x << "," << y;
            EXPECT_LT(y, 18) << x << "," << y;
        }
        for (auto [x, y] : pixels_of(p, '#')) {
            EXPECT_TRUE(x >= box.left && x < box.right && y >= box.top && y < box.bottom);
            EXPECT_TRUE(x >= 15 && y <= 18) << x << "," << y;
        }
        EXPECT_EQ(p[16][31], '#') << "the arc starts at the right";
        EXPECT_EQ(p[2][17], '#') << "and ends at the top";
        EXPECT_EQ(p[31][17], '.') << "the lower half is left alone";
    }
    EXPECT_TRUE(pixels_of(draw(&Arc, 40, 17, 17, -10), 'o').empty()) << "an arc fills nothing";
    const Picture pie = draw(&Pie, 40, 17, 17, -10);
    EXPECT_EQ(pie[10][24], 'o');
    // The start direction is level with the centre, so the first radius runs along row 17.
    EXPECT_EQ(pie[17][20], '#') << "a radius to the centre";
    const Picture chord = draw(&Chord, 40, 17, 17, -10);
    // The chord joins the right and the top of the circle, roughly along y = x - 15. At column 20
    // that is row 5, so (20,12) lies on the centre's side and stays empty; at column 26 it is row
    // 11, so (26,6) is inside and filled.
    EXPECT_EQ(chord[12][20], '.') << "the chord cuts the corner off";
    EXPECT_EQ(chord[6][26], 'o');
    // The other way round: the three quarters from the top to the right.
    const Picture rest = draw(&Pie, 17, -10, 40, 17);
    // With the two points exchanged, the lower left is filled and the upper right quarter, filled
    // before, stays empty.
    EXPECT_EQ(rest[25][10], 'o');
    EXPECT_EQ(rest[8][26], '.');
    // Equal points: the whole ellipse.
    Canvas ellipse(34, 34, '.');
    {
        Ink ink(ellipse);
        Ellipse(ellipse.dc(), 2, 2, 32, 32);
    }
    // Equality with the ellipse also means that no radius and no chord is drawn in this case.
    EXPECT_EQ(draw(&Pie, 40, 17, 40, 17), ellipse.picture());
    EXPECT_EQ(draw(&Chord, 40, 17, 40, 17), ellipse.picture());
    EXPECT_EQ(pixels_of(draw(&Arc, 40, 17, 40, 17), '#'), pixels_of(ellipse.picture(), '#'));
}

// ---- brushes

TEST_F(Lines, HatchBrushesRepeatTheirEightByEightLines) {
    struct Case {
        int16_t hatch;
        Picture expected;
    } cases[] = {
        {HS_HORIZONTAL,
         {"oooooooooo", "----------", "----------", "----------", "----------", "----------",
          "----------", "----------", "oooooooooo"}},
        {HS_VERTICAL,
         {"o-------o-", "o-------o-", "o-------o-", "o-------o-", "o-------o-", "o-------o-",
          "o-------o-", "o-------o-", "o-------o-"}},
        {HS_FDIAGONAL,
         {"o-------o-", "-o-------o", "--o-------", "---o------", "----o-----", "-----o----",
          "------o---", "-------o--", "o-------o-"}},
        {HS_BDIAGONAL,
         {"-------o--", "------o---", "-----o----", "----o-----", "---o------", "--o-------",
          "-o-------o", "o-------o-", "-------o--"}},
        {HS_CROSS,
         {"oooooooooo", "o-------o-", "o-------o-", "o-------o-", "o-------o-", "o-------o-",
          "o-------o-", "o-------o-", "oooooooooo"}},
        {HS_DIAGCROSS,
         {"o------oo-", "-o----o--o", "--o--o----", "---oo-----", "---oo-----", "--o--o----",
          "-o----o--o", "o------oo-", "o------oo-"}},
    };
    for (const Case& c : cases) {
        // Larger than the 8 x 8 pattern both ways, so the repeat is visible: column 8 must look
        // like column 0 and row 8 like row 0.
        Canvas canvas(10, 9, '.');
        HBRUSH brush = CreateHatchBrush(c.hatch, kFill);
        ASSERT_NE(brush, 0);
        SetBkColor(canvas.dc(), kBack);
        RECT all{0, 0, 10, 9};
        // The background mode is still opaque here, so the gaps are painted in the background
        // colour and show as '-'.
        EXPECT_EQ(FillRect(canvas.dc(), &all, brush), 1);
        EXPECT_EQ(canvas.picture(), c.expected) << c.hatch;
        // Under TRANSPARENT the gaps keep what was there.
        SetBkMode(canvas.dc(), TRANSPARENT);
        HGDIOBJ old = SelectObject(canvas.dc(), brush);
        // White gives the gaps a colour that neither the brush nor the background colour has. The
        // operation needs no source, so the source context is 0.
        BitBlt(canvas.dc(), 0, 0, 10, 9, 0, 0, 0, WHITENESS);
        SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
        Rectangle(canvas.dc(), 0, 0, 10, 9);
        const std::vector<uint32_t> px = canvas.pixels();
        for (size_t i = 0; i < px.size(); ++i) {
            const char want = c.expected[i / 10][i % 10];
            // The fill colour has only a blue part, the code of 'o', which is 0x6F in the lowest
            // byte of the pixel.
            EXPECT_EQ(px[i], want == 'o' ? 0x00006Fu : 0xFFFFFFu) << c.hatch << " at " << i;
        }
        SelectObject(canvas.dc(), old);
        DeleteObject(brush);
    }
    // The six hatch styles tested above are numbered from 0, so 6 is the first invalid one.
    EXPECT_EQ(CreateHatchBrush(6, kFill), 0);
    LOGBRUSH hatched{BS_HATCHED, kFill, HS_CROSS};
    HBRUSH indirect = CreateBrushIndirect(&hatched);
    EXPECT_NE(indirect, 0);
    DeleteObject(indirect);
    LOGBRUSH hollow{BS_NULL, 0, 0};
    // A hollow brush is not a new object but the stock one, so it adds nothing to the count
    // checked next and needs no deletion.
    EXPECT_EQ(CreateBrushIndirect(&hollow), GetStockObject(NULL_BRUSH));
    EXPECT_EQ(wsim_counters().brushes, 0);
}

TEST_F(Lines, PatBltFrameRectAndInvertRectUseTheBrushAndTheDestination) {
    const uint32_t D = 0x123456, B = 0x0F0F0F;
    struct Case {
        // The third byte of the code is the truth table. With the pattern as 0xF0 and the
        // destination as 0xAA, the AND is 0xA0, the OR is 0xFA, the negated pattern is 0x0F, and
        // the negated pattern OR the destination is 0xAF.
        DWORD rop;
        uint32_t expected;
    } cases[] = {{PATCOPY, B},
                 {PATINVERT, B ^ D},
                 {DSTINVERT, ~D & 0xFFFFFF},
                 {BLACKNESS, 0},
                 {WHITENESS, 0xFFFFFF},
                 // Any operation of the pattern and the destination, by its truth table.
                 {0x00A000C9, B & D},
                 {0x00FA0089, B | D},
                 {0x000F0001, ~B & 0xFFFFFF},
                 {0x00AF0229, (~B | D) & 0xFFFFFF}};
    for (const Case& c : cases) {
        const uint32_t bits[4] = {D, D, D, D};
        HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, bits);
        HDC dc = CreateCompatibleDC(0);
        HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
        HBRUSH brush = CreateSolidBrush(RGB(0x0F, 0x0F, 0x0F));
        HGDIOBJ old_brush = SelectObject(dc, brush);
        // From x = 2 with width -1 the area is column 1 over both rows, which is out[1] and
        // out[3]. out[0] lies in column 0 and must keep its value.
        EXPECT_TRUE(PatBlt(dc, 2, 0, -1, 2, c.rop)) << "a negative width extends left";
        uint32_t out[4];
        GetBitmapBits(bitmap, sizeof out, out);
        EXPECT_EQ(out[0], D);
        EXPECT_EQ(out[1], c.expected) << std::hex << c.rop;
        EXPECT_EQ(out[3], c.expected) << std::hex << c.rop;
        SelectObject(dc, old_brush);
        SelectObject(dc, old_bitmap);
        DeleteObject(brush);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Canvas canvas(5, 4, '.');
    EXPECT_FALSE(PatBlt(canvas.dc(), 0, 0, 1, 1, SRCCOPY)) << "PatBlt has no source";
    EXPECT_FALSE(PatBlt(canvas.dc(), 0, 0, 1, 1, MERGECOPY));
    HBRUSH ink = CreateSolidBrush(kInk);
    RECT r{0, 0, 5, 4};
    EXPECT_EQ(FrameRect(canvas.dc(), &r, ink), 1);
    EXPECT_EQ(canvas.picture(), (Picture{"#####", "#...#", "#...#", "#####"}));
    // Right and bottom lie before left and top. Rectangle puts such corners in order, but here the
    // box counts as empty and nothing is drawn.
    RECT empty{3, 3, 1, 1};
    EXPECT_EQ(FrameRect(canvas.dc(), &empty, ink), 0);
    EXPECT_FALSE(InvertRect(canvas.dc(), &empty));
    RECT one{1, 1, 2, 2};
    EXPECT_TRUE(InvertRect(canvas.dc(), &one));
    // Pixel 6 is column 1 of row 1 in a canvas 5 wide. The code of '.' is 0x2E, so the inverted
    // value is 0xFFFFD1.
    EXPECT_EQ(canvas.pixels()[6], ~static_cast<uint32_t>('.') & 0xFFFFFF);
    DeleteObject(ink);
}

TEST_F(Lines, ANullBrushAsAClassBackgroundErasesNothing) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = GetStockObject(NULL_BRUSH);
    wc.lpszClassName = "Hollow";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND w = CreateWindow("Hollow", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(w, 0);
    // Comes before the gray fill, so that whatever painting the new window still has to do is over
    // and cannot be confused with the erase asked for below.
    host::pump();
    HDC dc = GetDC(w);
    const RECT all{0, 0, 10, 10};
    FillRect(dc, &all, GetStockObject(GRAY_BRUSH));
    ReleaseDC(w, dc);
    // TRUE asks for the background to be erased. With the null brush that must leave the gray from
    // before, which the last check reads back.
    InvalidateRect(w, nullptr, TRUE);
    host::pump();
    EXPECT_EQ(wsim_client_pixel(w, 5, 5), 0x808080u);
}

// ---- mapping modes

TEST_F(Lines, FixedModesScaleToTheInchAndTurnYUp) {
    struct Case {
        int16_t mode;
        int16_t inch; // logical units an inch, at 96 pixels an inch
    } cases[] = {{MM_LOMETRIC, 254},
                 {MM_HIMETRIC, 2540},
                 {MM_LOENGLISH, 100},
                 {MM_HIENGLISH, 1000},
                 {MM_TWIPS, 1440}};
    Canvas canvas(4, 4, '.');
    for (const Case& c : cases) {
        // The answer is the mode in force before, which is never 0, so 0 can only mean refusal.
        EXPECT_NE(SetMapMode(canvas.dc(), c.mode), 0);
        EXPECT_EQ(GetMapMode(canvas.dc()), c.mode);
        // One inch along both axes must become 96 pixels, with y negated because these modes count
        // upwards. The second point has half an inch in x: 127 * 96 / 254 = 48 in MM_LOMETRIC.
        POINT p[2] = {{c.inch, c.inch},
                      {static_cast<int16_t>(c.inch / 2), static_cast<int16_t>(-c.inch)}};
        EXPECT_TRUE(LPtoDP(canvas.dc(), p, 2));
        EXPECT_EQ(p[0].x, 96) << c.mode;
        EXPECT_EQ(p[0].y, -96) << c.mode;
        EXPECT_EQ(p[1].x, 48) << c.mode;
        EXPECT_EQ(p[1].y, 96) << c.mode;
        EXPECT_TRUE(DPtoLP(canvas.dc(), p, 1));
        EXPECT_EQ(p[0].x, c.inch);
        // The scale belongs to the mode, so setting an extent is refused and the extent read back
        // next is still one inch.
        EXPECT_EQ(SetWindowExt(canvas.dc(), 5, 5), 0u) << "fixed extents";
        EXPECT_EQ(GetWindowExt(canvas.dc()), static_cast<DWORD>(MAKELONG(c.inch, c.inch)));
    }
    EXPECT_EQ(SetMapMode(canvas.dc(), MM_TEXT), MM_TWIPS);
    EXPECT_EQ(SetMapMode(canvas.dc(), 9), 0);
    // The refused mode 9 has left MM_TEXT in force, where one unit is one pixel.
    EXPECT_EQ(GetViewportExt(canvas.dc()), static_cast<DWORD>(MAKELONG(1, 1)));
}

TEST_F(Lines, OriginsAndExtentsAnswerTheirOldValuesAndRoundToTheNearest) {
    Canvas canvas(4, 4, '.');
    HDC dc = canvas.dc();
    SetMapMode(dc, MM_ANISOTROPIC);
    // Each setter answers the value it replaces, both numbers packed into one DWORD; the extents
    // start at (1,1) and the origins at (0,0).
    EXPECT_EQ(SetWindowExt(dc, 3, -4), static_cast<DWORD>(MAKELONG(1, 1)));
    EXPECT_EQ(SetViewportExt(dc, 2, 6), static_cast<DWORD>(MAKELONG(1, 1)));
    EXPECT_EQ(SetWindowOrg(dc, 10, 20), 0u);
    EXPECT_EQ(SetViewportOrg(dc, -7, 300), 0u);
    EXPECT_EQ(OffsetWindowOrg(dc, 1, -1), static_cast<DWORD>(MAKELONG(10, 20)));
    EXPECT_EQ(OffsetViewportOrg(dc, 2, 2), static_cast<DWORD>(MAKELONG(-7, 300)));
    EXPECT_EQ(GetWindowOrg(dc), static_cast<DWORD>(MAKELONG(11, 19)));
    EXPECT_EQ(GetViewportOrg(dc), static_cast<DWORD>(MAKELONG(-5, 302)));
    // x: (l - 11) * 2 / 3 - 5;  y: (l - 19) * 6 / -4 + 302, halves away from zero
    struct Case {
        // The y of the second and fourth cases falls on a half: 1 * 6 / -4 = -1.5 goes to -2 and
        // gives 300, while -1 * 6 / -4 = 1.5 goes to 2 and gives 304. Rounding up or down
        // throughout would miss one of them.
        int16_t lx, ly, dx, dy;
    } cases[] = {{11, 19, -5, 302}, {12, 20, -4, 300}, {13, 21, -4, 299},
                 {10, 18, -6, 304}, {9, 17, -6, 305},  {14, 23, -3, 296}};
    for (const Case& c : cases) {
        POINT p{c.lx, c.ly};
        LPtoDP(dc, &p, 1);
        EXPECT_EQ(p.x, c.dx) << c.lx;
        EXPECT_EQ(p.y, c.dy) << c.ly;
    }
    // The inverse of the last case: (-3 + 5) * 3 / 2 + 11 = 14 and (296 - 302) * -4 / 6 + 19 = 23,
    // both without a remainder.
    POINT back{-3, 296};
    DPtoLP(dc, &back, 1);
    EXPECT_EQ(back.x, 14);
    EXPECT_EQ(back.y, 23);
    // A zero extent is refused and changes nothing.
    EXPECT_EQ(SetWindowExt(dc, 0, 5), 0u);
    EXPECT_EQ(SetViewportExt(dc, 5, 0), 0u);
    EXPECT_EQ(GetWindowExt(dc), static_cast<DWORD>(MAKELONG(3, -4)));
    EXPECT_FALSE(LPtoDP(dc, nullptr, 1));
    EXPECT_FALSE(LPtoDP(dc, &back, -1));
}

TEST_F(Lines, IsotropicModeShrinksTheLargerViewportScale) {
    Canvas canvas(4, 4, '.');
    HDC dc = canvas.dc();
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowExt(dc, 1000, 1000);
    // The scales would be 0.4 and 0.2. The larger one is reduced to the smaller, so x shrinks from
    // 400 to 200, and y keeps its sign.
    SetViewportExt(dc, 400, -200);
    EXPECT_EQ(GetViewportExt(dc), static_cast<DWORD>(MAKELONG(200, -200)));
    SetViewportExt(dc, 90, 300);
    EXPECT_EQ(GetViewportExt(dc), static_cast<DWORD>(MAKELONG(90, 90)));
    // Changing the window extent adjusts the viewport again: 90 / 300 is 0.3 and 90 / 100 is 0.9,
    // so y is reduced to 0.3 * 100 = 30.
    SetWindowExt(dc, 300, 100); // the units stay square: y follows x
    EXPECT_EQ(GetViewportExt(dc), static_cast<DWORD>(MAKELONG(90, 30)));
    POINT p{300, 100};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 90);
    EXPECT_EQ(p.y, 30);
}

TEST_F(Lines, DrawingAndTextGoThroughTheMapping) {
    Canvas canvas(12, 8, '.');
    Ink ink(canvas);
    SetMapMode(canvas.dc(), MM_ANISOTROPIC);
    SetWindowExt(canvas.dc(), 1, -1); // y up, doubled
    SetViewportExt(canvas.dc(), 2, 2);
    // With the origin at row 8, a logical point (x, y) lands on device (2x, 8 - 2y). The pen has
    // width 0 and stays one pixel wide even though the coordinates are doubled.
    SetViewportOrg(canvas.dc(), 0, 8);
    Rectangle(canvas.dc(), 0, 1, 3, 4); // device (0, 0) .. (6, 6)
    MoveTo(canvas.dc(), 3, 0);
    LineTo(canvas.dc(), 6, 0); // device row 8: outside; from (6, 8) to (12, 8)
    MoveTo(canvas.dc(), 3, 1);
    LineTo(canvas.dc(), 6, 1); // device row 6, x 6 .. 11
    // The top is larger than the bottom because y counts upwards; after mapping the box is the
    // right way up. Its black pixels have no letter and appear as '?' in the picture.
    RECT r{4, 4, 5, 3};
    FillRect(canvas.dc(), &r, GetStockObject(BLACK_BRUSH)); // device (8, 0) .. (10, 2)
    EXPECT_EQ(canvas.picture(),
              (Picture{"######..??..", "#oooo#..??..", "#oooo#......", "#oooo#......",
                       "#oooo#......", "######......", "......######", "............"}));
    Canvas text(24, 20, '.');
    SetTextColor(text.dc(), kInk);
    SetBkMode(text.dc(), TRANSPARENT);
    // A window origin of (-3,-2) moves everything 3 to the right and 2 down.
    SetWindowOrg(text.dc(), -3, -2);
    TextOut(text.dc(), 0, 0, "|", 1); // the cell's corner at device (3, 2)
    const Pixels ink_pixels = pixels_of(text.picture(), '#');
    ASSERT_FALSE(ink_pixels.empty());
    // Starts beyond the 24 x 20 canvas, so the first pixel found replaces it.
    int min_x = 99, min_y = 99;
    for (auto [x, y] : ink_pixels) min_x = std::min(min_x, x), min_y = std::min(min_y, y);
    Canvas plain(24, 20, '.');
    SetTextColor(plain.dc(), kInk);
    SetBkMode(plain.dc(), TRANSPARENT);
    TextOut(plain.dc(), 0, 0, "|", 1);
    int px = 99, py = 99;
    for (auto [x, y] : pixels_of(plain.picture(), '#')) px = std::min(px, x), py = std::min(py, y);
    // Comparing with the same character drawn unmoved cancels out the space the font leaves round
    // it, so the test does not depend on the glyph's shape.
    EXPECT_EQ(min_x - px, 3);
    EXPECT_EQ(min_y - py, 2);
}

TEST_F(Lines, SaveDcAndRestoreDcKeepObjectsModesAndMapping) {
    Canvas canvas(4, 4, '.');
    HDC dc = canvas.dc();
    HPEN pen = CreatePen(PS_DASH, 1, kInk);
    SelectObject(dc, pen);
    SetROP2(dc, R2_XORPEN);
    SetMapMode(dc, MM_LOMETRIC);
    MoveTo(dc, 5, 6);
    const int16_t first = SaveDC(dc);
    // Saved states are numbered from 1, and that number is what RestoreDC takes to go back to a
    // certain state.
    EXPECT_EQ(first, 1);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    EXPECT_FALSE(DeleteObject(pen)) << "a saved state still holds it";
    SetROP2(dc, R2_NOT);
    SetMapMode(dc, MM_TEXT);
    SetBkMode(dc, TRANSPARENT);
    MoveTo(dc, 1, 1);
    EXPECT_EQ(SaveDC(dc), 2);
    SetMapMode(dc, MM_TWIPS);
    // -1 stands for the latest state, the second, which was saved under MM_TEXT. The first one
    // remains for the call by number below.
    EXPECT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    EXPECT_TRUE(RestoreDC(dc, first));
    EXPECT_EQ(GetROP2(dc), R2_XORPEN);
    EXPECT_EQ(GetMapMode(dc), MM_LOMETRIC);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetCurrentPosition(dc), static_cast<DWORD>(MAKELONG(5, 6)));
    // Selecting another pen answers the one in force, which proves that the restore brought the
    // dashed pen back; after this nothing holds it and it can be deleted.
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), pen);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(RestoreDC(dc, 1)) << "nothing is saved any more";
    EXPECT_FALSE(RestoreDC(dc, 0));
    // A saved state given up with its context frees what it held.
    HPEN held = CreatePen(PS_SOLID, 1, kInk);
    HDC other = CreateCompatibleDC(0);
    SelectObject(other, held);
    SaveDC(other);
    SelectObject(other, GetStockObject(BLACK_PEN));
    EXPECT_FALSE(DeleteObject(held));
    // Deleting the context also gives up its saved state, the only thing still holding the pen, so
    // the deletion refused above now succeeds.
    DeleteDC(other);
    EXPECT_TRUE(DeleteObject(held));
    EXPECT_EQ(wsim_counters().pens, 0);
}

// ---- bad input

TEST_F(Lines, ABadContextIsRefusedEverywhere) {
    HDC gone = CreateCompatibleDC(0);
    DeleteDC(gone);
    const POINT points[] = {{0, 0}, {5, 5}, {0, 5}};
    const int counts[] = {3};
    RECT r{0, 0, 2, 2};
    // Three kinds of bad handle: one that was valid until it was deleted, the null handle, and an
    // arbitrary number. The calls must answer each with their failure value.
    for (HDC dc : {gone, static_cast<HDC>(0), static_cast<HDC>(0x7777)}) {
        EXPECT_EQ(MoveTo(dc, 1, 1), 0u);
        EXPECT_FALSE(LineTo(dc, 2, 2));
        EXPECT_FALSE(Polyline(dc, points, 3));
        EXPECT_FALSE(Rectangle(dc, 0, 0, 2, 2));
        EXPECT_FALSE(Ellipse(dc, 0, 0, 2, 2));
        EXPECT_FALSE(RoundRect(dc, 0, 0, 2, 2, 1, 1));
        EXPECT_FALSE(Polygon(dc, points, 3));
        EXPECT_FALSE(PolyPolygon(dc, points, counts, 1));
        EXPECT_FALSE(Arc(dc, 0, 0, 2, 2, 0, 0, 0, 0));
        EXPECT_FALSE(Pie(dc, 0, 0, 2, 2, 0, 0, 0, 0));
        EXPECT_FALSE(Chord(dc, 0, 0, 2, 2, 0, 0, 0, 0));
        EXPECT_FALSE(PatBlt(dc, 0, 0, 2, 2, PATCOPY));
        EXPECT_EQ(FillRect(dc, &r, GetStockObject(BLACK_BRUSH)), 0);
        EXPECT_EQ(FrameRect(dc, &r, GetStockObject(BLACK_BRUSH)), 0);
        EXPECT_FALSE(InvertRect(dc, &r));
        EXPECT_EQ(SetROP2(dc, R2_NOT), 0);
        EXPECT_EQ(SetMapMode(dc, MM_TEXT), 0);
        EXPECT_EQ(SetWindowOrg(dc, 1, 1), 0u);
        EXPECT_EQ(SetViewportExt(dc, 1, 1), 0u);
        EXPECT_EQ(SaveDC(dc), 0);
        EXPECT_FALSE(RestoreDC(dc, -1));
        EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), 0);
    }
    // A new memory context is valid, but it must have a real bitmap selected before anything can
    // be drawn.
    HDC fresh = CreateCompatibleDC(0);
    EXPECT_FALSE(LineTo(fresh, 1, 1)) << "the default bitmap cannot be drawn on";
    DeleteDC(fresh);
    EXPECT_EQ(wsim_counters().memory_dcs, 0);
}

TEST_F(Lines, ShapesAtTheEndsOfSixteenBitsAreClipped) {
    Canvas canvas(6, 4, '.');
    Ink ink(canvas);
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    EXPECT_TRUE(Rectangle(canvas.dc(), -32768, -32768, 32767, 32767));
    EXPECT_EQ(pixels_of(canvas.picture(), 'o').size(), 24u);
    SelectObject(canvas.dc(), ink.pen());
    // The outline lies tens of thousands of pixels away, so the small canvas sees only the fill.
    EXPECT_TRUE(Ellipse(canvas.dc(), -32768, -32768, 32767, 32767));
    EXPECT_EQ(pixels_of(canvas.picture(), 'o').size(), 24u) << "the middle of a huge ellipse";
    EXPECT_TRUE(Pie(canvas.dc(), -32768, -32768, 32767, 32767, 32767, 0, 0, -32768));
    const POINT far_points[] = {{-32768, -32768}, {32767, -32768}, {32767, 32767}};
    EXPECT_TRUE(Polygon(canvas.dc(), far_points, 3));
    SetMapMode(canvas.dc(), MM_ANISOTROPIC);
    SetWindowExt(canvas.dc(), 1, 1);
    // A coordinate of 30000 becomes 30000 * 32767 = 983010000 device pixels, which needs 32 bits.
    // These calls check only that the drawing is accepted.
    SetViewportExt(canvas.dc(), 32767, 32767); // every logical unit far beyond 16 bits
    EXPECT_TRUE(Rectangle(canvas.dc(), 0, 0, 30000, 30000));
    EXPECT_TRUE(LineTo(canvas.dc(), -30000, 30000));

    // The widest pen, along a line far longer than the canvas, covers it all.
    Canvas wide(6, 4, '.');
    // The pen reaches more than 16000 pixels to either side of row 2, so the four rows of the
    // canvas are covered completely.
    HPEN huge = CreatePen(PS_SOLID, 32767, kInk);
    HGDIOBJ old = SelectObject(wide.dc(), huge);
    MoveTo(wide.dc(), -32768, 2);
    EXPECT_TRUE(LineTo(wide.dc(), 32767, 2));
    EXPECT_EQ(pixels_of(wide.picture(), '#').size(), 24u);
    SelectObject(wide.dc(), old);
    DeleteObject(huge);
}

// A brush made from a bitmap's top-left 8 x 8 pixels repeats them from the
// context's origin; a new brush origin takes effect only at the selection
// after UnrealizeObject.
TEST_F(Lines, PatternBrushesRepeatTheBitmapFromTheBrushOrigin) {
    // One bit a pixel, rows of a word: a different bit set in each row.
    const uint8_t rows[8][2] = {{0x80, 0}, {0x40, 0}, {0x20, 0}, {0x10, 0},
                                {0x08, 0}, {0x04, 0}, {0x02, 0}, {0x01, 0}};
    // Each row is two bytes long, of which only the first holds pixels; the second fills the row
    // up to a word.
    HBITMAP mono = CreateBitmap(8, 8, 1, 1, rows);
    ASSERT_NE(mono, 0);
    // The highest bit is the leftmost pixel. Masking with 7 also wraps negative coordinates, which
    // occur once the origin moves: -3 & 7 is 5.
    auto pattern = [&](int x, int y) { return (rows[y & 7][0] >> (7 - (x & 7))) & 1; };
    HBITMAP canvas = CreateBitmap(16, 16, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old_bitmap = SelectObject(dc, canvas);
    // Compares the whole bitmap with the pattern laid out from the given origin, set bits white
    // and the others black. Returns an empty string on a match, otherwise the place of the first
    // pixel that differs, so that a failure names it.
    auto painted = [&](POINT origin) {
        std::vector<uint32_t> out(16 * 16);
        GetBitmapBits(canvas, static_cast<LONG>(out.size() * 4), out.data());
        std::string fault;
        // The break below leaves only the inner loop; the test of fault here ends the outer one.
        for (int y = 0; y < 16 && fault.empty(); ++y)
            for (int x = 0; x < 16; ++x) {
                const uint32_t want = pattern(x - origin.x, y - origin.y) ? 0xFFFFFF : 0;
                if ((out[static_cast<size_t>(y * 16 + x)] & 0xFFFFFF) != want) {
                    // Appended, not "(" + ...: GCC 12's -O3 warns on that (-Wrestrict).
                    fault = "(";
                    fault += std::to_string(x) + ", " + std::to_string(y) + ")";
                    break;
                }
            }
        return fault;
    };
    HBRUSH brush = CreatePatternBrush(mono);
    ASSERT_NE(brush, 0);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    ASSERT_TRUE(PatBlt(dc, 0, 0, 16, 16, PATCOPY));
    EXPECT_EQ(painted(POINT{0, 0}), "");

    EXPECT_EQ(SetBrushOrg(dc, 3, 2), 0u);
    EXPECT_EQ(GetBrushOrg(dc), MAKELONG(3, 2));
    SelectObject(dc, old_brush);
    SelectObject(dc, brush); // still realized at (0, 0)
    PatBlt(dc, 0, 0, 16, 16, PATCOPY);
    EXPECT_EQ(painted(POINT{0, 0}), "") << "the origin waits for UnrealizeObject";
    SelectObject(dc, old_brush);
    EXPECT_TRUE(UnrealizeObject(brush));
    SelectObject(dc, brush);
    PatBlt(dc, 0, 0, 16, 16, PATCOPY);
    // Pixel (3,2) now shows the pattern's top-left bit.
    EXPECT_EQ(painted(POINT{3, 2}), "");

    // The same through CreateBrushIndirect; a bitmap smaller than 8 x 8 makes none.
    LOGBRUSH lb{BS_PATTERN, 0, static_cast<int16_t>(mono)};
    HBRUSH indirect = CreateBrushIndirect(&lb);
    EXPECT_NE(indirect, 0);
    HBITMAP small = CreateBitmap(4, 4, 1, 1, rows);
    EXPECT_EQ(CreatePatternBrush(small), 0);
    EXPECT_EQ(CreatePatternBrush(0), 0);
    EXPECT_FALSE(UnrealizeObject(0));

    // Brush and bitmap leave the context before the loop deletes them.
    SelectObject(dc, old_brush);
    SelectObject(dc, old_bitmap);
    for (HGDIOBJ o :
         {HGDIOBJ(brush), HGDIOBJ(indirect), HGDIOBJ(mono), HGDIOBJ(small), HGDIOBJ(canvas)})
        DeleteObject(o);
    DeleteDC(dc);
}

} // namespace
