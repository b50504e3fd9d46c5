// Memory and procedure values for code that keeps addresses in a LONG.
//
// The Win16 entry owns a region below 2 GB and hands its allocator over with
// winsys_set_low_allocator.  Without it (tests, fuzzers, C++ hosts) records
// and global blocks come from malloc, so AddressSanitizer keeps seeing them.
//
// A procedure above 2 GB (one of winsys's own, a library's) is handed out as a
// LONG through a thunk of the allocator's; the table here maps each thunk back
// to its target, so a thunk set as a window procedure is that procedure again.
#include "internal.h"

#include <winsys/low.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace ws {
namespace {

using Proc = void (*)(void);

struct LowState {
    WinsysLowAllocator allocator{};
    bool set = false;
    std::vector<std::pair<Proc, uintptr_t>> thunks; // target, thunk; kept for the process's life
};

constinit Immortal<LowState> state;
LowState& st() {
    return state.value;
}

constexpr uintptr_t kLongReach = uintptr_t{1} << 31;

uintptr_t address(Proc p) {
    return reinterpret_cast<uintptr_t>(p);
}

} // namespace

void* low_allocate(size_t bytes) {
    LowState& s = st();
    return s.set ? s.allocator.allocate(bytes) : std::malloc(bytes);
}

void low_release(void* block) {
    if (!block) return;
    LowState& s = st();
    if (s.set)
        s.allocator.release(block);
    else
        std::free(block);
}

Proc proc_identity(Proc proc) {
    const uintptr_t a = address(proc);
    for (const auto& [target, thunk] : st().thunks)
        if (thunk == a) return target;
    return proc;
}

LONG proc_as_long(Proc proc) {
    proc = proc_identity(proc);
    const uintptr_t a = address(proc);
    if (a < kLongReach) return static_cast<LONG>(a);
    LowState& s = st();
    for (const auto& [target, thunk] : s.thunks)
        if (target == proc) return static_cast<LONG>(thunk);
    void* made = s.set && s.allocator.thunk ? s.allocator.thunk(proc) : nullptr;
    const auto thunk = reinterpret_cast<uintptr_t>(made);
    if (made && thunk < kLongReach && failing_with(false, [&] {
            s.thunks.emplace_back(proc, thunk);
            return true;
        }))
        return static_cast<LONG>(thunk);
    return static_cast<LONG>(a); // truncated: no low memory to stand for it
}

Proc proc_from_long(LONG value) {
    const auto a = static_cast<uintptr_t>(static_cast<uint32_t>(value));
    return proc_identity(reinterpret_cast<Proc>(a));
}

} // namespace ws

using namespace ws;

void winsys_set_low_allocator(const WinsysLowAllocator* allocator) {
    WS_ANY_THREAD("set by the entry before the window system starts");
    LowState& s = st();
    s.set = allocator && allocator->allocate && allocator->release;
    s.allocator = s.set ? *allocator : WinsysLowAllocator{};
}
