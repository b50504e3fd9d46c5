// The window system belongs to one thread: the one that last reset the desktop
// or, before any reset, made the first call.  Every export starts with
// WS_OWNER_ONLY(failure): on any other thread the call answers its failure
// value and touches nothing, and the first such call of the process is
// reported on standard error.  The check is one load and one branch.
#pragma once

#include <atomic>

namespace ws {

// What tells threads apart: the address of a thread-local byte, reached
// without a call (initial-exec: libwinsys is loaded with the program).
extern thread_local char thread_tag __attribute__((tls_model("initial-exec")));
extern std::atomic<const char*> owner_tag;

inline bool on_owner_thread() {
    return owner_tag.load(std::memory_order_relaxed) == &thread_tag;
}
// Off the fast path: claims a system nobody owns yet, else reports the call
// (once per process) and answers false.
bool claim_or_refuse(const char* call);
// The calling thread owns the system from now on (a reset).
void take_ownership();

} // namespace ws

// The first statement of every export; `failure` is what the call answers on
// another thread (nothing for a void call).
#define WS_OWNER_ONLY(...)                                                                         \
    do {                                                                                           \
        if (!::ws::on_owner_thread() && !::ws::claim_or_refuse(__func__)) [[unlikely]]             \
            return __VA_ARGS__;                                                                    \
    } while (0)

// The exemption: an entry that any thread may call, with the reason.  Such an
// entry keeps off the owner's state or locks what it touches.  A library's
// registration as its shared object is loaded or unloaded is one; a display
// driver's post_input, through which the driver's own threads hand events to
// the owner, is another.
#define WS_ANY_THREAD(reason) static_assert(sizeof(reason) > 1, "say why any thread may call")
