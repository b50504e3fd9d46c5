#include <demo/desktop.h>
#include <demo/odometer.h>
#include <demo/session.h>

#include <winsys/display.h>
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <cstdio>

namespace demo {
namespace {

// Another application's window picked joins the bar's group, so that the
// handle drags it too.
void on_event(const HostEvent& e, void* session) {
    LiveSession::on_event(e, session);
    if (e.kind == HostEvent::Pick && e.pick && e.pick->x_window) host_join_group(e.window);
}

} // namespace

int run_desktop(const DesktopOptions& o) {
    // The density is the session's from the start: its recording carries it.
    const double dpi = o.dpi > 0 ? o.dpi : display_dpi();
    LiveOptions lo;
    lo.events = o.events;
    lo.json = o.json;
    lo.record = o.record;
    lo.seconds = o.seconds;
    lo.out = o.out;
    LiveSession session(lo);
    if (!session.begin(dpi)) return 1;
    if (!winsys_use_driver("x11")) {
        std::fprintf(stderr, "demo_host: %s\n", winsys_driver_error());
        return 1;
    }
    HostOptions ho;
    session.connect(ho);
    ho.sink = on_event;
    ho.other_application = false;
    ho.dpi = dpi;
    if (!host_start(ho)) return 1;
    host_set_pick_mode(o.pick);
    wsim_run_until_idle(); // shows the windows and takes in the other applications'
    session.ready();

    const HostWindows& w = host_windows();
    // Closed by its user: the loop ends.
    session.run(nullptr, [&w] { return IsWindow(w.main) && IsWindow(w.control); });
    const int rc = session.finish();
    host_stop();
    return rc;
}

} // namespace demo
