// Bitmaps, brushes, memory contexts, block transfers, pixels and text.
#include "gdi_pictures.h"
#include "host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>

using pictures::Canvas;
using pictures::Picture;

namespace {

// Resetting before the test body also brings the wsim_counters figures back to zero, so tests can
// compare them with absolute numbers.
class Gdi : public ::testing::Test {
  protected:
    void SetUp() override { wsim_reset(640, 480); }
};

// ---- bitmaps and brushes

TEST_F(Gdi, CreateBitmapTakesOnePlaneOfOneOr32Bits) {
    // Besides one plane of 1 or 32 bits, both sides must be positive and the total size is
    // bounded: 32767x32767 is refused even at one bit, about 134 million bytes, while 2048x1024 at
    // one bit is made.
    struct Case {
        int16_t width, height;
        UINT planes, bits;
        bool made;
    } cases[] = {{4, 3, 1, 32, true},         {4, 3, 1, 24, false},    {4, 3, 1, 1, true},
                 {4, 3, 2, 32, false},        {4, 3, 4, 1, false},     {0, 3, 1, 32, false},
                 {4, -1, 1, 32, false},       {0, 0, 1, 1, false},     {32767, 32767, 1, 32, false},
                 {32767, 32767, 1, 1, false}, {2048, 1024, 1, 1, true}};
    for (const Case& c : cases) {
        HBITMAP bitmap = CreateBitmap(c.width, c.height, c.planes, c.bits, nullptr);
        EXPECT_EQ(bitmap != 0, c.made)
            << c.width << "x" << c.height << " " << c.planes << "/" << c.bits;
        // For the refused rows this passes 0, and the result is deliberately not checked.
        DeleteObject(bitmap);
    }
    // A zero count shows both that the made bitmaps were freed and that the refused ones were not
    // counted.
    EXPECT_EQ(wsim_counters().bitmaps, 0);
}

TEST_F(Gdi, BitmapStartsFromTheGivenBitsOrBlack) {
    const uint32_t bits[6] = {1, 2, 3, 4, 5, 6};
    HBITMAP given = CreateBitmap(3, 2, 1, 32, bits);
    HBITMAP black = CreateBitmap(3, 2, 1, 32, nullptr);
    uint32_t out[6] = {};
    EXPECT_EQ(GetBitmapBits(given, sizeof out, out), 24);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 6), std::vector<uint32_t>(bits, bits + 6));
    // The buffer still holds 1 to 6 from the first read, so the zeros expected next must really
    // come from the second bitmap.
    EXPECT_EQ(GetBitmapBits(black, sizeof out, out), 24);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 6), std::vector<uint32_t>(6, 0));
    EXPECT_EQ(wsim_counters().bitmaps, 2);
    EXPECT_TRUE(DeleteObject(given));
    EXPECT_TRUE(DeleteObject(black));
    // The handle is stale after the first deletion; a second one is refused and must not lower the
    // counter again.
    EXPECT_FALSE(DeleteObject(black));
    EXPECT_EQ(wsim_counters().bitmaps, 0);
}

// The pixels go from {7, 8, 0, 0} after 8 bytes to {7, 8, 9, 10} after the capped copy, and to
// {11, 8, 9, 10} once the last call overwrites the first pixel.
TEST_F(Gdi, BitmapBitsCopyNoMoreThanAsked) {
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    const uint32_t in[5] = {7, 8, 9, 10, 11};
    EXPECT_EQ(SetBitmapBits(bitmap, 8, in), 8);    // first two pixels only
    EXPECT_EQ(SetBitmapBits(bitmap, 100, in), 16); // capped at the bitmap
    EXPECT_EQ(SetBitmapBits(bitmap, 4, &in[4]), 4);
    // The fifth element lies beyond the bitmap's 16 bytes. Its 99 must survive a read that asks
    // for 100, which shows that the cap protects the caller's buffer.
    uint32_t out[5] = {0, 0, 0, 0, 99};
    EXPECT_EQ(GetBitmapBits(bitmap, 100, out), 16);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 5), (std::vector<uint32_t>{11, 8, 9, 10, 99}));
    EXPECT_EQ(GetBitmapBits(bitmap, 0, out), 0);
    EXPECT_EQ(GetBitmapBits(0, 16, out), 0);
    DeleteObject(bitmap);
}

TEST_F(Gdi, GetObjectDescribesABitmap) {
    HBITMAP bitmap = CreateBitmap(5, 3, 1, 32, nullptr);
    BITMAP info{};
    // With no buffer, GetObject answers the size the caller needs to provide.
    EXPECT_EQ(GetObject(bitmap, 0, nullptr), static_cast<int16_t>(sizeof(BITMAP)));
    EXPECT_EQ(GetObject(bitmap, sizeof info, &info), static_cast<int16_t>(sizeof(BITMAP)));
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 3);
    // A row takes 5 pixels * 4 bytes = 20 bytes.
    EXPECT_EQ(info.bmWidthBytes, 20);
    EXPECT_EQ(info.bmPlanes, 1);
    EXPECT_EQ(info.bmBitsPixel, 32);
    BITMAP partial{};
    EXPECT_EQ(GetObject(bitmap, 4, &partial), 4); // type and width only
    EXPECT_EQ(partial.bmWidth, 5);
    // The height lies past the 4 bytes asked for, so it keeps the zero from the initialiser.
    EXPECT_EQ(partial.bmHeight, 0);
    EXPECT_EQ(GetObject(CreateSolidBrush(0), sizeof info, &info), 0);
    EXPECT_EQ(GetObject(0, sizeof info, &info), 0);
    DeleteObject(bitmap);
}

