// Hosts on a real display: the plain host on the sdl driver under Xvfb, driven
// with XTest, against the same gestures injected under the headless driver.
// The transcripts are equal line for line and the real window's pixels equal
// the headless desktop's pixel for pixel.
// Google Test first: the X headers define None, which it uses as a name.
#include <gtest/gtest.h>

#include "xvfb.h"

#include <winsys/png.h>
#include <winsys/sim.h>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr int kWait = 20000; // ms: a bound for any one thing to happen on a loaded machine
constexpr int kDesktopWidth = 1024, kDesktopHeight = 768;

struct Case {
    const char* name;
    const char* gestures; // lines of plain_host --inject
};

// Each gesture on its own; the whole sequence of docs/drivers.md is the last case.
const Case kCases[] = {
    {"PressAndReleaseInside", "move 71 81\npress left\nrelease left\n"},
    {"ReleaseOutside", "move 71 81\npress left\nmove 300 500\nrelease left\n"},
    {"GroupDrag", "move 121 81\npress left\nmove 141 91\nmove 161 111\nrelease left\n"},
    {"PickWithShift", "move 480 360\nkey shift down\npress right\nrelease right\nkey shift up\n"},
    {"ReadmeSequence", nullptr},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The folder of this process's scratch files, removed when the tests end.
struct ScratchFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("display_test_" + std::to_string(getpid()));
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

std::string scratch(const std::string& name) {
    static ScratchFolder folder;
    std::filesystem::create_directories(folder.path);
    return (folder.path / name).string();
}

bool is_mark(const std::string& line) {
    return line == "idle";
}

// What the host printed, marks left out, up to the end of its output.
std::vector<std::string> transcript(xvfb::Child& host) {
    std::vector<std::string> lines;
    std::string line;
    while (host.read_line(&line, kWait))
        if (!is_mark(line)) lines.push_back(line);
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

// Sends the gestures through XTest, as a user's hand would make them, with the
// desktop's corner at (x0, y0) on the screen.
void drive(Display* d, const std::string& gestures, int x0, int y0) {
    std::istringstream in(gestures);
    std::string line;
    while (std::getline(in, line)) {
        char what[16] = "", arg[16] = "";
        int x = 0, y = 0;
        if (std::sscanf(line.c_str(), "move %d %d", &x, &y) == 2) {
            XTestFakeMotionEvent(d, DefaultScreen(d), x0 + x, y0 + y, CurrentTime);
        } else if (std::sscanf(line.c_str(), "press %15s", what) == 1 ||
                   std::sscanf(line.c_str(), "release %15s", what) == 1) {
            XTestFakeButtonEvent(d, std::strcmp(what, "right") == 0 ? 3 : 1, line[0] == 'p',
                                 CurrentTime);
        } else if (std::sscanf(line.c_str(), "key %15s %15s", what, arg) == 2) {
            KeySym sym = !std::strcmp(what, "shift")  ? XK_Shift_L
                         : !std::strcmp(what, "ctrl") ? XK_Control_L
                                                      : XK_Alt_L;
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), !std::strcmp(arg, "down"), CurrentTime);
        }
    }
    XFlush(d);
}

// Compares the real window with the headless desktop; on a difference, saves
// what the window showed beside the expected picture.
void expect_same_pixels(Display* d, Window w, const std::string& expected_png,
                        const std::string& name) {
    WsimImage expected = wsim_load_image(expected_png.c_str());
    ASSERT_EQ(expected.width, kDesktopWidth) << expected_png;
    ASSERT_EQ(expected.height, kDesktopHeight);
    XImage* shown = XGetImage(d, w, 0, 0, kDesktopWidth, kDesktopHeight, AllPlanes, ZPixmap);
    ASSERT_NE(shown, nullptr);
    WsimImage actual{kDesktopWidth, kDesktopHeight,
                     new uint32_t[static_cast<size_t>(kDesktopWidth) * kDesktopHeight]};
    int differ = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < kDesktopHeight; ++y)
        for (int x = 0; x < kDesktopWidth; ++x) {
            uint32_t real = static_cast<uint32_t>(XGetPixel(shown, x, y)) & 0xFFFFFFu;
            uint32_t want = expected.pixels[static_cast<size_t>(y) * kDesktopWidth + x];
            actual.pixels[static_cast<size_t>(y) * kDesktopWidth + x] = real;
            if (real != want && differ++ == 0) {
                first_x = x;
                first_y = y;
            }
        }
    XDestroyImage(shown);
    if (differ) {
        std::string saved = scratch(name + "-shown.png");
        wsim_save_image(saved.c_str(), &actual);
        ADD_FAILURE() << differ << " pixels differ, the first at (" << first_x << ", " << first_y
                      << "); the window showed " << saved << ", the headless desktop is "
                      << expected_png;
    }
    wsim_free_image(&actual);
    wsim_free_image(&expected);
}

// The plain host on the sdl driver, on an X server of its own; its window once mapped.
void start_on_sdl(xvfb::Server& x, xvfb::Child& host, Window* w) {
    std::string why;
    ASSERT_TRUE(x.start(&why)) << why;
    Display* d = x.display();
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    ASSERT_TRUE(host.start({PLAIN_HOST, "--marks"},
                           {"WINSYS_DRIVER=sdl", "DISPLAY=" + x.name(),
                            "LSAN_OPTIONS=print_suppressions=0:suppressions=" LSAN_SUPPRESSIONS}));
    *w = xvfb::wait_mapped(d, kWait);
    ASSERT_NE(*w, 0u) << "the host's window never showed";
}

class OnSdl : public ::testing::TestWithParam<Case> {};

