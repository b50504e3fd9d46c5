// The real desktop at scale: another client holds thousands of plain
// top-level windows on a 4096x4096 Xvfb of the test's own, and the host must
// still measure every step of a real pointer path, mirror that client's
// changes, start without freezing the server and end when asked.  Every wait
// is bounded; each test prints what it measured.
// GoogleTest before Xlib, whose macros (None, Bool) would rename its names.
#include <gtest/gtest.h>

#include "../demo/measure_rules.h"
#include "crowd.h"
#include "host.h"
#include "summary.h"
#include "xserver.h"
#include "xvfb.h"

#include <winsys/display.h>
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <X11/Xutil.h>

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using summary::Summary;
using xtest::kWaitMs;

constexpr int kScreen = 4096;
constexpr int kMany = 10000;
// A loaded machine is slow, not stuck: far beyond what a working host needs,
// short enough that a failing test ends well within the suite's timeout.
constexpr int kCatchUpMs = 90000;
// The marker the host's pump waits for, in the strip right of every grid.
constexpr POINT kMarkA{4080, 4080}, kMarkB{4081, 4080};
// The host's own window, in the strip at the top.
constexpr int16_t kHostX = kScreen - 46;
// A window of the other client at the bottom, for the demo's pick to name.
constexpr int kMarkerX = 4010, kMarkerY = 4010, kMarkerSize = 60;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void figure(const std::string& what, double value, const char* unit) {
    std::printf("[   figure ] %s: %.3f %s\n", what.c_str(), value, unit);
    std::fflush(stdout);
}

// A real recording's positions on the screen, as XTest can drive them: rows that
// do not parse or fall outside the screen are left out, and so is a row at
// the position before it, which would make no event.
std::vector<POINT> recording_path(const std::string& path) {
    std::ifstream in(path);
    std::vector<POINT> points;
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line)) {
        std::stringstream row(line);
        std::string field[6];
        for (std::string& f : field) std::getline(row, f, ',');
        char* end_x = nullptr;
        char* end_y = nullptr;
        long x = std::strtol(field[4].c_str(), &end_x, 10);
        long y = std::strtol(field[5].c_str(), &end_y, 10);
        if (field[4].empty() || field[5].empty() || *end_x || (*end_y && *end_y != '\r')) continue;
        if (x < 0 || y < 0 || x >= kScreen || y >= kScreen) continue;
        POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        if (!points.empty() && points.back().x == p.x && points.back().y == p.y) continue;
        points.push_back(p);
    }
    return points;
}

// The real recording of that name beside this clone, empty when it is not there.
std::vector<POINT> real_recording(const char* name) {
    return recording_path(std::string(DEMO_REAL_RECORDINGS) + "/" + name);
}

// A path as a hand might move, the same every run: short and long steps that
// wander and turn, inside the screen and clear of the marker's corner.
std::vector<POINT> wandering_path(size_t n) {
    std::vector<POINT> points;
    uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(range));
    };
    int x = 1000, y = 1000, dx = 3, dy = 2;
    while (points.size() < n) {
        if (next(20) == 0) {
            dx = next(121) - 60; // now and then a long step, or a turn
            dy = next(121) - 60;
        }
        x = std::clamp(x + dx + next(3) - 1, 100, 3900);
        y = std::clamp(y + dy + next(3) - 1, 100, 3900);
        POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        if (!points.empty() && points.back().x == p.x && points.back().y == p.y) continue;
        points.push_back(p);
    }
    return points;
}

// ---- The host in this process: what the mouse hook sees, and its loop bounded.

std::vector<POINT> g_moves; // every WM_MOUSEMOVE through the hooks, where it was

LRESULT record_hook(int16_t code, WPARAM wParam, LPARAM lParam) {
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    if (code >= 0 && wParam == WM_MOUSEMOVE) g_moves.push_back(info->pt);
    return 0;
}