TEST_F(Gdi, SolidBrushTurnsColorrefIntoAPixel) {
    Canvas canvas(2, 1, '.');
    HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(wsim_counters().brushes, 1);
    RECT all{0, 0, 2, 1};
    EXPECT_EQ(FillRect(canvas.dc(), &all, brush), 1);
    // A COLORREF keeps red in its low byte, so this colour is 0x563412 as a number. The stored
    // pixel has red on top; without the swap it would read 0x563412 here.
    EXPECT_EQ(canvas.pixels()[0], 0x123456u);
    // GetPixel swaps the bytes back, so callers see the same COLORREF they painted with.
    EXPECT_EQ(GetPixel(canvas.dc(), 1, 0), RGB(0x12, 0x34, 0x56));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(wsim_counters().brushes, 0);
    EXPECT_EQ(FillRect(canvas.dc(), &all, brush), 0); // deleted brush
}

TEST_F(Gdi, StockBrushesHaveTheirColorsAndOutliveDeleteObject) {
    struct Case {
        int16_t index;
        uint32_t rgb;
    } cases[] = {{WHITE_BRUSH, 0xFFFFFF},
                 {LTGRAY_BRUSH, 0xC0C0C0},
                 {GRAY_BRUSH, 0x808080},
                 {DKGRAY_BRUSH, 0x404040},
                 {BLACK_BRUSH, 0x000000}};
    Canvas canvas(1, 1, '.');
    RECT all{0, 0, 1, 1};
    for (const Case& c : cases) {
        HGDIOBJ brush = GetStockObject(c.index);
        ASSERT_NE(brush, 0) << c.index;
        EXPECT_EQ(GetStockObject(c.index), brush) << "the same object every time";
        EXPECT_EQ(FillRect(canvas.dc(), &all, brush), 1);
        // The expected values need no byte swap because red, green and blue are equal in these
        // greys.
        EXPECT_EQ(canvas.pixels()[0], c.rgb) << c.index;
        EXPECT_TRUE(DeleteObject(brush)) << c.index << ": a no-op, as on the old system";
        EXPECT_EQ(FillRect(canvas.dc(), &all, brush), 1) << c.index;
    }
    // Both indexes lie outside the range of stock objects and yield 0 rather than some
    // neighbouring object.
    EXPECT_EQ(GetStockObject(-1), 0);
    EXPECT_EQ(GetStockObject(9), 0);
    // Stock brushes stay out of the counter, so a test that looks for leaks can use them freely.
    EXPECT_EQ(wsim_counters().brushes, 0);
}

// ---- memory contexts and selection

TEST_F(Gdi, MemoryContextStartsWithABlackOneByOneBitmap) {
    HDC dc = CreateCompatibleDC(0);
    ASSERT_NE(dc, 0);
    EXPECT_EQ(wsim_counters().memory_dcs, 1);
    EXPECT_EQ(GetPixel(dc, 0, 0), 0u);
    // Column 1 is already outside a bitmap one pixel wide, and 0xFFFFFFFF is the answer for an
    // invalid pixel.
    EXPECT_EQ(GetPixel(dc, 1, 0), 0xFFFFFFFFu);
    // The default bitmap is shared by every memory context and stays as it is.
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(255, 255, 255)), 0xFFFFFFFFu);
    EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, 0, 0, 0, WHITENESS));
    EXPECT_EQ(GetPixel(dc, 0, 0), 0u);

    HBITMAP bitmap = CreateBitmap(3, 3, 1, 32, nullptr);
    HGDIOBJ default_bitmap = SelectObject(dc, bitmap);
    BITMAP info{};
    ASSERT_EQ(GetObject(default_bitmap, sizeof info, &info), static_cast<int16_t>(sizeof info));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    // At this point the default bitmap is no longer selected into dc, so the refusal is not the
    // one for a selected object.
    EXPECT_FALSE(DeleteObject(default_bitmap));
    EXPECT_EQ(wsim_counters().bitmaps, 1) << "the default bitmap is not counted";

    // Putting the default back hands over our bitmap again and frees it for the DeleteObject at
    // the end.
    EXPECT_EQ(SelectObject(dc, default_bitmap), bitmap);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(wsim_counters().memory_dcs, 0);
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(Gdi, SelectObjectAnswersWhatItReplaced) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP a = CreateBitmap(1, 1, 1, 32, nullptr);
    HBITMAP b = CreateBitmap(1, 1, 1, 32, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ first = SelectObject(dc, a);
    EXPECT_NE(first, 0);
    EXPECT_EQ(SelectObject(dc, b), a);
    EXPECT_EQ(SelectObject(dc, b), b) << "selecting it again";
    // A fresh context holds the stock white brush. Brushes and bitmaps occupy separate places, so
    // choosing a brush leaves the selected bitmap alone.
    EXPECT_EQ(SelectObject(dc, red), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_BRUSH)), red);
    EXPECT_EQ(SelectObject(dc, 0), 0);
    EXPECT_EQ(SelectObject(dc, dc), 0) << "a context is not selectable";
    EXPECT_EQ(SelectObject(0, a), 0);
    // The answer is still b, so the brush selections and the failed calls in between did not
    // disturb the bitmap.
    EXPECT_EQ(SelectObject(dc, first), b);
    DeleteDC(dc);
    for (HGDIOBJ object : {HGDIOBJ{a}, HGDIOBJ{b}, HGDIOBJ{red}}) EXPECT_TRUE(DeleteObject(object));
}

TEST_F(Gdi, SelectedObjectsCannotBeDeletedUntilDeselected) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(brush));
    // The two old objects go back one by one, because selecting a bitmap releases just the bitmap
    // and selecting a brush just the brush.
    SelectObject(dc, old_bitmap);
    SelectObject(dc, old_brush);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(brush));
    DeleteDC(dc);
}

