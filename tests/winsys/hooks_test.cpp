// Mouse hooks: the chain at retrieval, its order, discarding, HC_NOREMOVE,
// removal while the chain runs.
#include "host.h"

#include <algorithm>

namespace {

using host::Received;

// Fields are copied out of the MOUSEHOOKSTRUCT, so a test can look at a call after its hook has
// returned. Equality covers every field, which lets a whole expected sequence be compared as one
// vector.
struct Call {
    int hook;
    int16_t code;
    UINT message;
    POINT pt;
    HWND hwnd;
    UINT hit;
    bool operator==(const Call& o) const {
        return hook == o.hook && code == o.code && message == o.message && pt.x == o.pt.x &&
               pt.y == o.pt.y && hwnd == o.hwnd && hit == o.hit;
    }
};
// Puts the stream back to decimal after the message number, because std::hex would otherwise stay
// in force for the coordinates and whatever is printed next.
std::ostream& operator<<(std::ostream& os, const Call& c) {
    return os << "{hook " << c.hook << ", code " << c.code << ", msg 0x" << std::hex << c.message
              << std::dec << ", pt " << c.pt.x << "," << c.pt.y << ", hwnd " << c.hwnd << ", hit "
              << c.hit << "}";
}

// Appended to by all three hook procedures in the order they run. A hook procedure is a plain
// function with no context argument, so what it records has to live at namespace scope.
std::vector<Call> calls;
// Uses the same index as procs and behaviour. SetUp leaves it alone, so a test must fill the
// entries it uses before input reaches a hook.
HHOOK handles[3];
// What each hook does besides recording, set per test.
LRESULT (*behaviour[3])(int hook, int16_t code, WPARAM wParam, LPARAM lParam);

// The default behaviour. It looks the handle up by index when the hook runs and returns the next
// hook's answer unchanged, so an older hook's discard travels back through the newer ones.
LRESULT pass_on(int hook, int16_t code, WPARAM wParam, LPARAM lParam) {
    return CallNextHookEx(handles[hook], code, wParam, lParam);
}

// Each N makes a separate function, which is how a call knows the hook it belongs to.
template <int N> LRESULT hook_proc(int16_t code, WPARAM wParam, LPARAM lParam) {
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    // Recorded before the behaviour runs, so the entry is there even if the behaviour unhooks,
    // destroys the window or runs a nested loop. With nesting, the order of calls is therefore the
    // order of entry.
    calls.push_back({N, code, wParam, info->pt, info->hwnd, info->wHitTestCode});
    EXPECT_EQ(info->dwExtraInfo, 0u);
    return behaviour[N](N, code, wParam, lParam);
}

constexpr HOOKPROC procs[3] = {hook_proc<0>, hook_proc<1>, hook_proc<2>};

class Hooks : public host::Desktop {
  protected:
    void SetUp() override {
        host::Desktop::SetUp();
        calls.clear();
        // Behaviours are globals that outlast a test, so one set by an earlier test would
        // otherwise still act here.
        for (auto& b : behaviour) b = pass_on;
    }
    // Hook 0 becomes the oldest and hook n - 1 the newest, so the chain runs from n - 1 down to 0.
    // n may be at most 3, the size of the arrays.
    void install(int n) {
        for (int i = 0; i < n; ++i) {
            handles[i] = SetWindowsHookEx(WH_MOUSE, procs[i], 0, 0);
            ASSERT_NE(handles[i], 0u);
        }
    }
};

// Retrieves without dispatching, so hooks run but the target window's procedure is not handed the
// message. On an empty queue the expectation fails and a zeroed MSG is returned.
MSG next_message(UINT remove = PM_REMOVE) {
    MSG m{};
    EXPECT_TRUE(PeekMessage(&m, 0, 0, 0, remove));
    return m;
}

TEST_F(Hooks, HandlesAreDistinctAndOnlyForMouseHooks) {
    HHOOK a = SetWindowsHookEx(WH_MOUSE, procs[0], 0, 0);
    HHOOK b = SetWindowsHookEx(WH_MOUSE, procs[1], 0, 0);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    // A hook kind other than WH_MOUSE and a null procedure are both refused with 0, and neither is
    // counted: the total stays at 2.
    EXPECT_EQ(SetWindowsHookEx(2, procs[2], 0, 0), 0u);
    EXPECT_EQ(SetWindowsHookEx(WH_MOUSE, nullptr, 0, 0), 0u);
    EXPECT_EQ(wsim_counters().hooks, 2);
    EXPECT_TRUE(UnhookWindowsHookEx(a));
    EXPECT_FALSE(UnhookWindowsHookEx(a));
    EXPECT_EQ(wsim_counters().hooks, 1);
    EXPECT_EQ(CallNextHookEx(0x12345678, HC_ACTION, 0, 0), 0);
}

TEST_F(Hooks, TheChainRunsNewestFirstWithTheTargetAndHitCode) {
    HWND w = host::recorder_window("w", WS_CAPTION | WS_VISIBLE, 100, 100, 200, 150);
    host::pump();
    install(2);
    HWND d = GetDesktopWindow();
    wsim_mouse_move(150, 150);
    // The client area of w starts at y = 119, so (150, 110) falls in the caption and arrives as a
    // frame message. (20, 30) lies outside w and goes to the desktop. The hook gets screen
    // coordinates in all three cases.
    wsim_mouse_move(150, 110);
    wsim_mouse_move(20, 30);
    for (int i = 0; i < 3; ++i) next_message();
    const std::vector<Call> expected{
        {1, HC_ACTION, WM_MOUSEMOVE, {150, 150}, w, HTCLIENT},
        {0, HC_ACTION, WM_MOUSEMOVE, {150, 150}, w, HTCLIENT},
        {1, HC_ACTION, WM_NCMOUSEMOVE, {150, 110}, w, HTCAPTION},
        {0, HC_ACTION, WM_NCMOUSEMOVE, {150, 110}, w, HTCAPTION},
        {1, HC_ACTION, WM_MOUSEMOVE, {20, 30}, d, HTCLIENT},
        {0, HC_ACTION, WM_MOUSEMOVE, {20, 30}, d, HTCLIENT},
    };
    EXPECT_EQ(calls, expected);

    calls.clear();
    SetCapture(w);
    // The point is in the caption, yet under capture the hook is told HTCLIENT and WM_RBUTTONUP.
    // The pointer has to travel there first, so a move precedes the release and two messages are
    // retrieved. Hook 0 is the older, so its call is the last.
    wsim_mouse_button_at(WSIM_RIGHT, FALSE, 150, 110);
    next_message();
    next_message();
    EXPECT_EQ(calls.back(), (Call{0, HC_ACTION, WM_RBUTTONUP, {150, 110}, w, HTCLIENT}));
}

TEST_F(Hooks, ANonZeroAnswerDiscardsTheMessage) {
    HWND w = host::recorder_window("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    host::pump();
    install(2);
    // Hook 0 is the last in the chain, so its 1 reaches the system only because hook 1 returns
    // what CallNextHookEx gave it.
    behaviour[0] = [](int, int16_t, WPARAM message, LPARAM) -> LRESULT {
        return message == WM_LBUTTONDOWN;
    };
    wsim_mouse_button_at(WSIM_LEFT, TRUE, 10, 10);
    wsim_mouse_button(WSIM_LEFT, FALSE);
    host::clear_received();
    host::pump();
    // The press is missing, and so is the WM_SETCURSOR that would have come before it. The move
    // and the release around it arrive as usual.
    EXPECT_EQ(host::received(w, 0),
              (std::vector<Received>{{w, WM_SETCURSOR, w, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
                                     {w, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)},
                                     {w, WM_SETCURSOR, w, MAKELPARAM(HTCLIENT, WM_LBUTTONUP)},
                                     {w, WM_LBUTTONUP, 0, MAKELPARAM(10, 10)}}));
    EXPECT_EQ(calls.size(), 6u); // both hooks saw all three
    EXPECT_EQ(wsim_pending_input(), 0);
}

TEST_F(Hooks, PeekingWithoutRemovalTellsTheHook) {
    install(1);
    wsim_mouse_move(5, 5);
    // The peek leaves the event queued, so the same move runs the hook a second time when it is
    // taken.
    MSG peeked = next_message(PM_NOREMOVE);
    EXPECT_EQ(wsim_pending_input(), 1);
    MSG taken = next_message(PM_REMOVE);
    EXPECT_EQ(peeked.message, taken.message);
    EXPECT_EQ(peeked.lParam, taken.lParam);
    EXPECT_EQ(wsim_pending_input(), 0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].code, HC_NOREMOVE);
    EXPECT_EQ(calls[1].code, HC_ACTION);

    // A discard on a peek takes the message out of the queue as well.
    behaviour[0] = [](int, int16_t, WPARAM, LPARAM) -> LRESULT { return 1; };
    wsim_mouse_move(6, 6);
    MSG m{};
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(wsim_pending_input(), 0);
}

TEST_F(Hooks, UnhookingWhileTheChainRunsIsSafe) {
    // First move: hook 2 unhooks itself and passes on to hook 1, which unhooks hook 0 and finds
    // nothing further to call. Second move: only hook 1 is left. That gives 2, 1, 1, and hook 0 is
    // never called.
    install(3);
    // The newest hook removes itself, the middle one the oldest, and each passes on.
    behaviour[2] = [](int hook, int16_t code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        UnhookWindowsHookEx(handles[2]);
        // The handle has just been unhooked, yet the call must still find the next older hook, or
        // hook 1 would miss the first move.
        return CallNextHookEx(handles[hook], code, wParam, lParam);
    };
    behaviour[1] = [](int hook, int16_t code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        UnhookWindowsHookEx(handles[0]);
        return CallNextHookEx(handles[hook], code, wParam, lParam);
    };
    wsim_mouse_move(1, 1);
    wsim_mouse_move(2, 2);
    next_message();
    next_message();
    std::vector<int> order;
    for (const Call& c : calls) order.push_back(c.hook);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(wsim_counters().hooks, 1);
}

TEST_F(Hooks, TheHookSeesTheKeysOfItsMessage) {
    install(1);
    // Static because a lambda with captures could not become a plain function pointer. It outlives
    // the test body, hence the clear before use.
    static std::vector<bool> shift;
    shift.clear();
    behaviour[0] = [](int, int16_t, WPARAM message, LPARAM) -> LRESULT {
        // All eight events are queued before the pump starts, and by then shift is up again.
        // Reading true for the second release shows that the key state follows the message being
        // retrieved, not the latest input.
        if (message == WM_RBUTTONUP) shift.push_back(GetKeyState(VK_SHIFT) < 0);
        return 0;
    };
    wsim_mouse_button(WSIM_RIGHT, TRUE);
    wsim_mouse_button(WSIM_RIGHT, FALSE);
    wsim_key(VK_SHIFT, TRUE);
    wsim_mouse_button(WSIM_RIGHT, TRUE);
    wsim_mouse_button(WSIM_RIGHT, FALSE);
    wsim_key(VK_SHIFT, FALSE);
    wsim_mouse_button(WSIM_RIGHT, TRUE);
    wsim_mouse_button(WSIM_RIGHT, FALSE);
    host::pump();
    EXPECT_EQ(shift, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(calls.size(), 6u); // key events pass no mouse hook
}

} // namespace

namespace {

TEST_F(Hooks, AModulesHooksGoWhenItIsFreed) {
    HINSTANCE module = LoadLibrary("TESTMOD.DLL");
    ASSERT_NE(module, 0);
    handles[0] = SetWindowsHookEx(WH_MOUSE, procs[0], module, 0);
    handles[1] = SetWindowsHookEx(WH_MOUSE, procs[1], 0, 0);
    // The second load raises the use count to two, so the first FreeLibrary only lowers it and the
    // second one really unloads the module.
    LoadLibrary("TESTMOD.DLL");
    FreeLibrary(module); // still in use: its hook stays
    EXPECT_EQ(wsim_counters().hooks, 2);
    FreeLibrary(module);
    EXPECT_EQ(wsim_counters().hooks, 1);
    // Unloading has already removed this hook, so its handle is no longer known. Hook 1 was
    // installed without a module and keeps receiving moves.
    EXPECT_FALSE(UnhookWindowsHookEx(handles[0]));
    wsim_mouse_move(3, 3);
    next_message();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].hook, 1);
}

} // namespace

