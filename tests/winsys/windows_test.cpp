// Windows: classes, the tree, geometry, z-order, visibility, text, destruction.
#include "host.h"

#include <algorithm>
#include <cstring>
#include <functional>

// Found by argument-dependent lookup, so beside RECT itself.
static bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static std::ostream& operator<<(std::ostream& os, const RECT& r) {
    return os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace {

using host::Received;

class Windows : public host::Desktop {};

RECT window_rect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}
RECT client_rect(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}
POINT to_screen(HWND hwnd, int16_t x, int16_t y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
}

TEST_F(Windows, DesktopCoversTheScreenAndCannotBeDestroyed) {
    HWND d = GetDesktopWindow();
    ASSERT_NE(d, 0);
    EXPECT_EQ(window_rect(d), (RECT{0, 0, 640, 480}));
    EXPECT_EQ(client_rect(d), (RECT{0, 0, 640, 480}));
    EXPECT_EQ(GetParent(d), 0);
    EXPECT_FALSE(DestroyWindow(d));
    EXPECT_TRUE(IsWindow(d));
    EXPECT_EQ(WindowFromPoint(POINT{320, 240}), d);
    // The count includes the desktop, so 1 means that nothing else exists. Later tests read it the
    // same way: 2 is the desktop and one window.
    EXPECT_EQ(wsim_counters().windows, 1);
    int16_t w = 0, h = 0;
    wsim_screen_size(&w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

TEST_F(Windows, CreationRefusesWhatCannotBeMade) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "recorder"; // class names ignore case
    EXPECT_FALSE(RegisterClass(&wc));
    wc.lpszClassName = nullptr;
    EXPECT_FALSE(RegisterClass(&wc));
    EXPECT_FALSE(RegisterClass(nullptr));

    EXPECT_EQ(CreateWindow("NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr), 0);
    // WS_CHILD needs a parent, and a handle that names no window will do neither as parent nor as
    // owner. The count at the end shows that a refused creation leaves nothing half made.
    EXPECT_EQ(host::recorder_window("orphan", WS_CHILD, 0, 0, 10, 10), 0);
    EXPECT_EQ(host::recorder_window("bad parent", WS_CHILD, 0, 0, 10, 10, 0x7777), 0);
    EXPECT_EQ(host::recorder_window("bad owner", WS_POPUP, 0, 0, 10, 10, 0x7777), 0);
    EXPECT_EQ(wsim_counters().windows, 1);
}

TEST_F(Windows, UnregisterClassWaitsForItsLastWindow) {
    HWND w = host::recorder_window("w", WS_POPUP, 0, 0, 10, 10);
    EXPECT_FALSE(UnregisterClass("Recorder", 0));
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClass("RECORDER", 0));
    EXPECT_EQ(host::recorder_window("w", WS_POPUP, 0, 0, 10, 10), 0);
}

TEST_F(Windows, FramesSetTheClientArea) {
    struct Case {
        DWORD style;
        RECT client;  // GetClientRect
        POINT origin; // client (0, 0) on the screen
    };
    // A border takes one pixel on each side: 200x100 leaves 198x98, starting at (51, 41). A
    // caption takes 18 more rows at the top, so the height is 100 - 2 - 18 = 80 and the client
    // area starts at y = 40 + 1 + 18 = 59.
    const Case cases[] = {
        {WS_POPUP, {0, 0, 200, 100}, {50, 40}},
        {WS_POPUP | WS_BORDER, {0, 0, 198, 98}, {51, 41}},
        {WS_OVERLAPPED | WS_CAPTION, {0, 0, 198, 80}, {51, 59}},
    };
    for (const Case& c : cases) {
        HWND w = host::recorder_window("w", c.style, 50, 40, 200, 100);
        SCOPED_TRACE(c.style);
        EXPECT_EQ(window_rect(w), (RECT{50, 40, 250, 140}));
        EXPECT_EQ(client_rect(w), c.client);
        POINT o = to_screen(w, 0, 0);
        EXPECT_EQ(o.x, c.origin.x);
        EXPECT_EQ(o.y, c.origin.y);
        POINT back = o;
        ScreenToClient(w, &back);
        EXPECT_EQ(back.x, 0);
        EXPECT_EQ(back.y, 0);
        DestroyWindow(w);
    }
}

TEST_F(Windows, ChildrenArePlacedInTheirParentsClientArea) {
    HWND top = host::recorder_window("top", WS_CAPTION | WS_VISIBLE, 100, 50, 300, 200);
    HWND child =
        host::recorder_window("child", WS_CHILD | WS_BORDER | WS_VISIBLE, 10, 20, 50, 40, top);
    // The parent's client area starts at (101, 69).
    EXPECT_EQ(window_rect(child), (RECT{111, 89, 161, 129}));
    POINT o = to_screen(child, 0, 0);
    EXPECT_EQ(o.x, 112);
    EXPECT_EQ(o.y, 90);
    // The parent alone is moved. Its client area now starts at (1, 19), so the child, still at
    // (10, 20) in it, lies at (11, 39) on the screen.
    MoveWindow(top, 0, 0, 300, 200, TRUE);
    EXPECT_EQ(window_rect(child), (RECT{11, 39, 61, 79}));
}

TEST_F(Windows, GetParentTellsParentsAndOwnedPopups) {
    HWND top = host::recorder_window("top", WS_CAPTION, 0, 0, 300, 200);
    HWND child = host::recorder_window("child", WS_CHILD, 0, 0, 50, 50, top);
    HWND grandchild = host::recorder_window("gc", WS_CHILD, 0, 0, 10, 10, child);
    // Owners are top-level: a window given a child as parent is owned by its top-level window.
    HWND popup = host::recorder_window("popup", WS_POPUP, 0, 0, 50, 50, grandchild);
    // An owner given to a window without WS_POPUP is not told by GetParent, which answers 0 for it
    // below. For the popup it tells top, not the grandchild that was passed.
    HWND overlapped = host::recorder_window("owned", WS_CAPTION, 0, 0, 50, 50, top);
    HWND lone = host::recorder_window("lone", WS_POPUP, 0, 0, 50, 50);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetParent(grandchild), child);
    EXPECT_EQ(GetParent(popup), top);
    EXPECT_EQ(GetParent(overlapped), 0);
    EXPECT_EQ(GetParent(lone), 0);
    EXPECT_EQ(GetParent(top), 0);
    EXPECT_EQ(GetParent(0x7777), 0);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(popup, GWL_STYLE)), WS_POPUP);
    EXPECT_EQ(GetWindowLong(0x7777, GWL_STYLE), 0);
}