TEST_F(Gdi, DeletingAContextFreesItsBitmapForDeletion) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    SelectObject(dc, bitmap);
    // The bitmap is still selected here on purpose: DeleteDC has to drop the selection, or the
    // bitmap could not be deleted afterwards.
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(wsim_counters().bitmaps, 0);
}

TEST_F(Gdi, ABitmapIsSelectedIntoOneContextAtATime) {
    HDC first = CreateCompatibleDC(0);
    HDC second = CreateCompatibleDC(first);
    ASSERT_NE(second, 0);
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    HGDIOBJ previous = SelectObject(first, bitmap);
    // The refused selection leaves the second context usable, as the successful one two lines
    // further on shows.
    EXPECT_EQ(SelectObject(second, bitmap), 0);
    SelectObject(first, previous);
    EXPECT_NE(SelectObject(second, bitmap), 0);
    DeleteDC(first);
    DeleteDC(second);
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(Gdi, CreateCompatibleDCRefusesABadContextAndFaults) {
    EXPECT_EQ(CreateCompatibleDC(0x7777), 0);
    // The two numbers let one call through and then fail one. The second creation below therefore
    // answers 0, and the third works again.
    wsim_fail(WSIM_FAULT_CREATE_DC, 1, 1);
    HDC made = CreateCompatibleDC(0);
    EXPECT_NE(made, 0);
    EXPECT_EQ(CreateCompatibleDC(0), 0);
    HDC again = CreateCompatibleDC(0);
    EXPECT_NE(again, 0);
    // Two contexts exist after three attempts, so the failed one was not counted.
    EXPECT_EQ(wsim_counters().memory_dcs, 2);
    DeleteDC(made);
    DeleteDC(again);
}

TEST_F(Gdi, FreshDesktopDropsEveryObject) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    SelectObject(dc, bitmap);
    CreateSolidBrush(0);
    // The reset comes while the bitmap is still selected and nothing has been deleted, so it has
    // to discard objects in use as well.
    wsim_reset(320, 200);
    WsimCounters c = wsim_counters();
    EXPECT_EQ(c.memory_dcs, 0);
    EXPECT_EQ(c.bitmaps, 0);
    EXPECT_EQ(c.brushes, 0);
    // The handle from before the reset must no longer reach a context.
    EXPECT_EQ(GetPixel(dc, 0, 0), 0xFFFFFFFFu);
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_NE(GetStockObject(WHITE_BRUSH), 0);
}

// ---- block transfers

const Picture kSource = {"abc", "def"};

// One block transfer onto a 4x3 canvas of dots. The what text doubles as the generated test name,
// so it has to be unique and made of letters, digits and underscores.
struct ClipCase {
    const char* what;
    int16_t x, y, width, height, src_x, src_y;
    Picture expected;
    // GoogleTest prints a parameter through this operator, so a failure shows the case's name.
    friend std::ostream& operator<<(std::ostream& os, const ClipCase& c) { return os << c.what; }
};

class BitBltClip : public Gdi, public ::testing::WithParamInterface<ClipCase> {};

// Clipping one end must shift the other. In negative_x the block starts at -1, its first column is
// lost, and column 0 receives 'b' instead of 'a'. In negative_source the source starts at (-1,
// -1), so 'a' lands at (1, 1).
TEST_P(BitBltClip, CopiesOnlyWhatBothEndsHold) {
    const ClipCase& c = GetParam();
    Canvas dst(4, 3, '.');
    Canvas src(kSource);
    // Success is expected even when nothing remains to copy, as in source_far_away and empty.
    EXPECT_TRUE(BitBlt(dst.dc(), c.x, c.y, c.width, c.height, src.dc(), c.src_x, c.src_y, SRCCOPY));
    EXPECT_EQ(dst.picture(), c.expected);
    EXPECT_EQ(src.picture(), kSource);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BitBltClip,
    ::testing::Values(ClipCase{"whole", 1, 1, 3, 2, 0, 0, {"....", ".abc", ".def"}},
                      ClipCase{"part", 0, 0, 2, 1, 1, 1, {"ef..", "....", "...."}},
                      ClipCase{"negative_x", -1, 0, 3, 2, 0, 0, {"bc..", "ef..", "...."}},
                      ClipCase{"negative_y", 2, -1, 3, 2, 0, 0, {"..de", "....", "...."}},
                      ClipCase{"negative_both", -2, -1, 3, 2, 0, 0, {"f...", "....", "...."}},
                      ClipCase{"beyond_right", 2, 0, 3, 2, 0, 0, {"..ab", "..de", "...."}},
                      ClipCase{"beyond_bottom", 0, 2, 3, 2, 0, 0, {"....", "....", "abc."}},
                      ClipCase{"beyond_source", 0, 0, 4, 3, 1, 0, {"bc..", "ef..", "...."}},
                      ClipCase{"negative_source", 0, 0, 3, 2, -1, -1, {"....", ".ab.", "...."}},
                      ClipCase{"source_far_away", 0, 0, 3, 2, 5, 0, {"....", "....", "...."}},
                      ClipCase{
                          "far_off_screen", 30000, 30000, 3, 2, 0, 0, {"....", "....", "...."}},
                      ClipCase{"empty", 0, 0, 0, 2, 0, 0, {"....", "....", "...."}}),
    [](const ::testing::TestParamInfo<ClipCase>& p) { return p.param.what; });

