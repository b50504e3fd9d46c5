// demo_host --desktop on a real X server: the real pointer measured over every
// client's windows, picks naming other applications' windows, and the drag
// handle moving them.  Each test has an Xvfb of its own.
// GoogleTest before Xlib, whose macros (None, Bool) would rename its names.
#include <gtest/gtest.h>

#include "../demo/measure_rules.h"
#include "files.h"
#include "summary.h"
#include "xserver.h"
#include "xvfb.h"

#include <X11/Xutil.h>

#include <signal.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using xtest::Driver;
using xtest::kWaitMs;
using Program = xvfb::Child;
using summary::parse;
using summary::Summary;

// The middle of the type-6 handle, the sixth 48-pixel button of the bar, from
// the main window's corner: its frame, caption and the bar's margin.
constexpr int kHandleDx = 1 + 10 + 5 * 56 + 24, kHandleDy = 1 + 18 + 10 + 24;
constexpr int kButton1Dx = 1 + 10 + 24; // the first button, of type 1
// Two other applications, away from the demo's windows.
const char* const kLogoGeometry = "200x200+600+300";
constexpr int kLogoX = 600, kLogoY = 300;
const char* const kRightGeometry = "120x120+860+560";

class Desktop : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(server.start(&why)) << why;
        driver = std::make_unique<Driver>(server.display());
    }
    void TearDown() override {
        if (!scratch.empty()) std::filesystem::remove_all(scratch);
    }

    // A program on the test's display; argv[0] is looked up on PATH.
    std::unique_ptr<Program> run(std::vector<std::string> argv) {
        auto child = std::make_unique<Program>();
        std::string path = argv[0][0] == '/' ? argv[0] : xtest::program(argv[0].c_str());
        EXPECT_FALSE(path.empty()) << argv[0] << " is not installed";
        argv[0] = path;
        EXPECT_TRUE(child->start(argv, {"DISPLAY=" + server.name(), "WINSYS_DRIVER"}));
        return child;
    }

    // Starts the manager over the windows already there, and waits until it
    // has framed each: a window mapped while it starts up may be missed.
    void start_manager(std::initializer_list<::Window> windows) {
        char dir[] = "/tmp/wsdesk.XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        scratch = dir;
        manager = run({"openbox", "--config-file", summary::openbox_config(dir)});
        ASSERT_TRUE(driver->wait_manager()) << "openbox did not start";
        for (::Window w : windows) ASSERT_TRUE(driver->wait_framed(w)) << "openbox framed nothing";
    }

    // An x11-apps program at a fixed geometry, once it is mapped.
    ::Window start_app(std::unique_ptr<Program>& slot, std::vector<std::string> argv,
                       const char* title) {
        slot = run(argv);
        ::Window w = driver->wait_mapped(title);
        EXPECT_NE(w, 0u) << title << " did not map";
        return w;
    }

    // The demo in desktop mode, once it says it measures.
    void start_demo(const char* pick, const std::vector<std::string>& more = {}) {
        std::vector<std::string> argv{DEMO_HOST, "--desktop", "--json", "--pick", pick};
        argv.insert(argv.end(), more.begin(), more.end());
        demo = run(argv);
        std::string line;
        ASSERT_TRUE(demo->read_line(&line, kWaitMs)) << "no output from demo_host";
        ASSERT_EQ(line, "ready");
        ASSERT_NE(driver->wait_mapped("Odometer"), 0u);
        main_window = driver->wait_mapped("Demo host");
        ASSERT_NE(main_window, 0u);
        ASSERT_TRUE(driver->origin(main_window, &main_x, &main_y));
    }

    // Ends the demo as a user would and reads its summary.
    Summary end_demo(int* status = nullptr) {
        driver->sync(); // everything driven has been recorded
        kill(demo->pid(), SIGTERM);
        return finish_demo(status);
    }

    // Waits for the demo to end and reads what it printed.
    Summary finish_demo(int* status) {
        int rc = demo->wait_exit(kWaitMs);
        if (status) *status = rc;
        output.clear();
        std::string line;
        while (demo->read_line(&line, kWaitMs)) output += line + "\n";
        return parse(output);
    }

    // A right click with `modifier` held (nullptr: none).
    void right_click(int x, int y, const char* modifier) {
        driver->move(x, y);
        if (modifier) driver->key(modifier, true);
        driver->button(3, true);
        driver->button(3, false);
        if (modifier) driver->key(modifier, false);
    }

    xvfb::Server server;
    std::unique_ptr<Driver> driver;
    std::unique_ptr<Program> manager, logo, other, demo;
    std::string scratch, output;
    ::Window main_window = 0;
    int main_x = 0, main_y = 0; // where the demo's main window stands
};