TEST_P(OnSdl, SameTranscriptAndPixelsAsHeadless) {
    const Case& c = GetParam();
    std::string gestures = c.gestures ? c.gestures : read_file(PLAIN_GESTURES);
    ASSERT_FALSE(gestures.empty());
    std::string gesture_file = scratch(std::string(c.name) + ".txt");
    std::ofstream(gesture_file) << gestures;
    std::string capture = scratch(std::string(c.name) + "-headless.png");

    // Headless: the gestures injected, the loop ends when the queue is empty.
    xvfb::Child headless;
    ASSERT_TRUE(headless.start({PLAIN_HOST, "--inject", gesture_file, "--capture", capture},
                               {"WINSYS_DRIVER=headless", "DISPLAY"}));
    std::vector<std::string> expected = transcript(headless);
    ASSERT_EQ(headless.wait_exit(kWait), 0) << joined(expected);
    const auto loop_end = std::find(expected.begin(), expected.end(), "loop ended");
    ASSERT_NE(loop_end, expected.end()) << joined(expected);
    const size_t live_lines = static_cast<size_t>(loop_end - expected.begin());

    // The same host on the sdl driver, on a display of its own.
    xvfb::Server x;
    xvfb::Child host;
    Window w = 0;
    ASSERT_NO_FATAL_FAILURE(start_on_sdl(x, host, &w));
    Display* d = x.display();
    int x0 = 0, y0 = 0;
    Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x0, &y0, &child);
    // Keys go to the focus, which is set before any of them is sent.
    XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
    drive(d, gestures, x0, y0);

    // Everything the gestures make, then a mark: by then it has been presented.
    std::vector<std::string> live;
    std::string line;
    while (live.size() < live_lines && host.read_line(&line, kWait))
        if (!is_mark(line)) live.push_back(line);
    ASSERT_EQ(joined(live), joined({expected.begin(), loop_end}));
    do {
        ASSERT_TRUE(host.read_line(&line, kWait)) << "no mark after the last message";
    } while (!is_mark(line));
    expect_same_pixels(d, w, capture, c.name);

    // Closing the window ends the host's loop.
    xvfb::close_window(d, w);
    for (const std::string& rest : transcript(host)) live.push_back(rest);
    EXPECT_EQ(host.wait_exit(kWait), 0);
    EXPECT_EQ(joined(live), joined(expected));
}

INSTANTIATE_TEST_SUITE_P(Gestures, OnSdl, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) {
                             return std::string(p.param.name);
                         });

// A window made half as large shows the whole desktop at half scale, and a
// click in it lands where it shows.
TEST(OnSdlResized, TheDesktopIsScaledToFitAndThePointerMappedBack) {
    xvfb::Server x;
    xvfb::Child host;
    Window w = 0;
    ASSERT_NO_FATAL_FAILURE(start_on_sdl(x, host, &w));
    Display* d = x.display();
    XSelectInput(d, w, StructureNotifyMask);
    XResizeWindow(d, w, kDesktopWidth / 2, kDesktopHeight / 2);
    ASSERT_TRUE(xvfb::wait_event(d, kWait, [&](const XEvent& ev) {
        return ev.type == ConfigureNotify && ev.xconfigure.window == w &&
               ev.xconfigure.width == kDesktopWidth / 2;
    }));
    int x0 = 0, y0 = 0;
    Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x0, &y0, &child);
    // Button 1's centre, (71, 81) on the desktop, shows at (35, 40).
    drive(d, "move 35 40\npress left\nrelease left\n", x0, y0);
    std::vector<std::string> live;
    std::string line;
    while (live.size() < 3 && host.read_line(&line, kWait))
        if (!is_mark(line)) live.push_back(line);
    EXPECT_EQ(joined(live),
              "Host: left down at (29, 21)\nHost: left up at (29, 21)\ncommand 101 code 9999\n");
    do {
        ASSERT_TRUE(host.read_line(&line, kWait));
    } while (!is_mark(line));
    // The desktop's teal at (800, 600) shows at (400, 300).
    XImage* shown = XGetImage(d, w, 400, 300, 1, 1, AllPlanes, ZPixmap);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(XGetPixel(shown, 0, 0) & 0xFFFFFF, 0x008080u);
    XDestroyImage(shown);
    xvfb::close_window(d, w);
    transcript(host);
    EXPECT_EQ(host.wait_exit(kWait), 0);
}

struct Refusal {
    const char* name;
    std::vector<std::string> env;
    const char* says; // part of the message on standard error
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

// Without a display or with a driver that does not exist, a host that did not
// choose one ends at once with status 1 and says why.
class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, ExitsWithAMessage) {
    const Refusal& r = GetParam();
    std::string err = scratch(std::string(r.name) + ".err");
    xvfb::Child host;
    std::vector<std::string> env = r.env;
    ASSERT_TRUE(
        host.start({"/bin/sh", "-c", std::string("exec \"$0\" 2>\"$1\""), PLAIN_HOST, err}, env));
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> out = transcript(host);
    EXPECT_EQ(host.wait_exit(kWait), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(out.empty()) << joined(out);
    EXPECT_NE(read_file(err).find(r.says), std::string::npos) << read_file(err);
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, Refused,
    ::testing::Values(
        Refusal{"NoDisplay",
                {"WINSYS_DRIVER=sdl", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
                "winsys: display driver \"sdl\" cannot run here: no display"},
        Refusal{"InvisibleDisplay",
                {"WINSYS_DRIVER=sdl", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=offscreen"},
                "\"sdl\" cannot run here: no display"},
        Refusal{"UnknownDriver", {"WINSYS_DRIVER=nosuch"}, "unknown display driver \"nosuch\""}),
    [](const ::testing::TestParamInfo<Refusal>& p) { return std::string(p.param.name); });

} // namespace