// Once the deadline passes, the idle handler quits the host's loop and a
// signal interrupts a wait in progress, as the demo's own SIGTERM does.
class Deadline {
  public:
    explicit Deadline(int ms)
        : end_(Clock::now() + std::chrono::milliseconds(ms)), main_(pthread_self()) {
        struct sigaction nudge {};
        nudge.sa_handler = [](int) {}; // only interrupts the wait
        sigaction(SIGUSR1, &nudge, nullptr);
        wsim_set_idle_handler(&Deadline::idle, this);
        watcher_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (changed_.wait_until(lock, end_, [this] { return done_; })) return;
            do pthread_kill(main_, SIGUSR1);
            while (
                !changed_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; }));
        });
    }
    ~Deadline() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        watcher_.join();
        wsim_set_idle_handler(nullptr, nullptr);
    }
    bool passed() const { return Clock::now() >= end_; }

  private:
    static BOOL idle(void* self) {
        if (!static_cast<Deadline*>(self)->passed()) return FALSE;
        PostQuitMessage(0);
        return TRUE;
    }
    Clock::time_point end_;
    pthread_t main_;
    std::thread watcher_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
};

// Runs the host's message loop until `done` says so; false after `ms`.
bool run_until(const std::function<bool()>& done, int ms) {
    Deadline deadline(ms);
    MSG msg;
    while (!done()) {
        if (deadline.passed() || !GetMessage(&msg, 0, 0, 0)) return done();
        DispatchMessage(&msg);
    }
    return true;
}

class Scale : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(server.start(&why, kScreen, kScreen)) << why;
        driver = std::make_unique<xtest::Driver>(server.display());
    }
    void TearDown() override {
        if (hook) UnhookWindowsHookEx(hook);
        if (hosting) winsys_use_driver("headless");
        if (!scratch.empty()) std::filesystem::remove_all(scratch);
    }

    void make_crowd(int count, int capacity = 0) {
        const auto start = Clock::now();
        ASSERT_TRUE(crowd.open(server.name(), count, capacity)) << "no second connection";
        figure("another client made " + std::to_string(count) + " windows", seconds_since(start),
               "s");
    }

    // openbox over the windows already there, once it has framed them all.
    void start_manager() {
        char dir[] = "/tmp/wsscale.XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        scratch = dir;
        manager = std::make_unique<xvfb::Child>();
        ASSERT_TRUE(manager->start(
            {xtest::program("openbox"), "--config-file", summary::openbox_config(dir)},
            {"DISPLAY=" + server.name()}));
        const auto start = Clock::now();
        ASSERT_TRUE(driver->wait_manager()) << "openbox did not start";
        for (::Window w : crowd.windows())
            ASSERT_TRUE(driver->wait_framed(w)) << "openbox did not frame 0x" << std::hex << w;
        figure("openbox framed " + std::to_string(crowd.windows().size()) + " windows",
               seconds_since(start), "s");
    }

    // ---- The host in this process.

    // The x11 driver and a window of the host's own, then the first pump
    // (where the driver takes in the other client's windows) until the host
    // has seen a pointer move made after it.
    void start_host() {
        setenv("DISPLAY", server.name().c_str(), 1);
        const auto start = Clock::now();
        ASSERT_TRUE(winsys_use_driver("x11")) << winsys_driver_error();
        hosting = true;
        host::fresh_desktop(640, 480);
        ASSERT_NE(host::recorder_window("host", WS_VISIBLE, kHostX, 0, 40, 20), 0);
        g_moves.clear();
        hook = SetWindowsHookEx(WH_MOUSE, record_hook, 0, 0);
        ASSERT_TRUE(settle()) << "the host did not see the pointer within " << kCatchUpMs << " ms";
        figure("the host started and took in the other client's windows", seconds_since(start),
               "s");
    }

    // Moves the pointer to a marker and runs the host's loop until the hook
    // has seen that move, and on until the queue is dry: every change the
    // server made before it has been taken in by then.
    bool settle() {
        marked = !marked;
        const POINT at = marked ? kMarkA : kMarkB;
        const size_t before = g_moves.size();
        driver->move(at.x, at.y);
        const bool seen = run_until(
            [&] {
                for (size_t i = before; i < g_moves.size(); ++i)
                    if (g_moves[i].x == at.x && g_moves[i].y == at.y) return true;
                return false;
            },
            kCatchUpMs);
        if (seen) host::pump();
        return seen;
    }

    static HWND mirror_at(int x, int y) {
        return WindowFromPoint(POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    }

    static std::string title(HWND h) {
        char text[96] = {};
        GetWindowText(h, text, sizeof text);
        return text;
    }

    // ---- The demo in desktop mode, another process.

    void start_demo(const char* pick, double* ready_s = nullptr) {
        demo = std::make_unique<xvfb::Child>();
        const auto start = Clock::now();
        ASSERT_TRUE(demo->start({DEMO_HOST, "--desktop", "--json", "--pick", pick},
                                {"DISPLAY=" + server.name(), "WINSYS_DRIVER"}));
        std::string line;
        ASSERT_TRUE(demo->read_line(&line, kCatchUpMs)) << "no output from demo_host";
        ASSERT_EQ(line, "ready");
        if (ready_s) *ready_s = seconds_since(start);
    }

    // SIGTERM, then the summary once it has ended; `after_s`: how long that took.
    Summary end_demo(int* status, double* after_s) {
        driver->sync();
        const auto start = Clock::now();
        kill(demo->pid(), SIGTERM);
        *status = demo->wait_exit(kCatchUpMs);
        *after_s = seconds_since(start);
        std::string line;
        while (demo->read_line(&line, kWaitMs)) output += line + "\n";
        return summary::parse(output);
    }

    // Every position through XTest, one round trip each, so that the server
    // merges none of them; the rules' count of what the hook must report.
    rules::Meter drive(const std::vector<POINT>& path) {
        rules::Meter meter;
        const auto start = Clock::now();
        for (const POINT& p : path) {
            driver->move(p.x, p.y);
            meter.move(p.x, p.y);
        }
        figure("drove " + std::to_string(path.size()) + " moves", seconds_since(start), "s");
        return meter;
    }

    void path_measured_exactly(const std::vector<POINT>& path, int windows);

    xvfb::Server server;
    std::unique_ptr<xtest::Driver> driver;
    xvfb::Crowd crowd;
    std::unique_ptr<xvfb::Child> manager, demo;
    std::string scratch, output;
    HHOOK hook = 0;
    bool hosting = false, marked = false;
};

