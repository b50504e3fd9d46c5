#include "interactive.h"

#include <demo/odometer.h>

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

// The trace of what the real pointer did, as the mouse messages the loop
// retrieves tell it.  A write that fails is reported, and the exit status says so.
class Recorder {
  public:
    explicit Recorder(const char* path) : path_(path) {
        if (!path_) return;
        file_ = std::fopen(path_, "w");
        if (!file_ ||
            std::fprintf(file_, "record timestamp,client timestamp,button,state,x,y\n") < 0)
            fail();
    }
    ~Recorder() {
        if (file_) std::fclose(file_);
    }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    bool failed() const { return failed_; }
    void message(const MSG& msg) {
        if (!path_ || failed_) return;
        const char* button = "NoButton";
        const char* state = nullptr;
        switch (msg.message) {
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE:
            state =
                ((GetKeyState(VK_LBUTTON) | GetKeyState(VK_RBUTTON)) & 0x8000) ? "Drag" : "Move";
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
        double s = msg.time / 1000.0;
        if (std::fprintf(file_, "%.3f,%.3f,%s,%s,%d,%d\n", s, s, button, state, msg.pt.x,
                         msg.pt.y) < 0)
            fail();
    }
    bool finish() {
        if (file_ && !failed_ && std::fclose(file_) != 0) fail();
        file_ = nullptr;
        return !failed_;
    }

  private:
    void fail() {
        if (!failed_)
            std::fprintf(stderr, "demo_host: cannot write the trace %s: %s\n", path_,
                         std::strerror(errno));
        failed_ = true;
    }
    const char* path_;
    FILE* file_ = nullptr;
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
    if (recorder.failed() || !host_start(HostOptions{})) {
        winsys_use_driver("headless");
        return 1;
    }
    host_set_pick_mode(options.pick);
    SetFocus(host_windows().main); // Escape reaches the loop as a key message

    // The host's whole main loop: GetMessage waits for the real pointer.
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        recorder.message(msg);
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