TEST_F(Windows, CreateMessageCarriesTheRequestAndMayRefuse) {
    // Static because the window procedure below is a lambda turned into a plain function pointer,
    // which can hold no captures.
    static CREATESTRUCT seen;
    static bool refuse;
    WNDCLASS wc{};
    wc.lpszClassName = "Picky";
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        host::received().push_back({hwnd, message, wParam, lParam});
        if (message == WM_CREATE) {
            seen = *reinterpret_cast<CREATESTRUCT*>(lParam);
            seen.lpszName = nullptr; // only valid during the call
            seen.lpszClass = nullptr;
            return refuse ? -1 : 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    };
    ASSERT_TRUE(RegisterClass(&wc));
    int param = 0;
    refuse = false;
    HWND w = CreateWindow("Picky", "t", WS_POPUP, 5, 6, 70, 80, 0, 0, 0, &param);
    ASSERT_NE(w, 0);
    EXPECT_EQ(seen.lpCreateParams, &param);
    EXPECT_EQ(seen.x, 5);
    EXPECT_EQ(seen.y, 6);
    EXPECT_EQ(seen.cx, 70);
    EXPECT_EQ(seen.cy, 80);
    EXPECT_EQ(static_cast<DWORD>(seen.style), WS_POPUP);

    host::clear_received();
    refuse = true;
    EXPECT_EQ(CreateWindow("Picky", "t", WS_POPUP | WS_VISIBLE, 0, 0, 9, 9, 0, 0, 0, nullptr), 0);
    std::vector<UINT> codes;
    for (const Received& r : host::received()) codes.push_back(r.message);
    // A -1 from WM_CREATE ends the creation: the window is taken down with WM_DESTROY and
    // WM_NCDESTROY, and in spite of WS_VISIBLE it gets no WM_SIZE, WM_MOVE or WM_SHOWWINDOW.
    EXPECT_EQ(codes,
              (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
    ASSERT_FALSE(host::received().empty());
    EXPECT_FALSE(IsWindow(host::received()[0].hwnd));
    EXPECT_EQ(wsim_counters().windows, 2);
}

TEST_F(Windows, DestroyWindowTakesChildrenAndOwnedWindowsAndTheirMessages) {
    HWND top = host::recorder_window("top", WS_CAPTION | WS_VISIBLE, 0, 0, 300, 200);
    HWND child = host::recorder_window("child", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top);
    HWND grandchild = host::recorder_window("gc", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, child);
    HWND owned = host::recorder_window("owned", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, top);
    HWND other = host::recorder_window("other", WS_POPUP | WS_VISIBLE, 400, 0, 50, 50);
    // Destroying a window drops what is queued for it, so of these five messages just the one for
    // other is left at the end, where the pump delivers it.
    for (HWND w : {top, child, grandchild, owned, other}) PostMessage(w, WM_USER, 0, 0);
    SetCapture(grandchild);
    SetFocus(child);
    host::clear_received();

    // The owned popup is gone completely before anything happens to top, and the activation and
    // focus have moved on before top gets its WM_DESTROY, so a handler there already finds other
    // active.
    EXPECT_TRUE(DestroyWindow(top));
    // The activation passes to the topmost other window, which takes the focus.
    // WM_DESTROY goes parent first, WM_NCDESTROY child first, as each is freed.
    const std::vector<Received> expected{
        {owned, WM_DESTROY, 0, 0},       {owned, WM_NCDESTROY, 0, 0},
        {top, WM_NCACTIVATE, FALSE, 0},  {top, WM_ACTIVATE, WA_INACTIVE, other},
        {other, WM_NCACTIVATE, TRUE, 0}, {other, WM_ACTIVATE, WA_ACTIVE, top},
        {child, WM_KILLFOCUS, other, 0}, {other, WM_SETFOCUS, child, 0},
        {top, WM_DESTROY, 0, 0},         {child, WM_DESTROY, 0, 0},
        {grandchild, WM_DESTROY, 0, 0},  {grandchild, WM_NCDESTROY, 0, 0},
        {child, WM_NCDESTROY, 0, 0},     {top, WM_NCDESTROY, 0, 0}};
    EXPECT_EQ(host::received(), expected);
    for (HWND w : {top, child, grandchild, owned}) EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(GetCapture(), 0);
    EXPECT_EQ(GetFocus(), other);
    EXPECT_EQ(wsim_counters().windows, 2);
    EXPECT_EQ(wsim_counters().queued_messages, 1);
    EXPECT_FALSE(DestroyWindow(top));

    host::clear_received();
    host::pump();
    EXPECT_EQ(host::received(0, WM_USER), (std::vector<Received>{{other, WM_USER, 0, 0}}));
}

TEST_F(Windows, DestroyingFromWithinDestroyIsSafe) {
    // Each window's WM_DESTROY destroys its parent, the window before it and itself.
    static HWND chain[3];
    WNDCLASS wc{};
    wc.lpszClassName = "Wrecker";
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_DESTROY) {
            host::received().push_back({hwnd, message, wParam, lParam});
            // The loop also destroys hwnd itself and windows already being destroyed, so
            // DestroyWindow is entered again from within its own call. Such inner calls must
            // neither send a second WM_DESTROY nor free a window the outer call still uses.
            for (HWND w : chain) DestroyWindow(w);
            HWND p = GetParent(hwnd);
            if (p) DestroyWindow(p);
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    };
    ASSERT_TRUE(RegisterClass(&wc));
    chain[0] = CreateWindow("Wrecker", "", WS_POPUP, 0, 0, 50, 50, 0, 0, 0, nullptr);
    chain[1] = CreateWindow("Wrecker", "", WS_CHILD, 0, 0, 40, 40, chain[0], 0, 0, nullptr);
    chain[2] = CreateWindow("Wrecker", "", WS_CHILD, 0, 0, 30, 30, chain[1], 0, 0, nullptr);
    EXPECT_TRUE(DestroyWindow(chain[2]));
    EXPECT_FALSE(IsWindow(chain[2]));
    // The grandchild's handler destroyed the rest on the way.
    for (HWND w : chain) EXPECT_FALSE(IsWindow(w));
    // Three windows, three messages: however the handlers nest, a window hears WM_DESTROY once.
    EXPECT_EQ(host::received(0, WM_DESTROY).size(), 3u);
    EXPECT_EQ(wsim_counters().windows, 1);
}

TEST_F(Windows, MoveWindowReportsOnlyWhatChanged) {
    HWND top = host::recorder_window("top", WS_CAPTION | WS_VISIBLE, 0, 0, 300, 200);
    HWND child = host::recorder_window("child", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, top);
    host::pump();
    host::clear_received();

    // Four moves give three messages. The first changes the place: with the border and caption the
    // client origin is (10 + 1, 20 + 19) = (11, 39). The second repeats it and is silent. The
    // third changes the size alone, 310x190 leaving 308x170. The child has no frame, so its origin
    // is the (7, 8) it was given.
    EXPECT_TRUE(MoveWindow(top, 10, 20, 300, 200, TRUE));
    EXPECT_TRUE(MoveWindow(top, 10, 20, 300, 200, TRUE));
    EXPECT_TRUE(MoveWindow(top, 10, 20, 310, 190, FALSE));
    EXPECT_TRUE(MoveWindow(child, 7, 8, 20, 20, TRUE));
    // WM_MOVE tells the client origin in the parent's client area, WM_SIZE the client size.
    const std::vector<Received> expected{{top, WM_MOVE, 0, MAKELPARAM(11, 39)},
                                         {top, WM_SIZE, 0, MAKELPARAM(308, 170)},
                                         {child, WM_MOVE, 0, MAKELPARAM(7, 8)}};
    EXPECT_EQ(host::received(), expected);
    EXPECT_EQ(window_rect(top), (RECT{10, 20, 320, 210}));
    EXPECT_EQ(client_rect(top), (RECT{0, 0, 308, 170}));
    EXPECT_FALSE(MoveWindow(GetDesktopWindow(), 1, 1, 10, 10, TRUE));
    EXPECT_FALSE(MoveWindow(0x7777, 1, 1, 10, 10, TRUE));
}

TEST_F(Windows, OnlyAGrowingRepaintInvalidates) {
    HWND w = host::recorder_window("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    host::pump();
    struct Case {
        int16_t x, width;
        BOOL repaint;
        size_t paints;
    };
    // The cases build on one another from a width of 100. At 100 the window just moves, at 80 it
    // shrinks, and from 80 to 90 it grows with repaint FALSE. From 90 to 120 it grows with repaint
    // TRUE, and that alone brings a WM_PAINT.
    const Case cases[] = {
        {40, 100, TRUE, 0}, {40, 80, TRUE, 0}, {40, 90, FALSE, 0}, {40, 120, TRUE, 1}};
    for (const Case& c : cases) {
        host::clear_received();
        MoveWindow(w, c.x, 0, c.width, 100, c.repaint);
        host::pump();
        EXPECT_EQ(host::received(w, WM_PAINT).size(), c.paints) << c.width;
    }
}

TEST_F(Windows, WindowFromPointFindsTheTopmostShownWindow) {
    HWND back = host::recorder_window("back", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND front = host::recorder_window("front", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200);
    HWND child = host::recorder_window("child", WS_CHILD | WS_VISIBLE, 150, 10, 100, 50, back);
    HWND hidden = host::recorder_window("hidden", WS_POPUP, 0, 0, 640, 480);
    struct Case {
        int16_t x, y;
        HWND expected;
    };
    // The child starts at x = 150 and is 100 wide, but its parent ends at 200, so 199 hits it and
    // 210 falls through to the desktop. The hidden window covers the whole screen and was made
    // last, yet it is found at none of these points.
    const Case cases[] = {
        {50, 50, back},
        {150, 150, front},
        {160, 20, child},
        {199, 20, child},
        {210, 20, GetDesktopWindow()}, // the child's part outside its parent shows nowhere
        {500, 400, GetDesktopWindow()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowFromPoint(POINT{c.x, c.y}), c.expected) << c.x << "," << c.y;
    EXPECT_TRUE(BringWindowToTop(back));
    EXPECT_EQ(WindowFromPoint(POINT{150, 150}), back);
    ShowWindow(hidden, SW_SHOW);
    EXPECT_EQ(WindowFromPoint(POINT{150, 150}), back); // shown, but still below
    BringWindowToTop(hidden);
    EXPECT_EQ(WindowFromPoint(POINT{150, 150}), hidden);
}

TEST_F(Windows, ShowWindowAndVisibilityOfAncestors) {
    HWND top = host::recorder_window("top", WS_POPUP, 0, 0, 100, 100);
    HWND child = host::recorder_window("child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top);
    // The child has WS_VISIBLE itself, but IsWindowVisible also asks for its ancestors, and top is
    // hidden. Showing top is enough to turn the answer below.
    EXPECT_FALSE(IsWindowVisible(child));
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(GetWindowLong(top, GWL_STYLE) & WS_VISIBLE);
    // ShowWindow answers whether the window was shown before, not whether it worked. Showing it
    // again changes nothing and sends no WM_SHOWWINDOW, so three calls leave two messages.
    EXPECT_TRUE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(ShowWindow(top, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(top));
    EXPECT_FALSE(GetWindowLong(top, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(
        host::received(top, WM_SHOWWINDOW),
        (std::vector<Received>{{top, WM_SHOWWINDOW, TRUE, 0}, {top, WM_SHOWWINDOW, FALSE, 0}}));
}

TEST_F(Windows, WindowTextIsCopiedAndCut) {
    HWND w = host::recorder_window("caption", WS_CAPTION, 0, 0, 100, 100);
    // Eight bytes hold seven characters and the terminator: "caption" just fits, and "a longer
    // title" is cut to "a longe". The result counts the characters copied, not the length of the
    // whole text.
    char buffer[8];
    EXPECT_EQ(GetWindowText(w, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "caption");
    SetWindowText(w, "a longer title");
    EXPECT_EQ(GetWindowText(w, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "a longe");
    EXPECT_EQ(GetWindowText(w, buffer, 0), 0);
    EXPECT_EQ(GetWindowText(0x7777, buffer, sizeof buffer), 0);
    SetWindowText(w, nullptr);
    EXPECT_EQ(GetWindowText(w, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

} // namespace

namespace {

// Asking twice at one point must not let the first answer outlive any change.
TEST_F(Windows, HitTestsFollowEveryChangeOfTheTree) {
    const POINT p{50, 50};
    HWND a = host::recorder_window("a", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND b = host::recorder_window("b", WS_POPUP, 40, 40, 100, 100);
    HWND d = GetDesktopWindow();
    HWND child = 0;
    struct Step {
        const char* what;
        std::function<void()> change;
        std::function<HWND()> expected;
    };
    // The steps build on one another. The second child covers x from 60 to 160 in a, so the point
    // at 50 misses it, before and after a is widened. Shifting a to -20 brings the child to 40 and
    // so under the point. At the end b is still hidden, which leaves the desktop.
    const Step steps[] = {
        {"start", [] {}, [&] { return a; }},
        {"b shown above", [&] { ShowWindow(b, SW_SHOW); }, [&] { return b; }},
        {"a raised", [&] { BringWindowToTop(a); }, [&] { return a; }},
        {"a moved away", [&] { MoveWindow(a, 200, 0, 100, 100, FALSE); }, [&] { return b; }},
        {"b hidden", [&] { ShowWindow(b, SW_HIDE); }, [&] { return d; }},
        {"a moved back", [&] { MoveWindow(a, 0, 0, 100, 100, FALSE); }, [&] { return a; }},
        {"a child under the point",
         [&] { child = host::recorder_window("c", WS_CHILD | WS_VISIBLE, 45, 45, 10, 10, a); },
         [&] { return child; }},
        {"the child destroyed", [&] { DestroyWindow(child); }, [&] { return a; }},
        {"a child beyond a's client area",
         [&] { child = host::recorder_window("c", WS_CHILD | WS_VISIBLE, 60, 0, 100, 100, a); },
         [&] { return a; }},
        {"a widened over it", [&] { MoveWindow(a, 0, 0, 200, 100, FALSE); }, [&] { return a; }},
        {"a shifted left", [&] { MoveWindow(a, -20, 0, 200, 100, FALSE); }, [&] { return child; }},
        {"a destroyed", [&] { DestroyWindow(a); }, [&] { return d; }},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(WindowFromPoint(p), s.expected()) << s.what;
        EXPECT_EQ(WindowFromPoint(p), s.expected()) << s.what << ", asked again";
    }
}

// Each window's colour, unlike the desktop's, white and any other window's.
uint32_t colour_of(HWND hwnd) {
    return 0x100000u | hwnd;
}

void paint_in_colour(HWND hwnd) {
    const uint32_t rgb = colour_of(hwnd);
    HDC dc = GetDC(hwnd);
    HBRUSH brush = CreateSolidBrush(RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
    RECT all{0, 0, 2000, 2000};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd, dc);
}

// The topmost shown window at each point of a grid over the screen and past
// its edges, worked out from the rectangles, the visibility and a stacking the
// test keeps itself, after every change of a long run: windows from empty to
// larger than the screen, moved, shown, hidden, raised, put at the bottom or
// under another, destroyed and made anew.  The screen shows that window's
// colour there, pixel by pixel and in a capture of the whole.  A few windows
// and many, which are found in different ways.
class Stacking : public host::Desktop, public ::testing::WithParamInterface<int> {};

TEST_P(Stacking, HitTestsAndTheScreenAgreeWithItAfterEveryChange) {
    // A fixed seed lets a failing step be found again. next(n) gives 0 to n - 1 from the upper
    // half of the state, as the low bits of such a generator repeat after short periods.
    uint32_t seed = 7;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
    };
    // Gives 0 to 929: a base size and up to 29 more. Empty windows are possible and must be found
    // at no point.
    auto size = [&] {
        const int kinds[] = {0, 8, 40, 70, 130, 300, 900};
        return static_cast<int16_t>(kinds[next(7)] + next(30));
    };
    auto where = [&] { return static_cast<int16_t>(next(1000) - 300); };
    std::vector<HWND> stack; // bottom first
    // New windows come up on top, so they are appended. About one in four is hidden but painted as
    // well, since a later ShowWindow must bring up its colour and nothing here pumps a WM_PAINT.
    auto make = [&] {
        const DWORD shown = next(4) ? WS_VISIBLE : 0;
        stack.push_back(
            host::recorder_window("", WS_POPUP | shown, where(), where(), size(), size()));
        paint_in_colour(stack.back());
    };
    for (int i = 0; i < GetParam(); ++i) make();
    const HWND desktop = GetDesktopWindow();
    const uint32_t desktop_rgb = wsim_client_pixel(desktop, 0, 0);
    // The model the library is checked against: from the top down, the first shown window whose
    // rectangle holds the point. Right and bottom edges are outside, so an empty window holds
    // none. The windows are frameless popups without children, so the rectangle is also the area
    // painted in the window's colour.
    auto topmost = [&](POINT p) {
        for (auto w = stack.rbegin(); w != stack.rend(); ++w) {
            const RECT r = window_rect(*w);
            if (IsWindowVisible(*w) && p.x >= r.left && p.x < r.right && p.y >= r.top &&
                p.y < r.bottom)
                return *w;
        }
        return desktop;
    };
    for (int step = 0; step < 600; ++step) {
        // The stack cannot be empty here, as a destroyed window is replaced in the same step;
        // next(0) would divide by zero.
        const size_t i = static_cast<size_t>(next(static_cast<int>(stack.size())));
        const HWND w = stack[i];
        switch (next(6)) {
        case 0:
            // A growing window gets background in its new part and the repaint is off, so the
            // colour is put on again.
            MoveWindow(w, where(), where(), size(), size(), FALSE);
            paint_in_colour(w);
            break;
        case 1:
            ShowWindow(w, IsWindowVisible(w) ? SW_HIDE : SW_SHOW);
            break;
        case 2:
            BringWindowToTop(w);
            stack.erase(stack.begin() + static_cast<long>(i));
            stack.push_back(w);
            break;
        case 3: // directly below another, mostly the bottom one
        case 5: {
            const HWND under =
                next(4) ? stack.front()
                        : stack[static_cast<size_t>(next(static_cast<int>(stack.size())))];
            // A window cannot go below itself: the search after the erase would not find it, and w
            // would land on top of the list.
            if (under == w) break;
            ASSERT_TRUE(SetWindowPos(w, under, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
            // First w comes out, which shifts the places behind it, and then under is searched
            // for. Inserting before it in a bottom-first list means directly below: with a, b, c,
            // putting a under c gives b, a, c.
            stack.erase(stack.begin() + static_cast<long>(i));
            stack.insert(std::find(stack.begin(), stack.end(), under), w);
            break;
        }
        case 4:
            DestroyWindow(w);
            stack.erase(stack.begin() + static_cast<long>(i));
            make();
            break;
        }
        // One step in ten compares a capture of the whole screen too. In the others the image is
        // empty, and its null pixels skip that comparison.
        WsimImage screen = step % 10 == 0 ? wsim_capture_screen() : WsimImage{};
        // The grid runs from -20 to 676 across and from -20 to 509 down, so some points lie
        // outside the screen. There WindowFromPoint must still agree with the model, but there is
        // no pixel to compare.
        for (int16_t y = -20; y < 520; y += 23)
            for (int16_t x = -20; x < 680; x += 29) {
                const POINT p{x, y};
                const HWND top = topmost(p);
                ASSERT_EQ(WindowFromPoint(p), top) << "step " << step << " at " << x << "," << y;
                ASSERT_EQ(WindowFromPoint(p), top) << "step " << step << ", asked again";
                if (x < 0 || y < 0 || x >= 640 || y >= 480) continue;
                const uint32_t rgb = top == desktop ? desktop_rgb : colour_of(top);
                ASSERT_EQ(wsim_screen_pixel(x, y), rgb)
                    << "step " << step << " at " << x << "," << y;
                if (screen.pixels) {
                    ASSERT_EQ(screen.pixels[y * 640 + x], rgb)
                        << "step " << step << " at " << x << "," << y << ", captured";
                }
            }
        wsim_free_image(&screen);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, Stacking, ::testing::Values(10, 40));

} // namespace

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// Takes the colour as 0xRRGGBB, the form wsim_client_pixel returns, and splits it for RGB, which
// packs the red lowest.
void put_pixel(HWND hwnd, int16_t x, int16_t y, uint32_t rgb) {
    HDC dc = GetDC(hwnd);
    ASSERT_NE(dc, 0);
    SetPixel(dc, x, y, RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
    ReleaseDC(hwnd, dc);
}

TEST_F(Windows, ClientAreasStartInTheirBackground) {
    EXPECT_EQ(wsim_client_pixel(GetDesktopWindow(), 10, 10), 0x008080u);
    HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = brush;
    wc.lpszClassName = "Tinted";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND tinted = CreateWindow("Tinted", "", WS_POPUP, 0, 0, 20, 20, 0, 0, 0, nullptr);
    HWND white = host::recorder_window("w", WS_POPUP, 0, 0, 20, 20);
    // The class brush fills a client area from its creation: neither window has been shown or
    // painted, yet its pixels can be read, here the last one of 20x20.
    EXPECT_EQ(wsim_client_pixel(tinted, 19, 19), 0x123456u);
    EXPECT_EQ(wsim_client_pixel(white, 0, 0), kWhite);
    // Column 20 lies just outside a width of 20. The answer has bits above the 24 of a colour, so
    // it cannot be taken for white.
    EXPECT_EQ(wsim_client_pixel(white, 20, 0), 0xFFFFFFFFu);
    DestroyWindow(tinted);
    DeleteObject(brush);
}

TEST_F(Windows, ResizingKeepsThePixelsThatStillFit) {
    HWND w = host::recorder_window("w", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
    // The first paint has to be over before the pixels are set, or its erase could wipe them out.
    host::pump();
    put_pixel(w, 2, 2, 0x0000FF);
    put_pixel(w, 15, 15, 0x00FF00);
    MoveWindow(w, 30, 30, 10, 40, FALSE); // loses (15, 15), gains rows below
    EXPECT_EQ(wsim_client_pixel(w, 2, 2), 0x0000FFu);
    EXPECT_EQ(wsim_client_pixel(w, 5, 35), kWhite);
    MoveWindow(w, 30, 30, 20, 20, FALSE);
    EXPECT_EQ(wsim_client_pixel(w, 2, 2), 0x0000FFu);
    EXPECT_EQ(wsim_client_pixel(w, 15, 15), kWhite); // cut off, then grown back as background
}

TEST_F(Windows, DefaultEraseCoversOnlyTheUpdate) {
    HWND w = host::recorder_window("w", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
    host::pump();
    put_pixel(w, 2, 2, 0x0000FF);
    put_pixel(w, 15, 15, 0x00FF00);
    RECT part{10, 10, 20, 20};
    InvalidateRect(w, &part, TRUE);
    // UpdateWindow has the WM_PAINT handled before it returns, so the pixels can be read on the
    // next line without a pump.
    UpdateWindow(w);
    EXPECT_EQ(wsim_client_pixel(w, 2, 2), 0x0000FFu);
    EXPECT_EQ(wsim_client_pixel(w, 15, 15), kWhite);
    EXPECT_EQ(wsim_counters().display_dcs, 0);
}

} // namespace
