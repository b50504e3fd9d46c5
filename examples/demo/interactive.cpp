/*
 * Runs one interactive session on the sdl driver, from opening the recording to the exit status.
 * The session comes first and is connected to the host's options before the host starts, so events
 * reach it from then on. The message loop then runs until it is told to quit, after which the
 * desktop is saved, the summary printed and the host stopped, in that order.
 */
#include "interactive.h"

#include <demo/odometer.h>
#include <demo/session.h>

#include <winsys/png.h>
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace demo {
namespace {

bool save_desktop(const char* out_dir) {
    // The error code is not looked at: a directory that cannot be made shows up as a failed save
    // below.
    std::error_code ec;
    std::filesystem::create_directories(out_dir, ec);
    std::string path = std::string(out_dir) + "/viewer.png";
    if (wsim_save_screenshot(path.c_str(), 0)) return true;
    std::fprintf(stderr, "demo_host: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

} // namespace

int run_interactive(const InteractiveOptions& options) {
    const double dpi = options.dpi > 0 ? options.dpi : display_dpi();
    LiveOptions lo;
    lo.events = options.events;
    lo.json = options.json;
    lo.record = options.record;
    LiveSession session(lo);
    // Comes before the driver is chosen, so a failure here has no driver to put back.
    if (!session.begin(dpi)) return 1;
    if (!winsys_use_driver("sdl")) {
        std::fprintf(stderr, "demo_host: %s\n", winsys_driver_error());
        return 1;
    }
    wsim_reset(kLayoutWidth, kLayoutHeight);
    HostOptions ho;
    session.connect(ho);
    ho.dpi = dpi;
    if (!host_start(ho)) {
        winsys_use_driver("headless");
        return 1;
    }
    host_set_pick_mode(options.pick);
    SetFocus(host_windows().main); // Escape reaches the loop as a key message
    session.ready();

    // The host's whole main loop: GetMessage waits for the real pointer.
    session.run(
        [](const MSG& msg) {
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) PostQuitMessage(0);
        },
        nullptr);
    // Taken while the host still runs. A failed save does not return early: the recording and
    // summary are still completed, and only then does the status become 1.
    const bool saved = !options.out_dir || save_desktop(options.out_dir);
    int rc = session.finish();
    if (!saved) rc = 1;
    host_stop();
    winsys_use_driver("headless");
    return rc;
}

} // namespace demo