// A 3x3 block moved within a 4x4 bitmap. The offsets are at most one pixel, so source and
// destination overlap in each case.
struct OverlapCase {
    const char* what;
    int16_t x, y, src_x, src_y;
    Picture expected;
    friend std::ostream& operator<<(std::ostream& os, const OverlapCase& c) { return os << c.what; }
};

class BitBltOverlap : public Gdi, public ::testing::WithParamInterface<OverlapCase> {};

// The order of copying matters when the ends overlap. For a move to the right, copying from the
// left would smear the first row to "aaaa" instead of "aabc"; for a move down, copying from the
// top would repeat "abc" in the rows below.
TEST_P(BitBltOverlap, CopiesWithinOneBitmapAsThroughABuffer) {
    const OverlapCase& c = GetParam();
    Canvas canvas({"abcd", "efgh", "ijkl", "mnop"});
    EXPECT_TRUE(BitBlt(canvas.dc(), c.x, c.y, 3, 3, canvas.dc(), c.src_x, c.src_y, SRCCOPY));
    EXPECT_EQ(canvas.picture(), c.expected);
}

// In down_right the block "abc", "efg", "ijk" lands one row lower and one column further on. The
// first row and column keep their letters, which makes the second row "eabc".
INSTANTIATE_TEST_SUITE_P(
    Cases, BitBltOverlap,
    ::testing::Values(OverlapCase{"right", 1, 0, 0, 0, {"aabc", "eefg", "iijk", "mnop"}},
                      OverlapCase{"left", 0, 0, 1, 0, {"bcdd", "fghh", "jkll", "mnop"}},
                      OverlapCase{"down", 0, 1, 0, 0, {"abcd", "abch", "efgl", "ijkp"}},
                      OverlapCase{"up", 0, 0, 0, 1, {"efgd", "ijkh", "mnol", "mnop"}},
                      OverlapCase{"down_right", 1, 1, 0, 0, {"abcd", "eabc", "iefg", "mijk"}},
                      OverlapCase{"up_left", 0, 0, 1, 1, {"fghd", "jklh", "nopl", "mnop"}}),
    [](const ::testing::TestParamInfo<OverlapCase>& p) { return p.param.what; });

TEST_F(Gdi, EachRasterOperationGivesItsPixels) {
    struct Case {
        DWORD rop;
        // The lambdas capture nothing, so they convert to this plain function pointer. They give
        // the result for one pixel, with dst being its value before the transfer.
        uint32_t (*expected)(uint32_t dst, uint32_t src);
    } cases[] = {
        {SRCCOPY, [](uint32_t, uint32_t s) { return s; }},
        {DSTINVERT, [](uint32_t d, uint32_t) { return d ^ 0xFFFFFFu; }},
        {BLACKNESS, [](uint32_t, uint32_t) { return 0u; }},
        {WHITENESS, [](uint32_t, uint32_t) { return 0xFFFFFFu; }},
    };
    const uint32_t dst_bits[] = {0x000000, 0xFFFFFF, 0x123456, 0xA5C3F0, 0x0F0F0F, 0x808080,
                                 0x010203, 0xFEDCBA, 0x7F7F7F, 0x00FF00, 0x0000FF, 0xFF0000};
    uint32_t src_bits[12];
    // The multiplication binds before the mask. The values run from 0x111111 to 12 * 0x111111 =
    // 0xCCCCCC and so keep the top byte clear.
    for (int i = 0; i < 12; ++i) src_bits[i] = 0x111111u * static_cast<uint32_t>(i + 1) & 0xFFFFFF;
    for (const Case& c : cases) {
        // 12 pixels a row: the vector body and the tail of a row both run.
        HBITMAP dst = CreateBitmap(12, 1, 1, 32, dst_bits);
        HBITMAP src = CreateBitmap(12, 1, 1, 32, src_bits);
        HDC dst_dc = CreateCompatibleDC(0);
        HDC src_dc = CreateCompatibleDC(0);
        HGDIOBJ old_dst = SelectObject(dst_dc, dst);
        HGDIOBJ old_src = SelectObject(src_dc, src);
        // The source is passed for each operation, including those whose result must not depend on
        // it.
        EXPECT_TRUE(BitBlt(dst_dc, 0, 0, 12, 1, src_dc, 0, 0, c.rop)) << std::hex << c.rop;
        uint32_t out[12];
        GetBitmapBits(dst, sizeof out, out);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(out[i], c.expected(dst_bits[i], src_bits[i]))
                << std::hex << c.rop << " @" << i;
        SelectObject(dst_dc, old_dst);
        SelectObject(src_dc, old_src);
        DeleteDC(dst_dc);
        DeleteDC(src_dc);
        DeleteObject(dst);
        DeleteObject(src);
    }
}