// A real recording driven over the other client's windows: every step reported
// once, as the rules say (which is what the host does with no other windows).
// A right click on a window of the other client ends the path: once the demo
// names it, it has handled every move before it.
void Scale::path_measured_exactly(const std::vector<POINT>& path, int windows) {
    ASSERT_NO_FATAL_FAILURE(make_crowd(windows));
    ::Window marker = crowd.make(kMarkerX, kMarkerY, kMarkerSize, kMarkerSize, "marker");
    crowd.sync();
    ASSERT_GT(path.size(), 500u);
    ASSERT_NO_FATAL_FAILURE(start_demo("plain"));
    rules::Meter meter = drive(path);
    const int mx = kMarkerX + kMarkerSize / 2, my = kMarkerY + kMarkerSize / 2;
    driver->move(mx, my), meter.move(mx, my);
    driver->button(3, true), meter.button();
    driver->button(3, false), meter.button();
    const auto clicked = Clock::now();
    std::string line;
    bool picked = false;
    while (!picked && demo->read_line(&line, kCatchUpMs)) {
        output += line + "\n";
        picked = line.rfind("pick ", 0) == 0;
    }
    const double caught_up = seconds_since(clicked);
    figure("the demo named the click after the path", caught_up, "s");
    int status = -1;
    double ended = 0;
    Summary s = end_demo(&status, &ended);
    ASSERT_TRUE(picked) << "no pick within " << kCatchUpMs << " ms of the path's end\n" << output;
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(s.found) << output;
    EXPECT_EQ(s.step_reports, static_cast<long long>(meter.reports)) << output;
    EXPECT_EQ(s.step_sum, meter.sum);
    ASSERT_EQ(s.picked.size(), 1u) << output;
    EXPECT_EQ(s.picked[0].window, marker);
    EXPECT_EQ(s.picked[0].title, "marker");
}

