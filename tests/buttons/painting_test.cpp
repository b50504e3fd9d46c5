// The two looks and the repaint of a whole set, read back as pixels of the
// button window.
#include "fixture.h"

namespace kv {
namespace {

class Painting : public ButtonTest {
  protected:
    void SetUp() override {
        ButtonTest::SetUp();
        bm_up = solid(20, 20, kRed);
        bm_down = solid(20, 20, kBlue);
    }
    HBITMAP bm_up = 0;
    HBITMAP bm_down = 0;
};

TEST_F(Painting, BrowsePaintsEnabledButtonsReleasedInChainOrder) {
    const HBITMAP green = solid(20, 20, kGreen);
    const HGLOBAL par = set_of({
        child(3, 1, 1, bm_up, bm_down, 10, 10, 20, 20),
        child(4, 0, 2, bm_up, bm_down, 40, 10, 20, 20), // disabled
        child(5, 2, 3, bm_up, bm_down, 70, 10, 20, 20), // 2 disables too
        child(6, 1, 4, green, bm_down, 20, 20, 20, 20), // overlaps the first
    });
    qz.QZBROWSEBUTTONS(window, par);
    EXPECT_TRUE(filled(10, 10, 10, 10, kRed));
    EXPECT_TRUE(filled(20, 20, 20, 20, kGreen)) << "the later button ends on top";
    EXPECT_TRUE(filled(40, 10, 20, 20, kWhite));
    EXPECT_TRUE(filled(70, 10, 20, 20, kWhite));
    const WsimCounters c = wsim_counters();
    EXPECT_EQ(c.display_dcs, 0);
    EXPECT_EQ(c.memory_dcs, 0);
}

TEST_F(Painting, ACopyStartsAtTheBitmapsTopLeftUnscaled) {
    std::vector<uint32_t> bits(8 * 8);
    for (int i = 0; i < 64; ++i)
        bits[static_cast<size_t>(i)] = 0x010203u * static_cast<uint32_t>(i);
    const HBITMAP pattern = CreateBitmap(8, 8, 1, 32, bits.data());
    qz.QZBROWSEBUTTONS(window, set_of({child(1, 1, 1, pattern, 0, 30, 40, 5, 4)}));
    for (int16_t y = 0; y < 4; ++y)
        for (int16_t x = 0; x < 5; ++x)
            EXPECT_EQ(pixel(30 + x, 40 + y), bits[static_cast<size_t>(y * 8 + x)]) << x << "," << y;
    EXPECT_EQ(pixel(35, 40), kWhite);
    EXPECT_EQ(pixel(30, 44), kWhite);
}

// Where the button is larger than its bitmap, the rest keeps what it showed;
// a bitmap handle that is 0 or dead paints nothing at all.
TEST_F(Painting, WhatABitmapCannotCoverKeepsItsPicture) {
    const HBITMAP small = solid(5, 5, kRed);
    const HBITMAP dead = solid(5, 5, kBlue);
    ASSERT_TRUE(DeleteObject(dead));
    const HGLOBAL par = set_of({
        child(1, 1, 1, small, 0, 10, 10, 20, 20),
        child(1, 1, 2, 0, 0, 40, 10, 20, 20),
        child(1, 1, 3, dead, 0, 70, 10, 20, 20),
    });
    const int bitmaps = wsim_counters().bitmaps;
    qz.QZBROWSEBUTTONS(window, par);
    EXPECT_TRUE(filled(10, 10, 5, 5, kRed));
    EXPECT_TRUE(filled(15, 10, 15, 20, kWhite));
    EXPECT_TRUE(filled(10, 15, 20, 15, kWhite));
    EXPECT_TRUE(filled(40, 10, 20, 20, kWhite));
    EXPECT_TRUE(filled(70, 10, 20, 20, kWhite));
    const WsimCounters c = wsim_counters();
    EXPECT_EQ(c.bitmaps, bitmaps) << "the library creates and deletes no bitmap";
    EXPECT_EQ(c.display_dcs, 0);
    EXPECT_EQ(c.memory_dcs, 0);
    EXPECT_TRUE(DeleteObject(small)) << "no bitmap stays selected after painting";
}

TEST_F(Painting, TheInvertedLookReadsNoBitmap) {
    for (WORD type : {3, 4, 5}) {
        SCOPED_TRACE("type " + std::to_string(type));
        const HGLOBAL par = set_of({child(type, 1, 1, 0, 0, 10, 10, 20, 20)});
        const LPARAM at = MAKELPARAM(15, 15);
        EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(window, WM_LBUTTONDOWN, MK_LBUTTON, at, par), 1);
        EXPECT_TRUE(filled(10, 10, 20, 20, 0x000000)) << "white inverted";
        EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(window, WM_LBUTTONUP, 0, at, par), 1);
        EXPECT_TRUE(filled(10, 10, 20, 20, 0x000000)) << "no released bitmap to copy";
        EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(window, WM_LBUTTONDOWN, MK_LBUTTON, at, par), 1);
        EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(window, WM_LBUTTONUP, 0, at, par), 1);
        EXPECT_TRUE(filled(10, 10, 20, 20, kWhite));
        host::pump();
    }
}

