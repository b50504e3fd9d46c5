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

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using xtest::kWaitMs;

struct Ending {
    const char* mode; // --desktop or --interactive
    bool server_dies; // else SIGHUP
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
    ASSERT_TRUE(
        demo.start({"/bin/sh", "-c", "exec \"$0\" \"$1\" --json --events --record \"$2\" 2>&1",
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
    const bool said =
        output.find("went away: the session ends with what was measured") != std::string::npos;
    EXPECT_EQ(said, e.server_dies) << output;
    // The recording is in place, and nothing else is left beside it.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"session.csv"});

    xvfb::Child replay;
    ASSERT_TRUE(
        replay.start({DEMO_HOST, "--replay", trace, "--json"}, {"DISPLAY", "WINSYS_DRIVER"}));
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

// Waits until a file of the directory whose name starts with `prefix` holds
// `text`, woken by each write there; its path, or "" after timeout_ms.
std::string wait_for_text(const std::string& dir, const std::string& prefix,
                          const std::string& text, int timeout_ms) {
    const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0) return "";
    inotify_add_watch(fd, dir.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string found;
    for (;;) {
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(prefix, 0) == 0 && files::read(e.path()).find(text) != std::string::npos)
                found = e.path().string();
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!found.empty() || left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) > 0) {
            char events[4096];
            while (read(fd, events, sizeof events) > 0) {
            }
        }
    }
    close(fd);
    return found;
}

// The recording reaches its temporary as the session goes: killed outright,
// the session leaves it holding the rows up to its last flush, which replay.
TEST(SessionKilled, LeavesTheTemporaryHoldingTheRowsFlushed) {
    xvfb::Server server;
    std::string why;
    ASSERT_TRUE(server.start(&why)) << why;
    xtest::Driver driver(server.display());
    files::ScratchDir dir;
    xvfb::Child demo;
    ASSERT_TRUE(demo.start({DEMO_HOST, "--desktop", "--record", dir.path("session.csv")},
                           {"DISPLAY=" + server.name(), "WINSYS_DRIVER"}));
    std::string line;
    ASSERT_TRUE(demo.read_line(&line, kWaitMs));
    ASSERT_EQ(line, "ready");
    ASSERT_NE(driver.wait_mapped("Odometer"), 0u);
    driver.move(300, 300);
    driver.move(420, 350);
    const std::string temp = wait_for_text(dir.path(""), ".session.csv.", ",420,350,", kWaitMs);
    ASSERT_FALSE(temp.empty()) << "the rows never reached the temporary";
    kill(demo.pid(), SIGKILL);
    EXPECT_EQ(demo.wait_exit(kWaitMs), 128 + SIGKILL);
    EXPECT_EQ(dir.names().size(), 1u); // the target never appeared

    xvfb::Child replay;
    ASSERT_TRUE(
        replay.start({DEMO_HOST, "--replay", temp, "--json"}, {"DISPLAY", "WINSYS_DRIVER"}));
    std::string replayed;
    while (replay.read_line(&line, kWaitMs)) replayed += line + "\n";
    EXPECT_EQ(replay.wait_exit(kWaitMs), 0) << replayed;
    const summary::Summary r = summary::parse(replayed);
    ASSERT_TRUE(r.found) << replayed;
    EXPECT_GE(r.step_reports, 1) << files::read(temp);
}

} // namespace
