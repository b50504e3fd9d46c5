// Timers: SetTimer, KillTimer and the WM_TIMER made at retrieval.
//
// | real system                                     | here                                     |
// |-------------------------------------------------|------------------------------------------|
// | the clock ticks every 54.925 ms; a period is    | the same by default; millisecond periods |
// |  rounded up to whole ticks                      |  when the host asks (a setting)          |
// | WM_TIMER made when nothing else waits           | the same: after posted messages, input   |
// |                                                  |  and WM_PAINT, one per timer however    |
// |                                                  |  many periods passed                    |
// | a small system-wide pool of timers              | 16 by default (a setting); the system's  |
// |                                                  |  own (scroll bars) take none of them    |
// | GetMessage sleeps until the next timer is due   | the same under a real driver; headless,  |
// |                                                  |  time moves only when it is advanced    |
//
// Deadlines are kept in microseconds, so that ticks of 54.925 ms do not drift.
// A period runs from the moment the timer was set; a timer late by several
// periods is due once and then at its next deadline after now.
#include "seam.h"
#include "wm.h"

#include <winsys/classic.h>

#include <algorithm>
#include <vector>

namespace ws {
namespace {

constexpr uint64_t kTickMicros = 54925;
constexpr int kDefaultLimit = 16;

struct Timer {
    HWND hwnd = 0;
    UINT id = 0;
    TIMERPROC proc = nullptr;
    bool system = false; // the window system's own: WM_SYSTIMER, outside the pool
    uint64_t period = 0; // microseconds
    uint64_t due = 0;
};

struct TimerState {
    std::vector<Timer> timers;
    int limit = kDefaultLimit;
    bool milliseconds = false;
};

constinit Immortal<TimerState> state;
TimerState& st() {
    return state.value;
}

void timers_reset() {
    st().timers.clear();
    st().limit = kDefaultLimit;
    st().milliseconds = false;
}
const ResetStep registered{Part::Timers, timers_reset};

uint64_t now_micros() {
    return static_cast<uint64_t>(now()) * 1000;
}

uint64_t period_of(UINT milliseconds) {
    const uint64_t us = static_cast<uint64_t>(milliseconds) * 1000;
    if (st().milliseconds) return std::max<uint64_t>(us, 1000);
    return std::max<uint64_t>((us + kTickMicros - 1) / kTickMicros, 1) * kTickMicros;
}

UINT message_of(const Timer& t) {
    return t.system ? kSysTimer : WM_TIMER;
}

Timer* find(HWND hwnd, UINT id, bool system) {
    for (Timer& t : st().timers)
        if (t.hwnd == hwnd && t.id == id && t.system == system) return &t;
    return nullptr;
}

int pool_used() {
    return static_cast<int>(std::count_if(st().timers.begin(), st().timers.end(),
                                          [](const Timer& t) { return !t.system; }));
}

// The lowest id no window-less timer holds.
UINT free_task_id() {
    for (UINT id = 1; id != 0; ++id)
        if (!find(0, id, false)) return id;
    return 0;
}

// Sets or replaces a timer; false when the pool is spent or memory ran out.
bool set(HWND hwnd, UINT id, UINT milliseconds, TIMERPROC proc, bool system) {
    const uint64_t period = period_of(milliseconds);
    if (Timer* t = find(hwnd, id, system)) {
        t->proc = proc;
        t->period = period;
        t->due = now_micros() + period;
        return true;
    }
    if (!system && pool_used() >= st().limit) return false;
    return failing_with(false, [&] {
        st().timers.push_back(Timer{hwnd, id, proc, system, period, now_micros() + period});
        return true;
    });
}

bool kill(HWND hwnd, UINT id, bool system) {
    auto& v = st().timers;
    const auto it = std::find_if(v.begin(), v.end(), [&](const Timer& t) {
        return t.hwnd == hwnd && t.id == id && t.system == system;
    });
    if (it == v.end()) return false;
    v.erase(it);
    return true;
}

} // namespace

bool take_timer(MSG* out, const Filter& filter, bool remove) {
    TimerState& s = st();
    if (s.timers.empty()) return false;
    const uint64_t at = now_micros();
    Timer* next = nullptr;
    for (Timer& t : s.timers)
        if (t.due <= at && filter.admits(t.hwnd, message_of(t)) && (!next || t.due < next->due))
            next = &t;
    if (!next) return false;
    *out = MSG{next->hwnd, message_of(*next), next->id, reinterpret_cast<LPARAM>(next->proc),
               now(),      cursor()};
    if (remove) next->due += ((at - next->due) / next->period + 1) * next->period;
    return true;
}

int32_t timers_timeout(const Filter& filter) {
    const uint64_t at = now_micros();
    uint64_t soonest = UINT64_MAX;
    for (const Timer& t : st().timers)
        if (filter.admits(t.hwnd, message_of(t))) soonest = std::min(soonest, t.due);
    if (soonest == UINT64_MAX) return -1;
    if (soonest <= at) return 0;
    return static_cast<int32_t>(std::min<uint64_t>((soonest - at + 999) / 1000, INT32_MAX));
}

int timers_due() {
    const uint64_t at = now_micros();
    return static_cast<int>(std::count_if(st().timers.begin(), st().timers.end(),
                                          [at](const Timer& t) { return t.due <= at; }));
}

TIMERPROC timer_proc(HWND hwnd, UINT id, LPARAM lParam, UINT message) {
    const Timer* t = find(hwnd, id, message == kSysTimer);
    if (!t || !t->proc || reinterpret_cast<LPARAM>(t->proc) != lParam) return nullptr;
    return t->proc;
}

void timers_forget(HWND hwnd) {
    std::erase_if(st().timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

bool system_timer_set(HWND hwnd, UINT id, UINT milliseconds, TIMERPROC proc) {
    return set(hwnd, id, milliseconds, proc, true);
}

void system_timer_kill(HWND hwnd, UINT id) {
    kill(hwnd, id, true);
}

} // namespace ws

using namespace ws;

// Without a window the id is ignored and the timer gets one of its own; with a
// window the answer is the id (1 for id 0, so that it reads as success).
UINT SetTimer(HWND hwnd, UINT id, UINT milliseconds, TIMERPROC proc) {
    WS_OWNER_ONLY(0);
    if (hwnd != 0 && !window_get(hwnd)) return 0;
    if (hwnd == 0 && (id = free_task_id()) == 0) return 0;
    if (!set(hwnd, id, milliseconds, proc, false)) return 0;
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    WS_OWNER_ONLY(FALSE);
    return kill(hwnd, id, false) ? TRUE : FALSE;
}

void wsim_set_timer_limit(int timers) {
    WS_OWNER_ONLY();
    st().limit = std::max(timers, 0);
}

void wsim_set_timer_milliseconds(BOOL on) {
    WS_OWNER_ONLY();
    st().milliseconds = on != FALSE;
}

int wsim_timers_due(void) {
    WS_OWNER_ONLY(0);
    return timers_due();
}
