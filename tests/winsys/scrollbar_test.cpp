// Scroll bars as a host sees them: where they lie, what a press on each part
// and a drag of the thumb send, their ranges and positions, and ScrollWindow.
#include "host.h"

namespace {

using host::Received;

class ScrollBars : public host::Desktop {
  protected:
    // A 200 x 150 pop-up with both bars, the vertical one's range 0..10 at 5.
    void SetUp() override {
        host::Desktop::SetUp();
        w = host::recorder_window("s", WS_POPUP | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 0, 0, 200,
                                  150);
        SetScrollRange(w, SB_VERT, 0, 10, TRUE);
        SetScrollPos(w, SB_VERT, 5, TRUE);
        host::pump();
        host::clear_received();
    }
    HWND w = 0;
    // Independently of the code: the bar is kScroll wide beside the client area,
    // an arrow of kScroll at each end, a thumb of kScroll placed in the rest.
    static constexpr int kScroll = 17;
    static constexpr int kClientW = 200 - kScroll, kClientH = 150 - kScroll;
    static constexpr int kTrack = kClientH - 3 * kScroll; // where the thumb's top can go
    static int thumb_top(int pos) { return kScroll + pos * kTrack / 10; }

    std::vector<Received> scrolls() {
        std::vector<Received> out;
        for (const Received& r : host::received())
            if (r.message == WM_VSCROLL || r.message == WM_HSCROLL) out.push_back(r);
        return out;
    }
};

TEST_F(ScrollBars, TheyTakeTheirRoomFromTheClientAreaAndAnswerTheirHitCodes) {
    RECT c{};
    GetClientRect(w, &c);
    EXPECT_EQ(c.right, kClientW);
    EXPECT_EQ(c.bottom, kClientH);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), kScroll);
    struct Case {
        int x, y;
        LRESULT code;
    };
    const Case cases[] = {{kClientW, 0, HTVSCROLL},
                          {199, kClientH - 1, HTVSCROLL},
                          {0, kClientH, HTHSCROLL},
                          {kClientW - 1, 149, HTHSCROLL},
                          {kClientW - 1, kClientH - 1, HTCLIENT},
                          {kClientW, kClientH, HTBORDER}};
    for (const Case& k : cases)
        EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(k.x, k.y)), k.code)
            << k.x << ", " << k.y;
    // The track, the thumb at 5 of 0..10, an arrow's face and its mark.
    const int x = kClientW + kScroll / 2;
    EXPECT_EQ(wsim_screen_pixel(int16_t(x), int16_t(thumb_top(5) - 2)), WSIM_SCROLL_TRACK_RGB);
    EXPECT_EQ(wsim_screen_pixel(int16_t(x), int16_t(thumb_top(5) + 3)), WSIM_CAPTION_BOX_RGB);
    EXPECT_EQ(wsim_screen_pixel(int16_t(kClientW + 2), 2), WSIM_CAPTION_BOX_RGB);
    EXPECT_EQ(wsim_screen_pixel(int16_t(x), kScroll / 2), WSIM_CAPTION_MARK_RGB);
}

TEST_F(ScrollBars, APressOnEachPartSendsItsCodeAndTheReleaseEndsIt) {
    const int16_t x = kClientW + kScroll / 2;
    struct Case {
        int16_t x, y;
        UINT message;
        WPARAM code;
    };
    const Case cases[] = {
        {x, 3, WM_VSCROLL, SB_LINEUP},
        {x, kClientH - 3, WM_VSCROLL, SB_LINEDOWN},
        {x, int16_t(thumb_top(5) - 3), WM_VSCROLL, SB_PAGEUP},
        {x, int16_t(thumb_top(5) + kScroll + 3), WM_VSCROLL, SB_PAGEDOWN},
        {3, int16_t(kClientH + 5), WM_HSCROLL, SB_LINELEFT},
        {int16_t(kClientW - 3), int16_t(kClientH + 5), WM_HSCROLL, SB_LINERIGHT},
    };
    for (const Case& c : cases) {
        host::clear_received();
        wsim_mouse_button_at(WSIM_LEFT, TRUE, c.x, c.y);
        wsim_mouse_button_at(WSIM_LEFT, FALSE, c.x, c.y);
        host::pump();
        EXPECT_EQ(scrolls(), (std::vector<Received>{{w, c.message, c.code, 0},
                                                    {w, c.message, SB_ENDSCROLL, 0}}))
            << c.x << ", " << c.y;
    }
    // An empty range has no page to turn.
    SetScrollRange(w, SB_HORZ, 0, 0, TRUE);
    host::clear_received();
    wsim_mouse_button_at(WSIM_LEFT, TRUE, 60, int16_t(kClientH + 5));
    wsim_mouse_button_at(WSIM_LEFT, FALSE, 60, int16_t(kClientH + 5));
    host::pump();
    EXPECT_TRUE(scrolls().empty());
}

