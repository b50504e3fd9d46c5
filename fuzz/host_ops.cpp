// A host gone wrong: the input is a sequence of operations against a fresh
// desktop, every export of both libraries among them, with handles drawn from
// those alive, freed and never issued, values from the whole 16-bit range,
// chains linked by hand, windows created, moved and destroyed under the
// libraries, input injected through the message loop and the libraries loaded
// and freed.  After every operation the harness checks what a host would see
// go wrong: a record left locked, a device context left out, a mouse message
// that entered the hook chain and never reached its window, a HOLMVERA hook
// outliving its module.  A walk that never ends is caught by -timeout.
#include "ops.h"

#include <cstdio>
#include <cstdlib>

namespace {

using namespace fuzzhost;

[[noreturn]] void fail(const char* what, long a, long b) {
    std::fprintf(stderr, "invariant broken: %s (%ld vs %ld)\n", what, a, b);
    std::abort();
}

void check_invariants(Host& h) {
    const WsimCounters c = wsim_counters();
    if (c.global_locks != 0) fail("a record is left locked", c.global_locks, 0);
    if (c.display_dcs != 0) fail("a display context is left out", c.display_dcs, 0);
    if (c.memory_dcs != 0) fail("a memory context is left out", c.memory_dcs, 0);
    for (const auto& [hwnd, seen] : h.seen_by_hook) {
        const unsigned long got = h.delivered.count(hwnd) ? h.delivered.at(hwnd) : 0;
        if (h.own_windows.count(hwnd) && got != seen)
            fail("a mouse message entered the hooks and never reached its window", got, seen);
    }
    if (h.seen_total != h.injected_total)
        fail("an injected mouse event never reached the hooks", static_cast<long>(h.seen_total),
             static_cast<long>(h.injected_total));
    const bool holmvera_loaded = GetModuleHandle("HOLMVERA.DLL") != 0;
    if (!holmvera_loaded && c.hooks != h.own_hooks)
        fail("a hook outlived the module it lives in", c.hooks, h.own_hooks);
    // With only our own two hooks in place the chain must reach the oldest.
    if (c.hooks == h.own_hooks && h.seen_by_oldest_pending != h.seen_by_newest_pending)
        fail("the hook chain did not reach the oldest hook",
             static_cast<long>(h.seen_by_oldest_pending),
             static_cast<long>(h.seen_by_newest_pending));
    h.seen_by_oldest_pending = h.seen_by_newest_pending = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Host& h = fuzzhost::begin();
    Input in{data, size};
    check_invariants(h);
    while (!in.empty()) {
        run_one(h, in);
        check_invariants(h);
    }
    fuzzhost::end(h);
    check_invariants(h);
    return 0;
}
