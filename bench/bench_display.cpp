// A host on the sdl driver under Xvfb, against the floor of the X server:
//   presenting one button's repaint, and the whole 1024x768 desktop, against a
//     shared-memory image put of the same number of pixels, ready in the
//     image, and a sync;
//   an XTest pointer move to the host's WM_MOUSEMOVE against the same move to
//     a bare SDL2 window;
//   the wakeups of an idle host over 5 s (context switches of all its threads),
//     against one a second.
// One Xvfb serves the whole suite: the driver's window in the middle, the bare
// SDL2 window and the floor's own X window beside it, none overlapping.
#include "bench_support.h"

#include "xvfb.h"

#include <winsys/display.h>

#include <SDL.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

constexpr int kScreenWidth = 3200, kScreenHeight = 1600;
constexpr int16_t kDesktopWidth = 1024, kDesktopHeight = 768;
// Where the driver centres its window on that screen.
constexpr int kDesktopX = (kScreenWidth - kDesktopWidth) / 2;
constexpr int kDesktopY = (kScreenHeight - kDesktopHeight) / 2;
constexpr int kFloorX = kDesktopX + kDesktopWidth + 16; // the floor's own window
constexpr int kBareSize = 400;                          // the bare SDL2 window, at (0, 0)
// The button: 40x24 at (10, 10) in a host window's client area.
constexpr int kButtonW = 40, kButtonH = 24;
constexpr int16_t kHostX = 40, kHostY = 40;

struct Env {
    xvfb::Server x;
    Display* d = nullptr; // our own connection: XTest and the floor
    HWND host = 0;
    HDC button[2] = {};
    // The floor: a plain X window and a shared-memory image the size of the desktop.
    Window floor = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    SDL_Window* bare = nullptr;
    int step = 0; // the last move's offset, 0 or 1
    std::string error;
};

HDC painted_button(COLORREF color) {
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, CreateBitmap(kButtonW, kButtonH, 1, 32, nullptr));
    RECT all{0, 0, kButtonW, kButtonH};
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    return dc;
}

bool map_floor(Env& e) {
    e.floor = XCreateSimpleWindow(e.d, DefaultRootWindow(e.d), kFloorX, 0, kDesktopWidth,
                                  kDesktopHeight, 0, 0, 0);
    XSelectInput(e.d, e.floor, StructureNotifyMask);
    XMapWindow(e.d, e.floor);
    if (!xvfb::wait_event(e.d, 20000, [&](const XEvent& ev) {
            return ev.type == MapNotify && ev.xmap.window == e.floor;
        }))
        return false;
    e.gc = XCreateGC(e.d, e.floor, 0, nullptr);
    e.image = XShmCreateImage(e.d, DefaultVisual(e.d, DefaultScreen(e.d)), 24, ZPixmap, nullptr,
                              &e.shm, kDesktopWidth, kDesktopHeight);
    if (!e.image) return false;
    e.shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(e.image->bytes_per_line) * kDesktopHeight,
                         IPC_CREAT | 0600);
    e.shm.shmaddr = e.image->data = static_cast<char*>(shmat(e.shm.shmid, nullptr, 0));
    e.shm.readOnly = False;
    bool attached = XShmAttach(e.d, &e.shm);
    XSync(e.d, False);
    shmctl(e.shm.shmid, IPC_RMID, nullptr); // gone once both sides detach
    return attached;
}

void start(Env& e) {
    if (!e.x.start(&e.error, kScreenWidth, kScreenHeight)) return;
    e.d = e.x.display();
    setenv("DISPLAY", e.x.name().c_str(), 1);
    if (!winsys_use_driver("sdl")) {
        e.error = winsys_driver_error();
        return;
    }
    bench::fresh_desktop(kDesktopWidth, kDesktopHeight);
    e.host = CreateWindow("BenchCounting", "host", WS_CAPTION | WS_VISIBLE, kHostX, kHostY, 240, 90,
                          0, 0, 0, nullptr);
    e.button[0] = painted_button(RGB(200, 40, 40));
    e.button[1] = painted_button(RGB(40, 200, 40));
    bench::settle();
    if (!map_floor(e)) e.error = "cannot open the floor's window";
}

