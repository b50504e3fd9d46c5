// Timers as a host sees them: when WM_TIMER comes on the old system's ticks or
// in milliseconds, where it stands in the retrieval order, the procedure that
// DispatchMessage calls, ids, replacement, the pool's limit, and the wait for
// the next deadline under a real driver.
#include "host.h"
#include "probe_driver.h"

#include <winsys/classic.h>

namespace {

using host::Received;

class Timers : public host::Desktop {
  protected:
    void SetUp() override {
        host::Desktop::SetUp();
        w = host::recorder_window("t", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
        host::pump();
        host::clear_received();
        calls().clear();
    }
    HWND w = 0;

    // The WM_TIMER ids the window received, pumping once.
    std::vector<WPARAM> fired() {
        host::pump();
        std::vector<WPARAM> ids;
        for (const Received& r : host::received(w, WM_TIMER)) ids.push_back(r.wParam);
        host::clear_received();
        return ids;
    }

    struct Call {
        HWND hwnd;
        UINT message;
        UINT id;
        DWORD time;
        bool operator==(const Call&) const = default;
    };
    static std::vector<Call>& calls() {
        static std::vector<Call> c;
        return c;
    }
    static void record(HWND hwnd, UINT message, UINT id, DWORD time) {
        calls().push_back({hwnd, message, id, time});
    }
};

// The first WM_TIMER comes at the first whole millisecond at or after the
// period, rounded up to ticks of 54.925 ms unless periods are in milliseconds.
TEST_F(Timers, APeriodIsRoundedUpToWholeTicksOrKeptInMilliseconds) {
    struct Case {
        bool milliseconds;
        UINT period;
        DWORD first; // ms after SetTimer
    };
    const Case cases[] = {
        {false, 0, 55},     {false, 1, 55},       {false, 54, 55}, {false, 55, 110},
        {false, 110, 165},  {false, 1000, 1044},  {true, 0, 1},    {true, 1, 1},
        {true, 1000, 1000}, {true, 65535, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.period) + (c.milliseconds ? " ms" : " in ticks"));
        wsim_set_timer_milliseconds(c.milliseconds);
        wsim_set_time(5000);
        ASSERT_EQ(SetTimer(w, 7, c.period, nullptr), 7u);
        wsim_advance_time(c.first - 1);
        EXPECT_EQ(fired(), std::vector<WPARAM>{});
        wsim_advance_time(1);
        EXPECT_EQ(fired(), std::vector<WPARAM>{7});
        EXPECT_TRUE(KillTimer(w, 7));
    }
}

// However late the loop, one WM_TIMER a timer; the next keeps to the period's grid.
TEST_F(Timers, OneMessageHoweverManyPeriodsPassedAndTheGridHolds) {
    ASSERT_EQ(SetTimer(w, 1, 50, nullptr), 1u); // one tick
    wsim_advance_time(600);                     // ten ticks and more
    EXPECT_EQ(fired(), std::vector<WPARAM>{1});
    EXPECT_EQ(fired(), std::vector<WPARAM>{});
    wsim_advance_time(4); // 604 < 11 ticks = 604.175
    EXPECT_EQ(fired(), std::vector<WPARAM>{});
    wsim_advance_time(1);
    EXPECT_EQ(fired(), std::vector<WPARAM>{1});
    EXPECT_EQ(wsim_counters().queued_messages, 0); // made at retrieval, never posted
}

TEST_F(Timers, WmTimerComesAfterPostedInputAndPaintAndPeekingLeavesItDue) {
    ASSERT_TRUE(SetTimer(w, 3, 1, nullptr));
    wsim_advance_time(55);
    PostMessage(w, WM_USER, 0, 0);
    wsim_mouse_move(10, 10);
    InvalidateRect(w, nullptr, FALSE);
    MSG m{};
    ASSERT_TRUE(PeekMessage(&m, 0, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    EXPECT_EQ(m.hwnd, w);
    EXPECT_EQ(m.wParam, 3);
    EXPECT_EQ(m.lParam, 0);
    host::pump();
    std::vector<UINT> order;
    for (const Received& r : host::received())
        if (r.message == WM_USER || r.message == WM_MOUSEMOVE || r.message == WM_PAINT ||
            r.message == WM_TIMER)
            order.push_back(r.message);
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_MOUSEMOVE, WM_PAINT, WM_TIMER}));
}

