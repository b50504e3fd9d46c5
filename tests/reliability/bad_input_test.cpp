// Bad input from the host: handles that name nothing or the wrong thing,
// chains that loop, windows that die under a drag or in the group list.  Each
// case checks what the host gets back and that what it had built stays.
#include "fixture.h"

#include <string>

namespace rel {
namespace {

class BadInput : public Reliability {};

constexpr HANDLE kNeverIssued = 0xFFFE;

bool window_is_white(HWND hwnd, int16_t width, int16_t height) {
    for (int16_t y = 0; y < height; y += 3)
        for (int16_t x = 0; x < width; x += 3)
            if (wsim_client_pixel(hwnd, x, y) != kWhite) return false;
    return true;
}

// Record handles that cannot be locked, beyond the 0, window, bitmap and
// never-issued cases of the button tests: records already freed, of both kinds.
TEST_F(BadInput, AFreedRecordFailsEveryRecordExportAndTheLiveSetStays) {
    const HWND w = button_window(100, 100, 200, 100);
    const HGLOBAL a = child(1, 1, 1, 10, 10, 16, 16);
    const HGLOBAL b = child(1, 1, 2, 40, 10, 16, 16);
    const HGLOBAL par = set_of({a, b});
    const HGLOBAL dead_par = qz.QZNEWPAR();
    const HGLOBAL dead_child = qz.QZNEWCHILD();
    ASSERT_EQ(qz.QZDELETEPAR(dead_par), 1);
    ASSERT_EQ(qz.QZDELETECHILD(dead_child), 1);
    const int blocks = wsim_counters().global_blocks;
    host::pump();

    for (HGLOBAL bad : {dead_par, dead_child}) {
        SCOPED_TRACE("freed handle " + std::to_string(bad));
        EXPECT_EQ(qz.QZINITPAR(bad, 1, 2, 3, a), 0);
        EXPECT_EQ(qz.QZINITCHILD(bad, 1, 1, 9, up, down, 0, 0, 5, 5, a), 0);
        EXPECT_EQ(qz.QZADDCHILD(bad, a), 0);
        EXPECT_EQ(qz.QZADDCHILD(par, bad), 0);
        EXPECT_EQ(qz.QZFINDCHILD(bad, 1), 0);
        EXPECT_EQ(qz.QZDELETEPAR(bad), 0);
        EXPECT_EQ(qz.QZDELETECHILD(bad), 0);
        qz.QZSETCHILDENABLEDISABLE(bad, 1, 0);
        qz.QZBROWSEBUTTONS(w, bad);
        EXPECT_TRUE(window_is_white(w, 200, 100)) << "nothing painted";
        EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15), bad),
                  1);
        EXPECT_EQ(GetCapture(), w) << "a press takes the capture whatever it hits";
        EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(w, WM_LBUTTONUP, 0, MAKELPARAM(15, 15), bad), 1);
        EXPECT_EQ(GetCapture(), 0);
    }
    host::pump();
    EXPECT_TRUE(sent(w, WM_COMMAND).empty());
    EXPECT_EQ(wsim_counters().global_blocks, blocks);
    EXPECT_EQ(first_child(par), a);
    EXPECT_EQ(read_child(a).hNext, b);
    EXPECT_EQ(read_child(a).iEnable, 1);
    EXPECT_EQ(qz.QZFINDCHILD(par, 2), b);
}

