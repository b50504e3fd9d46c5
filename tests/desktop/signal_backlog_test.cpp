// A signal ends a live session after handling its backlog for half a second,
// however far behind its input the host is, and a second signal ends it at
// once.  The host falls behind as
// a user's pipeline makes it: the consumer of its events (this test) stops
// reading them, so the host blocks on its output while the driver's thread
// goes on reading the pointer into its backlog.  (A stopped process is no
// way to that: the X server keeps only a few of the events recorded for a
// client that does not read, and drops the rest before they ever reach it.)
// Each test has an Xvfb of its own.
// GoogleTest before Xlib, whose macros (None, Bool) would rename its names.
#include <gtest/gtest.h>

#include "files.h"
#include "pointer_record.h"
#include "summary.h"
#include "xserver.h"
#include "xvfb.h"

#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using xtest::kWaitMs;

constexpr int kDriven = 200000;
// A second signal ends the process at once, on a loaded machine too.
constexpr auto kAtOnce = std::chrono::milliseconds(1500);
// A first one ends it once the backlog has been handled for half a second:
// the summary comes 500 ms after the signal on an idle machine, up to 8 s
// with twenty of these tests on two busy cores (the host and its reader
// starved alike).  That the drain is bounded shows, whatever the load, in
// the events it left unmeasured; this bound is for a host that never ends.
constexpr auto kNoHang = std::chrono::milliseconds(15000);

struct Signals {
    const char* name;
    int count;   // in a row
    bool record; // with --record
};

void PrintTo(const Signals& s, std::ostream* os) {
    *os << s.name;
}

class SignalBehind : public ::testing::TestWithParam<Signals> {};

TEST_P(SignalBehind, EndsTheSessionInTimeWithItsAccounting) {
    const Signals& c = GetParam();
    xvfb::Server server;
    std::string why;
    ASSERT_TRUE(server.start(&why)) << why;
    xtest::Driver driver(server.display());
    xtest::Recording recording;
    ASSERT_TRUE(recording.start(server.name()));
    files::ScratchDir dir;
    const std::string trace = dir.path("session.csv");
    std::vector<std::string> argv{DEMO_HOST, "--desktop", "--json", "--events", "--pick", "none"};
    if (c.record) {
        argv.push_back("--record");
        argv.push_back(trace);
    }
    // Standard error stays apart: the driver says on it how far behind the
    // host is, and must not block on the pipe that the host blocks on.
    xvfb::Child demo;
    ASSERT_TRUE(demo.start(
        argv, {"DISPLAY=" + server.name(), "WINSYS_DRIVER", "ASAN_OPTIONS=detect_leaks=0"}));
    std::string line;
    ASSERT_TRUE(demo.read_line(&line, kWaitMs));
    ASSERT_EQ(line, "ready");
    ASSERT_NE(driver.wait_mapped("Odometer"), 0u);

    // One event line per step: the pipe fills long before the last motion.
    ASSERT_TRUE(xtest::drive_motions(driver.display(), recording, kDriven));
    // Two of one signal pending at once are one: the second is another.
    // SIGTERM is taken last either way, the lower number going first.
    if (c.count == 2) {
        ASSERT_EQ(kill(demo.pid(), SIGINT), 0);
    }
    ASSERT_EQ(kill(demo.pid(), SIGTERM), 0);
    const auto signalled = Clock::now();
    std::string output;
    long events = 0;
    while (demo.read_line(&line, kWaitMs)) {
        if (line.rfind("{\"event\":\"step\"", 0) == 0)
            ++events;
        else
            output += line + "\n";
    }
    const int status = demo.wait_exit(kWaitMs);
    const auto took = Clock::now() - signalled;
    EXPECT_LT(took, c.count == 2 ? kAtOnce : kNoHang)
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    const summary::Summary s = summary::parse(output);
    if (c.count == 1) {
        EXPECT_EQ(status, 0) << output;
        ASSERT_TRUE(s.found) << output;
        // Behind when the signal came, and every motion that reached the
        // host accounted for: measured (a step, printed as it happened) or
        // counted as not measured.  The first only gives the hook its
        // starting point.  Not all of them reach it: while the host blocks on
        // its output, the X server leaves out a few hundred of the 200,000 it
        // records for it (the same figures, read without blocking, add up
        // exactly, see grab_test.cpp).
        EXPECT_GT(s.unmeasured, 0) << output;
        EXPECT_EQ(s.step_reports, events) << output;
        EXPECT_LE(s.step_reports + s.unmeasured, kDriven - 1) << output;
        EXPECT_GE(s.step_reports + s.unmeasured, kDriven - 1 - kDriven / 100) << output;
    } else {
        // Within the first one's drain, long before the summary: ended
        // at once, as the second signal does.
        EXPECT_EQ(status, 128 + SIGTERM) << output;
        EXPECT_FALSE(s.found) << output;
    }
    if (!c.record) return;

    // In place, as flushed so far, and nothing else left beside it.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"session.csv"});
    xvfb::Child replay;
    ASSERT_TRUE(
        replay.start({DEMO_HOST, "--replay", trace, "--json"}, {"DISPLAY", "WINSYS_DRIVER"}));
    std::string replayed;
    while (replay.read_line(&line, kWaitMs)) replayed += line + "\n";
    EXPECT_EQ(replay.wait_exit(kWaitMs), 0) << replayed;
    const summary::Summary r = summary::parse(replayed);
    ASSERT_TRUE(r.found) << replayed;
    EXPECT_GT(r.step_reports, 0) << replayed;
    EXPECT_LE(r.step_reports, events) << replayed;
    if (s.found) {
        EXPECT_EQ(r.step_reports, s.step_reports) << replayed << output;
    }
}

INSTANTIATE_TEST_SUITE_P(Desktop, SignalBehind,
                         ::testing::Values(Signals{"OneSignal", 1, false},
                                           Signals{"OneSignalRecording", 1, true},
                                           Signals{"TwoSignalsRecording", 2, true}),
                         [](const ::testing::TestParamInfo<Signals>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