TEST_F(ScrollBars, DraggingTheThumbTracksPositionsAndEndsWhereItIsReleased) {
    const int16_t x = kClientW + kScroll / 2;
    const int16_t grab = int16_t(thumb_top(5) + 2);
    wsim_mouse_button_at(WSIM_LEFT, TRUE, x, grab);
    wsim_mouse_move(x, int16_t(grab + 1));           // less than a step: no message
    wsim_mouse_move(x, int16_t(grab + kTrack / 10)); // one step down
    wsim_mouse_move(x, int16_t(grab + kTrack));      // past the end: the maximum
    wsim_mouse_button_at(WSIM_LEFT, FALSE, x, int16_t(grab + kTrack));
    host::pump();
    EXPECT_EQ(scrolls(),
              (std::vector<Received>{{w, WM_VSCROLL, SB_THUMBTRACK, MAKELPARAM(6, 0)},
                                     {w, WM_VSCROLL, SB_THUMBTRACK, MAKELPARAM(10, 0)},
                                     {w, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(10, 0)},
                                     {w, WM_VSCROLL, SB_ENDSCROLL, 0}}));
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 5); // the host moves the thumb itself
    EXPECT_TRUE(host::received(w, WM_LBUTTONUP).empty());
}

// The button held on an arrow or the page area: time advances only while the
// scroll bar waits, up to its next timer, and the release comes at `release`.
struct Hold {
    DWORD release = 0; // ms after the press
    DWORD start = 0;
    static BOOL idle(void* context) {
        Hold& h = *static_cast<Hold*>(context);
        if (wsim_time() - h.start >= h.release) return FALSE;
        while (wsim_timers_due() == 0 && wsim_time() - h.start < h.release) wsim_advance_time(1);
        if (wsim_time() - h.start >= h.release) wsim_mouse_button(WSIM_LEFT, FALSE);
        return TRUE;
    }
};

// The first repeat after 200 ms, then every 50 ms, each rounded up to ticks
// (219.7 ms, then 54.925 ms) unless periods are in milliseconds.
TEST_F(ScrollBars, AHeldPressRepeatsAfterAFirstDelay) {
    const int16_t x = kClientW + kScroll / 2;
    struct Case {
        bool milliseconds;
        DWORD release;
        int16_t y;
        WPARAM code;
        int messages; // the press's and its repeats
    };
    const Case cases[] = {
        {false, 219, int16_t(kClientH - 3), SB_LINEDOWN, 1},
        {false, 220, int16_t(kClientH - 3), SB_LINEDOWN, 1}, // the release comes first
        {false, 221, int16_t(kClientH - 3), SB_LINEDOWN, 2},
        {false, 500, int16_t(kClientH - 3), SB_LINEDOWN, 7}, // 220, 275, 330, 385, 440, 495
        {true, 499, int16_t(kClientH - 3), SB_LINEDOWN, 7},  // 200, 250 ... 450
        {false, 500, int16_t(thumb_top(5) - 3), SB_PAGEUP, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.release) + (c.milliseconds ? " ms" : " in ticks"));
        wsim_set_timer_milliseconds(c.milliseconds);
        Hold hold{c.release, wsim_time()};
        wsim_set_idle_handler(Hold::idle, &hold);
        host::clear_received();
        wsim_mouse_button_at(WSIM_LEFT, TRUE, x, c.y);
        host::pump();
        wsim_set_idle_handler(nullptr, nullptr);
        std::vector<Received> want(size_t(c.messages), Received{w, WM_VSCROLL, c.code, 0});
        want.push_back({w, WM_VSCROLL, SB_ENDSCROLL, 0});
        EXPECT_EQ(scrolls(), want);
        EXPECT_EQ(wsim_time() - hold.start, c.release);
        EXPECT_EQ(wsim_timers_due(), 0); // its timer is gone
    }
}

