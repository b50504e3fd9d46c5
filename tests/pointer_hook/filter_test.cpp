// The mouse hook filter, driven by injected input through the message loop and
// the hook chain, observed at the control window and the clicked windows.
#include "hook_fixture.h"

#include <cmath>
#include <cstdlib>

namespace hooktest {
namespace {

class Filter : public HookTest {
  protected:
    void SetUp() override {
        HookTest::SetUp();
        if (!HasFatalFailure()) install(control);
    }
};

// ---- Measuring

TEST_F(Filter, StepLengths) {
    // From (100, 100); each move is followed by a left press and release at the
    // same point, which repeat the step's length, or nothing after a 0.
    const struct {
        POINT to;
        LPARAM length; // 0: nothing reported
    } table[] = {
        {{103, 104}, 5}, {{101, 101}, 1}, {{110, 110}, 14},  {{200, 101}, 100}, {{110, 100}, 0},
        {{100, 107}, 0}, {{100, 100}, 0}, {{124, 107}, 24},  {{107, 124}, 25},  {{97, 96}, 5},
        {{76, 93}, 24},  {{88, 105}, 13}, {{300, 101}, 200}, {{101, 299}, 199}, {{70, 70}, 42},
    };
    hv.SetHookVariables(0, 1, 0);
    for (const auto& c : table) {
        move({100, 100});
        move({100, 100}); // a zero step: no length to repeat
        host::clear_received();
        move(c.to);
        click(WSIM_LEFT, c.to);
        const std::vector<LPARAM> expected =
            c.length ? std::vector<LPARAM>{c.length, c.length, c.length} : std::vector<LPARAM>{};
        EXPECT_EQ(steps(), expected) << "to (" << c.to.x << ", " << c.to.y << ")";
    }
}

TEST_F(Filter, FirstMoveAfterInstallationOnlySamples) {
    hv.SetHookVariables(0, 1, 0);
    wsim_mouse_button(WSIM_LEFT, TRUE); // no length yet: nothing to repeat
    wsim_mouse_button(WSIM_LEFT, FALSE);
    host::pump();
    move({300, 250});
    EXPECT_TRUE(steps().empty());
    move({303, 254});
    EXPECT_EQ(steps(), std::vector<LPARAM>{5});
}

TEST_F(Filter, OtherMessagesRepeatTheLastLengthUntilAZeroStep) {
    hv.SetHookVariables(0, 1, 0);
    // In the caption, so that the moves are non-client ones.
    move({97, 54});
    move({100, 58});
    ASSERT_EQ(host::received(target, WM_NCMOUSEMOVE).size(), 2u);
    click(WSIM_LEFT, {100, 58});
    click(WSIM_RIGHT, {100, 58});
    EXPECT_EQ(steps(), (std::vector<LPARAM>{5, 5, 5, 5, 5}));
    host::clear_received();
    move({100, 58}); // a zero step ends the repeats
    click(WSIM_LEFT, {100, 58});
    EXPECT_TRUE(steps().empty());
    move({106, 66});
    click(WSIM_LEFT, {106, 66});
    EXPECT_EQ(steps(), (std::vector<LPARAM>{10, 10, 10}));
}

TEST_F(Filter, MeasuringOffAndOnKeepsTheSampleAndTheLength) {
    hv.SetHookVariables(0, 1, 0);
    move({100, 100});
    move({103, 104});
    hv.SetHookVariables(0, 0, 0);
    host::clear_received();
    move({250, 250});
    click(WSIM_LEFT, {250, 250});
    EXPECT_TRUE(steps().empty());
    hv.SetHookVariables(0, 1, 0);
    click(WSIM_LEFT, {250, 250}); // repeats the length from before
    EXPECT_EQ(steps(), (std::vector<LPARAM>{5, 5}));
    move({109, 112}); // measured from (103, 104), the last sample before
    EXPECT_EQ(steps(), (std::vector<LPARAM>{5, 5, 10}));
}

TEST_F(Filter, OtherMeasuringModesTakeNoSample) {
    hv.SetHookVariables(0, 2, 0);
    move({100, 100});
    hv.SetHookVariables(0, 1, 0);
    move({103, 104}); // the first sample after all
    EXPECT_TRUE(steps().empty());
    move({106, 108});
    EXPECT_EQ(steps(), std::vector<LPARAM>{5});
}

// Every step with |dx|, |dy| up to 1000: nothing on the axes, otherwise the
// whole part of the length, or one less where the length is a whole number.
// Called directly with crafted messages, as the window system would.
TEST_F(Filter, StepLengthOverAGrid) {
    hv.SetHookVariables(0, 1, 0);
    const int16_t x0 = 2000, y0 = 2000;
    MOUSEHOOKSTRUCT mhs{};
    mhs.hwnd = target;
    auto hook_move = [&](int x, int y) {
        mhs.pt = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
        hv.MouseHook(HC_ACTION, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&mhs));
    };
    std::vector<host::Received>& log = host::received();
    int one_less = 0;
    for (int dx = -1000; dx <= 1000; ++dx) {
        for (int dy = -1000; dy <= 1000; ++dy) {
            hook_move(x0, y0);
            log.clear();
            hook_move(x0 + dx, y0 + dy);
            if (dx == 0 || dy == 0) {
                ASSERT_TRUE(log.empty()) << dx << ", " << dy;
                continue;
            }
            ASSERT_EQ(log.size(), 1u) << dx << ", " << dy;
            const long squared = long{dx} * dx + long{dy} * dy;
            long whole = std::lround(std::floor(std::sqrt(static_cast<double>(squared))));
            while (whole * whole > squared) --whole;
            while ((whole + 1) * (whole + 1) <= squared) ++whole;
            const LPARAM got = log[0].lParam;
            if (got == whole - 1 && whole * whole == squared) {
                ++one_less;
                continue;
            }
            ASSERT_EQ(got, whole) << dx << ", " << dy;
        }
    }
    EXPECT_GT(one_less, 0); // (24, 7) is one of them
}

// ---- Picking

TEST_F(Filter, KeyRuleOfEachMode) {
    // Which modifiers each mode wants; -1: no combination picks.
    enum { kNone = 0, kShift = 1, kCtrl = 2, kAlt = 4 };
    const struct {
        int16_t mode;
        int wanted;
    } modes[] = {{1, kNone}, {2, kShift}, {3, kCtrl}, {4, kAlt}, {0, -1}, {5, -1}, {-1, -1}};
    for (const auto& m : modes) {
        hv.SetHookVariables(m.mode, 0, 0);
        for (int held = 0; held < 8; ++held) {
            std::vector<int16_t> keys;
            if (held & kShift) keys.push_back(VK_SHIFT);
            if (held & kCtrl) keys.push_back(VK_CONTROL);
            if (held & kAlt) keys.push_back(VK_MENU);
            host::clear_received();
            click(WSIM_RIGHT, kInClient, keys);
            const bool picked = held == m.wanted;
            EXPECT_EQ(picks(), picked ? std::vector<HWND>{target} : std::vector<HWND>{})
                << "mode " << m.mode << ", keys " << held;
            // An ignored release leaves picking armed; only a pick needs re-arming.
            if (picked) hv.SetChoose(0);
        }
    }
}

TEST_F(Filter, OncePerArming) {
    hv.SetHookVariables(1, 0, 0);
    click(WSIM_RIGHT, kInClient);
    click(WSIM_RIGHT, kInClient);
    EXPECT_EQ(picks(), std::vector<HWND>{target});
    hv.SetChoose(0);
    click(WSIM_RIGHT, kInClient);
    EXPECT_EQ(picks(), (std::vector<HWND>{target, target}));
    for (int16_t suppress : {1, 7, -1}) {
        host::clear_received();
        hv.SetChoose(suppress);
        click(WSIM_RIGHT, kInClient);
        EXPECT_TRUE(picks().empty()) << "SetChoose(" << suppress << ")";
        hv.SetChoose(0);
        click(WSIM_RIGHT, kInClient);
        EXPECT_EQ(picks(), std::vector<HWND>{target}) << "after SetChoose(" << suppress << ")";
        hv.SetChoose(0);
    }
}

TEST_F(Filter, OnlyTheReleasePicks) {
    hv.SetHookVariables(1, 0, 0);
    wsim_mouse_button_at(WSIM_RIGHT, TRUE, kInClient.x, kInClient.y);
    host::pump();
    EXPECT_TRUE(picks().empty());
    click(WSIM_LEFT, kInClient);
    EXPECT_TRUE(picks().empty());
    wsim_mouse_button(WSIM_RIGHT, FALSE);
    host::pump();
    EXPECT_EQ(picks(), std::vector<HWND>{target});
}

TEST_F(Filter, ClientAndNonClientReleasesPickAndStillReachTheirWindow) {
    hv.SetHookVariables(1, 0, 0);
    const struct {
        POINT at;
        UINT release;
    } table[] = {{kInClient, WM_RBUTTONUP}, {kInCaption, WM_NCRBUTTONUP}};
    for (const auto& c : table) {
        host::clear_received();
        hv.SetChoose(0);
        click(WSIM_RIGHT, c.at);
        EXPECT_EQ(picks(), std::vector<HWND>{target}) << "message 0x" << std::hex << c.release;
        EXPECT_EQ(host::received(target, c.release).size(), 1u)
            << "message 0x" << std::hex << c.release;
    }
}

TEST_F(Filter, PickReportsTheTopLevelWindow) {
    const HWND popup =
        host::recorder_window("popup", WS_POPUP | WS_BORDER | WS_VISIBLE, 380, 40, 220, 200);
    const HWND in_popup =
        host::recorder_window("in popup", WS_CHILD | WS_VISIBLE, 10, 10, 150, 150, popup);
    const HWND nested =
        host::recorder_window("nested", WS_CHILD | WS_VISIBLE, 10, 10, 60, 60, in_popup);
    const HWND in_target =
        host::recorder_window("in target", WS_CHILD | WS_VISIBLE, 10, 10, 80, 80, target);
    const HWND owned_popup =
        host::recorder_window("owned", WS_POPUP | WS_VISIBLE, 20, 320, 100, 100, target);
    const HWND in_owned =
        host::recorder_window("in owned", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, owned_popup);
    const struct {
        POINT at;
        HWND under; // the window the release goes to
        HWND reported;
    } table[] = {
        {{570, 220}, popup, popup},         {{500, 150}, in_popup, popup},
        {{420, 80}, nested, popup},         {{80, 100}, in_target, target},
        {{40, 360}, in_owned, owned_popup}, {{110, 410}, owned_popup, owned_popup},
        {{560, 430}, control, control},     {kOnDesktop, GetDesktopWindow(), GetDesktopWindow()},
    };
    hv.SetHookVariables(2, 0, 0);
    for (const auto& c : table) {
        host::clear_received();
        hv.SetChoose(0);
        click(WSIM_RIGHT, c.at, {VK_SHIFT});
        EXPECT_EQ(picks(), std::vector<HWND>{c.reported}) << "at " << c.at.x << ", " << c.at.y;
        if (c.under != GetDesktopWindow()) {
            EXPECT_EQ(host::received(c.under, WM_RBUTTONUP).size(), 1u)
                << "at " << c.at.x << ", " << c.at.y;
        }
        EXPECT_EQ(hv.FetchTopParent(c.under), c.reported);
    }
}

TEST_F(Filter, FetchTopParentOfOddWindows) {
    EXPECT_EQ(hv.FetchTopParent(GetDesktopWindow()), GetDesktopWindow());
    EXPECT_EQ(hv.FetchTopParent(0), 0);
    const HWND gone = host::recorder_window("gone", WS_VISIBLE, 0, 0, 10, 10);
    DestroyWindow(gone);
    EXPECT_EQ(hv.FetchTopParent(gone), gone);
}

// The step report of a picking release is handled before the pick report is
// queued; a host sees it through what is queued when the step arrives.
struct Probe {
    UINT message;
    LPARAM lParam;
    int queued;
};
std::vector<Probe>& probes() {
    static std::vector<Probe> log;
    return log;
}
LRESULT probe_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOLMVERA_STEP || message == WM_HOLMVERA_PICK)
        probes().push_back({message, lParam, wsim_counters().queued_messages});
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(Filter, StepReportIsSentBeforeThePickReportIsPosted) {
    const HWND probe = host::window_with_proc("Probe", probe_proc, 500, 300, 100, 50);
    ASSERT_NE(probe, 0);
    probes().clear();
    uninstall();
    install(probe);
    hv.SetHookVariables(1, 1, 0);
    move({100, 100});
    move({103, 104});
    probes().clear();
    click(WSIM_RIGHT, {103, 104});
    ASSERT_EQ(probes().size(), 3u);
    EXPECT_EQ(probes()[0].message, WM_HOLMVERA_STEP); // the press
    EXPECT_EQ(probes()[1].message, WM_HOLMVERA_STEP); // the release, before the pick
    EXPECT_EQ(probes()[1].lParam, 5);
    EXPECT_EQ(probes()[1].queued, 0);
    EXPECT_EQ(probes()[2].message, WM_HOLMVERA_PICK);
}

