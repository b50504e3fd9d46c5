// Input: hit testing and routing, capture, key state per message, double
// clicks, focus and the pointer.
#include "host.h"

namespace {

using host::Received;

class Input : public host::Desktop {};

// Every message retrieved, as a host's loop sees it; each is dispatched too.
std::vector<Received> retrieve_all(UINT first = WM_NCMOUSEMOVE, UINT last = WM_RBUTTONDBLCLK) {
    std::vector<Received> out;
    MSG m{};
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        // The range limits what is recorded, not what is dispatched, so window procedures still
        // act on the rest. The default range runs from frame to client mouse messages and takes in
        // the key messages numbered between them.
        if (m.message >= first && m.message <= last)
            out.push_back({m.hwnd, m.message, m.wParam, m.lParam});
        DispatchMessage(&m);
    }
    return out;
}

// Negative coordinates are kept as 16-bit words, as for points left of or above a client area.
LPARAM at(int x, int y) {
    return MAKELPARAM(x, y);
}

// Captures the mouse on a left press and lets it go on the release.
LRESULT grabber_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Takes effect only when the press is dispatched, by which time later events may already be
    // queued.
    if (message == WM_LBUTTONDOWN) SetCapture(hwnd);
    if (message == WM_LBUTTONUP) ReleaseCapture();
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// If the class name is already registered, the window gets the earlier style and procedure, not
// the ones passed here. Use a fresh name or reset the desktop when they differ.
HWND make_window(const char* class_name, UINT class_style, WNDPROC proc, DWORD style, int16_t x,
                 int16_t y, int16_t w, int16_t h) {
    WNDCLASS wc{};
    wc.style = class_style;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = class_name;
    RegisterClass(&wc); // refused when already registered on this desktop
    return CreateWindow(class_name, "", style, x, y, w, h, 0, 0, 0, nullptr);
}

TEST_F(Input, EachEventIsHitTestedIntoClientOrFrameMessages) {
    // Client area (101, 119)-(299, 249).
    HWND w = host::recorder_window("w", WS_CAPTION | WS_VISIBLE, 100, 100, 200, 150);
    HWND child = host::recorder_window("c", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, w);
    HWND d = GetDesktopWindow();
    host::pump();
    struct Case {
        int16_t x, y;
        Received expected;
    };
    // Client messages carry client coordinates: (150, 150) less the origin (101, 119) is (49, 31).
    // The child starts at (111, 129), so (115, 135) becomes (4, 6). Frame messages keep screen
    // coordinates and put the hit code in wParam. The client area ends before y = 249, so that row
    // is border.
    const Case cases[] = {
        {150, 150, {w, WM_MOUSEMOVE, 0, at(49, 31)}},
        {150, 110, {w, WM_NCMOUSEMOVE, HTCAPTION, at(150, 110)}},
        {100, 150, {w, WM_NCMOUSEMOVE, HTBORDER, at(100, 150)}},
        {150, 249, {w, WM_NCMOUSEMOVE, HTBORDER, at(150, 249)}},
        {115, 135, {child, WM_MOUSEMOVE, 0, at(4, 6)}},
        {50, 50, {d, WM_MOUSEMOVE, 0, at(50, 50)}},
    };
    for (const Case& c : cases) {
        wsim_mouse_move(c.x, c.y);
        EXPECT_EQ(retrieve_all(), std::vector<Received>{c.expected}) << c.x << "," << c.y;
    }
}

TEST_F(Input, ButtonsMakeTheirOwnMessagesWithKeyFlags) {
    HWND w = host::recorder_window("w", WS_CAPTION | WS_VISIBLE, 100, 100, 200, 150);
    host::pump();
    // Only the first and last calls change the pointer's place, so only they queue a move ahead of
    // the button. A press counts its own button in the flags and a release does not. The frame
    // messages at the end carry the hit code instead.
    wsim_mouse_button_at(WSIM_LEFT, TRUE, 150, 150);
    wsim_mouse_button_at(WSIM_RIGHT, TRUE, 150, 150);
    wsim_mouse_button_at(WSIM_LEFT, FALSE, 150, 150);
    wsim_mouse_button_at(WSIM_RIGHT, FALSE, 150, 110);
    const std::vector<Received> expected{
        {w, WM_MOUSEMOVE, 0, at(49, 31)},
        {w, WM_LBUTTONDOWN, MK_LBUTTON, at(49, 31)},
        {w, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, at(49, 31)},
        {w, WM_LBUTTONUP, MK_RBUTTON, at(49, 31)},
        {w, WM_NCMOUSEMOVE, HTCAPTION, at(150, 110)},
        {w, WM_NCRBUTTONUP, HTCAPTION, at(150, 110)},
    };
    EXPECT_EQ(retrieve_all(), expected);
}