TEST_F(Painting, ARectangleBeyondTheClientAreaChangesOnlyWhatLiesInside) {
    const HBITMAP big = solid(40, 40, kRed);
    qz.QZBROWSEBUTTONS(window, set_of({
                                   child(1, 1, 1, big, 0, -10, -10, 30, 30),
                                   child(1, 1, 2, big, 0, kWidth - 10, kHeight - 10, 30, 30),
                               }));
    EXPECT_TRUE(filled(0, 0, 20, 20, kRed));
    EXPECT_EQ(pixel(20, 20), kWhite);
    EXPECT_TRUE(filled(kWidth - 10, kHeight - 10, 10, 10, kRed));
    EXPECT_EQ(pixel(kWidth - 11, kHeight - 11), kWhite);
}

TEST_F(Painting, BrowseOnASetThatCannotBeLockedPaintsNothing) {
    const HGLOBAL par = set_of({child(1, 1, 1, bm_up, 0, 10, 10, 20, 20)});
    ASSERT_EQ(qz.QZDELETEPAR(par), 1);
    qz.QZBROWSEBUTTONS(window, par);
    qz.QZBROWSEBUTTONS(window, 0);
    EXPECT_TRUE(filled(10, 10, 20, 20, kWhite));
}

TEST_F(Painting, BrowseStopsAtARecordThatCannotBeLocked) {
    const HGLOBAL gone = child(1, 1, 2, bm_up, 0, 40, 10, 20, 20);
    const HGLOBAL par = set_of(
        {child(1, 1, 1, bm_up, 0, 10, 10, 20, 20), gone, child(1, 1, 3, bm_up, 0, 70, 10, 20, 20)});
    ASSERT_EQ(qz.QZDELETECHILD(gone), 1);
    qz.QZBROWSEBUTTONS(window, par);
    EXPECT_TRUE(filled(10, 10, 20, 20, kRed));
    EXPECT_TRUE(filled(40, 10, 20, 20, kWhite));
    EXPECT_TRUE(filled(70, 10, 20, 20, kWhite));
}

TEST_F(Painting, NoDisplayContextPaintsNothingAndLeaksNothing) {
    const HGLOBAL par = set_of({child(1, 1, 1, bm_up, 0, 10, 10, 20, 20)});
    wsim_fail(WSIM_FAULT_GET_DC, 0, 1);
    qz.QZBROWSEBUTTONS(window, par);
    EXPECT_TRUE(filled(10, 10, 20, 20, kWhite));
    wsim_fail(WSIM_FAULT_CREATE_DC, 0, 1);
    qz.QZBROWSEBUTTONS(window, par);
    EXPECT_TRUE(filled(10, 10, 20, 20, kWhite));
    const WsimCounters c = wsim_counters();
    EXPECT_EQ(c.display_dcs, 0);
    EXPECT_EQ(c.memory_dcs, 0);
    qz.QZBROWSEBUTTONS(window, par);
    EXPECT_TRUE(filled(10, 10, 20, 20, kRed));
}

// Held type-1 and type-2 buttons are left out of a repaint; other types are
// painted released although the press goes on.  The id that counts is
// module-wide, so it also leaves out a button of another set.
TEST_F(Painting, BrowseLeavesOutHeldTypeOneAndTwoButtons) {
    struct Case {
        WORD type;
        uint32_t after_browse;
    };
    for (const Case& k : {Case{1, kBlue}, Case{2, kBlue}, Case{3, kRed}, Case{4, kRed},
                          Case{5, kRed}, Case{6, kRed}}) {
        SCOPED_TRACE("type " + std::to_string(k.type));
        const HGLOBAL par = set_of({child(k.type, 1, 9, bm_up, bm_down, 10, 10, 20, 20)});
        const HGLOBAL other = set_of({child(k.type, 1, 9, bm_up, bm_down, 50, 10, 20, 20)});
        forward_par = par;
        press(15, 15);
        // Paint both rectangles blue whatever the type, to see what browse touches.
        HDC dc = GetDC(window);
        const RECT r{10, 10, 30, 30};
        const HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &r, blue);
        const RECT o{50, 10, 70, 30};
        FillRect(dc, &o, blue);
        ReleaseDC(window, dc);
        DeleteObject(blue);
        qz.QZBROWSEBUTTONS(window, par);
        qz.QZBROWSEBUTTONS(window, other);
        EXPECT_TRUE(filled(10, 10, 20, 20, k.after_browse));
        EXPECT_TRUE(filled(50, 10, 20, 20, k.after_browse)) << "another set, same id";
        release(15, 15);
        qz.QZBUTTONINITVARIABELS();
    }
}