// A window of the test's own connection that takes pointer motion itself.
::Window motion_eater(Display* dpy, int x, int y, int size) {
    XSetWindowAttributes a{};
    a.event_mask = PointerMotionMask | ButtonPressMask;
    a.background_pixel = WhitePixel(dpy, DefaultScreen(dpy));
    ::Window w = XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, size, size, 0, CopyFromParent,
                               InputOutput, CopyFromParent, CWEventMask | CWBackPixel, &a);
    XStoreName(dpy, w, "eater");
    XSizeHints hints{};
    hints.flags = USPosition;
    hints.x = x;
    hints.y = y;
    XSetWMNormalHints(dpy, w, &hints);
    XMapWindow(dpy, w);
    return w;
}

TEST_F(Desktop, MeasuresEveryStepOverTheRootOtherClientsAndAWindowThatTakesMotion) {
    start_app(logo, {"xlogo", "-geometry", kLogoGeometry}, "xlogo");
    motion_eater(driver->display(), 100, 400, 150);
    ASSERT_NE(driver->wait_mapped("eater"), 0u);
    start_demo("none");

    // Absolute XTest moves, relative ones and warps, over the root (500, 600),
    // the logo (650, 350) and the window that eats motion (150, 450); one move
    // goes to where the pointer already is.
    rules::Meter meter;
    int x = 0, y = 0;
    auto moved = [&](int nx, int ny) {
        x = nx;
        y = ny;
        meter.move(x, y);
    };
    driver->move(500, 600), moved(500, 600);
    driver->move(650, 350), moved(650, 350);
    driver->move_by(17, 9), moved(x + 17, y + 9);
    driver->warp(150, 450), moved(150, 450);
    driver->move_by(-30, 11), moved(x - 30, y + 11);
    driver->move(123, 470), moved(123, 470);
    driver->move(123, 470), moved(123, 470); // a zero step: nothing to repeat below
    driver->button(1, true), meter.button();
    driver->button(1, false), meter.button();
    driver->warp(520, 620), moved(520, 620);
    driver->move(700, 420), moved(700, 420);
    driver->move_by(40, -3), moved(x + 40, y - 3);

    Summary s = end_demo();
    ASSERT_TRUE(s.found) << output;
    EXPECT_EQ(s.step_sum, meter.sum);
    EXPECT_EQ(s.step_reports, static_cast<long long>(meter.reports));
    EXPECT_GT(meter.sum, 0);
    EXPECT_EQ(s.unmeasured, 0) << output;
    EXPECT_NE(output.find("\nunmeasured             0\n"), std::string::npos) << output;
}

struct PickCase {
    const char* mode;
    const char* modifier; // the key the mode wants held; nullptr for plain
    const char* wrong;    // a key that spoils it
    bool manager;
};

void PrintTo(const PickCase& c, std::ostream* os) {
    *os << c.mode << (c.manager ? " under a window manager" : "");
}

class Picks : public Desktop, public ::testing::WithParamInterface<PickCase> {};

// The right click with the mode's key names the logo; one with another key
// held, or over the other application with the wrong key, names nothing.  The
// click lands on the logo's widget, a child window of the application's own:
// the pick names the application's window.
TEST_P(Picks, NameTheApplicationWindowClickedWithTheModesKey) {
    const PickCase& c = GetParam();
    ::Window logo_window = start_app(logo, {"xlogo", "-geometry", kLogoGeometry}, "xlogo");
    ::Window clock = start_app(other, {"xclock", "-geometry", kRightGeometry}, "xclock");
    if (c.manager) start_manager({logo_window, clock});
    start_demo(c.mode);
    int lx = 0, ly = 0, lw = 0, lh = 0, cx = 0, cy = 0, cw = 0, ch = 0;
    ASSERT_TRUE(driver->geometry(logo_window, &lx, &ly, &lw, &lh));
    ASSERT_TRUE(driver->geometry(clock, &cx, &cy, &cw, &ch));

    right_click(cx + cw / 2, cy + ch / 2, c.wrong); // the clock, with the wrong key
    right_click(lx + lw / 2, ly + lh / 2, c.modifier);
    Summary s = end_demo();
    ASSERT_TRUE(s.found) << output;
    ASSERT_EQ(s.picks, 1) << output;
    ASSERT_EQ(s.picked.size(), 1u);
    const Summary::Pick& p = s.picked[0];
    EXPECT_EQ(p.window, logo_window);
    EXPECT_EQ(p.cls, "XLogo");
    EXPECT_EQ(p.title, "xlogo");
    EXPECT_EQ(p.point[0], lx + lw / 2);
    EXPECT_EQ(p.point[1], ly + lh / 2);
    // Its rectangle is the frame's under a manager, the window's own without.
    EXPECT_EQ(p.rect[0], lx);
    EXPECT_EQ(p.rect[1], ly);
    EXPECT_EQ(p.rect[2], lx + lw);
    EXPECT_EQ(p.rect[3], ly + lh);
}