// Started on first use; the X server goes when the suite ends.
Env& env() {
    return bench::started<Env, start>();
}

bool ready(benchmark::State& state) {
    return bench::runs(state, env().error);
}

void drain() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

// The pixel the driver's window shows at a desktop position.
uint32_t shown(int x, int y) {
    Window root = DefaultRootWindow(env().d);
    XImage* i = XGetImage(env().d, root, kDesktopX + x, kDesktopY + y, 1, 1, AllPlanes, ZPixmap);
    uint32_t pixel = i ? static_cast<uint32_t>(XGetPixel(i, 0, 0)) & 0xFFFFFF : 0xFFFFFFFF;
    if (i) XDestroyImage(i);
    return pixel;
}

void BM_PresentButtonRepaint(benchmark::State& state) {
    if (!ready(state)) return;
    Env& e = env();
    drain();
    int i = 0;
    for (auto _ : state) {
        HDC dc = GetDC(e.host);
        BitBlt(dc, 10, 10, kButtonW, kButtonH, e.button[++i & 1], 0, 0, SRCCOPY);
        ReleaseDC(e.host, dc);
        drain(); // the queue runs dry: the change is presented
    }
    POINT p{10 + 5, 10 + 5};
    ClientToScreen(e.host, &p);
    if (shown(p.x, p.y) != ((i & 1) ? 0x28C828u : 0xC82828u))
        state.SkipWithError("the button was not presented");
}

void BM_PresentWholeDesktop(benchmark::State& state) {
    if (!ready(state)) return;
    drain();
    static const HBRUSH brushes[2] = {CreateSolidBrush(RGB(0, 128, 128)),
                                      CreateSolidBrush(RGB(0, 128, 129))};
    RECT all{0, 0, kDesktopWidth, kDesktopHeight};
    int i = 0;
    for (auto _ : state) {
        HDC dc = GetDC(GetDesktopWindow()); // the desktop, all of it painted
        FillRect(dc, &all, brushes[++i & 1]);
        ReleaseDC(GetDesktopWindow(), dc);
        drain();
    }
    if (shown(1000, 700) != ((i & 1) ? 0x008081u : 0x008080u))
        state.SkipWithError("the desktop was not presented");
}

// The least a present of those pixels can cost through the X path that the
// driver's presents take: the pixels already in a shared-memory image, put on
// a window and synced, with no painting and no composing before.
void shm_put(benchmark::State& state, int width, int height) {
    if (!ready(state)) return;
    Env& e = env();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(e.image->data + y * e.image->bytes_per_line);
        std::fill(row, row + width, 0x336699u);
    }
    for (auto _ : state) {
        XShmPutImage(e.d, e.floor, e.gc, e.image, 0, 0, 0, 0, width, height, False);
        XSync(e.d, False);
    }
}

void BM_ShmPutButton(benchmark::State& state) {
    shm_put(state, kButtonW, kButtonH);
}

void BM_ShmPutDesktop(benchmark::State& state) {
    shm_put(state, kDesktopWidth, kDesktopHeight);
}

// What bounds the whole desktop's present from below once its pixels must be
// written before they are put: the same pixels filled into the image first,
// as the composer fills them, then put and synced.
void BM_ShmFillPutDesktop(benchmark::State& state) {
    if (!ready(state)) return;
    Env& e = env();
    uint32_t fill = 0x336699;
    for (auto _ : state) {
        fill ^= 1;
        for (int y = 0; y < kDesktopHeight; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(e.image->data + y * e.image->bytes_per_line);
            std::fill(row, row + kDesktopWidth, fill);
        }
        XShmPutImage(e.d, e.floor, e.gc, e.image, 0, 0, 0, 0, kDesktopWidth, kDesktopHeight, False);
        XSync(e.d, False);
    }
}