// A ParRecord (8 bytes) where a ChildRecord (54) is expected: linked into a
// chain or handed to the exports that fill a button.  It fails like a record
// that cannot be locked, so no walk reads or writes past its end.
TEST_F(BadInput, ASetRecordWhereAButtonIsExpectedIsNotReadAsOne) {
    const HWND w = button_window(100, 100, 200, 100);
    host::pump();
    const HGLOBAL stray = qz.QZNEWPAR();
    const HGLOBAL b = child(1, 1, 2, 40, 10, 16, 16);
    ASSERT_EQ(qz.QZINITPAR(stray, 0, 0, 0, b), 1);
    const HGLOBAL a = child(1, 1, 1, 10, 10, 16, 16, stray); // a -> stray -> (b)
    forward_par = set_of({});
    ASSERT_EQ(qz.QZINITPAR(forward_par, 0, 0, 0, a), 1);

    EXPECT_EQ(qz.QZINITCHILD(stray, 1, 1, 9, up, down, 0, 0, 5, 5, 0), 0);
    EXPECT_EQ(qz.QZADDCHILD(forward_par, stray), 0);
    EXPECT_EQ(qz.QZFINDCHILD(forward_par, 1), a);
    EXPECT_EQ(qz.QZFINDCHILD(forward_par, 2), 0) << "the walk ends at the stray record";
    EXPECT_EQ(qz.QZADDCHILD(forward_par, qz.QZNEWCHILD()), 0) << "nor can anything be linked";
    qz.QZSETCHILDENABLEDISABLE(forward_par, 2, 0);
    EXPECT_EQ(read_child(b).iEnable, 1);
    qz.QZBROWSEBUTTONS(w, forward_par);
    EXPECT_EQ(wsim_client_pixel(w, 12, 12), kRed);
    EXPECT_EQ(wsim_client_pixel(w, 42, 12), kWhite);
    left(true, 100 + 45, 100 + 15); // over b, behind the stray record: nothing hit
    EXPECT_EQ(wsim_client_pixel(w, 42, 12), kWhite);
    left(false, 100 + 45, 100 + 15);
    host::pump();
    EXPECT_TRUE(sent(w, WM_COMMAND).empty());
    const ParRecord* p = static_cast<const ParRecord*>(GlobalLock(stray));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->hFirstChild, b) << "the stray record is as it was";
    GlobalUnlock(stray);
}

// Rows shorter than the copy's aligned stride, at every offset from it: each
// look covers exactly its own pixels.  (Found by the fuzzer as a false
// alignment assumption in the row copy.)
TEST_F(BadInput, NarrowButtonsPaintExactlyTheirPixelsAtEveryOffset) {
    const HWND w = button_window(100, 100, 64, 16);
    host::pump();
    for (int16_t width = 1; width <= 5; ++width)
        for (int16_t x = 1; x <= 4; ++x) {
            SCOPED_TRACE("width " + std::to_string(width) + " at x " + std::to_string(x));
            const HGLOBAL par = set_of({child(4, 1, 1, x, 2, width, 3)});
            qz.QZBROWSEBUTTONS(w, par);
            for (int16_t px = 0; px < 12; ++px)
                EXPECT_EQ(wsim_client_pixel(w, px, 3), px >= x && px < x + width ? kRed : kWhite)
                    << px;
            RECT all{0, 0, 64, 16};
            HDC dc = GetDC(w);
            FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
            ReleaseDC(w, dc);
        }
}

// A window handle that names no window, or names something else, given to
// the painting and the tracking: nothing is painted anywhere, no context is
// left out, no notification reaches any window and the set is untouched.
TEST_F(BadInput, AHandleThatNamesNoWindowPaintsNothingAndPostsNothing) {
    const HWND w = button_window(100, 100, 200, 100);
    const HWND gone = button_window(300, 300, 50, 50);
    ASSERT_TRUE(DestroyWindow(gone));
    const HGLOBAL a = child(2, 1, 5, 10, 10, 16, 16); // fires on the press
    forward_par = set_of({a});
    const HGLOBAL record = qz.QZNEWPAR();
    host::pump();
    const uint32_t desktop_before = wsim_screen_pixel(5, 5);

    for (HWND bad : {gone, HWND{kNeverIssued}, HWND{up}, HWND{record}}) {
        SCOPED_TRACE("window handle " + std::to_string(bad));
        qz.QZBROWSEBUTTONS(bad, forward_par);
        EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(bad, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15),
                                           forward_par),
                  1);
        EXPECT_EQ(GetCapture(), 0) << "no capture for a window that does not exist";
        EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(bad, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(90, 90),
                                           forward_par),
                  1);
        EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(bad, WM_LBUTTONUP, 0, MAKELPARAM(15, 15), forward_par),
                  1);
        EXPECT_EQ(wsim_counters().display_dcs, 0);
        EXPECT_EQ(wsim_counters().memory_dcs, 0);
    }
    host::pump();
    EXPECT_TRUE(window_is_white(w, 200, 100));
    EXPECT_EQ(wsim_screen_pixel(5, 5), desktop_before);
    EXPECT_TRUE(sent(0, WM_COMMAND).empty());
    EXPECT_EQ(qz.QZFINDCHILD(forward_par, 5), a);
    EXPECT_EQ(IsWindow(w), TRUE);
}

