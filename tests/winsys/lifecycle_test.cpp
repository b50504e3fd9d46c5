// A window's life as the old system told it: creation, showing, activation by
// a click, the caption's boxes, minimizing, maximizing, restoring, closing;
// placement, frames and their hit codes, window and class words, enabling.
// Message tables list what the procedure received, in order; a mismatch prints
// the first message that differs.
#include "host.h"

#include <sstream>

namespace {

using host::Received;

// An empty fixture, so the tests below carry this suite's name while set-up and tear-down stay
// with host::Desktop. Each test creates the windows it needs and asks for the metrics again
// itself.
class Lifecycle : public host::Desktop {};

// The frame's figures as the metrics answer them, so that a test reads them once.
int frame() {
    // The tests use this one width for the top and bottom of the frame as well, so their expected
    // rectangles hold only while the horizontal and vertical sizing borders are equally thick.
    return GetSystemMetrics(SM_CXFRAME);
}
// The caption's height without the border line that SM_CYCAPTION includes. It is also the side of
// the square caption boxes: the tests find the maximize box from R - f - cap up to R - f, and the
// minimize box one such width to its left.
int caption_bar() {
    return GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER);
}

// A marker that makes first_difference skip the lParam. A table must not use this value as a real
// expectation, because the comparison would then be dropped without notice.
constexpr LPARAM kAny = -0x7FFF1234; // an address: not compared
// The same kind of marker for wParam. Want keeps wParam as an int so that it can hold -1; the
// tables use it for WM_ERASEBKGND, whose wParam is a device context handle that differs from run
// to run.
constexpr int kAnyDc = -1;           // a context's handle: not compared
// One expected row of a message table. Its fields are in the order of the brace lists in the
// tests, so reordering them would change the meaning of those tables, in places without a compile
// error.
struct Want {
    HWND hwnd;
    UINT message;
    int wParam;
    LPARAM lParam;
};

// "" when the log is the table, else the first difference.
std::string first_difference(const std::vector<Received>& got, const std::vector<Want>& want) {
    // Returning text instead of a bool lets a test compare with "" and have the failure show the
    // position and both messages. Checking stops at the first mismatch, since one lost or added
    // message shifts the rows after it.
    std::ostringstream out;
    // Running to the longer of the two lengths catches a log that is only a prefix of the table,
    // and the reverse. With 3 messages received and 5 wanted, the first three matching, i = 3
    // reports the fourth row as missing.
    for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
        if (i >= got.size()) {
            out << "message " << i << ": missing {hwnd " << want[i].hwnd << ", msg 0x" << std::hex
                << want[i].message << "}";
            return out.str();
        }
        if (i >= want.size()) {
            out << "message " << i << ": extra " << got[i];
            return out.str();
        }
        // Both indexes are in range from here on, because the two checks above have returned for a
        // log or a table that ended early.
        const Want& w = want[i];
        const Received& g = got[i];
        // The window and the message must match exactly; the wildcards apply only to wParam and
        // lParam, each on its own. A row with kAny therefore still has its wParam checked.
        if (g.hwnd != w.hwnd || g.message != w.message ||
            (w.wParam != kAnyDc && g.wParam != w.wParam) ||
            (w.lParam != kAny && g.lParam != w.lParam)) {
            // std::hex stays in force on a stream, so std::dec is set again after the message
            // number; otherwise wParam and lParam would print in hexadecimal with no prefix.
            out << "message " << i << ": got " << g << ", expected {hwnd " << w.hwnd << ", msg 0x"
                << std::hex << w.message << std::dec << ", wParam " << w.wParam << ", lParam "
                << (w.lParam == kAny ? std::string("any") : std::to_string(w.lParam)) << "}";
            return out.str();
        }
    }
    return "";
}

// What the frame's tables list: the questions of the cursor left out.
std::vector<Received> frame_messages() {
    // Takes the messages of all windows and keeps their order. WM_SETCURSOR accompanies pointer
    // input over the frame and would add rows that say nothing about the boxes; the tests that do
    // care about it read host::received() directly.
    std::vector<Received> out;
    for (const Received& r : host::received())
        if (r.message != WM_SETCURSOR) out.push_back(r);
    return out;
}

// Only queues the input: the window hears of it when the test calls host::pump(). The button call
// also brings the pointer to the point, which is why tables after a click begin with a move
// message. Two calls at one point before a pump make a double click.
void click(int16_t x, int16_t y) {
    wsim_mouse_button_at(WSIM_LEFT, TRUE, x, y);
    wsim_mouse_button_at(WSIM_LEFT, FALSE, x, y);
}

