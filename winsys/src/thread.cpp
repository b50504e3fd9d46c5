// Which thread owns the window system, and the report of a call from another.
#include "thread.h"

#include <cstdio>

namespace ws {

constinit std::atomic<const void*> owner_tag{nullptr};

namespace {
constinit std::atomic<bool> reported{false};
} // namespace

bool claim_or_refuse(const char* call) {
    const void* none = nullptr;
    // Succeeds only while the tag is null, so when several threads make a first call at once, one
    // becomes owner and the rest are refused.
    if (owner_tag.compare_exchange_strong(none, this_thread_tag(), std::memory_order_acq_rel))
        return true;
    // The exchange returns the old value, so of several refused threads just one prints.
    if (!reported.exchange(true, std::memory_order_relaxed))
        std::fprintf(stderr,
                     "winsys: %s called from a thread that does not own the window system; the "
                     "call failed. The window system belongs to the thread that last reset the "
                     "desktop (or made the first call); this is reported once.\n",
                     call);
    return false;
}

void take_ownership() {
    // Overwrites any earlier owner, whose next checked call is then refused.
    owner_tag.store(this_thread_tag(), std::memory_order_release);
}

} // namespace ws
