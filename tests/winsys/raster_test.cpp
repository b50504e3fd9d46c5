// Monochrome bitmaps, every raster operation, monochrome and colour meeting,
// and stretching.
#include "gdi_pictures.h"

#include <gtest/gtest.h>

#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using pictures::Canvas;
using pictures::Picture;

namespace {

// Each test starts from a fresh 640x480 desktop, so bitmaps left by one test do not disturb the
// counters another test checks, and the stretch over the whole screen can rely on the size.
class Raster : public ::testing::Test {
  protected:
    void SetUp() override { wsim_reset(640, 480); }
};

// A bitmap of any format in its own memory context.
class Held {
  public:
    // The bitmap is made before the context because members are initialised in declaration order.
    // The handle that SelectObject returns is kept for the destructor to put back.
    Held(int16_t width, int16_t height, UINT bits, const void* data = nullptr)
        : bitmap_(CreateBitmap(width, height, 1, bits, data)), dc_(CreateCompatibleDC(0)) {
        previous_ = SelectObject(dc_, bitmap_);
    }
    // The order matters: the context gets its earlier bitmap back first, so the held one is no
    // longer selected anywhere when DeleteObject is called on it.
    ~Held() {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    // A copy would own the same two handles and delete them a second time.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    // The size comes from the stored row width, so padding is included: a monochrome bitmap of
    // 10x2 gives 2 * 2 = 4 bytes.
    std::vector<uint8_t> bytes() const {
        BITMAP info{};
        GetObject(bitmap_, sizeof info, &info);
        std::vector<uint8_t> out(static_cast<size_t>(info.bmWidthBytes) * info.bmHeight);
        GetBitmapBits(bitmap_, static_cast<LONG>(out.size()), out.data());
        return out;
    }
    // Meant for 32-bit bitmaps, where four bytes make one pixel. The values read as 0xRRGGBB,
    // while a COLORREF has red in its low byte, so RGB(1, 2, 3) appears here as 0x010203.
    std::vector<uint32_t> pixels() const {
        std::vector<uint8_t> b = bytes();
        std::vector<uint32_t> out(b.size() / 4);
        std::memcpy(out.data(), b.data(), out.size() * 4);
        return out;
    }

  private:
    HBITMAP bitmap_;
    HDC dc_;
    HGDIOBJ previous_ = 0;
};

// ---- monochrome bitmaps

TEST_F(Raster, MonochromeRowsAreWordAligned) {
    // A row takes whole 16-bit words: 17 pixels need two words, or 4 bytes, and 33 need three, or
    // 6 bytes.
    struct Case {
        int16_t width;
        int16_t row_bytes;
    } cases[] = {{1, 2}, {8, 2}, {16, 2}, {17, 4}, {33, 6}};
    for (const Case& c : cases) {
        HBITMAP bitmap = CreateBitmap(c.width, 3, 1, 1, nullptr);
        BITMAP info{};
        ASSERT_EQ(GetObject(bitmap, sizeof info, &info), static_cast<int16_t>(sizeof info));
        EXPECT_EQ(info.bmWidthBytes, c.row_bytes) << c.width;
        EXPECT_EQ(info.bmBitsPixel, 1);
        EXPECT_EQ(info.bmPlanes, 1);
        // The buffer is larger than the biggest bitmap here (18 bytes), so the returned count has
        // to be the bitmap's own size and not the 64 asked for.
        std::vector<uint8_t> out(64, 0xEE);
        EXPECT_EQ(GetBitmapBits(bitmap, 64, out.data()), c.row_bytes * 3) << c.width;
        DeleteObject(bitmap);
    }
}

TEST_F(Raster, MonochromeBitsReadBackAndShowAsBlackAndWhite) {
    // 10 pixels a row: two bytes, the last six bits padding.
    const uint8_t bits[] = {0xA5, 0xC0, 0x0F, 0x40};
    // The highest bit is the leftmost pixel. 0xA5 is 10100101, so pixel 0 is white and pixel 1
    // black; in the second row 0x0F makes pixel 4 the first white one, and 0x40 sets pixel 9 but
    // not 8.
    Held held(10, 2, 1, bits);
    const uint8_t expected[] = {0xA5, 0xC0, 0x0F, 0x40};
    EXPECT_EQ(held.bytes(), std::vector<uint8_t>(expected, expected + 4));
    EXPECT_EQ(GetPixel(held.dc(), 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(held.dc(), 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(held.dc(), 9, 0), RGB(255, 255, 255)); // bit 6 of 0xC0
    EXPECT_EQ(GetPixel(held.dc(), 4, 1), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(held.dc(), 9, 1), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(held.dc(), 8, 1), RGB(0, 0, 0));

    const uint8_t half[] = {0xFF};
    // A short write replaces the bytes given and keeps the rest, so 0xA5 turns into 0xFF and the
    // other three bytes stay.
    EXPECT_EQ(SetBitmapBits(held.bitmap(), 1, half), 1); // the first eight pixels only
    EXPECT_EQ(held.bytes(), (std::vector<uint8_t>{0xFF, 0xC0, 0x0F, 0x40}));
}

TEST_F(Raster, ColoursDrawnOnMonochromeBecomeTheNearerOfBlackAndWhite) {
    Held held(16, 1, 1);
    // The two greys pin the threshold: 128 is nearer to 255 and turns white, 127 is nearer to 0
    // and turns black. Pure red is at full strength in one channel but still nearer to black.
    struct Case {
        COLORREF colour;
        bool white;
    } cases[] = {{RGB(255, 255, 255), true}, {RGB(200, 180, 160), true},
                 {RGB(128, 128, 128), true}, {RGB(127, 127, 127), false},
                 {RGB(255, 0, 0), false},    {RGB(0, 0, 0), false}};
    int16_t x = 0;
    for (const Case& c : cases) {
        HBRUSH brush = CreateSolidBrush(c.colour);
        // Each colour gets a rectangle one pixel wide at x, and SetPixel repeats it at x + 8. Six
        // cases therefore use columns 0 to 5 and 8 to 13 of the 16.
        RECT r{x, 0, static_cast<int16_t>(x + 1), 1};
        FillRect(held.dc(), &r, brush);
        DeleteObject(brush);
        EXPECT_EQ(GetPixel(held.dc(), x, 0), c.white ? RGB(255, 255, 255) : 0u)
            << std::hex << c.colour;
        // SetPixel returns the colour actually stored, black or white, and not the one asked for.
        EXPECT_EQ(SetPixel(held.dc(), static_cast<int16_t>(x + 8), 0, c.colour),
                  c.white ? RGB(255, 255, 255) : 0u);
        ++x;
    }
}

TEST_F(Raster, CompatibleBitmapsTakeTheContextsFormat) {
    HDC fresh = CreateCompatibleDC(0);
    HBITMAP from_fresh = CreateCompatibleBitmap(fresh, 4, 4);
    Held colour(2, 2, 32);
    HBITMAP from_colour = CreateCompatibleBitmap(colour.dc(), 4, 4);
    HDC screen = GetDC(0);
    HBITMAP from_screen = CreateCompatibleBitmap(screen, 4, 4);
    BITMAP info{};
    GetObject(from_fresh, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1) << "a fresh memory context holds a monochrome bitmap";
    GetObject(from_colour, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 32);
    GetObject(from_screen, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 32);
    // A null context and an empty size both give a null handle.
    EXPECT_EQ(CreateCompatibleBitmap(0, 4, 4), 0);
    EXPECT_EQ(CreateCompatibleBitmap(fresh, 0, 0), 0);
    ReleaseDC(0, screen);
    DeleteDC(fresh);
    EXPECT_EQ(CreateCompatibleBitmap(fresh, 4, 4), 0) << "a deleted context";
    DeleteObject(from_fresh);
    DeleteObject(from_colour);
    DeleteObject(from_screen);
    // The three compatible bitmaps are deleted by now, so a count of one also shows that the
    // refused calls left no bitmap behind.
    EXPECT_EQ(wsim_counters().bitmaps, 1); // colour's own
}

// ---- raster operations

// Result bit b of a raster operation is bit (P_b*4 + S_b*2 + D_b) of its
// table: read bit by bit here, independent of how the engine combines them.
uint32_t by_table(uint8_t table, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t out = 0;
    // Stops at bit 23, so the top byte of the result is zero like that of the pixels it is
    // compared with.
    for (int b = 0; b < 24; ++b) {
        // With P = 1, S = 0 and D = 1 the index is 5. In table 0x5A bit 5 is clear, which agrees
        // with P XOR D giving 0.
        const int index = (((p >> b) & 1) << 2) | (((s >> b) & 1) << 1) | ((d >> b) & 1);
        out |= static_cast<uint32_t>((table >> index) & 1) << b;
    }
    return out;
}

TEST_F(Raster, EveryOneOfTheTwoHundredFiftySixOperationsFollowsItsTable) {
    // 12 pixels: the vector body and the tail both run.  The first pixel
    // holds the three inputs' own tables, so that it shows the table itself.
    uint32_t dst_bits[12], src_bits[12];
    for (uint32_t i = 0; i < 12; ++i) {
        dst_bits[i] = (0x9E3779u * (i + 1)) & 0xFFFFFF;
        src_bits[i] = (0x5BD1E9u * (i + 3)) & 0xFFFFFF;
    }
    // Together with the pattern 0xF0, these bytes make the index at bit b equal to b. At bit 5,
    // 0xF0 has 1, 0xCC has 0 and 0xAA has 1, giving 4 + 0 + 1 = 5. Each byte of the result is then
    // the operation number itself, so 0x66 yields 0x666666.
    dst_bits[0] = 0xAAAAAA;
    src_bits[0] = 0xCCCCCC;
    const uint32_t pattern = 0xF0F0F0;
    const uint32_t other_pattern = 0x3C96A5;
    Held src(12, 1, 32, src_bits);
    for (int r = 0; r < 256; ++r) {
        for (uint32_t p : {pattern, other_pattern}) {
            // The destination is made anew for each pass because the operation overwrites it and
            // is also one of its inputs. The source is read and can be shared.
            Held dst(12, 1, 32, dst_bits);
            // RGB() takes red first, so the high byte of p goes in as red and the brush's pixel
            // value equals p.
            HBRUSH brush = CreateSolidBrush(RGB(p >> 16, (p >> 8) & 0xFF, p & 0xFF));
            HGDIOBJ old = SelectObject(dst.dc(), brush);
            // The low word (how the old system encoded the operation) is not read.
            const DWORD rop = static_cast<DWORD>(r) << 16 | 0x1234;
            ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 12, 1, src.dc(), 0, 0, rop)) << r;
            const std::vector<uint32_t> out = dst.pixels();
            for (int i = 0; i < 12; ++i)
                ASSERT_EQ(out[i], by_table(static_cast<uint8_t>(r), p, src_bits[i], dst_bits[i]))
                    << "operation 0x" << std::hex << r << " pattern " << p << " @" << std::dec << i;
            // The shortcut check holds for the 0xF0 pattern alone, since the other pattern does
            // not complete the table's columns.
            if (p == pattern) {
                EXPECT_EQ(out[0], 0x010101u * static_cast<uint32_t>(r));
            }
            // The old brush goes back before the new one is deleted, so a selected brush is never
            // the one being deleted.
            SelectObject(dst.dc(), old);
            DeleteObject(brush);
        }
    }
}

TEST_F(Raster, TheNamedOperationsAreTheirTables) {
    struct Case {
        DWORD rop;
        uint8_t table;
    } cases[] = {{SRCCOPY, 0xCC},    {SRCPAINT, 0xEE},   {SRCAND, 0x88},      {SRCINVERT, 0x66},
                 {SRCERASE, 0x44},   {NOTSRCCOPY, 0x33}, {NOTSRCERASE, 0x11}, {MERGECOPY, 0xC0},
                 {MERGEPAINT, 0xBB}, {PATCOPY, 0xF0},    {PATPAINT, 0xFB},    {PATINVERT, 0x5A},
                 {DSTINVERT, 0x55},  {BLACKNESS, 0x00},  {WHITENESS, 0xFF}};
    // The table sits in bits 16 to 23, the same place the test above puts r. SRCCOPY is 0x00CC0020
    // and gives 0xCC.
    for (const Case& c : cases) EXPECT_EQ((c.rop >> 16) & 0xFF, c.table) << std::hex << c.rop;
}

TEST_F(Raster, OperationsWithinOneBitmapReadAsThroughABuffer) {
    // SRCINVERT of a row onto itself moved one pixel: each result is the XOR
    // of the pixel and its original left neighbour.
    const uint32_t two_rows[12] = {1, 2, 4, 8, 16, 32, 1, 2, 4, 8, 16, 32};
    Held held(6, 2, 32, two_rows);
    // Working in place from left to right would feed results back in: pixel 1 becomes 2 ^ 1 = 3,
    // and pixel 2 would then be 4 ^ 3 = 7 instead of 4 ^ 2 = 6.
    ASSERT_TRUE(BitBlt(held.dc(), 1, 0, 5, 2, held.dc(), 0, 0, SRCINVERT));
    EXPECT_EQ(held.pixels(), (std::vector<uint32_t>{1, 3, 6, 12, 24, 48, 1, 3, 6, 12, 24, 48}));
    // Down one row: the second row takes the first's original pixels.
    SetBitmapBits(held.bitmap(), sizeof two_rows, two_rows);
    ASSERT_TRUE(BitBlt(held.dc(), 0, 1, 6, 1, held.dc(), 0, 0, SRCPAINT));
    EXPECT_EQ(held.pixels(), (std::vector<uint32_t>{1, 2, 4, 8, 16, 32, 1, 2, 4, 8, 16, 32}));
}

// ---- monochrome and colour meeting

TEST_F(Raster, MonochromeToColourTakesTextColourForZeroAndBackgroundForOne) {
    // 0xB0 is 10110000, of which the bitmap's four pixels use the first four bits. The second byte
    // is row padding.
    const uint8_t bits[] = {0xB0, 0x00}; // 1 0 1 1
    Held mono(4, 1, 1, bits);
    Held colour(4, 1, 32);
    SetTextColor(colour.dc(), RGB(0x11, 0x22, 0x33));
    SetBkColor(colour.dc(), RGB(0xAA, 0xBB, 0xCC));
    SetTextColor(mono.dc(), RGB(0xFF, 0, 0)); // the source's colours play no part
    SetBkColor(mono.dc(), RGB(0, 0xFF, 0));
    ASSERT_TRUE(BitBlt(colour.dc(), 0, 0, 4, 1, mono.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(colour.pixels(), (std::vector<uint32_t>{0xAABBCC, 0x112233, 0xAABBCC, 0xAABBCC}));
    // Through a raster operation other than a copy as well.
    const uint32_t white[4] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    SetBitmapBits(colour.bitmap(), sizeof white, white);
    // White AND a colour is that colour, so the result matches the copy above. That requires the
    // bits to be turned into the two colours before the operation is applied.
    ASSERT_TRUE(BitBlt(colour.dc(), 0, 0, 4, 1, mono.dc(), 0, 0, SRCAND));
    EXPECT_EQ(colour.pixels(), (std::vector<uint32_t>{0xAABBCC, 0x112233, 0xAABBCC, 0xAABBCC}));
}

// The match with the source's background is exact, not by nearness: 0x102031 differs by one and
// becomes black, and so does 0xFFFFFF, although it is white itself.
TEST_F(Raster, ColourToMonochromeMakesTheSourcesBackgroundWhite) {
    const uint32_t bits[5] = {0x102030, 0xFFFFFF, 0x102030, 0x000000, 0x102031};
    Held colour(5, 1, 32, bits);
    Held mono(5, 1, 1);
    SetBkColor(colour.dc(), RGB(0x10, 0x20, 0x30));
    SetBkColor(mono.dc(), RGB(0xFF, 0xFF, 0xFF)); // the destination's play no part
    ASSERT_TRUE(BitBlt(mono.dc(), 0, 0, 5, 1, colour.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(mono.bytes(), (std::vector<uint8_t>{0xA0, 0x00})); // 1 0 1 0 0
    ASSERT_TRUE(BitBlt(mono.dc(), 0, 0, 5, 1, colour.dc(), 0, 0, NOTSRCCOPY));
    // The five pixels 10100 invert to 01011, which is 0x58. The padding bits stay zero; had they
    // been inverted too, the byte would be 0x5F.
    EXPECT_EQ(mono.bytes(), (std::vector<uint8_t>{0x58, 0x00}));
}

TEST_F(Raster, MonochromeToMonochromeCopiesBits) {
    const uint8_t bits[] = {0x5A, 0x00, 0xC3, 0x00};
    Held a(8, 2, 1, bits);
    Held b(8, 2, 1);
    // The grey text colour would matter if the bits were translated as for a colour destination.
    // Equal bytes show that they are not.
    SetTextColor(b.dc(), RGB(0x80, 0x80, 0x80));
    ASSERT_TRUE(BitBlt(b.dc(), 0, 0, 8, 2, a.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(b.bytes(), a.bytes());
}

// ---- stretching

class Stretch : public Raster {
  protected:
    // Stretches the whole of a source area at (0, 0) onto a canvas filled with '.', so untouched
    // pixels can be told apart. A canvas size of 0 means the size of the stretch without its sign;
    // mirrored or clipped cases pass their own size and corner.
    static Picture stretched(const Picture& from, int16_t width, int16_t height, int16_t src_w,
                             int16_t src_h, int mode, int16_t at_x = 0, int16_t at_y = 0,
                             int16_t canvas_w = 0, int16_t canvas_h = 0) {
        Canvas src(from);
        Canvas dst(canvas_w ? canvas_w : static_cast<int16_t>(std::abs(width)),
                   canvas_h ? canvas_h : static_cast<int16_t>(std::abs(height)), '.');
        SetStretchBltMode(dst.dc(), static_cast<int16_t>(mode));
        EXPECT_TRUE(
            StretchBlt(dst.dc(), at_x, at_y, width, height, src.dc(), 0, 0, src_w, src_h, SRCCOPY));
        return dst.picture();
    }
};

TEST_F(Stretch, DoublingACheckerboardMakesEachPixelATwoByTwoBlock) {
    // Enlarging merges no pixels, so the mode must make no difference.
    for (int mode : {BLACKONWHITE, WHITEONBLACK, COLORONCOLOR}) {
        const Picture out = stretched({"#o#", "o#o"}, 6, 4, 3, 2, mode);
        EXPECT_EQ(out, (Picture{"##oo##", "##oo##", "oo##oo", "oo##oo"})) << mode;
    }
}

TEST_F(Stretch, ThreeTimesAndOddFactorsCoverEveryPixel) {
    // Column 1 has its centre at 1.5 * 2 / 5 = 0.6 and takes source column 0; column 2 has 2.5 * 2
    // / 5 = 1.0 and takes column 1, hence "aabbb". Row 1 of three reaches 1.5 * 2 / 3 = 1.0, so
    // the lower source row fills two rows.
    const Picture out = stretched({"ab", "cd"}, 5, 3, 2, 2, COLORONCOLOR);
    // Each destination pixel takes the source pixel under its centre.
    EXPECT_EQ(out, (Picture{"aabbb", "ccddd", "ccddd"}));
}

TEST_F(Stretch, OppositeSignsMirror) {
    const Picture source{"abcd", "efgh"};
    // A negative extent runs from the corner given leftwards (upwards).
    EXPECT_EQ(stretched(source, -4, 2, 4, 2, COLORONCOLOR, 3, 0, 4, 2), (Picture{"dcba", "hgfe"}));
    // A height of -2 from y = 1 covers rows 1 and 0, the corner row included, so the first source
    // row lands at the bottom. In the same way a width of -4 starts at x = 3, not 4.
    EXPECT_EQ(stretched(source, 4, -2, 4, 2, COLORONCOLOR, 0, 1, 4, 2), (Picture{"efgh", "abcd"}));
    EXPECT_EQ(stretched(source, -8, -2, 4, 2, COLORONCOLOR, 7, 1, 8, 2),
              (Picture{"hhggffee", "ddccbbaa"}));
    // Mirroring twice is none.
    Canvas src(source);
    Canvas dst(4, 2, '.');
    // Both sides run from column 3 to column 0, so source column 3 lands on destination column 3.
    EXPECT_TRUE(StretchBlt(dst.dc(), 3, 0, -4, 2, src.dc(), 3, 0, -4, 2, SRCCOPY));
    EXPECT_EQ(dst.picture(), source);
}

TEST_F(Stretch, ShrinkingAndsOrsOrDropsTheMergedPixels) {
    // Black 0x00 and white pixels, halved: each destination pixel merges two.
    const uint32_t row[4] = {0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    Held src(4, 1, 32, row);
    struct Case {
        int mode;
        // The first destination pixel merges black and white: BLACKONWHITE ANDs them to black and
        // WHITEONBLACK ORs them to white. COLORONCOLOR keeps the pixel under the centre, 0.5 * 2 =
        // 1.0, which is the white source pixel 1.
        uint32_t first;
    } cases[] = {{BLACKONWHITE, 0x000000}, {WHITEONBLACK, 0xFFFFFF}, {COLORONCOLOR, 0xFFFFFF}};
    for (const Case& c : cases) {
        Held dst(2, 1, 32);
        // Setting a mode returns the previous one, which in a new context is BLACKONWHITE.
        EXPECT_EQ(SetStretchBltMode(dst.dc(), static_cast<int16_t>(c.mode)), BLACKONWHITE);
        EXPECT_EQ(GetStretchBltMode(dst.dc()), c.mode);
        ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 2, 1, src.dc(), 0, 0, 4, 1, SRCCOPY));
        EXPECT_EQ(dst.pixels(), (std::vector<uint32_t>{c.first, 0xFFFFFF})) << c.mode;
    }
    // The mirror image of the case above: a single white pixel beside a black one survives the OR,
    // while the black pair stays black.
    const uint32_t inverse[4] = {0xFFFFFF, 0x000000, 0x000000, 0x000000};
    SetBitmapBits(src.bitmap(), sizeof inverse, inverse);
    Held dst(2, 1, 32);
    SetStretchBltMode(dst.dc(), WHITEONBLACK);
    ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 2, 1, src.dc(), 0, 0, 4, 1, SRCCOPY));
    EXPECT_EQ(dst.pixels(), (std::vector<uint32_t>{0xFFFFFF, 0}));
}

// In the first case the destination starts at column -1 and row 1. Column 0 is already the second
// copy of 'a', giving "abb." with column 3 untouched, and the fourth stretched row falls below the
// canvas, so "cdd." appears once.
TEST_F(Stretch, ClippedToBothContextsTheRestKept) {
    // Off the destination's left and bottom edges, and reading past the source's right.
    EXPECT_EQ(stretched({"ab", "cd"}, 4, 4, 2, 2, COLORONCOLOR, -1, 1, 4, 4),
              (Picture{"....", "abb.", "abb.", "cdd."}));
    // Four source columns are asked for from a picture two wide. At a scale of one, columns 2 and
    // 3 have no source and keep their '.'.
    EXPECT_EQ(stretched({"ab", "cd"}, 4, 2, 4, 2, COLORONCOLOR, 0, 0, 4, 2),
              (Picture{"ab..", "cd.."}));
}

TEST_F(Stretch, WithinOneBitmapTheSourceIsReadAsItWas) {
    Canvas canvas({"ab..."});
    // Columns 0 and 1 spread over columns 1 to 4. Written in place from the left, column 1 would
    // become 'a' before its 'b' was read, and the 'b' would be lost.
    ASSERT_TRUE(StretchBlt(canvas.dc(), 1, 0, 4, 1, canvas.dc(), 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(canvas.picture(), (Picture{"aaabb"}));
}

TEST_F(Stretch, MonochromeStretchedOntoColourTakesTheColours) {
    // The zero bit takes the destination's text colour and the one bit its background, and each
    // then fills two columns.
    const uint8_t bits[] = {0x40, 0x00}; // 0 1
    Held mono(2, 1, 1, bits);
    Held colour(4, 1, 32);
    SetTextColor(colour.dc(), RGB(1, 2, 3));
    SetBkColor(colour.dc(), RGB(4, 5, 6));
    ASSERT_TRUE(StretchBlt(colour.dc(), 0, 0, 4, 1, mono.dc(), 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(colour.pixels(), (std::vector<uint32_t>{0x010203, 0x010203, 0x040506, 0x040506}));
}

TEST_F(Stretch, BadExtentsAndContextsDrawNothing) {
    Canvas src(2, 2, 'x');
    Canvas dst(2, 2, '.');
    const Picture untouched{"..", ".."};
    // The refusals are, in turn, a zero destination width, a zero source height, a null source and
    // an unknown destination. One comparison after them shows that none drew.
    EXPECT_FALSE(StretchBlt(dst.dc(), 0, 0, 0, 2, src.dc(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_FALSE(StretchBlt(dst.dc(), 0, 0, 2, 2, src.dc(), 0, 0, 2, 0, SRCCOPY));
    EXPECT_FALSE(StretchBlt(dst.dc(), 0, 0, 2, 2, 0, 0, 0, 2, 2, SRCCOPY));
    EXPECT_FALSE(StretchBlt(0x7777, 0, 0, 2, 2, src.dc(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(dst.picture(), untouched);
    // A refused mode returns 0 and leaves the current mode in force, as the next line confirms.
    EXPECT_EQ(SetStretchBltMode(dst.dc(), 4), 0) << "an unknown mode";
    EXPECT_EQ(GetStretchBltMode(dst.dc()), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(0, COLORONCOLOR), 0);
}

TEST_F(Stretch, OnePixelFillsTheWholeScreen) {
    const uint32_t one = 0x123456;
    Held src(1, 1, 32, &one);
    HDC screen = GetDC(0);
    ASSERT_TRUE(StretchBlt(screen, 0, 0, 640, 480, src.dc(), 0, 0, 1, 1, SRCCOPY));
    // The two opposite corners catch a stretch that stops one pixel short at this scale.
    for (POINT p : {POINT{0, 0}, POINT{639, 479}, POINT{320, 200}})
        EXPECT_EQ(GetPixel(screen, p.x, p.y), RGB(0x12, 0x34, 0x56));
    ReleaseDC(0, screen);
}

TEST_F(Raster, DeletedOrUnknownObjectsAreRefused) {
    Held src(2, 2, 32);
    HDC gone = CreateCompatibleDC(0);
    DeleteDC(gone);
    // The deleted context is tried as the destination and then as the source, since either one
    // alone must be enough to refuse the call.
    EXPECT_FALSE(BitBlt(gone, 0, 0, 2, 2, src.dc(), 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(src.dc(), 0, 0, 2, 2, gone, 0, 0, SRCCOPY));
    EXPECT_FALSE(StretchBlt(gone, 0, 0, 2, 2, src.dc(), 0, 0, 1, 1, SRCCOPY));
    EXPECT_EQ(SelectObject(src.dc(), 0x7777), 0) << "a bitmap never made";
    HBITMAP deleted = CreateBitmap(2, 2, 1, 1, nullptr);
    DeleteObject(deleted);
    EXPECT_EQ(SelectObject(src.dc(), deleted), 0);
    EXPECT_EQ(GetObject(deleted, sizeof(BITMAP), nullptr), 0);
    uint8_t bytes[4];
    EXPECT_EQ(GetBitmapBits(deleted, 4, bytes), 0);
    EXPECT_EQ(SetBitmapBits(deleted, 4, bytes), 0);
    // A bitmap in one context cannot go into a second.
    HDC second = CreateCompatibleDC(0);
    // The bitmap is still selected in src's own context here, so the second context gets a null
    // handle back.
    EXPECT_EQ(SelectObject(second, src.bitmap()), 0);
    DeleteDC(second);
}

} // namespace