namespace {

TEST_F(Hooks, AHookMayDestroyTheWindowOfItsMessage) {
    host::recorder_window("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    host::pump();
    install(1);
    // Destroys the target while its press is still being retrieved. Returning 0 means the press is
    // not discarded, so only the loss of the window affects what happens next.
    behaviour[0] = [](int, int16_t, WPARAM message, LPARAM lParam) -> LRESULT {
        if (message == WM_LBUTTONDOWN)
            DestroyWindow(reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam)->hwnd);
        return 0;
    };
    wsim_mouse_button_at(WSIM_LEFT, TRUE, 10, 10);
    wsim_mouse_button(WSIM_LEFT, FALSE);
    wsim_mouse_button(WSIM_LEFT, TRUE);
    host::clear_received();
    host::pump();
    // The window went with the press; what follows goes to the desktop, no double click.
    std::vector<UINT> seen;
    for (const Call& c : calls) seen.push_back(c.message);
    EXPECT_EQ(seen,
              (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN}));
    EXPECT_EQ(calls[2].hwnd, GetDesktopWindow());
    EXPECT_EQ(calls[3].hwnd, GetDesktopWindow());
    EXPECT_EQ(wsim_counters().windows, 1);
}

} // namespace

namespace {

// A host that runs a message loop of its own inside a handler the hook calls:
// each message reaches the hook once and its window once.
HWND step_window = 0;

// Nothing here posts a quit message, so the loop depends on GetMessage returning 0 once the queue
// is empty.
LRESULT nested_loop_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_USER + 3) return DefWindowProc(hwnd, message, wParam, lParam);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
    return 0;
}