INSTANTIATE_TEST_SUITE_P(Modes, Picks,
                         ::testing::Values(PickCase{"plain", nullptr, "Shift_L", false},
                                           PickCase{"shift", "Shift_L", nullptr, false},
                                           PickCase{"ctrl", "Control_L", "Shift_L", false},
                                           PickCase{"alt", "Alt_L", "Control_L", false},
                                           PickCase{"plain", nullptr, "Control_L", true},
                                           PickCase{"shift", "Shift_L", nullptr, true},
                                           PickCase{"ctrl", "Control_L", nullptr, true},
                                           PickCase{"alt", "Alt_L", "Shift_L", true}));

// A shaped window is picked only where it has pixels: a click in its
// rectangle but outside its shape picks what is under it, here the desktop.
TEST_F(Desktop, APickOnAShapedWindowNamesWhatIsUnderTheClick) {
    ::Window logo_window =
        start_app(logo, {"xlogo", "-shape", "-geometry", kLogoGeometry}, "xlogo");
    Display* dpy = driver->display();
    int lx = 0, ly = 0, lw = 0, lh = 0;
    ASSERT_TRUE(driver->geometry(logo_window, &lx, &ly, &lw, &lh));
    // The server tells which points of the rectangle the shape leaves out.
    auto under = [&](int x, int y) {
        ::Window child = 0;
        int dx = 0, dy = 0;
        XTranslateCoordinates(dpy, DefaultRootWindow(dpy), DefaultRootWindow(dpy), x, y, &dx, &dy,
                              &child);
        return child;
    };
    int out_x = -1, out_y = -1, in_x = -1, in_y = -1;
    for (int y = ly + 4; y < ly + lh - 4; y += 8)
        for (int x = lx + 4; x < lx + lw - 4; x += 8) {
            if (under(x, y) == None && out_x < 0) out_x = x, out_y = y;
            if (under(x, y) == logo_window && in_x < 0) in_x = x, in_y = y;
        }
    ASSERT_GE(out_x, 0) << "the shape covers the whole rectangle";
    ASSERT_GE(in_x, 0) << "the shape covers nothing";
    start_demo("plain");
    right_click(out_x, out_y, nullptr);
    std::string line;
    ASSERT_TRUE(demo->read_line(&line, kWaitMs)); // the first pick, seen before the next click
    right_click(in_x, in_y, nullptr);
    const bool second = demo->read_line(&line, kWaitMs);
    Summary s = end_demo();
    ASSERT_TRUE(second) << output;
    ASSERT_TRUE(s.found) << output;
    ASSERT_EQ(s.picked.size(), 2u) << output;
    EXPECT_EQ(s.picked[0].window, 0u);
    EXPECT_EQ(s.picked[0].title, "(desktop)");
    EXPECT_EQ(s.picked[1].window, logo_window);
    EXPECT_EQ(s.picked[1].cls, "XLogo");
}

// The handle drags the bar, its satellites and every window picked before.
class Drag : public Desktop, public ::testing::WithParamInterface<bool> {};

