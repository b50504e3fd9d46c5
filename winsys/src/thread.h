// The window system belongs to one thread: the one that last reset the desktop
// or, before any reset, made the first call.  Every export starts with
// WS_OWNER_ONLY(failure): on any other thread the call answers its failure
// value and touches nothing, and the first such call of the process is
// reported on standard error.  The check is one load and one branch.
#pragma once

#include <atomic>

namespace ws {

// What tells threads apart: the thread pointer, unique to each running thread
// and read without a call or a memory access (a thread that has ended may
// pass its value on to a new one, as with pthread_self).
extern std::atomic<const void*> owner_tag;

inline const void* this_thread_tag() {
    return __builtin_thread_pointer();
}
inline bool on_owner_thread() {
    return owner_tag.load(std::memory_order_relaxed) == this_thread_tag();
}
// Off the fast path: claims a system nobody owns yet, else reports the call
// (once per process) and answers false.
bool claim_or_refuse(const char* call);
// The calling thread owns the system from now on (a reset).
void take_ownership();

} // namespace ws

// The first statement of every export; `failure` is what the call answers on
// another thread (nothing for a void call).  WINSYS_BARE_ENTRIES builds the
// benchmarks' baseline, which checks nothing.
#ifndef WINSYS_BARE_ENTRIES
#define WS_OWNER_ONLY(...)                                                                         \
    do {                                                                                           \
        if (!::ws::on_owner_thread() && !::ws::claim_or_refuse(__func__)) [[unlikely]]             \
            return __VA_ARGS__;                                                                    \
    } while (0)
#else
#define WS_OWNER_ONLY(...)                                                                         \
    do {                                                                                           \
        if (false) return __VA_ARGS__;                                                             \
    } while (0)
#endif

// The exemption: an entry that any thread may call, with the reason.  Such an
// entry keeps off the owner's state or locks what it touches.  A library's
// registration as its shared object is loaded or unloaded is one; a display
// driver's post_input, through which the driver's own threads hand events to
// the owner, is another.
#define WS_ANY_THREAD(reason) static_assert(sizeof(reason) > 1, "say why any thread may call")