TEST_F(Timers, FiltersChooseTheTimersTheyAdmit) {
    HWND other = host::recorder_window("o", WS_POPUP, 0, 0, 10, 10);
    ASSERT_TRUE(SetTimer(w, 1, 1, nullptr));
    ASSERT_TRUE(SetTimer(other, 2, 1, nullptr));
    wsim_advance_time(55);
    MSG m{};
    EXPECT_FALSE(PeekMessage(&m, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&m, other, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 2);
    EXPECT_FALSE(PeekMessage(&m, other, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, w);
}

// The procedure travels in lParam and DispatchMessage calls it, with or without
// a window, with the tick count as its last argument; the window hears nothing.
TEST_F(Timers, DispatchCallsTheProcedureWithTheTickCount) {
    ASSERT_EQ(SetTimer(w, 4, 100, record), 4u);
    const UINT task = SetTimer(0, 0, 100, record);
    ASSERT_NE(task, 0u);
    wsim_set_time(wsim_time() + 500);
    MSG m{};
    ASSERT_TRUE(GetMessage(&m, w, 0, 0));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.lParam, reinterpret_cast<LPARAM>(record));
    EXPECT_EQ(DispatchMessage(&m), 0);
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.hwnd, 0);
    DispatchMessage(&m);
    EXPECT_EQ(calls(), (std::vector<Call>{{w, WM_TIMER, 4, GetTickCount()},
                                          {0, WM_TIMER, task, GetTickCount()}}));
    EXPECT_EQ(GetCurrentTime(), wsim_time());
    EXPECT_TRUE(host::received(w, WM_TIMER).empty());
    // A WM_TIMER posted with a procedure that is no timer's reaches the window.
    calls().clear();
    PostMessage(w, WM_TIMER, 9, reinterpret_cast<LPARAM>(record));
    host::pump();
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(host::received(w, WM_TIMER).size(), 1u);
}

