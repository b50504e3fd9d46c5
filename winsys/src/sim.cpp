// Simulation control that belongs to no single part: the virtual clock,
// scheduled faults, the fresh desktop and the counters.
#include "seam.h"

#include <algorithm>
#include <array>

namespace ws {
namespace {

struct FaultPlan {
    int skip = 0;
    int count = 0;
};

struct SimState {
    DWORD clock = 0;
    std::array<FaultPlan, WSIM_FAULT_COUNT> faults{};
};

SimState& sim() {
    static SimState& s = *new SimState;
    return s;
}

} // namespace

constinit bool faults_scheduled = false;

DWORD now() {
    return driver_live ? driver_clock() : sim().clock;
}

bool fault_hit(WsimFault op) {
    if (op < 0 || op >= WSIM_FAULT_COUNT) return false;
    FaultPlan& plan = sim().faults[op];
    if (plan.count <= 0) return false;
    if (plan.skip > 0) {
        --plan.skip;
        return false;
    }
    --plan.count;
    return true;
}

void faults_reset() {
    sim().faults = {};
    faults_scheduled = false;
}

} // namespace ws

using namespace ws;

void wsim_reset(int16_t width, int16_t height) {
    width = std::clamp<int16_t>(width, 1, 16384);
    height = std::clamp<int16_t>(height, 1, 16384);
    user_reset();
    gdi_reset();
    memory_reset();
    faults_reset();
    sim().clock = 0;
    handle_reset();
    modules_collect();
    user_start(width, height);
}

DWORD wsim_time(void) {
    return sim().clock;
}
void wsim_advance_time(DWORD milliseconds) {
    sim().clock += milliseconds;
}
void wsim_set_time(DWORD milliseconds) {
    sim().clock = milliseconds;
}

void wsim_fail(WsimFault fault, int skip, int count) {
    if (fault < 0 || fault >= WSIM_FAULT_COUNT) return;
    sim().faults[fault] = FaultPlan{std::max(skip, 0), std::max(count, 0)};
    faults_scheduled = true;
}

void wsim_clear_faults(void) {
    faults_reset();
}

WsimCounters wsim_counters(void) {
    WsimCounters c{};
    memory_counters(c);
    module_counters(c);
    user_counters(c);
    gdi_counters(c);
    return c;
}
