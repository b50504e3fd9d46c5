#include "interactive.h"

#include <demo/odometer.h>
#include <demo/trace.h>

#include <winsys/png.h>
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace demo {
namespace {

// The trace of what the real pointer did, as the mouse messages retrieved
// anywhere tell it (the host's hook reports them), with the modifier keys held
// at each; a write that fails is reported once, and the exit status says so.
class Recorder {
  public:
    explicit Recorder(const char* path) : path_(path) {
        if (path_ && !trace_.open(path_)) fail();
    }
    bool failed() const { return failed_; }
    static void on_mouse(UINT message, POINT pt, void* self) {
        static_cast<Recorder*>(self)->row(message, pt);
    }
    void row(UINT message, POINT pt) {
        if (!path_ || failed_) return;
        const char* button = "NoButton";
        const char* state = nullptr;
        switch (message) {
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE:
            state = held(VK_LBUTTON) || held(VK_RBUTTON) ? "Drag" : "Move";
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
            button = "Left";
            state = "Pressed";
            break;
        case WM_LBUTTONUP:
        case WM_NCLBUTTONUP:
            button = "Left";
            state = "Released";
            break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_NCRBUTTONDOWN:
        case WM_NCRBUTTONDBLCLK:
            button = "Right";
            state = "Pressed";
            break;
        case WM_RBUTTONUP:
        case WM_NCRBUTTONUP:
            button = "Right";
            state = "Released";
            break;
        default:
            return;
        }
        uint8_t keys = 0;
        if (held(VK_SHIFT)) keys |= kKeyShift;
        if (held(VK_CONTROL)) keys |= kKeyCtrl;
        if (held(VK_MENU)) keys |= kKeyAlt;
        if (!trace_.row(GetTickCount(), button, state, pt.x, pt.y, keys)) fail();
    }
    bool finish() {
        if (path_ && !failed_ && !trace_.commit()) fail();
        return !failed_;
    }

  private:
    // As of the message retrieved: what the user held when it happened.
    static bool held(int16_t key) { return (GetKeyState(key) & 0x8000) != 0; }
    void fail() {
        failed_ = true;
        std::fprintf(stderr, "demo_host: cannot write the trace %s: %s\n", path_,
                     std::strerror(errno));
    }
    const char* path_;
    TraceWriter trace_;
    bool failed_ = false;
};

bool save_desktop(const char* out_dir) {
    std::error_code ec;
    std::filesystem::create_directories(out_dir, ec);
    std::string path = std::string(out_dir) + "/viewer.png";
    if (wsim_save_screenshot(path.c_str(), 0)) return true;
    std::fprintf(stderr, "demo_host: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

} // namespace

int run_interactive(const InteractiveOptions& options) {
    if (!winsys_use_driver("sdl")) {
        std::fprintf(stderr, "demo_host: %s\n", winsys_driver_error());
        return 1;
    }
    wsim_reset(kLayoutWidth, kLayoutHeight);
    Recorder recorder(options.record);
    HostOptions ho;
    ho.mouse = Recorder::on_mouse;
    ho.context = &recorder;
    if (recorder.failed() || !host_start(ho)) {
        winsys_use_driver("headless");
        return 1;
    }
    host_set_pick_mode(options.pick);
    SetFocus(host_windows().main); // Escape reaches the loop as a key message

    // The host's whole main loop: GetMessage waits for the real pointer.
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) PostQuitMessage(0);
        DispatchMessage(&msg);
    }

    int rc = recorder.finish() ? 0 : 1;
    if (options.out_dir && !save_desktop(options.out_dir)) rc = 1;
    const Odometer& odo = host_odometer();
    std::printf("interactive: %" PRIu64 " step reports, %" PRId64 " px, %" PRIu64 " picks\n",
                odo.reports, odo.total, odo.picks);
    host_stop();
    winsys_use_driver("headless");
    return rc;
}

} // namespace demo