// Rows of every length a block is cut into (aligned head, 16, 8 and 4 pixels
// at a time, the tail) from every start within a 32-byte line, onto a
// destination whose rows are padded apart: each pixel copied or inverted once,
// and nothing beside the block touched.
TEST_F(Gdi, CopiesAndInversionsOfEveryRowLengthAndStartTouchOnlyTheBlock) {
    // The source must hold the widest block: 3 + 127 = 130 of its 131 columns. The destination
    // needs 8 + 127 = 135, and the rest of its 1024 columns is there to catch stray writes.
    constexpr int16_t kWide = 1024, kTall = 4, kSourceWide = 131;
    std::vector<uint32_t> dst_bits(static_cast<size_t>(kWide) * kTall);
    std::vector<uint32_t> src_bits(static_cast<size_t>(kSourceWide) * kTall);
    // An odd multiplier maps different indexes to different values in the low 24 bits, so the
    // pixels within a buffer are distinct and a copy that is off by one pixel cannot pass
    // unnoticed.
    for (size_t i = 0; i < dst_bits.size(); ++i) dst_bits[i] = (i * 2654435761u) & 0xFFFFFF;
    for (size_t i = 0; i < src_bits.size(); ++i) src_bits[i] = (i * 40503u + 7) & 0xFFFFFF;
    HBITMAP src = CreateBitmap(kSourceWide, kTall, 1, 32, src_bits.data());
    HBITMAP dst = CreateBitmap(kWide, kTall, 1, 32, nullptr);
    HDC src_dc = CreateCompatibleDC(0);
    HDC dst_dc = CreateCompatibleDC(0);
    HGDIOBJ old_src = SelectObject(src_dc, src);
    HGDIOBJ old_dst = SelectObject(dst_dc, dst);
    const LONG bytes = static_cast<LONG>(dst_bits.size() * 4);
    std::vector<uint32_t> out(dst_bits.size());
    // The block covers rows 1 and 2 of four, which leaves a row above and one below to reveal
    // spills. Starting the source at column 3 also varies the alignment between the two ends.
    const int16_t sx = 3, sy = 1, y = 1, h = 2;
    for (int16_t w :
         {1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 24, 31, 32, 33, 40, 47, 63, 64, 65, 100, 127}) {
        // Eight pixels of 4 bytes make up 32 bytes, so starts 0 to 7 cover the positions in a line
        // and 8 begins the next one.
        for (int16_t x = 0; x < 9; ++x) {
            // The previous round left its block copied and inverted, so the destination is
            // refilled before the next one.
            SetBitmapBits(dst, bytes, dst_bits.data());
            std::vector<uint32_t> expected = dst_bits;
            ASSERT_TRUE(BitBlt(dst_dc, x, y, w, h, src_dc, sx, sy, SRCCOPY));
            // The reference result is built one pixel at a time, with plain index arithmetic that
            // has no alignment or chunking to get wrong.
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c)
                    expected[static_cast<size_t>((y + r) * kWide + x + c)] =
                        src_bits[static_cast<size_t>((sy + r) * kSourceWide + sx + c)];
            GetBitmapBits(dst, bytes, out.data());
            ASSERT_EQ(out, expected) << "SRCCOPY of " << w << " from x " << x;
            // The inversion works on the block just copied, so expected is carried on and not
            // rebuilt. With no source context, it must rely on the destination alone.
            ASSERT_TRUE(BitBlt(dst_dc, x, y, w, h, 0, 0, 0, DSTINVERT));
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c)
                    expected[static_cast<size_t>((y + r) * kWide + x + c)] ^= 0xFFFFFFu;
            GetBitmapBits(dst, bytes, out.data());
            ASSERT_EQ(out, expected) << "DSTINVERT of " << w << " from x " << x;
        }
    }
    SelectObject(src_dc, old_src);
    SelectObject(dst_dc, old_dst);
    DeleteDC(src_dc);
    DeleteDC(dst_dc);
    DeleteObject(src);
    DeleteObject(dst);
}

TEST_F(Gdi, InversionReadsNoSourceAndTwiceRestores) {
    Canvas canvas({"abcd", "efgh"});
    const std::vector<uint32_t> before = canvas.pixels();
    // The height of 5 exceeds the two rows and is clipped. The block covers columns 1 and 2, so
    // with four pixels a row index 6 (row 1, column 2) changes and index 7 does not.
    EXPECT_TRUE(BitBlt(canvas.dc(), 1, 0, 2, 5, 0, 0, 0, DSTINVERT));
    std::vector<uint32_t> once = canvas.pixels();
    EXPECT_EQ(once[0], before[0]);
    EXPECT_EQ(once[1], before[1] ^ 0xFFFFFFu);
    EXPECT_EQ(once[6], before[6] ^ 0xFFFFFFu);
    EXPECT_EQ(once[7], before[7]);
    // Neither the invalid source handle nor the coordinates may matter here. A second XOR with
    // 0xFFFFFF gives back the first values.
    EXPECT_TRUE(BitBlt(canvas.dc(), 1, 0, 2, 5, 0x7777, 9, 9, DSTINVERT));
    EXPECT_EQ(canvas.pixels(), before);
}

