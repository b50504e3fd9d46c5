// The capture's pointer grab on a real X server lasts only while the host
// keeps up with its input, and a host that falls behind says how much it has
// not measured: nothing it received goes without a count.  The host is
// tests/desktop/slow_host, whose procedure spends 20 ms on each mouse message.
// GoogleTest before Xlib, whose macros (None, Bool) would rename its names.
#include <gtest/gtest.h>

#include "pointer_record.h"
#include "summary.h"
#include "xserver.h"
#include "xvfb.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define GRAB_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GRAB_TEST_SANITIZED 1
#endif
#endif

namespace {

#ifdef GRAB_TEST_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

using Clock = std::chrono::steady_clock;
using xtest::kWaitMs;

constexpr int kMotions = 30000;

class SlowHost : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(server.start(&why)) << why;
        driver = std::make_unique<xtest::Driver>(server.display());
        ASSERT_TRUE(recording.start(server.name()));
        ASSERT_TRUE(
            host.start({SLOW_HOST}, {"DISPLAY=" + server.name(), "WINSYS_TRACE=capture,input"}));
        ASSERT_TRUE(line_with("ready")) << said;
        ASSERT_NE(driver->wait_mapped("slow"), 0u);
    }

    // Reads the host's lines (its standard error among them) until one holds
    // `text`; every line read is kept in `said`.
    bool line_with(const std::string& text, int timeout_ms = kWaitMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
        std::string line;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0 || !host.read_line(&line, static_cast<int>(left.count())))
                return false;
            said += line + "\n";
            if (line.find(text) != std::string::npos) return true;
        }
    }

    // Another client's grab of the pointer, let go at once.
    int try_grab() {
        Display* dpy = server.display();
        const int status = XGrabPointer(dpy, DefaultRootWindow(dpy), False, ButtonPressMask,
                                        GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        if (status == GrabSuccess) XUngrabPointer(dpy, CurrentTime);
        XSync(dpy, False);
        return status;
    }

    void drive_motions(int count) {
        ASSERT_TRUE(xtest::drive_motions(server.display(), recording, count));
    }

    long long number_after(const std::string& key) {
        const size_t at = said.rfind(key + " ");
        return at == std::string::npos ? -1 : std::atoll(said.c_str() + at + key.size() + 1);
    }

    size_t count_of(const std::string& text) {
        size_t n = 0;
        for (size_t at = said.find(text); at != std::string::npos; at = said.find(text, at + 1))
            ++n;
        return n;
    }

    xvfb::Server server;
    std::unique_ptr<xtest::Driver> driver;
    xtest::Recording recording;
    xvfb::Child host;
    std::string said;
};

// Button 1 pressed in the host's window takes the capture and the grab, then
// 30,000 motions leave the host far behind.  Released at once, the grab goes
// as the button comes up (or before, once the host was a second behind, on a
// machine slow to drive them); held, it goes once the host is a second behind
// (or has retrieved nothing for one).  Released after 20 motions, the host a
// little behind, it goes as the button comes up.  Each way the capture stays
// the host's, another client grabs the pointer within 2 s of the release, and SIGTERM ends
// the host at its next message with what it handled and what it left waiting
// adding up to every event driven.
struct Falling {
    const char* name;
    int motions;
    bool release_at_once;
    const char* reason; // how the ungrab line's reason starts, when it is one rule's
};

class Behind : public SlowHost, public ::testing::WithParamInterface<Falling> {};

TEST_P(Behind, TheGrabGoesAndEveryEventIsCounted) {
    const Falling& c = GetParam();
    driver->move(200, 200);
    driver->button(1, true);
    ASSERT_TRUE(line_with("grab [granted]")) << said;
    EXPECT_EQ(try_grab(), AlreadyGrabbed) << "the capture's grab holds the pointer";

    drive_motions(c.motions);
    if (!c.release_at_once) {
        ASSERT_TRUE(line_with(std::string("ungrab [") + c.reason)) << said;
        EXPECT_EQ(try_grab(), GrabSuccess) << "let go with the button still down";
    }
    driver->button(1, false);
    const auto released = Clock::now();
    if (c.release_at_once) {
        ASSERT_TRUE(line_with(std::string("ungrab [") + (c.reason ? c.reason : ""))) << said;
        EXPECT_EQ(said.find("ungrab [the capture ended]"), std::string::npos) << said;
    }
    EXPECT_EQ(try_grab(), GrabSuccess) << said;
    EXPECT_LE(Clock::now() - released, std::chrono::seconds(2));
    EXPECT_TRUE(line_with("the pointer grab is let go, the capture stays inside the host")) << said;

    ASSERT_EQ(kill(host.pid(), SIGTERM), 0);
    ASSERT_TRUE(line_with("unmeasured ")) << said;
    EXPECT_EQ(host.wait_exit(kWaitMs), 0);
    const long long handled = number_after("handled"), unmeasured = number_after("unmeasured");
    // The move there, the press, the motions and the release.
    const long long driven = c.motions + 3;
    if (kSanitized) {
        // Slowed by the sanitizers on a loaded machine, the driver's thread can
        // read the recording too slowly for the server, which then leaves
        // motions out before any client has them: none counted twice, few lost.
        EXPECT_LE(handled + unmeasured, driven) << said;
        EXPECT_GE(handled + unmeasured, driven - driven / 100) << said;
    } else {
        EXPECT_EQ(handled + unmeasured, driven) << said;
    }
    if (c.motions == kMotions) {
        EXPECT_GT(unmeasured, kMotions / 2) << said;
    }
    EXPECT_EQ(count_of("ungrab ["), 1u) << said;
    EXPECT_EQ(count_of("the pointer grab is let go"), 1u) << said;
}

