// A key typed into the host's window on the x11 driver, from the XTest press
// until the host's loop (GetMessage, TranslateMessage, DispatchMessage) has its
// WM_CHAR, and from the release until its WM_KEYUP; against a bare Xlib
// window of the suite's own taking the same press to its KeyPress and
// XLookupString, and the release to its KeyRelease.  One Xvfb for both; each
// side takes the server's focus before its loop.
#include "bench_support.h"

#include "xvfb.h"

#include <winsys/display.h>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <string>

namespace {

struct Env {
    xvfb::Server x;
    Display* d = nullptr; // XTest and the bare window's connection
    KeyCode key = 0;      // the 'a' key
    HWND host = 0;
    Window host_xw = 0; // the host's X window, found as the focus it takes
    Window bare = 0;
    std::string error;
};

int64_t g_chars = 0, g_key_ups = 0;

LRESULT keys_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR && wParam == 'a') ++g_chars;
    if (message == WM_KEYUP) ++g_key_ups;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void start(Env& e) {
    if (!e.x.start(&e.error)) return;
    e.d = e.x.display();
    e.key = XKeysymToKeycode(e.d, XK_a);
    setenv("DISPLAY", e.x.name().c_str(), 1);
    if (!winsys_use_driver("x11")) {
        e.error = winsys_driver_error();
        return;
    }
    bench::fresh_desktop(400, 300);
    WNDCLASS wc{};
    wc.lpfnWndProc = keys_proc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "BenchKeys";
    RegisterClass(&wc);
    XSelectInput(e.d, DefaultRootWindow(e.d), SubstructureNotifyMask);
    XSync(e.d, False);
    e.host = CreateWindow("BenchKeys", "keys", WS_POPUP | WS_VISIBLE, 20, 20, 200, 100, 0, 0, 0,
                          nullptr);
    // Its X window, once the host's loop has run dry and presented it.
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    auto named = [&](Window w) {
        char* name = nullptr;
        const bool ours = XFetchName(e.d, w, &name) && name && std::string(name) == "keys";
        if (name) XFree(name);
        return ours;
    };
    if (!xvfb::wait_event(e.d, 20000, [&](const XEvent& ev) {
            if (ev.type != MapNotify || !named(ev.xmap.window)) return false;
            e.host_xw = ev.xmap.window;
            return true;
        })) {
        e.error = "the host's window was never mapped";
        return;
    }
    e.bare = XCreateSimpleWindow(e.d, DefaultRootWindow(e.d), 300, 20, 200, 100, 0, 0, 0);
    XSelectInput(e.d, e.bare, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XMapWindow(e.d, e.bare);
    if (!xvfb::wait_event(e.d, 20000, [&](const XEvent& ev) {
            return ev.type == MapNotify && ev.xmap.window == e.bare;
        }))
        e.error = "the bare window was never mapped";
}

Env& env() {
    return bench::started<Env, start>();
}

bool ready(benchmark::State& state) {
    return bench::runs(state, env().error);
}

void focus(Window w) {
    XSetInputFocus(env().d, w, RevertToPointerRoot, CurrentTime);
    XSync(env().d, False);
}

void fake(bool down) {
    XTestFakeKeyEvent(env().d, env().key, down ? True : False, CurrentTime);
    XFlush(env().d);
}

bool until(UINT message) {
    MSG msg;
    do {
        if (!GetMessage(&msg, 0, 0, 0)) return false;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    } while (msg.message != message);
    return true;
}

void BM_XTestKeyToHostChar(benchmark::State& state) {
    if (!ready(state)) return;
    Env& e = env();
    focus(e.host_xw);
    const int64_t before = g_chars, ups_before = g_key_ups;
    for (auto _ : state) {
        fake(true);
        if (!until(WM_CHAR)) return state.SkipWithError("the host quit");
        fake(false);
        if (!until(WM_KEYUP)) return state.SkipWithError("the host quit");
    }
    if (g_chars - before != state.iterations() || g_key_ups - ups_before != state.iterations())
        state.SkipWithError("a key went missing");
}

void BM_XTestKeyToBareLookupString(benchmark::State& state) {
    if (!ready(state)) return;
    Env& e = env();
    focus(e.bare);
    int64_t looked = 0;
    for (auto _ : state) {
        XEvent ev;
        fake(true);
        do XNextEvent(e.d, &ev);
        while (ev.type != KeyPress);
        char text[8];
        KeySym sym = NoSymbol;
        if (XLookupString(&ev.xkey, text, sizeof text, &sym, nullptr) == 1 && text[0] == 'a')
            ++looked;
        fake(false);
        do XNextEvent(e.d, &ev);
        while (ev.type != KeyRelease);
    }
    if (looked != state.iterations()) state.SkipWithError("a key went missing");
}

BENCHMARK(BM_XTestKeyToHostChar);
BENCHMARK(BM_XTestKeyToBareLookupString);

} // namespace
