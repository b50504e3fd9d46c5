// Simulation control that belongs to no single part: the virtual clock,
// scheduled faults, the fresh desktop and the counters.
#include "seam.h"
#include "wm.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace ws {
namespace {

// A plan lets `skip` calls through and then fails the next `count`. With skip 2 and count 1, two
// calls pass, the third fails and later ones pass again.
struct FaultPlan {
    int skip = 0;
    int count = 0;
};

struct SimState {
    DWORD clock = 0;
    bool renumbering = false; // a numbered reset is running
    std::array<FaultPlan, WSIM_FAULT_COUNT> faults{};
};

constinit Immortal<SimState> state;
SimState& sim() {
    return state.value;
}

// Indexed by part; constant-initialized, so registering needs nothing built first.
constinit std::array<void (*)(), static_cast<size_t>(Part::Count)> resets{};

// Leaves `renumbering` alone: this runs inside reset_parts, and parts that reset later, such as
// Handles, must still find the flag as fresh_desktop set it.
void sim_reset() {
    faults_reset();
    sim().clock = 0;
}
const ResetStep registered{Part::Sim, sim_reset};

} // namespace

ResetStep::ResetStep(Part part, void (*reset)()) {
    resets[static_cast<size_t>(part)] = reset;
}

void reset_parts() {
    // Walks the table in Part order, whatever order the ResetStep constructors ran in, which C++
    // does not fix across source files.
    for (size_t i = 0; i < resets.size(); ++i) {
        if (!resets[i]) {
            std::fprintf(stderr, "winsys: part %zu registered no reset\n", i);
            std::abort();
        }
        resets[i]();
    }
}

constinit bool faults_scheduled = false;

// With a real driver open the simulated clock is not read, so wsim_advance_time and wsim_set_time
// do not move this time.
DWORD now() {
    return driver_live ? driver_clock() : sim().clock;
}

bool fault_hit(WsimFault op) {
    if (op < 0 || op >= WSIM_FAULT_COUNT) return false;
    FaultPlan& plan = sim().faults[op];
    // Tested before `skip`, so a plan with no failures to give uses up nothing.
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

bool reset_renumbers() {
    return sim().renumbering;
}

} // namespace ws

using namespace ws;

namespace {
void fresh_desktop(int16_t width, int16_t height, bool renumber) {
    width = std::max<int16_t>(width, 1);
    height = std::max<int16_t>(height, 1);
    // Raised only around reset_parts; user_start already runs with it down.
    sim().renumbering = renumber;
    reset_parts();
    sim().renumbering = false;
    user_start(width, height);
}
} // namespace

void wsim_reset(int16_t width, int16_t height) {
    // Takes ownership where other entries check it, so a reset works from a thread that was not
    // the owner.
    take_ownership();
    fresh_desktop(width, height, false);
}

void wsim_reset_numbered(int16_t width, int16_t height) {
    take_ownership();
    fresh_desktop(width, height, true);
}

DWORD wsim_time(void) {
    WS_OWNER_ONLY(0);
    return sim().clock;
}
void wsim_advance_time(DWORD milliseconds) {
    WS_OWNER_ONLY();
    sim().clock += milliseconds;
}
void wsim_set_time(DWORD milliseconds) {
    WS_OWNER_ONLY();
    sim().clock = milliseconds;
}

void wsim_fail(WsimFault fault, int skip, int count) {
    WS_OWNER_ONLY();
    if (fault < 0 || fault >= WSIM_FAULT_COUNT) return;
    // Replaces this fault's earlier plan and leaves the others. Negative arguments become 0, and a
    // count of 0 cancels the plan.
    sim().faults[fault] = FaultPlan{std::max(skip, 0), std::max(count, 0)};
    faults_scheduled = true;
}

void wsim_clear_faults(void) {
    WS_OWNER_ONLY();
    faults_reset();
}

WsimCounters wsim_counters(void) {
    WS_OWNER_ONLY(WsimCounters{});
    WsimCounters c{};
    memory_counters(c);
    module_counters(c);
    user_counters(c);
    gdi_counters(c);
    c.beeps = beeps_rung();
    return c;
}
