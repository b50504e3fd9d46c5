// The screen as a device on the x11 driver under Xvfb: a 256x256 read of the
// screen's context into a memory bitmap (BitBlt, which asks the server for the
// root's pixels) against a bare XGetImage of the same rectangle of the root on
// a connection of the suite's own.
#include "bench_support.h"

#include "xvfb.h"

#include <winsys/display.h>

#include <X11/Xutil.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kScreen = 1024;
constexpr int kRead = 256;
constexpr int kAt = 300; // the rectangle read, over a window of the suite's own

struct Env {
    xvfb::Server x;
    Display* d = nullptr;
    HDC screen = 0;
    HDC memory = 0;
    HBITMAP bitmap = 0;
    std::string error;
};

void start(Env& e) {
    if (!e.x.start(&e.error, kScreen, kScreen)) return;
    e.d = e.x.display();
    // Something to read: a window of another client, filled with a colour.
    Window w =
        XCreateSimpleWindow(e.d, DefaultRootWindow(e.d), kAt, kAt, kRead, kRead, 0, 0, 0x336699);
    XSelectInput(e.d, w, StructureNotifyMask);
    XMapWindow(e.d, w);
    if (!xvfb::wait_event(e.d, 20000, [&](const XEvent& ev) {
            return ev.type == MapNotify && ev.xmap.window == w;
        })) {
        e.error = "the window did not map";
        return;
    }
    XClearWindow(e.d, w);
    XSync(e.d, False);
    setenv("DISPLAY", e.x.name().c_str(), 1);
    if (!winsys_use_driver("x11")) {
        e.error = winsys_driver_error();
        return;
    }
    bench::fresh_desktop(kScreen, kScreen);
    e.screen = GetDC(0);
    e.memory = CreateCompatibleDC(e.screen);
    e.bitmap = CreateCompatibleBitmap(e.screen, kRead, kRead);
    SelectObject(e.memory, e.bitmap);
    if (!e.screen || !e.memory || !e.bitmap) e.error = "no screen context or bitmap";
}

Env& env() {
    return bench::started<Env, start>();
}

bool ready(benchmark::State& state) {
    return bench::runs(state, env().error);
}

void BM_ScreenRead256(benchmark::State& state) {
    if (!ready(state)) return;
    Env& e = env();
    for (auto _ : state) {
        BitBlt(e.memory, 0, 0, kRead, kRead, e.screen, kAt, kAt, SRCCOPY);
        benchmark::ClobberMemory();
    }
    if (GetPixel(e.memory, kRead - 1, kRead - 1) != RGB(0x33, 0x66, 0x99))
        return state.SkipWithError("the screen's pixels were not read");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRead * kRead);
}

void BM_BareXGetImage256(benchmark::State& state) {
    if (!ready(state)) return;
    Env& e = env();
    uint32_t last = 0;
    for (auto _ : state) {
        XImage* image =
            XGetImage(e.d, DefaultRootWindow(e.d), kAt, kAt, kRead, kRead, AllPlanes, ZPixmap);
        if (!image) return state.SkipWithError("XGetImage failed");
        last = static_cast<uint32_t>(XGetPixel(image, kRead - 1, kRead - 1)) & 0xFFFFFF;
        XDestroyImage(image);
    }
    if (last != 0x336699) return state.SkipWithError("the root's pixels were not read");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRead * kRead);
}

} // namespace

BENCHMARK(BM_ScreenRead256);
BENCHMARK(BM_BareXGetImage256);