TEST_F(Timers, WithoutAWindowEachCallMakesATimerOfItsOwnId) {
    const UINT a = SetTimer(0, 1, 100, record);
    const UINT b = SetTimer(0, 1, 100, record);
    const UINT c = SetTimer(0, 0, 100, nullptr);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(c, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    EXPECT_FALSE(KillTimer(w, a)); // not the window's
    EXPECT_TRUE(KillTimer(0, a));
    EXPECT_FALSE(KillTimer(0, a));
    wsim_advance_time(110);
    std::vector<UINT> ids;
    MSG m{};
    while (PeekMessage(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE)) {
        EXPECT_EQ(m.hwnd, 0);
        ids.push_back(m.wParam);
        DispatchMessage(&m); // c has no procedure and no window: nothing happens
    }
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_EQ(calls(), (std::vector<Call>{{0, WM_TIMER, b, GetTickCount()}}));
}

TEST_F(Timers, AnIdReusedOnTheSameWindowReplacesTheTimer) {
    ASSERT_EQ(SetTimer(w, 5, 1000, nullptr), 5u);
    wsim_advance_time(500);
    ASSERT_EQ(SetTimer(w, 5, 100, nullptr), 5u); // two ticks from now
    wsim_advance_time(110);
    EXPECT_EQ(fired(), std::vector<WPARAM>{5});
    wsim_advance_time(2000);
    EXPECT_EQ(fired(), std::vector<WPARAM>{5}); // one timer, not two
    EXPECT_TRUE(KillTimer(w, 5));
    EXPECT_FALSE(KillTimer(w, 5));
    wsim_advance_time(2000);
    EXPECT_EQ(fired(), std::vector<WPARAM>{});
    // Id 0 on a window is a timer like another, and answers nonzero.
    EXPECT_NE(SetTimer(w, 0, 10, nullptr), 0u);
    wsim_advance_time(55);
    EXPECT_EQ(fired(), std::vector<WPARAM>{0});
}

TEST_F(Timers, BadInputAnswersZeroOrFalse) {
    EXPECT_EQ(SetTimer(0x7777, 1, 100, nullptr), 0u);
    EXPECT_FALSE(KillTimer(w, 99));
    EXPECT_FALSE(KillTimer(0, 99));
    EXPECT_FALSE(KillTimer(0x7777, 1));
    // A destroyed window's timers go with it.
    HWND gone = host::recorder_window("g", WS_POPUP, 0, 0, 10, 10);
    ASSERT_TRUE(SetTimer(gone, 1, 1, nullptr));
    DestroyWindow(gone);
    EXPECT_FALSE(KillTimer(gone, 1));
    wsim_advance_time(100);
    EXPECT_EQ(wsim_timers_due(), 0);
    MSG m{};
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
}

// Sixteen at once by default, as on the old system; replacing takes no more.
TEST_F(Timers, TheTimersRunOutAtTheLimit) {
    for (UINT id = 1; id <= 15; ++id) ASSERT_EQ(SetTimer(w, id, 100, nullptr), id);
    const UINT task = SetTimer(0, 0, 100, nullptr);
    ASSERT_NE(task, 0u);
    EXPECT_EQ(SetTimer(w, 16, 100, nullptr), 0u);
    EXPECT_EQ(SetTimer(0, 0, 100, nullptr), 0u);
    EXPECT_EQ(SetTimer(w, 3, 500, nullptr), 3u); // a replacement
    EXPECT_TRUE(KillTimer(0, task));
    EXPECT_EQ(SetTimer(w, 16, 100, nullptr), 16u);
    wsim_set_timer_limit(0);
    EXPECT_EQ(SetTimer(w, 17, 100, nullptr), 0u);
    host::fresh_desktop(640, 480); // no timers, the default limit
    HWND fresh = host::recorder_window("f", WS_POPUP, 0, 0, 10, 10);
    for (UINT id = 1; id <= 16; ++id) EXPECT_EQ(SetTimer(fresh, id, 100, nullptr), id);
    EXPECT_EQ(SetTimer(fresh, 17, 100, nullptr), 0u);
}

// Headless time moves only when advanced: GetMessage answers 0 before the
// deadline, and an idle handler that advances time to it brings the WM_TIMER.
TEST_F(Timers, AnIdleHandlerThatAdvancesTimeBringsTheNextTimer) {
    ASSERT_TRUE(SetTimer(w, 1, 1000, nullptr));
    MSG m{};
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    static DWORD step = 0;
    static int calls = 0;
    calls = 0;
    wsim_set_idle_handler(
        [](void*) -> BOOL {
            ++calls;
            wsim_advance_time(step);
            return TRUE;
        },
        nullptr);
    step = 1043; // 19 ticks are 1043.575 ms: not yet, and the loop ends
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    step = 1;
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(calls, 2);
    wsim_set_idle_handler(nullptr, nullptr);
}

class TimersOnProbe : public Timers {
  protected:
    void SetUp() override {
        probe_driver_reset();
        ASSERT_TRUE(winsys_use_driver("probe")) << winsys_driver_error();
        Timers::SetUp();
    }
    void TearDown() override { winsys_use_driver("headless"); }
};

// Under a real driver GetMessage sleeps in the driver until the next deadline
// and wakes for it: a handful of waits, none with no timeout, never a poll loop.
TEST_F(TimersOnProbe, GetMessageWaitsForTheNextDeadline) {
    wsim_set_timer_milliseconds(TRUE);
    ASSERT_TRUE(SetTimer(w, 1, 30, nullptr));
    probe_driver().waits.clear();
    const DWORD set_at = GetTickCount();
    MSG m{};
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_GE(m.time - set_at, 30u);
    const auto& waits = probe_driver().waits;
    ASSERT_FALSE(waits.empty());
    EXPECT_LE(waits.size(), 6u);
    for (int32_t t : waits) {
        EXPECT_GE(t, 0);
        EXPECT_LE(t, 30);
    }
    EXPECT_GT(*std::max_element(waits.begin(), waits.end()), 0);
    // WaitMessage waits the same way and leaves the message to retrieve.
    probe_driver().waits.clear();
    WaitMessage();
    EXPECT_FALSE(probe_driver().waits.empty());
    EXPECT_TRUE(PeekMessage(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
    // A filter that admits no timer waits with no timeout.
    KillTimer(w, 1);
    probe_driver().waits.clear();
    probe_driver().quit_when_idle = true;
    ASSERT_TRUE(SetTimer(w, 2, 1, nullptr));
    EXPECT_FALSE(GetMessage(&m, 0, WM_QUIT, WM_QUIT));
    EXPECT_EQ(probe_driver().waits.back(), -1);
}

} // namespace