TEST_F(Gdi, BitBltRefusesWhatItCannotDo) {
    Canvas dst(2, 2, '.');
    Canvas src(2, 2, 'x');
    const Picture untouched = {"..", ".."};
    // A negative width is an error, unlike the zero width among the clipping cases, which succeeds
    // and draws nothing.
    EXPECT_FALSE(BitBlt(dst.dc(), 0, 0, -2, 2, src.dc(), 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(dst.dc(), 0, 0, 2, 2, 0, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(0, 0, 0, 2, 2, src.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(dst.picture(), untouched);
}

// ---- pixels and rectangles

TEST_F(Gdi, PixelsOutsideTheBitmapAreInvalid) {
    Canvas canvas(3, 2, '.');
    struct Case {
        int16_t x, y;
        bool inside;
    } cases[] = {{0, 0, true},   {2, 1, true},  {-1, 0, false},
                 {0, -1, false}, {3, 0, false}, {0, 2, false}};
    for (const Case& c : cases) {
        COLORREF set = SetPixel(canvas.dc(), c.x, c.y, RGB(0x10, 0x20, 0x30));
        COLORREF got = GetPixel(canvas.dc(), c.x, c.y);
        // The failure value cannot be mistaken for a colour, because RGB leaves the top byte zero.
        EXPECT_EQ(set, c.inside ? RGB(0x10, 0x20, 0x30) : 0xFFFFFFFFu) << c.x << "," << c.y;
        EXPECT_EQ(got, c.inside ? RGB(0x10, 0x20, 0x30) : 0xFFFFFFFFu) << c.x << "," << c.y;
    }
    // Index 5 is row 1, column 2 in a canvas three pixels wide, the last pixel the table sets.
    EXPECT_EQ(canvas.pixels()[5], 0x102030u) << "stored as 0x00RRGGBB";
    EXPECT_EQ(GetPixel(0, 0, 0), 0xFFFFFFFFu);
}

TEST_F(Gdi, FillRectIsClippedToTheBitmap) {
    Canvas canvas(4, 3, '.');
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, '#'));
    // Right and bottom are exclusive, so after clipping columns 0 and 1 of rows 1 and 2 remain.
    RECT rect{-5, 1, 2, 10};
    EXPECT_EQ(FillRect(canvas.dc(), &rect, brush), 1);
    EXPECT_EQ(canvas.picture(), (Picture{"....", "##..", "##.."}));
    // With left beyond right the rectangle holds no pixels. That counts as success, whereas a null
    // rectangle is a failure; neither changes the picture.
    RECT inverted{3, 3, 1, 1};
    EXPECT_EQ(FillRect(canvas.dc(), &inverted, brush), 1);
    EXPECT_EQ(FillRect(canvas.dc(), nullptr, brush), 0);
    EXPECT_EQ(canvas.picture(), (Picture{"....", "##..", "##.."}));
    DeleteObject(brush);
}

// ---- text

Picture glyph_picture(unsigned char byte) {
    // The canvas is one cell of the font a fresh context holds, so the picture is the glyph
    // itself. Transparent mode keeps the dots, where opaque mode would fill the cell with white
    // and show '?'.
    Canvas canvas(8, 16, '.');
    SetTextColor(canvas.dc(), RGB(0, 0, '#'));
    SetBkMode(canvas.dc(), TRANSPARENT);
    const char c = static_cast<char>(byte);
    TextOut(canvas.dc(), 0, 0, &c, 1);
    return canvas.picture();
}

// Drawn by hand from the fonts' glyphs (the 8x16 font's A, the 8x13 font's euro sign on
// the same baseline, below row 13) and the hollow box of bytes without a character.
const Picture kA{"........", "...#....", "..#.#...", "..#.#...", "..#.#...", ".#...#..",
                 ".#...#..", ".#...#..", ".#...#..", ".#####..", "#.....#.", "#.....#.",
                 "#.....#.", "##...##.", "........", "........"};
const Picture kEuro{"........", "........", "........", "........", "........", "..####..",
                    ".#....#.", ".#......", "#####...", ".#......", "#####...", ".#......",
                    ".#....#.", "..####..", "........", "........"};
// This picture marks a byte without a character. The tests below compare whole cells with it, so a
// change to the box glyph in the font must be repeated here.
const Picture kBox{"........", "........", ".######.", ".#....#.", ".#....#.", ".#....#.",
                   ".#....#.", ".#....#.", ".#....#.", ".#....#.", ".#....#.", ".#....#.",
                   ".#....#.", ".######.", "........", "........"};

TEST_F(Gdi, GlyphsAreTheFontsSixteenRowsHigh) {
    EXPECT_EQ(glyph_picture('A'), kA);
    EXPECT_EQ(glyph_picture(0x80), kEuro) << "code page 1252's euro sign";
    EXPECT_EQ(glyph_picture(0x7F), kBox);
}

TEST_F(Gdi, EveryCharacterOfTheCodePageHasItsOwnGlyph) {
    // These are the positions code page 1252 leaves without a printable character, DEL included.
    // The control bytes below 0x20 are handled by the range check in the loop.
    const std::set<unsigned> no_character{0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D};
    const Picture blank(16, std::string(8, '.'));
    std::set<Picture> seen;
    for (unsigned byte = 0; byte < 256; ++byte) {
        const Picture p = glyph_picture(static_cast<unsigned char>(byte));
        if (byte < 0x20 || no_character.count(byte)) {
            EXPECT_EQ(p, kBox) << "byte " << byte;
        } else if (byte == ' ' || byte == 0xA0) { // the no-break space
            EXPECT_EQ(p, blank) << "byte " << byte;
        } else {
            EXPECT_NE(p, blank) << "byte " << byte;
            // The set refuses a picture it already holds, so a false second means two bytes draw
            // the same glyph.
            EXPECT_TRUE(seen.insert(p).second) << "byte " << byte << " looks like another";
        }
    }
    EXPECT_EQ(seen.count(kBox), 0u);
    // The control bytes, the six gaps and the two blanks are not inserted: 256 - 32 - 6 - 2 = 216
    // distinct glyphs.
    EXPECT_EQ(seen.size(), 256u - 32 - no_character.size() - 2);
}

TEST_F(Gdi, TextOutPaintsGlyphsOnTheBackgroundColor) {
    Canvas canvas(20, 18, '.');
    // The setters answer the previous value, so these calls also establish a fresh context's
    // defaults: black text on white, in opaque mode.
    EXPECT_EQ(SetTextColor(canvas.dc(), RGB(0, 0, '#')), RGB(0, 0, 0));
    EXPECT_EQ(GetTextColor(canvas.dc()), RGB(0, 0, '#'));
    EXPECT_EQ(SetBkColor(canvas.dc(), RGB(0, 0, '_')), RGB(255, 255, 255));
    EXPECT_EQ(GetBkColor(canvas.dc()), RGB(0, 0, '_'));
    EXPECT_EQ(GetBkMode(canvas.dc()), OPAQUE);
    EXPECT_EQ(SetBkMode(canvas.dc(), OPAQUE), OPAQUE);
    // Two 8x16 cells drawn at (1, 1) cover columns 1 to 16 and rows 1 to 16. The dots around them
    // show that the background fill ends with the cells.
    EXPECT_TRUE(TextOut(canvas.dc(), 1, 1, "LT", 2));
    EXPECT_EQ(canvas.picture(), (Picture{
                                    "....................",
                                    ".________________...",
                                    ".####____#######_...",
                                    "._#______#__#__#_...",
                                    "._#______#__#__#_...",
                                    "._#_________#____...",
                                    "._#_________#____...",
                                    "._#_________#____...",
                                    "._#_________#____...",
                                    "._#_________#____...",
                                    "._#_________#____...",
                                    "._#____#____#____...",
                                    "._#____#____#____...",
                                    "._#____#____#____...",
                                    ".#######__#####__...",
                                    ".________________...",
                                    ".________________...",
                                    "....................",
                                }));
}

TEST_F(Gdi, TransparentTextKeepsWhatIsBehindAndIsClipped) {
    Canvas canvas(6, 4, '.');
    SetTextColor(canvas.dc(), RGB(0, 0, '#'));
    EXPECT_EQ(SetBkMode(canvas.dc(), TRANSPARENT), OPAQUE);
    // An unknown mode answers 0 and leaves the mode as it was, which the next line confirms.
    EXPECT_EQ(SetBkMode(canvas.dc(), 7), 0);
    EXPECT_EQ(GetBkMode(canvas.dc()), TRANSPARENT);
    EXPECT_EQ(GetBkMode(0), 0);
    // With this offset, canvas pixel (0, 0) shows column 4, row 11 of the cell. Rows 11 to 14 are
    // visible, and the last of them is blank.
    EXPECT_TRUE(TextOut(canvas.dc(), -4, -11, "H", 1)); // the lower right of an H
    EXPECT_EQ(canvas.picture(), (Picture{"..#...", "..#...", ".###..", "......"}));
    EXPECT_TRUE(TextOut(canvas.dc(), 0, 0, "", 0));
    // A null string is refused when the count says there is something to read.
    EXPECT_FALSE(TextOut(canvas.dc(), 0, 0, nullptr, 1));
    EXPECT_FALSE(TextOut(0, 0, 0, "H", 1));
}

// ---- display contexts

class DisplayContexts : public host::Desktop {
  protected:
    // A captioned window whose client area is 40x30 at (11, 29) on the screen.
    HWND window() { return host::recorder_window("W", WS_CAPTION | WS_VISIBLE, 10, 10, 42, 50); }
};

// Even positions in held come from the desktop and odd ones from w. The release loop repeats that
// pattern because ReleaseDC wants the window the context was obtained for.
TEST_F(DisplayContexts, ContextsAreCountedAndLimited) {
    HWND w = window();
    std::vector<HDC> held;
    for (int i = 0; i < 5; ++i) {
        held.push_back(GetDC(i % 2 ? w : 0));
        ASSERT_NE(held.back(), 0) << i;
    }
    EXPECT_EQ(wsim_counters().display_dcs, 5);
    EXPECT_EQ(GetDC(w), 0) << "a sixth one while five are out";
    // The failed release must leave the context held; otherwise its proper release in the loop
    // below could not answer 1.
    EXPECT_EQ(ReleaseDC(w, held[0]), 0) << "obtained on the desktop, not on w";
    EXPECT_EQ(DeleteDC(held[0]), FALSE) << "display contexts are released, not deleted";
    for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(ReleaseDC(i % 2 ? w : 0, held[i]), 1) << i;
    EXPECT_EQ(ReleaseDC(0, held[0]), 0) << "twice";
    EXPECT_EQ(wsim_counters().display_dcs, 0);

    wsim_set_dc_limit(1);
    HDC one = GetDC(w);
    EXPECT_NE(one, 0);
    EXPECT_EQ(GetDC(w), 0);
    ReleaseDC(w, one);
    HDC memory = CreateCompatibleDC(0);
    EXPECT_NE(memory, 0) << "memory contexts do not count against the limit";
    EXPECT_EQ(ReleaseDC(0, memory), 0);
    EXPECT_TRUE(DeleteDC(memory));
    // The lowered limit of 1 would let only the first of the next five calls succeed if the reset
    // did not undo it.
    wsim_reset(640, 480);
    std::vector<HDC> again;
    for (int i = 0; i < 5; ++i) again.push_back(GetDC(0));
    EXPECT_EQ(std::count(again.begin(), again.end(), HDC{0}), 0)
        << "a fresh desktop restores the limit";
    for (HDC dc : again) ReleaseDC(0, dc);
}

TEST_F(DisplayContexts, GetDCFailsForNoWindowAndOnAFault) {
    HWND w = window();
    EXPECT_EQ(GetDC(0x7777), 0);
    // One call passes, the next fails and the one after it works again. The failure takes up no
    // place, so two contexts are counted afterwards.
    wsim_fail(WSIM_FAULT_GET_DC, 1, 1);
    HDC first = GetDC(w);
    EXPECT_NE(first, 0);
    EXPECT_EQ(GetDC(w), 0);
    HDC third = GetDC(w);
    EXPECT_NE(third, 0);
    EXPECT_EQ(wsim_counters().display_dcs, 2);
    ReleaseDC(w, first);
    ReleaseDC(w, third);
}

TEST_F(DisplayContexts, BlitsOntoAWindowStayInsideItsClientArea) {
    HWND w = window();
    RECT client{};
    GetClientRect(w, &client);
    ASSERT_EQ(client.right, 40);
    ASSERT_EQ(client.bottom, 30);
    // The reference colours are sampled before any drawing, so the checks on frame and caption do
    // not depend on particular values.
    const uint32_t white = wsim_client_pixel(w, 0, 0);
    const uint32_t frame = wsim_screen_pixel(10, 10);
    const uint32_t caption = wsim_screen_pixel(30, 20);
    Canvas red({"rrrr", "rrrr", "rrrr", "rrrr"});
    HDC dc = GetDC(w);
    ASSERT_NE(dc, 0);
    EXPECT_EQ(SelectObject(dc, red.bitmap()), 0) << "no bitmap in a display context";
    // Half of the 4x4 block hangs over each near edge, so just client pixels (0, 0) to (1, 1)
    // change. The next blit does the same at the far corner, leaving (38, 28) to (39, 29).
    EXPECT_TRUE(BitBlt(dc, -2, -2, 4, 4, red.dc(), 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(dc, 38, 28, 4, 4, red.dc(), 0, 0, SRCCOPY));
    ReleaseDC(w, dc);
    const uint32_t r = pictures::pixel_of('r');
    struct Case {
        int16_t x, y;
        uint32_t rgb;
    } cases[] = {{0, 0, r},   {1, 1, r},   {2, 0, white},  {0, 2, white},
                 {38, 28, r}, {39, 29, r}, {37, 29, white}};
    for (const Case& c : cases)
        EXPECT_EQ(wsim_client_pixel(w, c.x, c.y), c.rgb) << c.x << "," << c.y;
    // Client (0, 0) is screen (11, 29). The last client pixel is therefore (50, 58), and (51, 59)
    // is the first one diagonally beyond it.
    EXPECT_EQ(wsim_screen_pixel(11, 29), r);
    EXPECT_EQ(wsim_screen_pixel(10, 10), frame) << "the frame is not client area";
    EXPECT_EQ(wsim_screen_pixel(30, 20), caption);
    EXPECT_EQ(wsim_screen_pixel(11, 28), caption) << "the caption above the client's corner";
    EXPECT_EQ(wsim_screen_pixel(51, 59), frame) << "the frame beyond its far corner";
}

TEST_F(DisplayContexts, InvertingAWindowRectangleTwiceRestoresIt) {
    HWND w = window();
    HDC dc = GetDC(w);
    SetPixel(dc, 5, 5, RGB(0x12, 0x34, 0x56));
    EXPECT_TRUE(BitBlt(dc, 4, 4, 3, 3, 0, 0, 0, DSTINVERT));
    // The expected value is 0x123456 ^ 0xFFFFFF = 0xEDCBA9.
    EXPECT_EQ(wsim_client_pixel(w, 5, 5), 0xEDCBA9u);
    EXPECT_EQ(wsim_client_pixel(w, 4, 4), 0x000000u);
    // The block spans 4 to 6 in both directions, so (7, 7) lies just outside and stays white.
    EXPECT_EQ(wsim_client_pixel(w, 7, 7), 0xFFFFFFu);
    EXPECT_TRUE(BitBlt(dc, 4, 4, 3, 3, 0, 0, 0, DSTINVERT));
    EXPECT_EQ(wsim_client_pixel(w, 5, 5), 0x123456u);
    EXPECT_EQ(wsim_client_pixel(w, 4, 4), 0xFFFFFFu);
    ReleaseDC(w, dc);
}

TEST_F(DisplayContexts, AContextOutlivingItsWindowDrawsNothingAndIsStillReleased) {
    HWND w = window();
    HDC dc = GetDC(w);
    ASSERT_TRUE(DestroyWindow(w));
    // The new window takes the same place on the screen, so a context that still found its way to
    // the old window's memory or position would mark this one.
    HWND other = window(); // may take over the freed memory
    Canvas red(4, 4, 'r');
    EXPECT_FALSE(BitBlt(dc, 0, 0, 4, 4, red.dc(), 0, 0, SRCCOPY));
    // The dead context must be refused as a source as well as a destination, and the bitmap's
    // contents must stay as they were.
    EXPECT_FALSE(BitBlt(red.dc(), 0, 0, 4, 4, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(SetPixel(dc, 0, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(GetPixel(dc, 0, 0), 0xFFFFFFFFu);
    EXPECT_FALSE(TextOut(dc, 0, 0, "x", 1));
    EXPECT_EQ(wsim_client_pixel(other, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(red.picture(), Picture(4, "rrrr"));
    // The handle of the destroyed window is still accepted for the release, so the context does
    // not go on using up the limit.
    EXPECT_EQ(ReleaseDC(w, dc), 1);
    EXPECT_EQ(wsim_counters().display_dcs, 0);
}

TEST_F(DisplayContexts, TheDesktopContextDrawsWhereNoWindowCovers) {
    HWND w = window();
    HDC dc = GetDC(GetDesktopWindow());
    ASSERT_NE(dc, 0);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    RECT all{0, 0, 640, 480};
    EXPECT_EQ(FillRect(dc, &all, brush), 1);
    ReleaseDC(GetDesktopWindow(), dc);
    EXPECT_EQ(wsim_screen_pixel(0, 0), 0x010203u);
    // Screen (20, 40) less the client origin (11, 29) is client (9, 11). The screen still shows
    // the window there, although the fill covered the whole desktop.
    EXPECT_EQ(wsim_screen_pixel(20, 40), wsim_client_pixel(w, 9, 11));
    // Read through the desktop window, the same spot holds the brush colour: the fill reached the
    // desktop's own pixels underneath the window.
    EXPECT_EQ(wsim_client_pixel(GetDesktopWindow(), 20, 40), 0x010203u);
    DeleteObject(brush);
}

} // namespace