TEST_F(Input, CaptureTakesEveryMouseMessageInClientCoordinates) {
    HWND w = host::recorder_window("w", WS_CAPTION | WS_VISIBLE, 100, 100, 200, 150);
    HWND other = host::recorder_window("o", WS_POPUP | WS_VISIBLE, 400, 300, 100, 100);
    host::pump();
    EXPECT_EQ(SetCapture(w), 0);
    EXPECT_EQ(GetCapture(), w);
    // With the client origin at (101, 119), (50, 50) becomes (-51, -69). The caption point gives
    // an ordinary move at (49, -9), not a frame message, and the point over the other window still
    // goes to w.
    wsim_mouse_move(50, 50);
    wsim_mouse_move(150, 110);
    wsim_mouse_button_at(WSIM_RIGHT, FALSE, 450, 350);
    const std::vector<Received> captured{
        {w, WM_MOUSEMOVE, 0, at(-51, -69)},
        {w, WM_MOUSEMOVE, 0, at(49, -9)},
        {w, WM_MOUSEMOVE, 0, at(349, 231)},
        {w, WM_RBUTTONUP, 0, at(349, 231)},
    };
    EXPECT_EQ(retrieve_all(), captured);
    EXPECT_EQ(SetCapture(other), w);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), 0);
    wsim_mouse_move(50, 50);
    EXPECT_EQ(retrieve_all(),
              (std::vector<Received>{{GetDesktopWindow(), WM_MOUSEMOVE, 0, at(50, 50)}}));
    // An invalid handle takes no capture, and the return value is still the previous holder, here
    // none.
    EXPECT_EQ(SetCapture(0x7777), 0);
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(Input, ACaptureTakenOnThePressGetsTheEventsQueuedBehindIt) {
    HWND w = make_window("Grabber", 0, grabber_proc, WS_POPUP | WS_VISIBLE, 100, 100, 100, 100);
    host::pump();
    // All four events are queued before anything is retrieved. Dispatching the press sets the
    // capture, so the move to (10, 10) goes to the window as (-90, -90) instead of to the desktop.
    // Dispatching the release ends the capture, and the last move goes to the desktop.
    wsim_mouse_button_at(WSIM_LEFT, TRUE, 150, 150);
    wsim_mouse_move(10, 10);
    wsim_mouse_button(WSIM_LEFT, FALSE);
    wsim_mouse_move(20, 20);
    const std::vector<Received> expected{
        {w, WM_MOUSEMOVE, 0, at(50, 50)},
        {w, WM_LBUTTONDOWN, MK_LBUTTON, at(50, 50)},
        {w, WM_MOUSEMOVE, MK_LBUTTON, at(-90, -90)},
        {w, WM_LBUTTONUP, 0, at(-90, -90)},
        {GetDesktopWindow(), WM_MOUSEMOVE, 0, at(20, 20)},
    };
    EXPECT_EQ(retrieve_all(), expected);
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(Input, EventsKeepTheirHitTestUnlessTheirWindowWent) {
    HWND below = host::recorder_window("below", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND above = host::recorder_window("above", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    host::pump();
    wsim_mouse_move(50, 50);   // to above
    wsim_mouse_move(150, 150); // to below, where below stood then
    // The second event keeps the (150, 150) worked out while below stood at (0, 0); working it out
    // afresh would give (140, 140). The first event has lost its window, so it is tested again
    // against the new layout and becomes (40, 40).
    MoveWindow(below, 10, 10, 200, 200, FALSE);
    DestroyWindow(above); // its event goes to what is under the point now
    const std::vector<Received> expected{
        {below, WM_MOUSEMOVE, 0, at(40, 40)},
        {below, WM_MOUSEMOVE, 0, at(150, 150)},
    };
    EXPECT_EQ(retrieve_all(), expected);
}

TEST_F(Input, KeyStateIsAsOfTheMessageRetrieved) {
    wsim_mouse_move(10, 10);
    wsim_key(VK_SHIFT, TRUE);
    wsim_mouse_move(11, 10);
    wsim_key(VK_CONTROL, TRUE);
    wsim_mouse_button(WSIM_LEFT, TRUE);
    wsim_key(VK_SHIFT, FALSE);
    wsim_mouse_move(12, 10);
    // Nothing has been retrieved yet, but the asynchronous state already reflects all seven
    // events: shift is up again and control is down.
    EXPECT_EQ(wsim_pending_input(), 7);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_NE(GetAsyncKeyState(VK_CONTROL), 0);

    struct Seen {
        UINT message;
        WPARAM flags;
        bool shift, control;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    MSG m{};
    // No window has the focus or is active, so the three key events change the state without
    // making messages. Seven events therefore give four messages, each read with the keys as they
    // stood at that point.
    while (GetMessage(&m, 0, 0, 0))
        seen.push_back(
            {m.message, m.wParam, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0});
    const std::vector<Seen> expected{
        {WM_MOUSEMOVE, 0, false, false},
        {WM_MOUSEMOVE, MK_SHIFT, true, false},
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT | MK_CONTROL, true, true},
        {WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, false, true},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(seen[i] == expected[i]) << "message " << i;
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 1, 1); // pressed once: toggled
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    // Key codes outside the table read as 0.
    EXPECT_EQ(GetKeyState(-1), 0);
    EXPECT_EQ(GetKeyState(300), 0);
}

// The focus gets keys; without a focus the active window gets them as system
// keys; without either, only the key state changes.
TEST_F(Input, KeysReachTheFocusWindowElseTheActiveOne) {
    HWND w = host::recorder_window("w", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    // SetFocus returns the window that had the focus before. Clearing the focus leaves w active,
    // which sets up the system key case below.
    EXPECT_EQ(SetFocus(0), w); // shown, it took the focus
    EXPECT_EQ(GetActiveWindow(), w);
    wsim_key('A', TRUE);
    const std::vector<Received> system{{w, WM_SYSKEYDOWN, 'A', 0x001E0001}};
    EXPECT_EQ(retrieve_all(WM_KEYFIRST, WM_KEYLAST), system);
    EXPECT_LT(GetKeyState('A'), 0);
    EXPECT_EQ(SetFocus(w), 0);
    EXPECT_EQ(GetFocus(), w);
    wsim_key('A', FALSE);
    wsim_key(VK_ESCAPE, TRUE);
    // Key codes 0 and 255 queue nothing, so these four calls leave two events pending.
    wsim_key(0, TRUE);
    wsim_key(255, TRUE);
    EXPECT_EQ(wsim_pending_input(), 2);
    // In the release's lParam the top two bits are set: the key was down before and is now going
    // up.
    const std::vector<Received> expected{
        {w, WM_KEYUP, 'A', static_cast<LPARAM>(0xC01E0001u)},
        {w, WM_KEYDOWN, VK_ESCAPE, 0x00010001},
    };
    EXPECT_EQ(retrieve_all(WM_KEYFIRST, WM_KEYLAST), expected);
    EXPECT_EQ(GetKeyState('A'), 1); // up, toggled once
    DestroyWindow(w);
    EXPECT_EQ(GetActiveWindow(), 0);
    wsim_key('B', TRUE);
    // The retrieval is needed even though it returns nothing, since GetKeyState follows the events
    // taken from the queue.
    EXPECT_TRUE(retrieve_all(WM_KEYFIRST, WM_KEYLAST).empty());
    EXPECT_LT(GetKeyState('B'), 0);
}

TEST_F(Input, DoubleClicksNeedTheClassTheTimeAndThePlace) {
    struct Case {
        UINT class_style;
        DWORD gap;
        int16_t dx;
        UINT second;
    };
    // Both limits are inclusive: 500 ms and 4 pixels still make a double click, 501 ms or 5 pixels
    // do not. The last row meets both but lacks the class style.
    const Case cases[] = {
        {CS_DBLCLKS, 100, 0, WM_LBUTTONDBLCLK},
        {CS_DBLCLKS, 500, 4, WM_LBUTTONDBLCLK},
        {CS_DBLCLKS, 501, 0, WM_LBUTTONDOWN},
        {CS_DBLCLKS, 100, 5, WM_LBUTTONDOWN},
        {0, 100, 0, WM_LBUTTONDOWN},
    };
    for (const Case& c : cases) {
        // Each row needs a desktop without the "Clicks" class, otherwise the last row would keep
        // CS_DBLCLKS from the first registration.
        wsim_reset(640, 480);
        HWND w = make_window("Clicks", c.class_style, DefWindowProc, WS_POPUP | WS_VISIBLE, 0, 0,
                             100, 100);
        wsim_mouse_button_at(WSIM_LEFT, TRUE, 50, 50);
        wsim_mouse_button(WSIM_LEFT, FALSE);
        wsim_advance_time(c.gap);
        wsim_mouse_button_at(WSIM_LEFT, TRUE, static_cast<int16_t>(50 + c.dx), 50);
        std::vector<Received> got = retrieve_all(WM_LBUTTONDOWN, WM_LBUTTONDBLCLK);
        // Press, release and second press. The range passed to retrieve_all leaves out the moves,
        // including the extra one when dx is not zero.
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[2].message, c.second) << c.class_style << " " << c.gap << " " << c.dx;
        EXPECT_EQ(got[2].hwnd, w);
    }
}

TEST_F(Input, AThirdPressStartsOver) {
    HWND w = host::recorder_window("w", WS_CAPTION | WS_VISIBLE, 0, 0, 100, 100);
    HWND other = host::recorder_window("o", WS_POPUP | WS_VISIBLE, 100, 0, 100, 100);
    // A double click uses up the press before it, so four quick presses alternate between down and
    // double click instead of giving one down and three doubles.
    for (int i = 0; i < 4; ++i) {
        wsim_mouse_button_at(WSIM_RIGHT, TRUE, 50, 50);
        wsim_mouse_button(WSIM_RIGHT, FALSE);
    }
    // The two points are 3 pixels apart, within the distance limit, but w ends at x = 100, so the
    // second press belongs to the other window and starts a new click.
    wsim_mouse_button_at(WSIM_LEFT, TRUE, 98, 50);
    wsim_mouse_button_at(WSIM_LEFT, TRUE, 101, 50); // close by, but on another window
    std::vector<Received> downs;
    for (const Received& r : retrieve_all(WM_LBUTTONDOWN, WM_RBUTTONDBLCLK))
        if (r.message != WM_RBUTTONUP && r.message != WM_LBUTTONUP)
            downs.push_back({r.hwnd, r.message, 0, 0});
    const std::vector<Received> expected{
        {w, WM_RBUTTONDOWN, 0, 0},   {w, WM_RBUTTONDBLCLK, 0, 0}, {w, WM_RBUTTONDOWN, 0, 0},
        {w, WM_RBUTTONDBLCLK, 0, 0}, {w, WM_LBUTTONDOWN, 0, 0},   {other, WM_LBUTTONDOWN, 0, 0},
    };
    EXPECT_EQ(downs, expected);
}

TEST_F(Input, FrameDoubleClicksNeedNoClassStyle) {
    // A class style of 0 rules out double clicks in the client area, so the one expected here
    // comes from the press being in the caption at (50, 5).
    HWND w = make_window("Plain", 0, DefWindowProc, WS_CAPTION | WS_VISIBLE, 0, 0, 100, 100);
    wsim_mouse_button_at(WSIM_LEFT, TRUE, 50, 5);
    wsim_mouse_button(WSIM_LEFT, FALSE);
    wsim_mouse_button(WSIM_LEFT, TRUE);
    // The first press begins a move of the window, whose loop takes the release.
    const std::vector<Received> expected{
        {w, WM_NCLBUTTONDOWN, HTCAPTION, at(50, 5)},
        {w, WM_NCLBUTTONDBLCLK, HTCAPTION, at(50, 5)},
    };
    EXPECT_EQ(retrieve_all(WM_NCLBUTTONDOWN, WM_NCRBUTTONDBLCLK), expected);
}

TEST_F(Input, ThePointerStaysOnTheScreenAndEveryCallIsOneEvent) {
    // The screen is 640 by 480, so (700, -3) is clamped to (639, 0), and the messages carry the
    // clamped point.
    wsim_mouse_button_at(WSIM_LEFT, TRUE, 700, -3);
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 639);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(wsim_pending_input(), 2); // a move there, then the press
    // The pointer is already there, so the release is queued without a move ahead of it. The two
    // calls after it add one event between them, bringing the count from 2 to 4.
    wsim_mouse_button_at(WSIM_LEFT, FALSE, 639, 0);
    wsim_mouse_move(639, 0);
    wsim_mouse_button(7, TRUE);
    EXPECT_EQ(wsim_pending_input(), 4);
    std::vector<Received> got = retrieve_all();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], (Received{GetDesktopWindow(), WM_MOUSEMOVE, 0, at(639, 0)}));
    EXPECT_EQ(wsim_pending_input(), 0);
}

TEST_F(Input, MovingWindowsUnderAStillPointerMakesNoMessage) {
    HWND w = host::recorder_window("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    wsim_mouse_move(50, 50);
    // The move itself must be delivered and forgotten first, so that any mouse message found later
    // could only come from the window changes.
    host::pump();
    host::clear_received();
    // Takes the window out from under the pointer at (50, 50), which is the change most likely to
    // call for a new hit test.
    MoveWindow(w, 200, 200, 100, 100, TRUE);
    ShowWindow(w, SW_HIDE);
    ShowWindow(w, SW_SHOW);
    BringWindowToTop(w);
    host::pump();
    EXPECT_EQ(wsim_pending_input(), 0);
    for (const Received& r : host::received())
        EXPECT_FALSE(r.message >= WM_MOUSEMOVE && r.message <= WM_RBUTTONDBLCLK) << r;
}

} // namespace