// A control window that names no window: the hook is installed all the same
// (the library checks nothing), every report goes nowhere, and every mouse
// message still reaches its window.
TEST_F(BadInput, AControlWindowThatNamesNoWindowLosesTheReportsOnly) {
    const HWND target = host::recorder_window("target", WS_VISIBLE, 50, 50, 200, 200);
    const HWND gone = host::recorder_window("gone", WS_VISIBLE, 300, 300, 50, 50);
    ASSERT_TRUE(DestroyWindow(gone));
    const int16_t usage = GetModuleUsage(holmvera->handle());
    for (HWND bad : {HWND{0}, gone, HWND{kNeverIssued}, HWND{up}}) {
        SCOPED_TRACE("control window " + std::to_string(bad));
        host::clear_received();
        hook.InstallMouseHook(bad);
        ChainCounter counter; // newer than the library's hook, so it sees every message
        EXPECT_EQ(GetModuleUsage(holmvera->handle()), usage + 1);
        hook.SetHookVariables(1, 1, 0);
        move(100, 100);
        move(103, 104);
        wsim_mouse_button_at(WSIM_RIGHT, TRUE, 120, 120);
        wsim_mouse_button_at(WSIM_RIGHT, FALSE, 120, 120);
        host::pump();
        EXPECT_EQ(counter.seen(), 5) << "two moves, a move to the press, a press, a release";
        EXPECT_EQ(mouse_messages_received(), counter.seen()) << "none swallowed";
        EXPECT_EQ(sent(target, WM_RBUTTONUP).size(), 1u);
        EXPECT_TRUE(sent(0, WM_HOLMVERA_STEP).empty());
        EXPECT_TRUE(sent(0, WM_HOLMVERA_PICK).empty());
        hook.UninstallMouseHook();
        EXPECT_EQ(GetModuleUsage(holmvera->handle()), usage);
    }
    EXPECT_EQ(hook.FetchTopParent(gone), gone) << "no parent: the window itself";
    EXPECT_EQ(hook.FetchTopParent(kNeverIssued), kNeverIssued);
}

// Installed twice, the library has two hooks with one procedure and keeps
// only the newer handle.  A negative code handed to the hook still reaches
// the hook behind both exactly once instead of going round between the two,
// and a step is reported once, by the newer hook alone.
TEST_F(BadInput, InstalledTwiceTheHookPassesANegativeCodeOnOnce) {
    static int negative_calls = 0;
    negative_calls = 0;
    static HHOOK behind = 0;
    behind = SetWindowsHookEx(
        WH_MOUSE,
        [](int16_t code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (code < 0) return ++negative_calls == 1 ? 42 : 0;
            return CallNextHookEx(behind, code, wParam, lParam);
        },
        0, 0);
    ASSERT_NE(behind, 0u);
    const HWND control = host::recorder_window("control", WS_VISIBLE, 500, 400, 100, 60);
    host::recorder_window("target", WS_VISIBLE, 50, 50, 200, 200);
    for (int i = 0; i < 2; ++i, ++installs) hook.InstallMouseHook(control);
    hook.SetHookVariables(0, 1, 0);

    MOUSEHOOKSTRUCT mhs{{100, 100}, control, HTCLIENT, 0};
    EXPECT_EQ(hook.MouseHook(-1, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&mhs)), 42);
    EXPECT_EQ(negative_calls, 1);
    move(100, 100);
    move(103, 104);
    const auto steps = sent(control, WM_HOLMVERA_STEP);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].lParam, 5);
    UnhookWindowsHookEx(behind);
}

// Every walk of a chain that loops ends: the painting of the set, the hit test
// of a press that hits nothing, and one that hits a record inside the loop.
TEST_F(BadInput, AChainThatLoopsEndsThePaintingAndTheHitTest) {
    const HWND w = button_window(100, 100, 200, 100);
    const HGLOBAL b = child(1, 1, 2, 40, 10, 16, 16);
    const HGLOBAL a = child(1, 1, 1, 10, 10, 16, 16, b);
    ASSERT_EQ(qz.QZINITCHILD(b, 1, 1, 2, up, down, 40, 10, 16, 16, a), 1); // b leads back to a
    forward_par = set_of({});
    ASSERT_EQ(qz.QZINITPAR(forward_par, 0, 0, 0, a), 1);

    qz.QZBROWSEBUTTONS(w, forward_par);
    EXPECT_EQ(wsim_client_pixel(w, 12, 12), kRed);
    EXPECT_EQ(wsim_client_pixel(w, 42, 12), kRed);

    left(true, 100 + 150, 100 + 80); // on no button: the whole loop is walked
    EXPECT_EQ(GetCapture(), w);
    left(false, 100 + 150, 100 + 80);
    left(true, 100 + 45, 100 + 15); // on b, the second record of the loop
    EXPECT_EQ(wsim_client_pixel(w, 42, 12), kBlue);
    left(false, 100 + 45, 100 + 15);
    EXPECT_EQ(wsim_client_pixel(w, 42, 12), kRed);
    const auto commands = sent(w, WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, 2);
    EXPECT_EQ(commands[0].lParam, QZN_TYPE1_RELEASED);
    EXPECT_EQ(read_child(b).hNext, a) << "the loop is the host's and stays";
}