TEST_P(Drag, TheHandleMovesAPickedApplicationWindowWithTheBar) {
    ::Window logo_window = start_app(logo, {"xlogo", "-geometry", kLogoGeometry}, "xlogo");
    if (GetParam()) start_manager({logo_window});
    start_demo("shift");
    int lx = 0, ly = 0, lw = 0, lh = 0;
    ASSERT_TRUE(driver->geometry(logo_window, &lx, &ly, &lw, &lh));
    int ix = 0, iy = 0;
    ASSERT_TRUE(xtest::xwininfo_corner(server.name(), logo_window, &ix, &iy));
    right_click(lx + 50, ly + 50, "Shift_L");

    const int hx = main_x + kHandleDx, hy = main_y + kHandleDy;
    driver->move(hx, hy);
    driver->button(1, true);
    for (int i = 1; i <= 6; ++i) driver->move(hx + 7 * i, hy + 5 * i);
    driver->button(1, false);
    EXPECT_TRUE(driver->wait_at(logo_window, lx + 42, ly + 30));
    EXPECT_TRUE(driver->wait_origin(main_window, main_x + 42, main_y + 30));
    int mx = 0, my = 0;
    // As xwininfo tells it, the logo went exactly as far as the handle.
    ASSERT_TRUE(xtest::xwininfo_corner(server.name(), logo_window, &mx, &my));
    EXPECT_EQ(mx - ix, 42);
    EXPECT_EQ(my - iy, 30);
    int nw = 0, nh = 0;
    ASSERT_TRUE(driver->geometry(logo_window, &mx, &my, &nw, &nh));
    EXPECT_EQ(nw, lw); // no drift of a frame's size either
    EXPECT_EQ(nh, lh);
    Summary s = end_demo();
    ASSERT_TRUE(s.found) << output;
    EXPECT_EQ(s.picks, 1);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutManager, Drag, ::testing::Values(false, true));

// The other application quits while the handle drags its window: the drag
// goes on with the rest of the group and the demo ends as usual.
TEST_F(Desktop, AWindowDestroyedDuringTheDragLeavesTheGroupAndTheDragGoesOn) {
    ::Window logo_window = start_app(logo, {"xlogo", "-geometry", kLogoGeometry}, "xlogo");
    start_demo("shift");
    right_click(kLogoX + 50, kLogoY + 50, "Shift_L");
    const int hx = main_x + kHandleDx, hy = main_y + kHandleDy;
    driver->move(hx, hy);
    driver->button(1, true);
    driver->move(hx + 10, hy + 10);
    EXPECT_TRUE(driver->wait_at(logo_window, kLogoX + 10, kLogoY + 10));
    logo.reset(); // SIGTERM, and waits for it
    ASSERT_TRUE(driver->wait_gone("xlogo"));
    driver->move(hx + 30, hy + 20);
    driver->button(1, false);
    EXPECT_TRUE(driver->wait_origin(main_window, main_x + 30, main_y + 20));
    int status = -1;
    Summary s = end_demo(&status);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(s.found) << output;
    EXPECT_EQ(s.picks, 1);
}

// Keys typed while the pointer is over another client's window (with the
// focus following it there) make no message: no step report repeats for them.
TEST_F(Desktop, KeysTypedIntoAnotherClientNeverReachTheHook) {
    ::Window logo_window = start_app(logo, {"xlogo", "-geometry", kLogoGeometry}, "xlogo");
    start_demo("none");
    rules::Meter meter;
    driver->move(kLogoX + 20, kLogoY + 20), meter.move(kLogoX + 20, kLogoY + 20);
    driver->move(kLogoX + 53, kLogoY + 61), meter.move(kLogoX + 53, kLogoY + 61);
    XSetInputFocus(driver->display(), logo_window, RevertToPointerRoot, CurrentTime);
    driver->type_text("secret");
    driver->key("Shift_L", true);
    driver->key("Return", true);
    driver->key("Return", false);
    driver->key("Shift_L", false);
    Summary s = end_demo();
    ASSERT_TRUE(s.found) << output;
    EXPECT_EQ(s.step_reports, static_cast<long long>(meter.reports));
    EXPECT_EQ(s.step_sum, meter.sum);
    EXPECT_EQ(output.find("secret"), std::string::npos);
}

// Closing the bar's window ends the demo, which still prints its summary.
TEST_F(Desktop, ClosingItsWindowEndsTheDemoWithItsSummary) {
    start_demo("plain");
    ::Window main = driver->find("Demo host");
    ASSERT_NE(main, 0u);
    xvfb::close_window(driver->display(), main);
    driver->sync();
    int status = -1;
    EXPECT_TRUE(finish_demo(&status).found) << output;
    EXPECT_EQ(status, 0);
}

// One line of --events, read field by field.
struct Happening {
    std::string line, event, title, cls;
    long long t = -1, length = -1;
    unsigned long long x_window = 0;
    int point[2] = {-1, -1};
};