TEST_F(Lifecycle, CreationTellsTheFrameTheSizeAndThePlaceBeforeThePaint) {
    const int f = frame(), cap = caption_bar();
    // The client size left after the frame: the sizing border is taken from both sides, the
    // caption from the height alone. WM_SIZE and WM_MOVE report this client area and its origin on
    // the screen, not the 300 x 200 window at (10, 20).
    const int cw = 300 - 2 * f, ch = 200 - 2 * f - cap;
    HWND w = host::recorder_window("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200);
    host::pump();
    // The rows up to WM_SETFOCUS are sent during creation; WM_PAINT comes from the pump.
    // WM_ERASEBKGND follows WM_PAINT because it is sent from inside the painting, when the
    // procedure begins to paint.
    EXPECT_EQ(first_difference(host::received(), {{w, WM_GETMINMAXINFO, 0, kAny},
                                                  {w, WM_NCCREATE, 0, kAny},
                                                  {w, WM_NCCALCSIZE, FALSE, kAny},
                                                  {w, WM_CREATE, 0, kAny},
                                                  {w, WM_SIZE, SIZENORMAL, MAKELPARAM(cw, ch)},
                                                  {w, WM_MOVE, 0, MAKELPARAM(10 + f, 20 + f + cap)},
                                                  {w, WM_SHOWWINDOW, TRUE, 0},
                                                  {w, WM_NCACTIVATE, TRUE, 0},
                                                  {w, WM_ACTIVATE, WA_ACTIVE, 0},
                                                  {w, WM_SETFOCUS, 0, 0},
                                                  {w, WM_PAINT, 0, 0},
                                                  {w, WM_ERASEBKGND, kAnyDc, 0}}),
              "");

    // A child is neither activated nor given the focus; a hidden pop-up is not shown.
    host::clear_received();
    // There is no pump after these two creations, so the table has no WM_PAINT for the visible
    // child. WM_MOVE gives the child's place in its parent's client area, (5, 6), and neither
    // window is asked WM_GETMINMAXINFO, unlike the overlapped one above.
    HWND child = host::recorder_window("child", WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, w);
    HWND popup = host::recorder_window("popup", WS_POPUP, 0, 0, 50, 40);
    EXPECT_EQ(first_difference(host::received(), {{child, WM_NCCREATE, 0, kAny},
                                                  {child, WM_NCCALCSIZE, FALSE, kAny},
                                                  {child, WM_CREATE, 0, kAny},
                                                  {child, WM_SIZE, SIZENORMAL, MAKELPARAM(50, 40)},
                                                  {child, WM_MOVE, 0, MAKELPARAM(5, 6)},
                                                  {child, WM_SHOWWINDOW, TRUE, 0},
                                                  {popup, WM_NCCREATE, 0, kAny},
                                                  {popup, WM_NCCALCSIZE, FALSE, kAny},
                                                  {popup, WM_CREATE, 0, kAny},
                                                  {popup, WM_SIZE, SIZENORMAL, MAKELPARAM(50, 40)},
                                                  {popup, WM_MOVE, 0, 0}}),
              "");

    // Showing the pop-up activates it: the other window loses activation, then its focus.
    host::clear_received();
    // In WM_ACTIVATE the lParam names the other window of the pair: the one losing activation is
    // told who gains it, and the reverse. The focus moves only after both windows have heard of
    // the activation.
    ShowWindow(popup, SW_SHOWNORMAL);
    EXPECT_EQ(first_difference(host::received(), {{popup, WM_SHOWWINDOW, TRUE, 0},
                                                  {w, WM_NCACTIVATE, FALSE, 0},
                                                  {w, WM_ACTIVATE, WA_INACTIVE, popup},
                                                  {popup, WM_NCACTIVATE, TRUE, 0},
                                                  {popup, WM_ACTIVATE, WA_ACTIVE, w},
                                                  {w, WM_KILLFOCUS, popup, 0},
                                                  {popup, WM_SETFOCUS, w, 0}}),
              "");
    EXPECT_EQ(GetActiveWindow(), popup);
    EXPECT_EQ(GetFocus(), popup);

    // Hidden, it hands both back.
    host::clear_received();
    // The order is the same as on showing, with the roles exchanged: the loser is told first, then
    // the winner, then the focus follows. WM_SHOWWINDOW comes before the pop-up loses activation.
    ShowWindow(popup, SW_HIDE);
    EXPECT_EQ(first_difference(host::received(), {{popup, WM_SHOWWINDOW, FALSE, 0},
                                                  {popup, WM_NCACTIVATE, FALSE, 0},
                                                  {popup, WM_ACTIVATE, WA_INACTIVE, w},
                                                  {w, WM_NCACTIVATE, TRUE, 0},
                                                  {w, WM_ACTIVATE, WA_ACTIVE, popup},
                                                  {popup, WM_KILLFOCUS, w, 0},
                                                  {w, WM_SETFOCUS, popup, 0}}),
              "");
    EXPECT_EQ(GetActiveWindow(), w);
}

TEST_F(Lifecycle, TheMessagesOfCreationCarryTheRequestAndTheFrame) {
    // Static, because a lambda used as a window procedure cannot capture. The values would outlive
    // the test, so refuse_nc is set explicitly before each creation that depends on it.
    static MINMAXINFO minmax;
    static RECT calc;
    static bool refuse_nc;
    WNDCLASS wc{};
    wc.lpszClassName = "Measured";
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_GETMINMAXINFO) {
            // The system's proposal is copied before the next line changes it, so the checks on
            // minmax see the defaults. The change itself goes through the pointer, which is how
            // the answer reaches the system.
            minmax = *reinterpret_cast<MINMAXINFO*>(lParam);
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMaxTrackSize = POINT{250, 150};
        }
        // Answering FALSE to WM_NCCREATE refuses the window: CreateWindow then returns 0, which
        // the end of this test relies on.
        if (message == WM_NCCREATE && refuse_nc) return FALSE;
        const LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
        // Must be read after DefWindowProc, which turns the proposed window rectangle into the
        // client rectangle in place. Read earlier, it would still hold the window's own edges.
        if (message == WM_NCCALCSIZE) calc = *reinterpret_cast<RECT*>(lParam);
        return r;
    };
    ASSERT_TRUE(RegisterClass(&wc));
    const int f = frame(), cap = caption_bar();
    refuse_nc = false;
    HWND w = CreateWindow("Measured", "m", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, 0, 0, 0, nullptr);
    ASSERT_NE(w, 0);
    // A maximized window is larger than the screen by the sizing border on each side and starts at
    // -f, so that border falls outside the 640 x 480 screen.
    EXPECT_EQ(minmax.ptMaxSize.x, 640 + 2 * f);
    EXPECT_EQ(minmax.ptMaxSize.y, 480 + 2 * f);
    EXPECT_EQ(minmax.ptMaxPosition.x, -f);
    // The answer bounds the size; DefWindowProc's WM_NCCALCSIZE gives the client area.
    RECT r{};
    GetWindowRect(w, &r);
    // The 300 x 200 asked for is cut to the 250 x 150 track size the procedure answered. The
    // client edges follow from the cut size: right is 10 + 250 - f, bottom is 20 + 150 - f.
    EXPECT_EQ(r.right - r.left, 250);
    EXPECT_EQ(r.bottom - r.top, 150);
    EXPECT_EQ(calc.left, 10 + f);
    EXPECT_EQ(calc.top, 20 + f + cap);
    EXPECT_EQ(calc.right, 260 - f);
    EXPECT_EQ(calc.bottom, 170 - f);
    refuse_nc = true;
    EXPECT_EQ(CreateWindow("Measured", "m", WS_POPUP, 0, 0, 30, 30, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(wsim_counters().windows, 2);
}

TEST_F(Lifecycle, DefaultPlacesCascadeOverlappedWindowsAndAreZeroForOthers) {
    // Each default place is one step further right and down than the last. The default size is
    // three quarters of the screen, 480 x 360.
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    const int dw = 640 * 3 / 4, dh = 480 * 3 / 4;
    struct Case {
        DWORD style;
        int16_t x, y, width, height;
        RECT expected;
    };
    // The y and the height beside CW_USEDEFAULT are ignored.
    const Case cases[] = {
        {WS_OVERLAPPEDWINDOW,
         CW_USEDEFAULT,
         77,
         CW_USEDEFAULT,
         99,
         {0, 0, int16_t(dw), int16_t(dh)}},
        {WS_OVERLAPPEDWINDOW,
         CW_USEDEFAULT,
         5,
         CW_USEDEFAULT,
         5,
         {int16_t(step), int16_t(step), int16_t(step + dw), int16_t(step + dh)}},
        {WS_CAPTION,
         CW_USEDEFAULT,
         0,
         200,
         100,
         {int16_t(2 * step), int16_t(2 * step), int16_t(2 * step + 200), int16_t(2 * step + 100)}},
        {WS_CAPTION, 30, 40, CW_USEDEFAULT, 5, {30, 40, int16_t(30 + dw), int16_t(40 + dh)}},
        {WS_POPUP, CW_USEDEFAULT, 50, CW_USEDEFAULT, 60, {0, 0, 0, 0}},
        {WS_POPUP, 10, 20, CW_USEDEFAULT, 60, {10, 20, 10, 20}},
    };
    // The order of the rows matters, since the windows share one cascade. The first three take
    // places 0, 1 and 2; the row with an explicit x and the pop-ups take none, so the loop further
    // down can start counting at 3.
    for (const Case& c : cases) {
        HWND w = host::recorder_window("d", c.style, c.x, c.y, c.width, c.height);
        RECT r{};
        GetWindowRect(w, &r);
        EXPECT_TRUE(r.left == c.expected.left && r.top == c.expected.top &&
                    r.right == c.expected.right && r.bottom == c.expected.bottom)
            << "style " << std::hex << c.style << std::dec << ": (" << r.left << ", " << r.top
            << ", " << r.right << ", " << r.bottom << ")";
    }
    // The cascade starts again at the top-left once a window would leave the screen.
    int k = 3;
    // Creates default windows until one no longer fits. The height is the tighter limit: k * step
    // may reach 640 - 480 = 160 across but only 480 - 360 = 120 down. With a step of 20, place 6
    // would still fit and place 7 would return to 0.
    for (;; ++k) {
        HWND w =
            host::recorder_window("d", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0);
        RECT r{};
        GetWindowRect(w, &r);
        const bool fits = k * step + dw <= 640 && k * step + dh <= 480;
        EXPECT_EQ(r.left, fits ? k * step : 0) << k;
        if (!fits) break;
    }
    // Makes sure that at least one window in the loop was placed by the cascade before the wrap;
    // otherwise the test could pass having seen only the restart.
    EXPECT_GT(k, 3);
}

TEST_F(Lifecycle, FramesAnswerTheirHitCodes) {
    // A corner's code reaches along the side for the border plus the caption height. On the left
    // edge the rows T to T + reach - 1 answer HTTOPLEFT, and T + reach is the first to answer
    // HTLEFT.
    const int f = frame(), cap = caption_bar(), reach = cap + f;
    const int16_t L = 100, T = 100, R = 300, B = 250; // the window's rectangle
    HWND w = host::recorder_window("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, L, T, R - L, B - T);
    HWND plain = host::recorder_window("p", WS_CAPTION | WS_VISIBLE, 400, 100, 100, 100);
    struct Case {
        HWND hwnd;
        int x, y;
        LRESULT code;
    };
    // A row inside the caption and clear of the top border, so the points on it differ only in x.
    // The cases then test the first and last column of the boxes: right and bottom edges are
    // exclusive, so R - f - 1 is the maximize box's last column.
    const int box_top = T + f + 2;
    const Case cases[] = {
        {w, L, T, HTTOPLEFT},
        {w, L, T + reach - 1, HTTOPLEFT},
        {w, L, T + reach, HTLEFT},
        {w, L + reach - 1, B - 1, HTBOTTOMLEFT},
        {w, L + reach, B - 1, HTBOTTOM},
        {w, (L + R) / 2, T, HTTOP},
        {w, R - 1, T, HTTOPRIGHT},
        {w, R - 1, (T + B) / 2, HTRIGHT},
        {w, R - 1, B - 1, HTBOTTOMRIGHT},
        {w, L + f, box_top, HTSYSMENU},
        {w, L + f + cap - 1, box_top, HTSYSMENU},
        {w, L + f + cap, box_top, HTCAPTION},
        {w, R - f - 1, box_top, HTMAXBUTTON},
        {w, R - f - cap, box_top, HTMAXBUTTON},
        {w, R - f - cap - 1, box_top, HTMINBUTTON},
        {w, R - f - 2 * cap, box_top, HTMINBUTTON},
        {w, R - f - 2 * cap - 1, box_top, HTCAPTION},
        {w, L + f, T + f + cap, HTCLIENT},
        {w, L - 1, T, HTNOWHERE},
        {plain, 400, 150, HTBORDER},
        {plain, 450, 105, HTCAPTION},
    };
    // The question is sent straight to the window with screen coordinates, so neither the pointer
    // nor the queue takes part and both windows can be asked in any order.
    for (const Case& c : cases)
        EXPECT_EQ(SendMessage(c.hwnd, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.code)
            << c.x << ", " << c.y;
}

TEST_F(Lifecycle, TheFrameShowsItsSizingBorderAndBoxes) {
    const int f = frame(), cap = caption_bar();
    const int16_t L = 100, T = 100, R = 300, B = 250;
    host::recorder_window("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, L, T, R - L, B - T);
    host::pump();
    struct Case {
        int x, y;
        uint32_t rgb;
    };
    // The points sit on either side of each boundary: L + f - 1 is the left border's last column
    // and L + f the client area's first; R - f begins the right border and B - f the bottom one.
    const Case cases[] = {
        {L, T, WSIM_FRAME_RGB},
        {L + f - 1, (T + B) / 2, WSIM_FRAME_RGB},
        {R - f, (T + B) / 2, WSIM_FRAME_RGB},
        {(L + R) / 2, B - f, WSIM_FRAME_RGB},
        {L + f, (T + B) / 2, 0xFFFFFF}, // the client area's white
        {L + f, T + f, WSIM_CAPTION_BOX_RGB},
        {L + f + cap / 2, T + f + cap / 2, WSIM_CAPTION_MARK_RGB}, // the system menu's bar
        {L + f + cap, T + f, WSIM_CAPTION_RGB},
        {R - f - 1, T + f, WSIM_CAPTION_BOX_RGB},
        {R - f - 2 * cap, T + f, WSIM_CAPTION_BOX_RGB},
        {R - f - 2 * cap - 1, T + f, WSIM_CAPTION_RGB},
    };
    // Reads what is on the screen, so the pump above has to come first: the client area gets its
    // white only when the paint message is dispatched.
    for (const Case& c : cases)
        EXPECT_EQ(wsim_screen_pixel(int16_t(c.x), int16_t(c.y)), c.rgb) << c.x << ", " << c.y;
}

TEST_F(Lifecycle, ClickingAnInactiveWindowActivatesItBeforeThePress) {
    // The order of creation sets the scene: b is created last and so is the active window, and a,
    // with its child, is the inactive one to be clicked.
    HWND a = host::recorder_window("a", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND child = host::recorder_window("c", WS_CHILD | WS_VISIBLE, 10, 10, 40, 40, a);
    HWND b = host::recorder_window("b", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    host::pump();
    host::clear_received();
    click(20, 30);
    host::pump();
    // The hit code in the low word and the mouse message in the high word, as both
    // WM_MOUSEACTIVATE and WM_SETCURSOR carry it.
    const LPARAM how = MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN);
    // The point (20, 30) is (10, 20) in the child, which lies at (10, 10) in a. The child is asked
    // WM_MOUSEACTIVATE first and its parent next, with a, the top-level window, as wParam.
    // Activation and focus then go to a, while the button messages still go to the child.
    EXPECT_EQ(first_difference(host::received(),
                               {// The child is asked for the cursor, and asks its parent first.
                                {child, WM_SETCURSOR, child, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
                                {a, WM_SETCURSOR, child, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
                                {child, WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)},
                                {child, WM_MOUSEACTIVATE, a, how},
                                {a, WM_MOUSEACTIVATE, a, how},
                                {b, WM_NCACTIVATE, FALSE, 0},
                                {b, WM_ACTIVATE, WA_INACTIVE, a},
                                {a, WM_NCACTIVATE, TRUE, 0},
                                {a, WM_ACTIVATE, WA_CLICKACTIVE, b},
                                {b, WM_KILLFOCUS, a, 0},
                                {a, WM_SETFOCUS, b, 0},
                                {child, WM_SETCURSOR, child, how},
                                {a, WM_SETCURSOR, child, how},
                                {child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20)},
                                {child, WM_SETCURSOR, child, MAKELPARAM(HTCLIENT, WM_LBUTTONUP)},
                                {a, WM_SETCURSOR, child, MAKELPARAM(HTCLIENT, WM_LBUTTONUP)},
                                {child, WM_LBUTTONUP, 0, MAKELPARAM(10, 20)}}),
              "");
    // Active already: a click is only a click.
    host::clear_received();
    // Only the activation messages are counted, over all windows, so this check does not depend on
    // whether the second press at the same point arrives as a single or a double click.
    click(20, 30);
    host::pump();
    EXPECT_EQ(host::received(0, WM_MOUSEACTIVATE).size(), 0u);
    EXPECT_EQ(host::received(0, WM_ACTIVATE).size(), 0u);
}

TEST_F(Lifecycle, TheBoxesMinimizeMaximizeRestoreAndClose) {
    const int f = frame(), cap = caption_bar();
    const int16_t L = 10, T = 20, W = 300, H = 200;
    const int cw = W - 2 * f, ch = H - 2 * f - cap;
    const LPARAM origin = MAKELPARAM(L + f, T + f + cap);
    HWND w = host::recorder_window("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, L, T, W, H);
    host::pump();
    const int16_t box_y = int16_t(T + f + cap / 2);
    // The middle of the maximize box, half a box in from the frame's inner right edge. The boxes
    // touch, so the middle of the minimize box is exactly one box width to the left.
    const int16_t max_x = int16_t(L + W - f - cap / 2), min_x = int16_t(max_x - cap);
    const LPARAM at_min = MAKELPARAM(min_x, box_y), at_max = MAKELPARAM(max_x, box_y);

    host::clear_received();
    click(min_x, box_y);
    host::pump();
    // The icon: SM_CXICON square, first in the row along the bottom.
    const int icon = GetSystemMetrics(SM_CXICON), inset = 16;
    // The icon has a one-pixel border, so its client area starts one pixel in and is two pixels
    // smaller each way. With a 32-pixel icon its top would be 480 - 32 - 16 = 432, giving a client
    // origin of (17, 433) and a size of 30 x 30.
    const int16_t icon_x = int16_t(inset + 1), icon_y = int16_t(480 - icon - inset + 1);
    // There is no WM_NCLBUTTONUP here, because the loop started by the press on the box takes the
    // release. The high word 1 in WM_ACTIVATE's lParam says that the window is minimized; the low
    // word is 0 since no other window becomes active.
    EXPECT_EQ(first_difference(frame_messages(),
                               {{w, WM_NCMOUSEMOVE, HTMINBUTTON, at_min},
                                {w, WM_NCLBUTTONDOWN, HTMINBUTTON, at_min},
                                {w, WM_SYSCOMMAND, SC_MINIMIZE, at_min},
                                {w, WM_MOVE, 0, MAKELPARAM(icon_x, icon_y)},
                                {w, WM_SIZE, SIZEICONIC, MAKELPARAM(icon - 2, icon - 2)},
                                {w, WM_NCACTIVATE, FALSE, 0},
                                {w, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(0, 1)},
                                {w, WM_KILLFOCUS, 0, 0},
                                {w, WM_PAINT, 0, 0},
                                {w, WM_ERASEBKGND, kAnyDc, 0}}),
              "");
    EXPECT_TRUE(IsIconic(w));
    EXPECT_EQ(GetActiveWindow(), 0);

    // A double click on the icon restores it; the press activates it first,
    // and its release ends the move the press began.
    host::clear_received();
    // Both clicks are queued before the pump, so the second is still aimed at the icon. An icon
    // answers HTCAPTION, which is why its press starts a move. Activating it does not give it the
    // focus; WM_SETFOCUS comes only once it has been restored.
    click(icon_x, icon_y);
    click(icon_x, icon_y);
    host::pump();
    const LPARAM at_icon = MAKELPARAM(icon_x, icon_y);
    EXPECT_EQ(first_difference(
                  frame_messages(),
                  {{w, WM_NCMOUSEMOVE, HTCAPTION, at_icon},
                   {w, WM_MOUSEACTIVATE, w, MAKELPARAM(HTCAPTION, WM_NCLBUTTONDOWN)},
                   {w, WM_NCACTIVATE, TRUE, 0},
                   {w, WM_ACTIVATE, WA_CLICKACTIVE, MAKELPARAM(0, 1)},
                   {w, WM_NCLBUTTONDOWN, HTCAPTION, at_icon},
                   {w, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, at_icon},
                   {w, WM_NCLBUTTONDBLCLK, HTCAPTION, at_icon},
                   {w, WM_SYSCOMMAND, SC_RESTORE, at_icon},
                   {w, WM_MOVE, 0, origin},
                   {w, WM_SIZE, SIZENORMAL, MAKELPARAM(cw, ch)},
                   {w, WM_SETFOCUS, 0, 0},
                   {w, WM_NCLBUTTONUP, HTCAPTION, at_icon}, // hit-tested when queued, over the icon
                   {w, WM_PAINT, 0, 0},
                   {w, WM_ERASEBKGND, kAnyDc, 0}}),
              "");
    EXPECT_FALSE(IsIconic(w));

    host::clear_received();
    click(max_x, box_y);
    host::pump();
    // The maximized window starts at (-f, -f), so its client area starts at (0, cap) and fills the
    // screen below the caption. WM_GETMINMAXINFO is asked again at this point, before the move and
    // the size.
    EXPECT_EQ(first_difference(frame_messages(),
                               {{w, WM_NCMOUSEMOVE, HTMAXBUTTON, at_max},
                                {w, WM_NCLBUTTONDOWN, HTMAXBUTTON, at_max},
                                {w, WM_SYSCOMMAND, SC_MAXIMIZE, at_max},
                                {w, WM_GETMINMAXINFO, 0, kAny},
                                {w, WM_MOVE, 0, MAKELPARAM(0, cap)},
                                {w, WM_SIZE, SIZEFULLSCREEN, MAKELPARAM(640, 480 - cap)},
                                {w, WM_PAINT, 0, 0},
                                {w, WM_ERASEBKGND, kAnyDc, 0}}),
              "");
    EXPECT_TRUE(IsZoomed(w));

    // Maximized, the box restores; it sits at the screen's right edge now.
    host::clear_received();
    // The window now ends at 640 + f, so taking off the border and half a box leaves 640 - cap /
    // 2. Likewise the caption starts at row 0, and its middle is cap / 2.
    const int16_t zoomed_x = int16_t(640 - cap / 2), zoomed_y = int16_t(cap / 2);
    const LPARAM at_zoomed = MAKELPARAM(zoomed_x, zoomed_y);
    click(zoomed_x, zoomed_y);
    host::pump();
    EXPECT_EQ(first_difference(frame_messages(), {{w, WM_NCMOUSEMOVE, HTMAXBUTTON, at_zoomed},
                                                  {w, WM_NCLBUTTONDOWN, HTMAXBUTTON, at_zoomed},
                                                  {w, WM_SYSCOMMAND, SC_RESTORE, at_zoomed},
                                                  {w, WM_MOVE, 0, origin},
                                                  {w, WM_SIZE, SIZENORMAL, MAKELPARAM(cw, ch)},
                                                  {w, WM_PAINT, 0, 0},
                                                  {w, WM_ERASEBKGND, kAnyDc, 0}}),
              "");
    EXPECT_FALSE(IsZoomed(w));

    // A release outside the box does nothing; the box's loop takes the moves and the release.
    host::clear_received();
    wsim_mouse_button_at(WSIM_LEFT, TRUE, min_x, box_y);
    // One box width to the left of the minimize box is plain caption. The checks below also see
    // that the capture was given up, since a loop that kept it would go on taking the mouse from
    // other windows.
    wsim_mouse_button_at(WSIM_LEFT, FALSE, int16_t(min_x - cap), box_y);
    host::pump();
    EXPECT_EQ(host::received(w, WM_SYSCOMMAND).size(), 0u);
    EXPECT_EQ(host::received(w, WM_LBUTTONUP).size(), 0u);
    EXPECT_EQ(GetCapture(), 0);

    // A double click on the system menu's box closes the window.
    host::clear_received();
    const int16_t menu_x = int16_t(L + f + cap / 2);
    const LPARAM at_menu = MAKELPARAM(menu_x, box_y);
    // Unlike the other boxes, this one lets the first release through as WM_NCLBUTTONUP. The
    // second press closes the window while it is dispatched, so the second release has no window
    // left to reach and the table ends with WM_NCDESTROY.
    click(menu_x, box_y);
    click(menu_x, box_y);
    host::pump();
    EXPECT_EQ(first_difference(frame_messages(), {{w, WM_NCMOUSEMOVE, HTSYSMENU, at_menu},
                                                  {w, WM_NCLBUTTONDOWN, HTSYSMENU, at_menu},
                                                  {w, WM_NCLBUTTONUP, HTSYSMENU, at_menu},
                                                  {w, WM_NCLBUTTONDBLCLK, HTSYSMENU, at_menu},
                                                  {w, WM_SYSCOMMAND, SC_CLOSE, at_menu},
                                                  {w, WM_CLOSE, 0, 0},
                                                  {w, WM_NCACTIVATE, FALSE, 0},
                                                  {w, WM_ACTIVATE, WA_INACTIVE, 0},
                                                  {w, WM_KILLFOCUS, 0, 0},
                                                  {w, WM_DESTROY, 0, 0},
                                                  {w, WM_NCDESTROY, 0, 0}}),
              "");
    EXPECT_FALSE(IsWindow(w));
}

// A drag on the caption moves the window and one on the sizing border sizes
// it from that side, kept to WM_GETMINMAXINFO's smallest track size; the
// window follows the pointer step by step and ends where the release was.
TEST_F(Lifecycle, ACaptionDragMovesTheWindowAndABorderDragSizesIt) {
    const int f = frame(), cap = caption_bar();
    const int16_t L = 100, T = 100, R = 400, B = 300;
    const int least_w = GetSystemMetrics(SM_CXMINTRACK), least_h = GetSystemMetrics(SM_CYMINTRACK);
    struct Case {
        const char* what;
        int x, y, dx, dy;
        RECT after;
    };
    const int mid_x = (L + R) / 2, mid_y = (T + B) / 2;
    // Each row gives the point pressed, the pointer's whole movement and the resulting rectangle.
    // A side follows only its own axis: the left side dragged by (-15, 40) moves left by 15 and
    // ignores the 40. At the least size the dragged side stops and the opposite one stays, so the
    // top ends at B - least_h.
    const Case cases[] = {
        {"the caption", mid_x, T + f + cap / 2, 30, -20, {L + 30, T - 20, R + 30, B - 20}},
        {"the left side", L, mid_y, -15, 40, {L - 15, T, R, B}},
        {"the right side", R - 1, mid_y, 25, 9, {L, T, R + 25, B}},
        {"the top", mid_x, T, 3, -12, {L, T - 12, R, B}},
        {"the bottom", mid_x, B - 1, 3, 12, {L, T, R, B + 12}},
        {"the top-left corner", L, T, 10, 20, {L + 10, T + 20, R, B}},
        {"the bottom-right corner", R - 1, B - 1, -10, 20, {L, T, R - 10, B + 20}},
        {"the right side, past the least width",
         R - 1,
         mid_y,
         -1000,
         0,
         {L, T, static_cast<int16_t>(L + least_w), B}},
        {"the top, past the least height",
         mid_x,
         T,
         0,
         1000,
         {L, static_cast<int16_t>(B - least_h), R, B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND w = host::recorder_window("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, L, T, R - L, B - T);
        host::pump();
        host::clear_received();
        const auto x = int16_t(c.x), y = int16_t(c.y);
        // The whole drag is queued before the pump, because the press starts a loop that takes its
        // moves and its release from the queue. The halfway move makes the window follow in two
        // steps, so offsets added up wrongly would show in the final rectangle.
        wsim_mouse_button_at(WSIM_LEFT, TRUE, x, y);
        wsim_mouse_move(int16_t(x + c.dx / 2), int16_t(y + c.dy / 2));
        wsim_mouse_move(int16_t(x + c.dx), int16_t(y + c.dy));
        wsim_mouse_button_at(WSIM_LEFT, FALSE, int16_t(x + c.dx), int16_t(y + c.dy));
        host::pump();
        RECT r{};
        GetWindowRect(w, &r);
        EXPECT_EQ(r.left, c.after.left);
        EXPECT_EQ(r.top, c.after.top);
        EXPECT_EQ(r.right, c.after.right);
        EXPECT_EQ(r.bottom, c.after.bottom);
        // Either message will do, because a caption drag changes only the place and a drag on the
        // right side only the size.
        EXPECT_EQ(host::received(w, WM_MOVE).size() + host::received(w, WM_SIZE).size() > 0, true)
            << "the window was told";
        EXPECT_TRUE(host::received(w, WM_NCLBUTTONUP).empty()) << "the drag took the release";
        EXPECT_EQ(GetCapture(), 0);
        // The next case expects a window at the starting rectangle with nothing of this one in its
        // way.
        DestroyWindow(w);
    }
}

// What cannot be dragged stays: a maximized window, an icon's size, a frame
// that does not size.
TEST_F(Lifecycle, WhatCannotBeDraggedStaysWhereItIs) {
    HWND zoomed = host::recorder_window("z", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100);
    ShowWindow(zoomed, SW_SHOWMAXIMIZED);
    // Placed from row 350 down so that the pointer's path below, rows 210 to 260, misses it and
    // the refused input lands on the maximized window.
    HWND fixed = host::recorder_window("f", WS_CAPTION | WS_VISIBLE, 300, 350, 200, 100);
    struct Case {
        HWND hwnd;
        WPARAM command;
    };
    for (const Case& c :
         {Case{zoomed, SC_MOVE | HTCAPTION}, Case{zoomed, SC_SIZE | 2}, Case{fixed, SC_SIZE | 8}}) {
        RECT before{}, after{};
        GetWindowRect(c.hwnd, &before);
        // A drag that ran would take these; refused, they reach the maximized
        // window's client area.
        wsim_mouse_button_at(WSIM_LEFT, TRUE, 320, 210);
        wsim_mouse_move(360, 260);
        wsim_mouse_button_at(WSIM_LEFT, FALSE, 360, 260);
        // Sent after the input is queued, so that a drag started by mistake would find moves to
        // follow and would change the rectangle. SendMessage returns before the pump hands that
        // input to the windows.
        SendMessage(c.hwnd, WM_SYSCOMMAND, c.command, MAKELPARAM(320, 210));
        host::pump();
        GetWindowRect(c.hwnd, &after);
        EXPECT_TRUE(before.left == after.left && before.top == after.top &&
                    before.right == after.right && before.bottom == after.bottom)
            << std::hex << c.command;
    }
}

TEST_F(Lifecycle, SystemCommandsAreComparedAfterMasking) {
    HWND w = host::recorder_window("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100);
    // The low four bits of a system command are not part of its code: the frame puts the part that
    // was hit there, as in SC_MOVE | HTCAPTION. Comparing wParam without masking them would miss
    // these commands.
    SendMessage(w, WM_SYSCOMMAND, SC_MAXIMIZE | 0x2, 0);
    EXPECT_TRUE(IsZoomed(w));
    SendMessage(w, WM_SYSCOMMAND, SC_MINIMIZE | 0xF, 0);
    EXPECT_TRUE(IsIconic(w));
    EXPECT_FALSE(IsZoomed(w));
    // An icon made from a maximized window carries only the minimized style, so the wish to return
    // to maximized has to be remembered apart from the style bits, as the next restore shows.
    EXPECT_EQ(GetWindowLong(w, GWL_STYLE) & (WS_MINIMIZE | WS_MAXIMIZE), WS_MINIMIZE);
    // An icon made from a maximized window is restored to maximized, and then
    // to the rectangle it had before either.
    SendMessage(w, WM_SYSCOMMAND, SC_RESTORE | 0x1, 0);
    EXPECT_TRUE(IsZoomed(w));
    SendMessage(w, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsZoomed(w));
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 100);
    // Minimized from normal, it comes back normal; SW_SHOWNORMAL always does.
    ShowWindow(w, SW_MINIMIZE);
    ShowWindow(w, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(w));
    EXPECT_FALSE(IsIconic(w));
    // The same road to an icon as above, but SW_SHOWNORMAL goes directly to the normal state where
    // SC_RESTORE would first go back to maximized.
    ShowWindow(w, SW_SHOWMAXIMIZED);
    ShowWindow(w, SW_MINIMIZE);
    ShowWindow(w, SW_SHOWNORMAL);
    EXPECT_FALSE(IsZoomed(w));
    SendMessage(w, WM_SYSCOMMAND, SC_CLOSE | 0x3, 0);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(Lifecycle, ARedrawClassRepaintsItsWholeClientAreaOnAResize) {
    struct Case {
        UINT style;
        int16_t width, height;
        RECT painted; // after a resize from 100 x 100
    };
    // Without a redraw style only the newly uncovered strip is painted: from 100 to 120 wide gives
    // columns 100 to 120, and shrinking gives nothing. CS_HREDRAW acts on a change of width alone,
    // so growing only in height still paints just the strip.
    const Case cases[] = {
        {0, 120, 100, {100, 0, 120, 100}},
        {0, 100, 90, {0, 0, 0, 0}},
        {CS_HREDRAW, 120, 100, {0, 0, 120, 100}},
        {CS_HREDRAW, 100, 130, {0, 100, 100, 130}},
        {CS_VREDRAW, 100, 90, {0, 0, 100, 90}},
        {CS_VREDRAW, 110, 100, {100, 0, 110, 100}},
        {CS_HREDRAW | CS_VREDRAW, 90, 90, {0, 0, 90, 90}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The style belongs to the class, so each case registers a class of its own under a new
        // name.
        const std::string name = "Redraw" + std::to_string(n++);
        WNDCLASS wc{};
        wc.style = c.style;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = name.c_str();
        ASSERT_TRUE(RegisterClass(&wc));
        HWND w =
            CreateWindow(name.c_str(), "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
        // Uses up the paint owed from creation. Left pending, it would cover the whole client area
        // and hide what the resize itself makes invalid.
        host::pump();
        MoveWindow(w, 0, 0, c.width, c.height, TRUE);
        PAINTSTRUCT ps{};
        // Painting is begun directly instead of through the queue, because rcPaint gives the
        // invalid rectangle even when it is empty and no WM_PAINT would come.
        BeginPaint(w, &ps);
        EndPaint(w, &ps);
        const RECT& p = ps.rcPaint;
        EXPECT_TRUE(p.left == c.painted.left && p.top == c.painted.top &&
                    p.right == c.painted.right && p.bottom == c.painted.bottom)
            << "style " << c.style << " to " << c.width << " x " << c.height << ": (" << p.left
            << ", " << p.top << ", " << p.right << ", " << p.bottom << ")";
        DestroyWindow(w);
    }
}

TEST_F(Lifecycle, WindowAndClassWordsAndIDs) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Words";
    // Six bytes hold words at offsets 0 to 4 and longs at offsets 0 to 2. The writes below overlap
    // on purpose, to show that words and longs are views of the same bytes.
    wc.cbWndExtra = 6;
    wc.cbClsExtra = 4;
    wc.style = CS_DBLCLKS;
    wc.hInstance = 0x55;
    ASSERT_TRUE(RegisterClass(&wc));
    HWND parent = CreateWindow("Words", "p", WS_POPUP, 0, 0, 100, 100, 0, 0, 0x66, nullptr);
    HWND a = CreateWindow("Words", "a", WS_CHILD, 0, 0, 10, 10, parent, 7, 0x66, nullptr);
    HWND b = CreateWindow("Words", "b", WS_CHILD, 0, 0, 10, 10, parent, 9, 0x66, nullptr);
    HWND owned = CreateWindow("Words", "o", WS_POPUP, 0, 0, 10, 10, a, 0, 0, nullptr);
    EXPECT_EQ(GetWindowWord(a, 0), 0); // zeroed
    EXPECT_EQ(SetWindowWord(a, 0, 0x1234), 0);
    EXPECT_EQ(SetWindowWord(a, 4, 0xBEEF), 0);
    EXPECT_EQ(GetWindowWord(a, 0), 0x1234);
    EXPECT_EQ(GetWindowLong(a, 0), 0x00001234); // bytes 0..3, little-endian
    // The setters return the old value. Bytes 2 to 5 held 00 00 EF BE, which reads as 0xBEEF0000.
    // The new long is stored as 44 33 22 11, so the word at offset 4 becomes 0x1122.
    EXPECT_EQ(static_cast<uint32_t>(SetWindowLong(a, 2, 0x11223344)), 0xBEEF0000u);
    EXPECT_EQ(GetWindowWord(a, 4), 0x1122);
    EXPECT_EQ(GetWindowWord(b, 0), 0); // each window its own bytes
    EXPECT_EQ(GetWindowWord(a, GWW_ID), 7);
    // The window's instance comes from CreateWindow, 0x66, and is separate from the class's 0x55,
    // which GCW_HMODULE answers below.
    EXPECT_EQ(GetWindowWord(a, GWW_HINSTANCE), 0x66);
    EXPECT_EQ(GetWindowWord(a, GWW_HWNDPARENT), parent);
    EXPECT_EQ(GetWindowWord(owned, GWW_HWNDPARENT), parent); // its owner: a's top-level window
    EXPECT_EQ(GetDlgItem(parent, 9), b);
    EXPECT_EQ(GetDlgItem(parent, 8), 0);
    EXPECT_EQ(GetDlgCtrlID(a), 7);
    // The ID is kept in one place: once it is changed from 7 to 8, GetDlgItem finds the same child
    // under 8, a number that found nothing three lines earlier.
    EXPECT_EQ(SetWindowWord(a, GWW_ID, 8), 7);
    EXPECT_EQ(GetDlgItem(parent, 8), a);
    EXPECT_EQ(GetDlgCtrlID(parent), 0);

    EXPECT_EQ(GetClassWord(a, GCW_CBWNDEXTRA), 6);
    EXPECT_EQ(GetClassWord(a, GCW_CBCLSEXTRA), 4);
    EXPECT_EQ(GetClassWord(a, GCW_HMODULE), 0x55);
    EXPECT_EQ(GetClassWord(a, GCW_STYLE), CS_DBLCLKS);
    EXPECT_EQ(SetClassWord(a, 2, 0x4321), 0);
    EXPECT_EQ(GetClassWord(b, 2), 0x4321); // the class's bytes, shared
    // Asked through a third window of the class. Bytes 0 and 1 are still zero and bytes 2 and 3
    // hold 21 43, so the long reads 0x43210000.
    EXPECT_EQ(static_cast<uint32_t>(GetClassLong(parent, 0)), 0x43210000u);
    EXPECT_EQ(SetClassWord(a, GCW_HBRBACKGROUND, GetStockObject(BLACK_BRUSH)), 0);
    EXPECT_EQ(GetClassWord(b, GCW_HBRBACKGROUND), GetStockObject(BLACK_BRUSH));
}

TEST_F(Lifecycle, BadInputChangesNothing) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Small";
    wc.cbWndExtra = 4;
    wc.cbClsExtra = 2;
    ASSERT_TRUE(RegisterClass(&wc));
    HWND w = CreateWindow("Small", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    SetWindowLong(w, 0, 0x01020304);
    struct Case {
        const char* call;
        LONG answer;
    };
    // The calls run while the table is being built, so by the time the answers are compared the
    // damage, if any, is done. With 4 window bytes and 2 class bytes, a word at 3 or a long at 1
    // would run over the end, and so would a class long at 0.
    const Case cases[] = {
        {"SetWindowWord(3)", SetWindowWord(w, 3, 0xFFFF)},
        {"SetWindowWord(4)", SetWindowWord(w, 4, 0xFFFF)},
        {"SetWindowLong(1)", SetWindowLong(w, 1, -1)},
        {"GetWindowLong(1)", GetWindowLong(w, 1)},
        {"GetWindowWord(-2)", GetWindowWord(w, -2)},
        {"SetWindowWord(GWW_HWNDPARENT)", SetWindowWord(w, GWW_HWNDPARENT, 0x7777)},
        {"SetClassWord(1)", SetClassWord(w, 1, 0xFFFF)},
        {"GetClassLong(0)", GetClassLong(w, 0)},
        {"GetWindowWord(none)", GetWindowWord(0x7777, 0)},
        {"ShowWindow(10)", ShowWindow(w, 10)},
        {"ShowWindow(-1)", ShowWindow(w, -1)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.answer, 0) << c.call;
    // An answer of 0 alone does not prove that a call was refused: ShowWindow, for one, also
    // answers 0 for a window that was hidden before. These checks look at the state itself.
    EXPECT_EQ(GetWindowLong(w, 0), 0x01020304);
    EXPECT_EQ(GetClassWord(w, 0), 0);
    EXPECT_EQ(GetParent(w), 0);
    EXPECT_FALSE(IsWindowVisible(w));

    HWND gone = CreateWindow("Small", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    DestroyWindow(gone);
    // A destroyed handle gets FALSE from both calls, and the desktop window cannot be disabled, so
    // it still counts as enabled afterwards.
    EXPECT_FALSE(EnableWindow(gone, FALSE));
    EXPECT_FALSE(IsWindowEnabled(gone));
    EXPECT_FALSE(EnableWindow(GetDesktopWindow(), FALSE));
    EXPECT_TRUE(IsWindowEnabled(GetDesktopWindow()));
}

TEST_F(Lifecycle, ADisabledWindowTakesNoInput) {
    HWND top = host::recorder_window("top", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND child = host::recorder_window("child", WS_CHILD | WS_VISIBLE, 50, 50, 50, 50, top);
    SetFocus(child);
    host::pump();
    host::clear_received();
    EXPECT_FALSE(EnableWindow(child, FALSE)); // it was enabled
    EXPECT_TRUE(EnableWindow(child, FALSE));  // already disabled: nothing sent
    // One table covers both calls, which shows that the second sent nothing. A window that is
    // disabled while it has the focus loses it first, and no other window is given it.
    EXPECT_EQ(first_difference(host::received(),
                               {{child, WM_KILLFOCUS, 0, 0}, {child, WM_ENABLE, FALSE, 0}}),
              "");
    EXPECT_FALSE(IsWindowEnabled(child));
    // A click on the disabled child reaches its parent, as if the child were not there.
    host::clear_received();
    click(60, 60);
    host::pump();
    EXPECT_EQ(host::received(child, 0).size(), 0u);
    EXPECT_EQ(host::received(top, WM_LBUTTONDOWN).size(), 1u);
    // A disabled top-level window hears nothing, keys included, but the
    // question of the cursor with HTERROR; DefWindowProc beeps at the press.
    SetFocus(top);
    // The focus was put on this window just before, so the key typed below has a target that must
    // refuse it; without that, the missing key messages would prove nothing.
    EnableWindow(top, FALSE);
    host::clear_received();
    const int beeps = wsim_counters().beeps;
    click(10, 10);
    wsim_key('A', TRUE);
    host::pump();
    // HTERROR is negative, so it is cast to a WORD before it is packed; that keeps its sign from
    // spilling into the high word, which holds the mouse message.
    EXPECT_EQ(first_difference(
                  host::received(),
                  {{top, WM_SETCURSOR, top, MAKELPARAM(static_cast<WORD>(HTERROR), WM_MOUSEMOVE)},
                   {top, WM_SETCURSOR, top, MAKELPARAM(static_cast<WORD>(HTERROR), WM_LBUTTONDOWN)},
                   {top, WM_SETCURSOR, top, MAKELPARAM(static_cast<WORD>(HTERROR), WM_LBUTTONUP)}}),
              "");
    // The move, the press and the release each asked for the cursor, yet the count rises by one:
    // only the press beeps.
    EXPECT_EQ(wsim_counters().beeps, beeps + 1);
    host::clear_received();
    // EnableWindow answers whether the window was disabled before the call, hence TRUE here and
    // FALSE at the first call of this test. The click that follows shows that input arrives again.
    EXPECT_TRUE(EnableWindow(top, TRUE));
    EXPECT_EQ(first_difference(host::received(), {{top, WM_ENABLE, TRUE, 0}}), "");
    click(10, 10);
    host::pump();
    EXPECT_EQ(host::received(top, WM_LBUTTONDOWN).size(), 1u);
}

} // namespace