void BM_XTestMoveToHost(benchmark::State& state) {
    if (!ready(state)) return;
    Env& e = env();
    drain();
    MSG msg;
    for (auto _ : state) {
        // Every move goes somewhere else: a move to where the pointer is makes no event.
        e.step ^= 1;
        XTestFakeMotionEvent(e.d, 0, kDesktopX + 500 + e.step, kDesktopY + 500, CurrentTime);
        XFlush(e.d);
        do {
            if (!GetMessage(&msg, 0, 0, 0)) return state.SkipWithError("the host quit");
            DispatchMessage(&msg);
        } while (msg.message != WM_MOUSEMOVE);
    }
}

void BM_XTestMoveToBareSdl(benchmark::State& state) {
    if (!ready(state)) return;
    Env& e = env();
    if (!e.bare) e.bare = SDL_CreateWindow("bare", 0, 0, kBareSize, kBareSize, 0);
    Uint32 id = SDL_GetWindowID(e.bare);
    SDL_Event ev;
    for (auto _ : state) {
        e.step ^= 1;
        XTestFakeMotionEvent(e.d, 0, 100 + e.step, 100, CurrentTime);
        XFlush(e.d);
        do {
            if (!SDL_WaitEvent(&ev)) return state.SkipWithError(SDL_GetError());
        } while (ev.type != SDL_MOUSEMOTION || ev.motion.windowID != id);
    }
}

// An idle host: its windows made and shown, then nothing but GetMessage.
int idle_host() {
    if (!winsys_use_driver("sdl")) {
        std::fprintf(stderr, "idle host: %s\n", winsys_driver_error());
        return 1;
    }
    bench::fresh_desktop(kDesktopWidth, kDesktopHeight);
    CreateWindow("BenchCounting", "idle", WS_CAPTION | WS_VISIBLE, 40, 40, 240, 90, 0, 0, 0,
                 nullptr);
    wsim_set_idle_handler(
        [](void*) -> BOOL {
            static bool told = false;
            if (!told) std::printf("idle\n");
            told = true;
            std::fflush(stdout);
            return FALSE;
        },
        nullptr);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
    return 0;
}

constexpr double kIdleSeconds = 5;

void BM_IdleHostWakeupsPerSecond(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        xvfb::Child host;
        char self[4096] = {};
        if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
            return state.SkipWithError("cannot find this program");
        if (!host.start({self}, {"BENCH_IDLE_HOST=1", "DISPLAY=" + env().x.name()}))
            return state.SkipWithError("cannot start the idle host");
        std::string line;
        if (!host.read_line(&line, 20000) || line != "idle")
            return state.SkipWithError("the idle host never went idle");
        long before = bench::context_switches(host.pid());
        if (before <= 0) return state.SkipWithError("cannot read the host's context switches");
        // The measurement is this span of idleness itself.
        std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
        long after = bench::context_switches(host.pid());
        // Manual time: "nanoseconds" that are wakeups a second, for the ratio table.
        state.SetIterationTime(static_cast<double>(after - before) / kIdleSeconds * 1e-9);
    }
}

// The target: one wakeup a second, in the same units.
void BM_OneWakeupASecond(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(1e-9);
}

BENCHMARK(BM_PresentButtonRepaint);
BENCHMARK(BM_ShmPutButton);
BENCHMARK(BM_PresentWholeDesktop);
BENCHMARK(BM_ShmPutDesktop);
BENCHMARK(BM_ShmFillPutDesktop);
BENCHMARK(BM_XTestMoveToHost);
BENCHMARK(BM_XTestMoveToBareSdl);
// One 5 s span is the measurement: repeating it would only lengthen the run.
BENCHMARK(BM_IdleHostWakeupsPerSecond)->UseManualTime()->Iterations(1)->Repetitions(1);
BENCHMARK(BM_OneWakeupASecond)->UseManualTime()->Iterations(1)->Repetitions(1);

} // namespace

// The suite is also the idle host it measures, started again with BENCH_IDLE_HOST.
int main(int argc, char** argv) {
    if (std::getenv("BENCH_IDLE_HOST")) return idle_host();
    return bench::run_without_warm_up(argc, argv);
}