// The happenings the demo printed after ready, which come before its summary
// and are each one JSON object; `rest` gets the lines from the summary on.
std::vector<Happening> happenings(const std::string& output, std::vector<std::string>* rest) {
    std::vector<Happening> out;
    size_t at = 0;
    for (size_t nl; (nl = output.find('\n', at)) != std::string::npos; at = nl + 1) {
        const std::string line = output.substr(at, nl - at);
        if (!rest->empty() || line.rfind("{\"event\":", 0) != 0) {
            rest->push_back(line);
            continue;
        }
        Happening h;
        h.line = line;
        h.event = summary::string_after(line, "event", 0);
        h.t = summary::number_after(line, "t");
        h.length = summary::number_after(line, "length");
        h.title = summary::string_after(line, "title", 0);
        h.cls = summary::string_after(line, "class", 0);
        long long x_window = summary::number_after(line, "x_window");
        h.x_window = x_window > 0 ? static_cast<unsigned long long>(x_window) : 0;
        summary::ints_after(line, "point", 0, h.point, 2);
        out.push_back(h);
    }
    return out;
}

// What a driven session should print as it goes, worked out by the rules.
struct Expected {
    rules::Meter meter;
    double exact = 0;
    // "step 36 (520, 530)", "capture", "release"; picks apart, as they follow
    // the release at the host's pace: only the steps before each are known.
    std::vector<std::string> events;
    std::vector<size_t> picks_after;

    void step() {
        if (meter.last != 0)
            events.push_back("step " + std::to_string(meter.last) + " (" + std::to_string(meter.x) +
                             ", " + std::to_string(meter.y) + ")");
    }
    void move(int x, int y) {
        if (meter.sampled) exact += std::hypot(x - meter.x, y - meter.y);
        meter.move(x, y);
        step();
    }
    void button() {
        meter.button();
        step();
    }
};

std::string told(const Happening& h) {
    if (h.event != "step") return h.event;
    return "step " + std::to_string(h.length) + " (" + std::to_string(h.point[0]) + ", " +
           std::to_string(h.point[1]) + ")";
}

// The density display_dpi works out for the test's screen.
double screen_dpi(Display* dpy) {
    const int screen = DefaultScreen(dpy);
    return DisplayWidth(dpy, screen) * 25.4 / DisplayWidthMM(dpy, screen);
}

class Session : public Desktop, public ::testing::WithParamInterface<bool> {};