constexpr const char* kNoRecordings = "the real recordings are not beside this clone";

TEST_F(Scale, SessionAIsMeasuredExactlyWithNoOtherWindows) {
    const std::vector<POINT> path = real_recording("session-a.csv");
    if (path.empty()) GTEST_SKIP() << kNoRecordings;
    path_measured_exactly(path, 0);
}

TEST_F(Scale, SessionAIsMeasuredExactlyAmongTenThousandWindows) {
    const std::vector<POINT> path = real_recording("session-a.csv");
    if (path.empty()) GTEST_SKIP() << kNoRecordings;
    path_measured_exactly(path, kMany);
}

TEST_F(Scale, SessionBIsMeasuredExactlyWithNoOtherWindows) {
    const std::vector<POINT> path = real_recording("session-b.csv");
    if (path.empty()) GTEST_SKIP() << kNoRecordings;
    path_measured_exactly(path, 0);
}

TEST_F(Scale, SessionBIsMeasuredExactlyAmongTenThousandWindows) {
    const std::vector<POINT> path = real_recording("session-b.csv");
    if (path.empty()) GTEST_SKIP() << kNoRecordings;
    path_measured_exactly(path, kMany);
}

// The same with a path of the test's own, which every clone has.
TEST_F(Scale, AWanderingPathIsMeasuredExactlyAmongTenThousandWindows) {
    path_measured_exactly(wandering_path(1500), kMany);
}

// SIGTERM right after a real recording (or, where the recordings are not beside the
// clone, the wandering path): the demo handles what was delivered and prints
// its summary within 2 s, as it does with no other windows.
TEST_F(Scale, TheSummaryComesWithinTwoSecondsOfSigtermAfterARealRecording) {
    ASSERT_NO_FATAL_FAILURE(make_crowd(kMany));
    std::vector<POINT> path = real_recording("session-a.csv");
    if (path.empty()) path = wandering_path(1500);
    ASSERT_GT(path.size(), 500u);
    ASSERT_NO_FATAL_FAILURE(start_demo("none"));
    rules::Meter meter = drive(path);
    int status = -1;
    double ended = 0;
    Summary s = end_demo(&status, &ended);
    figure("the summary after SIGTERM", ended, "s");
    EXPECT_LE(ended, 2.0);
    EXPECT_EQ(status, 0) << "not ended within " << kCatchUpMs << " ms";
    ASSERT_TRUE(s.found) << output;
    EXPECT_EQ(s.step_reports, static_cast<long long>(meter.reports));
    EXPECT_EQ(s.step_sum, meter.sum);
}

// The demo starting among 10,000 windows says it measures within seconds, and
// meanwhile another client doing a round trip every millisecond never waits
// long: the server is not held for the host's start.
TEST_F(Scale, TheDemoStartsSoonAndTheServerKeepsAnsweringOtherClients) {
    ASSERT_NO_FATAL_FAILURE(make_crowd(kMany));
    xvfb::LatencyProbe probe;
    ASSERT_TRUE(probe.start(server.name()));
    probe.take_longest_ms();
    double ready = 0;
    ASSERT_NO_FATAL_FAILURE(start_demo("none", &ready));
    long round_trips = 0;
    const double longest = probe.take_longest_ms(&round_trips);
    probe.stop();
    figure("ready", ready, "s");
    figure("the longest round trip of another client while it started", longest, "ms");
    figure("round trips made meanwhile", static_cast<double>(round_trips), "");
    EXPECT_LE(ready, 5.0);
    EXPECT_LE(longest, 50.0);
    EXPECT_GT(round_trips, 0);
    int status = -1;
    double ended = 0;
    EXPECT_TRUE(end_demo(&status, &ended).found) << output;
    EXPECT_EQ(status, 0);
}