INSTANTIATE_TEST_SUITE_P(SlowHost, Behind,
                         ::testing::Values(Falling{"ReleasedAtOnce", kMotions, true, nullptr},
                                           Falling{"HeldDown", kMotions, false, "the host "},
                                           // 20 motions the host measures in under half a second.
                                           Falling{"ReleasedALittleBehind", 20, true,
                                                   "every button was released while the host is "}),
                         [](const ::testing::TestParamInfo<Falling>& i) {
                             return std::string(i.param.name);
                         });

// A host a second behind says so, with how much waits to be measured.
TEST_F(SlowHost, AHostBehindSaysHowMuchWaits) {
    driver->move(200, 200);
    drive_motions(2000);
    ASSERT_TRUE(line_with("events not yet measured; every event is kept and comes in order"))
        << said;
    const size_t at = said.find("winsys x11: the host is ");
    ASSERT_NE(at, std::string::npos) << said;
    unsigned lag = 0, waiting = 0;
    ASSERT_EQ(std::sscanf(said.c_str() + at, "winsys x11: the host is %u ms behind the pointer, %u",
                          &lag, &waiting),
              2)
        << said;
    EXPECT_GE(lag, 1000u);
    EXPECT_GT(waiting, 1000u);
    EXPECT_LE(waiting, 2001u);
}

// A host that keeps up (each move taken in before the next) holds the grab
// through the whole drag and gives it up with the capture at the release,
// never for its lag or its silence, and leaves nothing unmeasured.
TEST_F(SlowHost, AHostThatKeepsUpHoldsTheGrabUntilTheRelease) {
    driver->move(200, 200);
    driver->button(1, true);
    ASSERT_TRUE(line_with("grab [granted]")) << said;
    for (int step = 1; step <= 5; ++step) {
        driver->move(200 + step * 40, 200);
        ASSERT_TRUE(line_with("WM_MOUSEMOVE")) << said;
        EXPECT_EQ(try_grab(), AlreadyGrabbed) << "step " << step;
    }
    driver->button(1, false);
    ASSERT_TRUE(line_with("WM_CAPTURECHANGED to=0x0000")) << said;
    EXPECT_EQ(try_grab(), GrabSuccess);
    EXPECT_EQ(said.find("ungrab [the host "), std::string::npos) << said;
    ASSERT_EQ(kill(host.pid(), SIGTERM), 0);
    ASSERT_TRUE(line_with("unmeasured ")) << said;
    EXPECT_EQ(host.wait_exit(kWaitMs), 0);
    EXPECT_EQ(number_after("handled"), 8) << said;
    EXPECT_EQ(number_after("unmeasured"), 0) << said;
}

// The demo's summary accounts for every motion driven at it, however fast:
// each was measured (a step report) or is counted as not measured.
TEST_F(SlowHost, TheDemosSummaryAccountsForEveryMotion) {
    constexpr int kDriven = 20000;
    xvfb::Child demo;
    ASSERT_TRUE(demo.start({DEMO_HOST, "--desktop", "--json", "--pick", "none"},
                           {"DISPLAY=" + server.name(), "WINSYS_DRIVER"}));
    std::string line;
    ASSERT_TRUE(demo.read_line(&line, kWaitMs));
    ASSERT_EQ(line, "ready");
    ASSERT_NE(driver->wait_mapped("Odometer"), 0u);
    drive_motions(kDriven);
    ASSERT_EQ(kill(demo.pid(), SIGTERM), 0);
    EXPECT_EQ(demo.wait_exit(kWaitMs), 0);
    std::string output;
    while (demo.read_line(&line, kWaitMs)) output += line + "\n";
    const summary::Summary s = summary::parse(output);
    ASSERT_TRUE(s.found) << output;
    ASSERT_GE(s.unmeasured, 0) << output;
    // The first move only gives the hook its starting point.
    if (kSanitized) { // as above: the server may leave motions out before any client has them
        EXPECT_LE(s.step_reports + s.unmeasured, kDriven - 1) << output;
        EXPECT_GE(s.step_reports + s.unmeasured, (kDriven - 1) - kDriven / 100) << output;
    } else {
        EXPECT_EQ(s.step_reports + s.unmeasured, kDriven - 1) << output;
    }
    char text[64];
    std::snprintf(text, sizeof text, "\nunmeasured    %10lld\n", s.unmeasured);
    EXPECT_NE(output.find(text), std::string::npos) << output;
}

} // namespace
