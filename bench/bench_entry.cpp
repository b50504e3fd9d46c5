// What the owner check at every export's entry and the message trace, off,
// cost: the same calls into winsys and into a copy built without either
// (winsys_bare, opened with dlopen), both through the same function pointers.
#include "bench_support.h"

#include <dlfcn.h>

#include <cstdlib>

namespace {

// Each member's type comes from the linked declaration, so both copies are called with the same
// signatures. linked() fills the struct by position and bare() by name: a new member needs a line
// in both, in the same place in linked()'s list.
struct Api {
    decltype(&wsim_reset) reset;
    decltype(&RegisterClass) register_class;
    decltype(&CreateWindow) create_window;
    decltype(&SendMessage) send;
    decltype(&PostMessage) post;
    decltype(&PeekMessage) peek;
    decltype(&DispatchMessage) dispatch;
    decltype(&GlobalAlloc) alloc;
    decltype(&GlobalLock) lock;
    decltype(&GlobalUnlock) unlock;
};

Api& linked() {
    static Api api{wsim_reset,  RegisterClass,   CreateWindow, SendMessage, PostMessage,
                   PeekMessage, DispatchMessage, GlobalAlloc,  GlobalLock,  GlobalUnlock};
    return api;
}

// F is deduced from the member passed in, and the cast goes unchecked, so a name paired with the
// wrong member still compiles. The names are looked up as written, which needs exports with
// unmangled names.
template <class F> void find(void* library, const char* name, F& out) {
    out = reinterpret_cast<F>(library ? dlsym(library, name) : nullptr);
}

// Null members when the copy cannot be opened.
Api& bare() {
    static Api api = [] {
        // RTLD_NOW binds the copy's functions here, so no lazy binding falls into a timed loop.
        // The handle is never closed, since the pointers are used until the program ends.
        void* library = dlopen(WINSYS_BARE, RTLD_NOW | RTLD_LOCAL);
        Api a{};
        find(library, "wsim_reset", a.reset);
        find(library, "RegisterClass", a.register_class);
        find(library, "CreateWindow", a.create_window);
        find(library, "SendMessage", a.send);
        find(library, "PostMessage", a.post);
        find(library, "PeekMessage", a.peek);
        find(library, "DispatchMessage", a.dispatch);
        find(library, "GlobalAlloc", a.alloc);
        find(library, "GlobalLock", a.lock);
        find(library, "GlobalUnlock", a.unlock);
        return a;
    }();
    return api;
}

int64_t answered = 0;
LRESULT answering_proc(HWND, UINT message, WPARAM, LPARAM) {
    // Adds 1 for WM_USER and 0 for anything else, so messages sent while the window is made do not
    // count.
    answered += message == WM_USER;
    return 1;
}

// A fresh desktop of that copy with one hidden window; 0 when it cannot be made.
HWND window_of(const Api& api) {
    // Without the library every pointer is null, and this returns before the first call through
    // one.
    if (!api.reset || !api.unlock) return 0;
    api.reset(640, 480);
    WNDCLASS wc{};
    wc.lpfnWndProc = answering_proc;
    wc.lpszClassName = "BenchEntry";
    api.register_class(&wc);
    return api.create_window("BenchEntry", "entry", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
}

template <Api& (*Copy)()> void BM_SendMessage(benchmark::State& state) {
    // Fetched before the loop, so opening the library and looking up its names are not timed.
    const Api& api = Copy();
    const HWND w = window_of(api);
    if (!w) return state.SkipWithError("no window");
    answered = 0;
    LRESULT sum = 0;
    for (auto _ : state) sum += api.send(w, WM_USER, 0, 0);
    // The procedure returns 1 each time: after 1000 iterations both the sum of results and the
    // count must be 1000.
    if (sum != static_cast<LRESULT>(state.iterations()) || answered != state.iterations())
        return state.SkipWithError("a message was not answered");
}

template <Api& (*Copy)()> void BM_PostPeekDispatch(benchmark::State& state) {
    const Api& api = Copy();
    const HWND w = window_of(api);
    if (!w) return state.SkipWithError("no window");
    answered = 0;
    MSG msg;
    for (auto _ : state) {
        api.post(w, WM_USER, 0, 0);
        // The result is not tested inside the loop; a message that fails to arrive leaves the
        // count short afterwards.
        api.peek(&msg, 0, 0, 0, PM_REMOVE);
        api.dispatch(&msg);
    }
    if (answered != state.iterations()) return state.SkipWithError("a message was not answered");
}

template <Api& (*Copy)()> void BM_LockUnlock(benchmark::State& state) {
    const Api& api = Copy();
    // The window is not used further; the call resets the desktop and shows that the copy is
    // loaded.
    if (!window_of(api)) return state.SkipWithError("no desktop");
    const HGLOBAL h = api.alloc(GHND, 54);
    unsigned sum = 0;
    for (auto _ : state) {
        // GHND zeroes the block, so the byte read is defined. Reading it puts the locked pointer
        // to use, and each lock is undone before the next.
        const auto* record = static_cast<const uint8_t*>(api.lock(h));
        if (!record) return state.SkipWithError("not locked");
        sum += record[0];
        api.unlock(h);
    }
    benchmark::DoNotOptimize(sum);
}

} // namespace

BENCHMARK(BM_SendMessage<linked>)->Name("BM_EntrySendMessage");
BENCHMARK(BM_SendMessage<bare>)->Name("BM_BareSendMessage");
BENCHMARK(BM_PostPeekDispatch<linked>)->Name("BM_EntryPostPeekDispatch");
BENCHMARK(BM_PostPeekDispatch<bare>)->Name("BM_BarePostPeekDispatch");
BENCHMARK(BM_LockUnlock<linked>)->Name("BM_EntryLockUnlock");
BENCHMARK(BM_LockUnlock<bare>)->Name("BM_BareLockUnlock");