TEST_F(Filter, LostPickReportLeavesPickingSuppressed) {
    hv.SetHookVariables(1, 0, 0);
    wsim_fail(WSIM_FAULT_POST_MESSAGE, 0, 1);
    click(WSIM_RIGHT, kInClient);
    click(WSIM_RIGHT, kInClient);
    EXPECT_TRUE(picks().empty());
    EXPECT_EQ(host::received(target, WM_RBUTTONUP).size(), 2u);
    hv.SetChoose(0);
    click(WSIM_RIGHT, kInClient);
    EXPECT_EQ(picks(), std::vector<HWND>{target});
}

TEST_F(Filter, ReportsToAControlWindowThatIsGoneGoNowhere) {
    hv.SetHookVariables(1, 1, 0);
    move({100, 100});
    DestroyWindow(control);
    host::clear_received();
    move({103, 104});
    click(WSIM_RIGHT, {103, 104});
    EXPECT_TRUE(host::received(control, 0).empty());
    EXPECT_EQ(host::received(target, WM_RBUTTONUP).size(), 1u);
    // The library goes on as before with a new control window.
    const HWND next = host::recorder_window("next", WS_VISIBLE, 500, 300, 120, 60);
    uninstall();
    install(next);
    hv.SetHookVariables(1, 1, 0);
    click(WSIM_RIGHT, {103, 104});
    EXPECT_EQ(steps(next), (std::vector<LPARAM>{5, 5}));
    EXPECT_EQ(picks(next), std::vector<HWND>{target});
}