// Off the part that was pressed it stops; back on it, it goes on.
TEST_F(ScrollBars, TheRepeatWaitsWhileThePointerIsOffThePart) {
    const int16_t x = kClientW + kScroll / 2, y = int16_t(kClientH - 3);
    Hold hold{500, wsim_time()};
    wsim_set_idle_handler(Hold::idle, &hold);
    wsim_mouse_button_at(WSIM_LEFT, TRUE, x, y);
    wsim_mouse_move(50, 50);
    host::pump();
    EXPECT_EQ(scrolls(), (std::vector<Received>{{w, WM_VSCROLL, SB_LINEDOWN, 0},
                                                {w, WM_VSCROLL, SB_ENDSCROLL, 0}}));
    host::clear_received();
    hold = Hold{330, wsim_time()};
    wsim_mouse_button_at(WSIM_LEFT, TRUE, x, y);
    wsim_mouse_move(50, 50);
    wsim_mouse_move(x, y); // back before the first repeat
    host::pump();
    wsim_set_idle_handler(nullptr, nullptr);
    EXPECT_EQ(scrolls().size(), 4u); // the press, 220, 275, the end
}

TEST_F(ScrollBars, RangesAndPositionsRefuseWhatIsOutOfOrder) {
    int lo = -1, hi = -1;
    SetScrollRange(w, SB_VERT, 9, 3, TRUE); // the minimum above the maximum: refused
    GetScrollRange(w, SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 10);
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 40, TRUE), 5);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 10);
    SetScrollRange(w, SB_VERT, -5, 4, FALSE);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 4); // kept within the new range
    EXPECT_EQ(SetScrollPos(w, SB_CTL, 3, TRUE), 0);
    GetScrollRange(0x7777, SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
}

TEST_F(ScrollBars, ScrollWindowMovesThePixelsAndInvalidatesWhatItUncovered) {
    HDC dc = GetDC(w);
    SetPixel(dc, 10, 20, RGB(255, 0, 0));
    ReleaseDC(w, dc);
    struct Case {
        int16_t dx, dy;
        int x, y;     // where the red pixel is then
        RECT painted; // what the move uncovered
    };
    const Case cases[] = {
        {0, -5, 10, 15, {0, int16_t(kClientH - 5), int16_t(kClientW), int16_t(kClientH)}},
        {3, 0, 13, 15, {0, 0, 3, int16_t(kClientH)}},
        {-2, 4, 11, 19, {0, 0, int16_t(kClientW), int16_t(kClientH)}}, // two strips, one rectangle
    };
    for (const Case& c : cases) {
        ScrollWindow(w, c.dx, c.dy, nullptr, nullptr);
        EXPECT_EQ(wsim_client_pixel(w, int16_t(c.x), int16_t(c.y)), 0xFF0000u) << c.dx << c.dy;
        EXPECT_EQ(wsim_client_pixel(w, int16_t(c.x - c.dx), int16_t(c.y - c.dy)), 0xFFFFFFu);
        PAINTSTRUCT ps{};
        BeginPaint(w, &ps);
        EndPaint(w, &ps);
        const RECT& p = ps.rcPaint;
        EXPECT_TRUE(p.left == c.painted.left && p.top == c.painted.top &&
                    p.right == c.painted.right && p.bottom == c.painted.bottom)
            << c.dx << ", " << c.dy << ": (" << p.left << ", " << p.top << ", " << p.right << ", "
            << p.bottom << ")";
    }
}

// The whole client area scrolled takes the children with it, each told WM_MOVE
// and keeping its own pixels; a rectangle scrolled leaves them where they are.
TEST_F(ScrollBars, ScrollWindowOfTheWholeClientAreaMovesTheChildren) {
    HWND child = host::recorder_window("child", WS_CHILD | WS_VISIBLE, 10, 40, 30, 20, w);
    ASSERT_NE(child, 0);
    host::pump();
    HDC dc = GetDC(child);
    SetPixel(dc, 1, 1, RGB(0, 0, 255));
    ReleaseDC(child, dc);
    host::clear_received();
    ScrollWindow(w, 0, -16, nullptr, nullptr);
    RECT r{};
    GetWindowRect(child, &r);
    POINT corner{r.left, r.top};
    ScreenToClient(w, &corner);
    EXPECT_EQ(corner.x, 10);
    EXPECT_EQ(corner.y, 24);
    EXPECT_EQ(host::received(child, WM_MOVE),
              (std::vector<Received>{{child, WM_MOVE, 0, MAKELPARAM(10, 24)}}));
    EXPECT_EQ(wsim_client_pixel(child, 1, 1), 0x0000FFu);

    const RECT part{0, 0, 100, 30};
    ScrollWindow(w, 0, -16, &part, nullptr);
    GetWindowRect(child, &r);
    corner = POINT{r.left, r.top};
    ScreenToClient(w, &corner);
    EXPECT_EQ(corner.y, 24);
}

} // namespace
