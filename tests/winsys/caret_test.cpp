// The caret as a user sees it: the owner's pixels inverted under it, blinking
// on its timer, hidden by a count and while the owner paints, moved, and gone
// with its owner; and the calls made without one.
#include "host.h"

#include <winsys/classic.h>

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

class Caret : public host::Desktop {
  protected:
    void SetUp() override {
        host::Desktop::SetUp();
        w = host::recorder_window("c", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
        host::pump();
    }
    HWND w = 0;
    uint32_t at(int x, int y, HWND hwnd = 0) const {
        return wsim_client_pixel(hwnd ? hwnd : w, int16_t(x), int16_t(y));
    }
    // The blink of 500 ms is ten ticks: 549.25 ms.
    void blink() {
        wsim_advance_time(550);
        host::pump();
    }
};

TEST_F(Caret, ItShowsByInvertingAndBlinksOnItsTimer) {
    CreateCaret(w, 0, 2, 10);
    SetCaretPos(20, 30);
    EXPECT_EQ(at(20, 30), kWhite); // made hidden
    ShowCaret(w);
    EXPECT_EQ(at(20, 30), 0x000000u);
    EXPECT_EQ(at(21, 39), 0x000000u);
    EXPECT_EQ(at(22, 30), kWhite); // 2 wide
    EXPECT_EQ(at(20, 40), kWhite); // 10 high
    blink();
    EXPECT_EQ(at(20, 30), kWhite);
    blink();
    EXPECT_EQ(at(20, 30), 0x000000u);
    SetCaretBlinkTime(100); // two ticks
    EXPECT_EQ(GetCaretBlinkTime(), 100u);
    wsim_advance_time(110);
    host::pump();
    EXPECT_EQ(at(20, 30), kWhite);
    DestroyCaret();
    wsim_advance_time(1000);
    host::pump();
    EXPECT_EQ(at(20, 30), kWhite); // gone, and its pixels back
    EXPECT_EQ(GetCaretBlinkTime(), 100u);
}

TEST_F(Caret, ShapesSolidGreyAndBitmap) {
    HBITMAP shape = CreateBitmap(3, 2, 1, 32, nullptr);
    ASSERT_NE(shape, 0u);
    const uint32_t bits[6] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0, 0x123456};
    SetBitmapBits(shape, sizeof bits, bits);
    struct Case {
        const char* what;
        HBITMAP bitmap;
        int16_t width, height;
        std::vector<uint32_t> row0; // the first row from the caret's left, one past it
    };
    const Case cases[] = {
        {"solid, width 0 is one pixel", 0, 0, 4, {0x000000, kWhite}},
        {"grey", 1, 2, 4, {0x7F7F7F, 0x7F7F7F, kWhite}},
        {"bitmap, its own size", shape, 50, 50, {0xFFFF00, 0xFF00FF, 0x00FFFF, kWhite}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CreateCaret(w, c.bitmap, c.width, c.height);
        SetCaretPos(10, 10);
        ShowCaret(0);
        for (size_t i = 0; i < c.row0.size(); ++i) EXPECT_EQ(at(10 + int(i), 10), c.row0[i]) << i;
        DestroyCaret();
        EXPECT_EQ(at(10, 10), kWhite);
    }
    // The second row of the bitmap's shape: white inverts, black leaves it.
    CreateCaret(w, shape, 0, 0);
    ShowCaret(w);
    EXPECT_EQ(at(0, 1), 0x000000u);
    EXPECT_EQ(at(1, 1), kWhite);
    EXPECT_EQ(at(0, 2), kWhite);
    DeleteObject(shape);
}

TEST_F(Caret, HidingCountsAndMovingCarriesItWithItsPixels) {
    CreateCaret(w, 0, 1, 5);
    ShowCaret(w);
    ShowCaret(w); // already shown: no count below 0
    HideCaret(w);
    HideCaret(0);
    EXPECT_EQ(at(0, 0), kWhite);
    ShowCaret(w);
    EXPECT_EQ(at(0, 0), kWhite); // one hide left
    ShowCaret(w);
    EXPECT_EQ(at(0, 0), 0x000000u);
    blink(); // off ...
    SetCaretPos(40, 50);
    EXPECT_EQ(at(0, 0), kWhite);
    EXPECT_EQ(at(40, 50), 0x000000u); // ... and a move shows it at once
    POINT p{};
    GetCaretPos(&p);
    EXPECT_EQ(p.x, 40);
    EXPECT_EQ(p.y, 50);
    // Hidden, it still moves and shows where it went.
    HideCaret(w);
    SetCaretPos(60, 60);
    EXPECT_EQ(at(40, 50), kWhite);
    EXPECT_EQ(at(60, 60), kWhite);
    ShowCaret(w);
    EXPECT_EQ(at(60, 60), 0x000000u);
}

// One caret at a time: another window's CreateCaret takes it over.
TEST_F(Caret, OneCaretAtATimeAndItGoesWithItsOwner) {
    HWND other = host::recorder_window("o", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    host::pump();
    CreateCaret(w, 0, 2, 2);
    ShowCaret(w);
    CreateCaret(other, 0, 2, 2);
    EXPECT_EQ(at(0, 0), kWhite);
    ShowCaret(w); // not the owner: nothing
    EXPECT_EQ(at(0, 0), kWhite);
    EXPECT_EQ(at(0, 0, other), kWhite);
    ShowCaret(other);
    EXPECT_EQ(at(0, 0, other), 0x000000u);
    HideCaret(w); // not the owner: nothing
    EXPECT_EQ(at(0, 0, other), 0x000000u);
    DestroyWindow(other);
    SetCaretPos(5, 5); // the caret went with its owner
    EXPECT_EQ(at(5, 5), kWhite);
    POINT p{1, 1};
    GetCaretPos(&p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    wsim_advance_time(2000);
    EXPECT_EQ(wsim_timers_due(), 0); // its blink too
}

// ScrollWindow moves what was painted, not the caret's inversion.
TEST_F(Caret, ScrollingLeavesTheCaretWhereItIs) {
    CreateCaret(w, 0, 2, 4);
    SetCaretPos(10, 10);
    ShowCaret(w);
    ScrollWindow(w, 0, 20, nullptr, nullptr);
    EXPECT_EQ(at(10, 10), 0x000000u);
    EXPECT_EQ(at(10, 30), kWhite);
    host::pump(); // the uncovered band painted: the caret over it
    EXPECT_EQ(at(10, 10), 0x000000u);
    blink();
    EXPECT_EQ(at(10, 10), kWhite);
}

TEST_F(Caret, WithoutACaretTheCallsDoNothing) {
    SetCaretPos(10, 10);
    ShowCaret(w);
    HideCaret(w);
    ShowCaret(0);
    DestroyCaret();
    POINT p{7, 7};
    GetCaretPos(&p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(at(10, 10), kWhite);
    CreateCaret(0x7777, 0, 2, 2); // no such window
    SetCaretPos(10, 10);
    ShowCaret(0);
    EXPECT_EQ(at(10, 10), kWhite);
    CreateCaret(w, 0x7777, 2, 2); // no such bitmap: no caret
    ShowCaret(0);
    EXPECT_EQ(at(0, 0), kWhite);
}

// BeginPaint hides the owner's caret, so painting under it sees its own
// pixels, and EndPaint shows it over what was painted.
uint32_t seen_under_caret = 0;
LRESULT painter(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    seen_under_caret = wsim_client_pixel(hwnd, 10, 10);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{0, 0, 100, 100};
    FillRect(dc, &all, red);
    DeleteObject(red);
    EndPaint(hwnd, &ps);
    return 0;
}

TEST_F(Caret, PaintingHidesItAndEndPaintShowsItOverThePainting) {
    HWND p = host::window_with_proc("Painter", painter, 0, 0, 100, 100);
    host::pump();
    CreateCaret(p, 0, 4, 4);
    SetCaretPos(10, 10);
    ShowCaret(p);
    EXPECT_EQ(at(10, 10, p), 0x00FFFFu); // inverted red
    InvalidateRect(p, nullptr, FALSE);
    host::pump();
    EXPECT_EQ(seen_under_caret, 0xFF0000u);
    EXPECT_EQ(at(10, 10, p), 0x00FFFFu);
    EXPECT_EQ(at(14, 10, p), 0xFF0000u);
    // Blinking goes on after the paint.
    blink();
    EXPECT_EQ(at(10, 10, p), 0xFF0000u);
}

} // namespace