// --events prints each step, pick, capture and release as it happens; the
// summary carries every figure of the replay's; the session's recording,
// replayed without a display, measures the same.
TEST_P(Session, PrintsEachHappeningAndItsRecordingReplaysToTheSameFigures) {
    ::Window logo_window = start_app(logo, {"xlogo", "-geometry", kLogoGeometry}, "xlogo");
    if (GetParam()) start_manager({logo_window});
    files::ScratchDir dir;
    const std::string recording = dir.path("session.csv");
    start_demo("shift", {"--events", "--record", recording});
    int lx = 0, ly = 0, lw = 0, lh = 0;
    ASSERT_TRUE(driver->geometry(logo_window, &lx, &ly, &lw, &lh));

    Expected want;
    auto move = [&](int x, int y) {
        driver->move(x, y);
        want.move(x, y);
    };
    auto button = [&](int b, bool down) {
        driver->button(b, down);
        want.button();
    };
    move(500, 600);
    move(650, 350);
    move(713, 391);
    const int px = lx + lw / 2, py = ly + lh / 2; // the logo, Shift-right-clicked
    move(px, py);
    driver->key("Shift_L", true);
    button(3, true);
    button(3, false);
    want.picks_after.push_back(want.events.size());
    driver->key("Shift_L", false);
    const int bx = main_x + kButton1Dx, by = main_y + kHandleDy; // a press on the bar's button
    move(bx - 40, by + 25);
    move(bx, by);
    button(1, true);
    want.events.push_back("capture");
    move(bx + 3, by + 2);
    button(1, false);
    want.events.push_back("release");
    move(300, 700);

    Summary s = end_demo();
    std::vector<std::string> rest;
    const std::vector<Happening> got = happenings(output, &rest);
    std::vector<std::string> seen;
    std::vector<size_t> picks_after;
    long long t = 0;
    for (const Happening& h : got) {
        if (h.event == "pick")
            picks_after.push_back(seen.size());
        else
            seen.push_back(told(h));
        EXPECT_EQ(h.line.back(), '}') << h.line;
        EXPECT_GE(h.t, t) << "times since ready, in order: " << h.line;
        t = h.t;
        if (h.event == "pick") {
            EXPECT_EQ(h.x_window, logo_window) << h.line;
            EXPECT_EQ(h.title, "xlogo");
            EXPECT_EQ(h.cls, "XLogo");
            EXPECT_EQ(h.point[0], px);
            EXPECT_EQ(h.point[1], py);
        } else if (h.event == "capture" || h.event == "release") {
            EXPECT_EQ(h.title, "Demo host") << h.line;
            EXPECT_EQ(h.cls, "DemoMain") << h.line;
        }
    }
    EXPECT_EQ(seen, want.events) << output;
    ASSERT_EQ(picks_after.size(), 1u) << output;
    EXPECT_GE(picks_after[0], want.picks_after[0]) << output;

    // Then the summary, in the replay's words, its JSON object last.
    ASSERT_TRUE(s.found) << output;
    ASSERT_EQ(rest.size(), 6u) << output;
    EXPECT_EQ(rest[0].rfind("step reports", 0), 0u) << output;
    EXPECT_EQ(rest[2].rfind("exact path", 0), 0u) << output;
    EXPECT_EQ(rest[4], "unmeasured             0") << output;
    EXPECT_EQ(rest[5], s.json);
    for (const char* key : {"step_reports", "step_sum", "step_sum_cm", "exact_sum", "exact_sum_cm",
                            "dpi", "picks", "picked", "unmeasured"})
        EXPECT_NE(s.json.find(std::string("\"") + key + "\":"), std::string::npos) << key;
    EXPECT_EQ(s.step_reports, static_cast<long long>(want.meter.reports));
    EXPECT_EQ(s.step_sum, want.meter.sum);
    EXPECT_NEAR(s.exact_sum, want.exact, 1e-9);
    const double dpi = screen_dpi(driver->display());
    EXPECT_EQ(s.dpi, dpi);
    EXPECT_NEAR(s.step_sum_cm, s.step_sum * 2.54 / dpi, 1e-3);
    EXPECT_NEAR(s.exact_sum_cm, s.exact_sum * 2.54 / dpi, 1e-3);
    ASSERT_EQ(s.picks, 1);
    ASSERT_EQ(s.picked.size(), 1u);
    EXPECT_EQ(s.picked[0].window, logo_window);

    // The recording carries the density, and replays anywhere to the same figures.
    const std::string text = files::read(recording);
    ASSERT_EQ(text.rfind("# dpi: ", 0), 0u) << text;
    EXPECT_EQ(std::strtod(text.c_str() + 7, nullptr), dpi) << text;
    Program replay;
    ASSERT_TRUE(replay.start({DEMO_HOST, "--replay", recording, "--pick", "shift", "--json"},
                             {"DISPLAY", "WINSYS_DRIVER"}));
    std::string replayed, line;
    while (replay.read_line(&line, kWaitMs)) replayed += line + "\n";
    EXPECT_EQ(replay.wait_exit(kWaitMs), 0) << replayed;
    Summary r = parse(replayed);
    ASSERT_TRUE(r.found) << replayed;
    EXPECT_EQ(r.step_reports, s.step_reports) << text;
    EXPECT_EQ(r.step_sum, s.step_sum) << text;
    EXPECT_EQ(r.exact_sum, s.exact_sum) << text;
    EXPECT_EQ(r.dpi, s.dpi);
    EXPECT_EQ(r.step_sum_cm, s.step_sum_cm);
    EXPECT_EQ(r.picks, s.picks) << text;
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutManager, Session, ::testing::Values(false, true));

// A recording that cannot be started ends the demo before it measures, saying
// where and why, with nothing shown.
TEST_F(Desktop, ARecordingThatCannotBeWrittenIsRefusedBeforeReady) {
    files::ScratchDir dir;
    const std::string cases[][2] = {
        {"/nonexistent/dir/session.csv", "No such file or directory"},
        {dir.path(""), "Is a directory"},
    };
    for (const auto& [path, reason] : cases) {
        // Standard error joins the output, in order.
        demo =
            run({"/bin/sh", "-c", "exec \"$0\" --desktop --record \"$1\" 2>&1", DEMO_HOST, path});
        std::string all, line;
        while (demo->read_line(&line, kWaitMs)) all += line + "\n";
        EXPECT_EQ(demo->wait_exit(kWaitMs), 1) << all;
        EXPECT_EQ(all, "demo_host: cannot write the recording " + path + ": " + reason + "\n");
        EXPECT_EQ(driver->find("Demo host"), 0u);
    }
}

} // namespace