// One window among 10,000 moved, renamed, raised, lowered, restacked above a
// sibling and destroyed: the host sees each change where a host looks.
TEST_F(Scale, AWindowAmongTenThousandIsMirroredThroughEveryChange) {
    ASSERT_NO_FATAL_FAILURE(make_crowd(kMany));
    ASSERT_NO_FATAL_FAILURE(start_host());
    // Two neighbours of the grid's middle; the first moves half over the second.
    const ::Window target = crowd.windows()[5050], neighbour = crowd.windows()[5051];
    const int x = crowd.cell_x(5050), y = crowd.cell_y(5050);
    const int w = crowd.window_width(), h = crowd.window_height();
    ASSERT_EQ(crowd.cell_x(5051), x + crowd.cell());
    const int nx = x + crowd.cell() - w / 2, ny = y + 5; // the new corner
    const POINT alone{static_cast<int16_t>(nx + 2), static_cast<int16_t>(ny + 5)};
    const POINT shared{static_cast<int16_t>(x + crowd.cell() + 4), static_cast<int16_t>(ny + 5)};
    const POINT left{static_cast<int16_t>(x + 2), static_cast<int16_t>(y + 2)};
    ASSERT_LT(shared.x, nx + w);
    const HWND mirror = mirror_at(x + 3, y + 3);
    ASSERT_EQ(winsys_foreign_id(mirror), target);
    EXPECT_EQ(title(mirror), "crowd 5050");
    const HWND other = mirror_at(shared.x, shared.y);
    ASSERT_EQ(winsys_foreign_id(other), neighbour);
    auto on_top = [&](POINT p, HWND expected) {
        HWND got = mirror_at(p.x, p.y);
        return got == expected
                   ? std::string()
                   : "at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + "): X window " +
                         std::to_string(winsys_foreign_id(got)) + " \"" + title(got) + "\"";
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
        std::function<std::string()> wrong; // "" when mirrored right
    };
    const Change changes[] = {
        {"moved", [&] { crowd.move(target, nx, ny); },
         [&] {
             RECT r{};
             GetWindowRect(mirror, &r);
             if (r.left != nx || r.top != ny || r.right != nx + w || r.bottom != ny + h)
                 return "rectangle (" + std::to_string(r.left) + ", " + std::to_string(r.top) +
                        ")-(" + std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
             return on_top(alone, mirror) + on_top(shared, other) +
                    on_top(left, GetDesktopWindow());
         }},
        {"renamed", [&] { crowd.rename(target, "renamed among many"); },
         [&] {
             return title(mirror) == "renamed among many" ? "" : "title \"" + title(mirror) + "\"";
         }},
        {"raised", [&] { crowd.raise(target); }, [&] { return on_top(shared, mirror); }},
        {"lowered", [&] { crowd.lower(target); }, [&] { return on_top(shared, other); }},
        {"restacked above its neighbour", [&] { crowd.above(target, neighbour); },
         [&] { return on_top(shared, mirror); }},
        {"destroyed", [&] { crowd.destroy(target); },
         [&] {
             return std::string(IsWindow(mirror) ? "still a window " : "") +
                    on_top(alone, GetDesktopWindow()) + on_top(shared, other);
         }},
    };
    for (const Change& c : changes) {
        c.apply();
        crowd.sync();
        const auto start = Clock::now();
        ASSERT_TRUE(settle()) << "the host did not catch up within " << kCatchUpMs
                              << " ms after the window was " << c.what;
        figure(std::string("mirrored once ") + c.what, seconds_since(start) * 1000, "ms");
        EXPECT_EQ(c.wrong(), "") << "the window " << c.what;
    }
}