// A control window that runs a message loop while it handles a step report,
// and re-arms picking then: the loop gets the move over another window queued
// after the release being filtered, never that release again.  The filtering
// picks the window under the release, once.
bool nest_next_step = false;
HOLMVERA_SETCHOOSE_PROC rearm = nullptr;
std::vector<HWND> nested_picks;
LRESULT nesting_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOLMVERA_STEP && nest_next_step) {
        nest_next_step = false;
        wsim_mouse_move(470, 120); // over another window
        host::pump();
        rearm(0);
    }
    if (message == WM_HOLMVERA_PICK) nested_picks.push_back(wParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(Filter, MessageLoopInTheStepHandlerDoesNotMixUpThePick) {
    const HWND nesting = host::window_with_proc("Nesting", nesting_proc, 500, 400, 100, 50);
    ASSERT_NE(nesting, 0);
    const HWND other = host::recorder_window("other", WS_VISIBLE, 420, 80, 120, 100);
    rearm = hv.SetChoose;
    nested_picks.clear();
    uninstall();
    install(nesting);
    hv.SetHookVariables(1, 1, 0);
    move({100, 100});
    move({103, 104});
    wsim_mouse_button(WSIM_RIGHT, TRUE);
    host::pump();
    nest_next_step = true; // in the step report of the release
    wsim_mouse_button(WSIM_RIGHT, FALSE);
    host::pump();
    host::pump(); // what the outer filtering posted after the inner loop ran
    ASSERT_EQ(host::received(other, WM_MOUSEMOVE).size(), 1u);
    EXPECT_EQ(nested_picks, (std::vector<HWND>{target}));
}

// ---- The hook chain

struct Below {
    int calls = 0;
    int16_t code = 0;
} below;
LRESULT below_proc(int16_t code, WPARAM, LPARAM) {
    ++below.calls;
    below.code = code;
    return 42;
}

// Installs a hook below this library's, as an older one in the chain.
class Chain : public Filter {
  protected:
    void SetUp() override {
        Filter::SetUp();
        if (HasFatalFailure()) return;
        uninstall();
        below = {};
        older = SetWindowsHookEx(WH_MOUSE, below_proc, 0, 0);
        ASSERT_NE(older, 0u);
        install(control);
        hv.SetHookVariables(1, 1, 0);
    }
    HHOOK older = 0;
};

TEST_F(Chain, NonNegativeCodesNeverReachTheNextHook) {
    move({100, 100});
    move({103, 104});
    click(WSIM_RIGHT, {103, 104});
    click(WSIM_RIGHT, {103, 104}); // picking suppressed now
    EXPECT_EQ(below.calls, 0);
    EXPECT_EQ(picks(), std::vector<HWND>{target});
    EXPECT_EQ(host::received(target, WM_RBUTTONUP).size(), 2u);

    // Called directly, every non-negative code alike, on every path.
    hv.SetChoose(0);
    host::clear_received();
    MOUSEHOOKSTRUCT mhs{{106, 108}, target, HTCLIENT, 0};
    const struct {
        int16_t code;
        UINT message;
    } calls[] = {{HC_NOREMOVE, WM_MOUSEMOVE},
                 {HC_ACTION, WM_LBUTTONDOWN},
                 {HC_NOREMOVE, WM_RBUTTONUP},
                 {HC_ACTION, WM_RBUTTONUP},
                 {1, WM_NCRBUTTONUP}};
    for (const auto& c : calls)
        EXPECT_EQ(hv.MouseHook(c.code, c.message, reinterpret_cast<LPARAM>(&mhs)), 0)
            << "code " << c.code << ", message 0x" << std::hex << c.message;
    EXPECT_EQ(below.calls, 0);
    EXPECT_EQ(steps(), (std::vector<LPARAM>{5, 5, 5, 5, 5}));
    host::pump();
    EXPECT_EQ(picks(), std::vector<HWND>{target}); // the first release picked
}

// Negative codes are not the filter's to handle, and a call without a
// message (null lParam) gives it nothing to read: both go to the next hook,
// whose answer comes back, and nothing else happens.
TEST_F(Chain, CallsNotForTheFilterGoToTheNextHookAndNothingElse) {
    MOUSEHOOKSTRUCT mhs{{200, 200}, target, HTCLIENT, 0};
    const struct {
        const char* what;
        int16_t code;
        LPARAM lParam;
    } cases[] = {{"negative code", -1, reinterpret_cast<LPARAM>(&mhs)},
                 {"null lParam", HC_ACTION, 0},
                 {"negative code, null lParam", -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        move({100, 100});
        move({103, 104});
        host::clear_received();
        below = {};
        for (UINT message : {WM_MOUSEMOVE, WM_RBUTTONUP, WM_NCRBUTTONUP})
            EXPECT_EQ(hv.MouseHook(c.code, message, c.lParam), 42);
        EXPECT_EQ(below.calls, 3);
        EXPECT_EQ(below.code, c.code);
        host::pump();
        EXPECT_TRUE(steps().empty());
        EXPECT_TRUE(picks().empty());
        // No sample was taken: the next step starts from (103, 104).
        move({109, 112});
        EXPECT_EQ(steps(), std::vector<LPARAM>{10});
    }
}

TEST_F(Filter, NoMessageIsSwallowed) {
    hv.SetHookVariables(1, 1, 0);
    host::clear_received();
    move({120, 120});
    move({124, 123});
    click(WSIM_LEFT, {124, 123});
    click(WSIM_RIGHT, {124, 123});
    click(WSIM_RIGHT, kInCaption);
    std::vector<UINT> got;
    for (const host::Received& r : host::received(target, 0))
        if ((r.message >= WM_MOUSEMOVE && r.message <= WM_RBUTTONDBLCLK) ||
            (r.message >= WM_NCMOUSEMOVE && r.message <= WM_NCRBUTTONDBLCLK))
            got.push_back(r.message);
    const std::vector<UINT> expected = {WM_MOUSEMOVE,   WM_MOUSEMOVE,     WM_LBUTTONDOWN,
                                        WM_LBUTTONUP,   WM_RBUTTONDOWN,   WM_RBUTTONUP,
                                        WM_NCMOUSEMOVE, WM_NCRBUTTONDOWN, WM_NCRBUTTONUP};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(picks(), std::vector<HWND>{target});
}

} // namespace
} // namespace hooktest