TEST_F(Painting, IdZeroTypeOneAndTwoButtonsAreLeftOutWhileNothingIsHeld) {
    // Linked by hand: QZADDCHILD would refuse the second id 0.
    const HGLOBAL last = child(1, 1, 1, bm_up, 0, 100, 10, 20, 20);
    const HGLOBAL third = child(3, 1, 0, bm_up, 0, 70, 10, 20, 20, last);
    const HGLOBAL second = child(2, 1, 0, bm_up, 0, 40, 10, 20, 20, third);
    const HGLOBAL par = qz.QZNEWPAR();
    ASSERT_EQ(qz.QZINITPAR(par, 0, 0, 0, child(1, 1, 0, bm_up, 0, 10, 10, 20, 20, second)), 1);
    // At load, and again after a press and release of the id-1 button.
    for (const char* when : {"at load", "after a release"}) {
        SCOPED_TRACE(when);
        qz.QZBROWSEBUTTONS(window, par);
        EXPECT_TRUE(filled(10, 10, 20, 20, kWhite));
        EXPECT_TRUE(filled(40, 10, 20, 20, kWhite));
        EXPECT_TRUE(filled(70, 10, 20, 20, kRed));
        EXPECT_TRUE(filled(100, 10, 20, 20, kRed));
        const LPARAM at = MAKELPARAM(105, 15);
        EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(window, WM_LBUTTONDOWN, MK_LBUTTON, at, par), 1);
        EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(window, WM_LBUTTONUP, 0, at, par), 1);
        HDC dc = GetDC(window);
        const RECT all{0, 0, kWidth, kHeight};
        FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
        ReleaseDC(window, dc);
    }
    host::pump();
}

// The pressed look of types 3 to 5 inverts what the rectangle shows, never
// hBmDown; painted twice with nothing in between it restores the picture.
TEST_F(Painting, RepeatedPressedLooksOnInvertingTypesRestoreThePicture) {
    std::vector<uint32_t> bits(20 * 20);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = static_cast<uint32_t>(i * 0x00030507u) & 0xFFFFFF;
    const HBITMAP pattern = CreateBitmap(20, 20, 1, 32, bits.data());
    for (WORD type : {3, 4, 5}) {
        SCOPED_TRACE("type " + std::to_string(type));
        const HGLOBAL par = set_of({child(type, 1, 1, pattern, bm_down, 10, 10, 20, 20)});
        qz.QZBROWSEBUTTONS(window, par);
        const LPARAM at = MAKELPARAM(15, 15);
        for (int round = 1; round <= 4; ++round) {
            EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(window, WM_LBUTTONDOWN, MK_LBUTTON, at, par), 1);
            const bool inverted = round % 2 == 1;
            for (int16_t y = 0; y < 20; ++y)
                for (int16_t x = 0; x < 20; ++x) {
                    const uint32_t want =
                        bits[static_cast<size_t>(y * 20 + x)] ^ (inverted ? 0xFFFFFFu : 0u);
                    ASSERT_EQ(pixel(10 + x, 10 + y), want)
                        << "round " << round << " at " << x << "," << y;
                }
        }
        EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(window, WM_LBUTTONUP, 0, at, par), 1);
        host::pump();
    }
}

TEST_F(Painting, PressedLooksOfOtherTypesCopyTheDownBitmap) {
    for (WORD type : {0, 1, 2, 6, 7, 0xFFFF}) {
        SCOPED_TRACE("type " + std::to_string(type));
        const HGLOBAL par = set_of({child(type, 1, 1, bm_up, bm_down, 10, 10, 20, 20)});
        qz.QZBROWSEBUTTONS(window, par);
        forward_par = par;
        press(15, 15);
        EXPECT_TRUE(filled(10, 10, 20, 20, kBlue));
        release(15, 15);
        EXPECT_TRUE(filled(10, 10, 20, 20, kRed));
        qz.QZBUTTONINITVARIABELS();
    }
}

} // namespace
} // namespace kv