TEST_F(Hooks, ANestedLoopInsideTheHookGetsTheNextMessageNotTheOneInDelivery) {
    const HWND target = host::recorder_window("w", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    // Placed away from the path of the moves, so all nine hit the target. The target is a popup at
    // (0, 0), which makes client and screen x equal and lets both lists be compared with the same
    // numbers.
    step_window = host::window_with_proc("NestedLoop", nested_loop_proc, 300, 300, 50, 50);
    ASSERT_NE(step_window, 0u);
    host::pump();
    install(1);
    behaviour[0] = [](int hook, int16_t code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        // The hook for x = 10 starts a loop that retrieves x = 20, whose hook starts another, and
        // so on nine deep. Nine calls stay well below 40; the limit matters only if a loop is
        // handed the message already in delivery.
        if (calls.size() < 40) SendMessage(step_window, WM_USER + 3, 0, 0); // ends a runaway
        return pass_on(hook, code, wParam, lParam);
    };
    for (int16_t i = 1; i <= 9; ++i) wsim_mouse_move(static_cast<int16_t>(10 * i), 20);
    host::clear_received();
    host::pump();

    std::vector<int16_t> hooked, delivered;
    for (const Call& c : calls) hooked.push_back(c.pt.x);
    for (const Received& r : host::received(target, WM_MOUSEMOVE))
        delivered.push_back(GET_X_LPARAM(r.lParam));
    // The nested loops finish from the inside out, so later moves can reach the window before
    // earlier ones. Sorting leaves only the check that each arrives once.
    std::sort(delivered.begin(), delivered.end());
    const std::vector<int16_t> each{10, 20, 30, 40, 50, 60, 70, 80, 90};
    EXPECT_EQ(hooked, each); // the hook meets them in order, each once
    EXPECT_EQ(delivered, each);
    EXPECT_EQ(wsim_pending_input(), 0);
}

} // namespace