// Under a window manager, 2,000 framed windows mirrored right from the start,
// while the other client makes and renames windows until the host has started.
TEST_F(Scale, UnderAManagerTwoThousandWindowsAreMirroredThoughOthersComeAndAreRenamedAtStart) {
    constexpr int kCount = 2000, kCapacity = 2500;
    ASSERT_NO_FATAL_FAILURE(make_crowd(kCount, kCapacity));
    ASSERT_NO_FATAL_FAILURE(start_manager());
    std::mutex m;
    std::condition_variable progressed;
    int churned = 0;
    bool stop = false;
    std::thread churn([&] {
        std::mt19937 random(20261231);
        const auto give_up = Clock::now() + std::chrono::milliseconds(kCatchUpMs);
        auto next = Clock::now();
        // One change a millisecond, as a busy client makes them, not a flood.
        for (int i = 0; Clock::now() < give_up; ++i, std::this_thread::sleep_until(next)) {
            next += std::chrono::milliseconds(1);
            {
                std::lock_guard<std::mutex> lock(m);
                if (stop) break;
            }
            if (::Window made = crowd.add()) // while there are cells left
                crowd.rename(made, "made while starting " + std::to_string(i));
            crowd.rename(crowd.windows()[random() % kCount],
                         "renamed while starting " + std::to_string(i));
            crowd.sync();
            std::lock_guard<std::mutex> lock(m);
            churned = i + 1;
            progressed.notify_all();
        }
    });
    {
        std::unique_lock<std::mutex> lock(m);
        EXPECT_TRUE(progressed.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                                        [&] { return churned >= 20; }));
    }
    start_host();
    {
        std::lock_guard<std::mutex> lock(m);
        stop = true;
    }
    churn.join();
    if (HasFatalFailure()) return;
    figure("changes of the other client (a window made, one renamed) while the host started",
           churned, "");
    for (::Window w : crowd.windows())
        ASSERT_TRUE(driver->wait_framed(w)) << "openbox did not frame 0x" << std::hex << w;
    ASSERT_TRUE(settle()) << "the host did not catch up within " << kCatchUpMs << " ms";

    // The server's word for each window against the host's mirror at its centre.
    Display* dpy = server.display();
    int wrong = 0, covered = 0;
    for (::Window w : crowd.windows()) {
        int fx = 0, fy = 0, fw = 0, fh = 0;
        ASSERT_TRUE(driver->geometry(w, &fx, &fy, &fw, &fh));
        char* name = nullptr;
        std::string expected = XFetchName(dpy, w, &name) && name ? name : "";
        if (name) XFree(name);
        const int cx = fx + fw / 2, cy = fy + fh / 2;
        ::Window top = 0;
        int tx = 0, ty = 0;
        XTranslateCoordinates(dpy, DefaultRootWindow(dpy), DefaultRootWindow(dpy), cx, cy, &tx, &ty,
                              &top);
        int ox = 0, oy = 0, ow = 0, oh = 0;
        if (!driver->geometry(top, &ox, &oy, &ow, &oh) || ox != fx || oy != fy) {
            ++covered; // the manager put another frame there: nothing to compare
            continue;
        }
        HWND h = mirror_at(cx, cy);
        RECT r{};
        GetWindowRect(h, &r);
        const bool same = winsys_foreign_id(h) == w && title(h) == expected && r.left == fx &&
                          r.top == fy && r.right == fx + fw && r.bottom == fy + fh;
        if (!same && ++wrong <= 10)
            ADD_FAILURE() << "\"" << expected << "\" at (" << fx << ", " << fy << ")-(" << fx + fw
                          << ", " << fy + fh << ") mirrored as X window " << winsys_foreign_id(h)
                          << " \"" << title(h) << "\" at (" << r.left << ", " << r.top << ")-("
                          << r.right << ", " << r.bottom << ")";
    }
    figure("windows mirrored wrong", wrong, "");
    EXPECT_EQ(wrong, 0) << "of " << crowd.windows().size();
    EXPECT_EQ(covered, 0) << "windows that the manager put under another";
}

} // namespace
