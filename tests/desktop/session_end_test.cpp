// A live session is kept whatever ends it: a closed terminal (SIGHUP) or the
// X server's death, in --desktop and in --interactive, leaves the summary of
// what was measured and a recording that --replay measures the same.  Each
// test has an Xvfb of its own.
// GoogleTest before Xlib, whose macros (None, Bool) would rename its names.
#include <gtest/gtest.h>

#include "files.h"
#include "summary.h"
#include "xserver.h"
#include "xvfb.h"

#include <signal.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using xtest::kWaitMs;

struct Ending {
    const char* mode;  // --desktop or --interactive
    bool server_dies;  // else SIGHUP
};

void PrintTo(const Ending& e, std::ostream* os) {
    *os << e.mode << (e.server_dies ? ", the X server killed" : ", SIGHUP");
}

class SessionEnd : public ::testing::TestWithParam<Ending> {};

TEST_P(SessionEnd, LeavesTheSummaryAndARecordingThatReplaysToIt) {
    const Ending& e = GetParam();
    xvfb::Server server;
    std::string why;
    ASSERT_TRUE(server.start(&why)) << why;
    auto driver = std::make_unique<xtest::Driver>(server.display());
    files::ScratchDir dir;
    const std::string trace = dir.path("session.csv");

    // Standard error joins the output, in order.  The display libraries
    // under SDL keep blocks to the end: leaks are not looked for there.
    xvfb::Child demo;
    ASSERT_TRUE(demo.start({"/bin/sh", "-c", "exec \"$0\" \"$1\" --json --events --record \"$2\" 2>&1",
                            DEMO_HOST, e.mode, trace},
                           {"DISPLAY=" + server.name(), "WINSYS_DRIVER", "SDL_VIDEODRIVER=x11",
                            "ASAN_OPTIONS=detect_leaks=0"}));
    std::string line, output;
    while (demo.read_line(&line, kWaitMs) && line != "ready") output += line + "\n";
    ASSERT_EQ(line, "ready") << output;
    int x = 0, y = 0; // where the moves go: inside the viewer's window, or anywhere
    if (std::string(e.mode) == "--interactive") {
        ::Window viewer = driver->wait_mapped("demo_host");
        ASSERT_NE(viewer, 0u);
        ASSERT_TRUE(driver->origin(viewer, &x, &y));
    } else {
        ASSERT_NE(driver->wait_mapped("Odometer"), 0u);
    }
    for (int i = 1; i <= 6; ++i) driver->move(x + 100 + 37 * i, y + 400 - 23 * i);
    // Measured as it happens: the session has steps to keep when it ends.
    while (demo.read_line(&line, kWaitMs) && line.rfind("{\"event\":\"step\"", 0) != 0)
        output += line + "\n";
    ASSERT_EQ(line.rfind("{\"event\":\"step\"", 0), 0u) << output;
    output += line + "\n";

    if (e.server_dies) {
        driver.reset();
        server.kill_now();
    } else {
        ASSERT_EQ(kill(demo.pid(), SIGHUP), 0);
    }
    const int status = demo.wait_exit(kWaitMs);
    while (demo.read_line(&line, kWaitMs)) output += line + "\n";
    EXPECT_EQ(status, e.server_dies ? 1 : 0) << output;
    const summary::Summary s = summary::parse(output);
    ASSERT_TRUE(s.found) << output;
    EXPECT_GT(s.step_reports, 0) << output;
    const bool said = output.find("went away: the session ends with what was measured") !=
                      std::string::npos;
    EXPECT_EQ(said, e.server_dies) << output;
    // The recording is in place, and nothing else is left beside it.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"session.csv"});

    xvfb::Child replay;
    ASSERT_TRUE(replay.start({DEMO_HOST, "--replay", trace, "--json"}, {"DISPLAY", "WINSYS_DRIVER"}));
    std::string replayed;
    while (replay.read_line(&line, kWaitMs)) replayed += line + "\n";
    EXPECT_EQ(replay.wait_exit(kWaitMs), 0) << replayed;
    const summary::Summary r = summary::parse(replayed);
    ASSERT_TRUE(r.found) << replayed;
    EXPECT_EQ(r.step_reports, s.step_reports) << files::read(trace) << output;
    EXPECT_EQ(r.step_sum, s.step_sum);
    EXPECT_EQ(r.exact_sum, s.exact_sum);
    EXPECT_EQ(r.dpi, s.dpi);
}

INSTANTIATE_TEST_SUITE_P(Modes, SessionEnd,
                         ::testing::Values(Ending{"--desktop", false}, Ending{"--desktop", true},
                                           Ending{"--interactive", false},
                                           Ending{"--interactive", true}));

} // namespace