// The button window dies while its drag handle is held.  The capture goes with
// it and no move reaches the library, so the group stops where it was; the
// drag itself is not ended (no release reached the library), and a move that
// another button window forwards moves the group on, as a drag that a release
// outside the handle did not end does.  QZBUTTONINITVARIABELS ends it.
TEST_F(BadInput, AButtonWindowDestroyedDuringADragStopsTheGroup) {
    const HWND w = button_window(100, 100, 200, 100);
    const HWND other = host::recorder_window("other", WS_POPUP | WS_VISIBLE, 400, 100, 100, 100);
    forward_par = set_of({child(6, 1, 7, 10, 10, 30, 30)});
    HWND list[QZ_GROUP_SIZE] = {w, other};
    qz.QZBUTTONMULTIPLEWINDOW(list);

    left(true, 100 + 20, 100 + 20);
    move(100 + 30, 100 + 25);
    EXPECT_EQ(rect_of(other).left, 410);
    EXPECT_EQ(rect_of(other).top, 105);
    ASSERT_TRUE(DestroyWindow(w));
    EXPECT_EQ(GetCapture(), 0) << "the capture goes with its window";
    move(150, 150);
    left(false, 150, 150);
    EXPECT_EQ(rect_of(other).left, 410) << "no move reached the library";
    EXPECT_EQ(rect_of(other).top, 105);

    const HWND next = button_window(100, 300, 200, 100);
    const HGLOBAL fresh = set_of({child(1, 1, 9, 10, 10, 30, 30)});
    forward_par = fresh;
    move(100 + 50, 300 + 50);
    EXPECT_NE(rect_of(other).left, 410) << "the drag that never ended goes on";
    qz.QZBUTTONINITVARIABELS();
    const RECT stopped = rect_of(other);
    move(100 + 60, 300 + 60);
    EXPECT_EQ(rect_of(other).left, stopped.left);
    left(true, 100 + 20, 300 + 20);
    left(false, 100 + 20, 300 + 20);
    const auto commands = sent(next, WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u) << "the next set works as ever";
    EXPECT_EQ(commands[0].wParam, 9);
}

// Destroyed windows in the group list are skipped by MoveWindow and still
// count as entries: the live windows behind them move with the drag.
TEST_F(BadInput, AGroupListNamingDestroyedWindowsMovesTheLiveOnes) {
    const HWND w = button_window(100, 100, 200, 100);
    const HWND a = host::recorder_window("a", WS_POPUP | WS_VISIBLE, 400, 50, 60, 60);
    const HWND dead = host::recorder_window("dead", WS_POPUP | WS_VISIBLE, 400, 150, 60, 60);
    const HWND c = host::recorder_window("c", WS_POPUP | WS_VISIBLE, 400, 250, 60, 60);
    const HWND gone = host::recorder_window("gone", WS_POPUP | WS_VISIBLE, 500, 50, 60, 60);
    ASSERT_TRUE(DestroyWindow(dead));
    ASSERT_TRUE(DestroyWindow(gone));
    forward_par = set_of({child(6, 1, 7, 10, 10, 30, 30)});
    HWND list[QZ_GROUP_SIZE] = {gone, w, a, dead, c};
    qz.QZBUTTONMULTIPLEWINDOW(list);

    left(true, 100 + 20, 100 + 20);
    for (int step = 1; step <= 5; ++step) move(static_cast<int16_t>(120 + 2 * step), 120);
    left(false, 130, 120);
    EXPECT_EQ(rect_of(w).left, 110);
    EXPECT_EQ(rect_of(a).left, 410);
    EXPECT_EQ(rect_of(c).left, 410);
    EXPECT_EQ(rect_of(c).top, 250);
    EXPECT_EQ(sent(w, QZM_GROUPMOVEEND).size(), 1u) << "the drag ended as usual";
    EXPECT_FALSE(IsWindow(dead));
}

} // namespace
} // namespace rel
