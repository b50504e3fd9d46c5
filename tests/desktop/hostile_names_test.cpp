// Other clients' names as a hostile desktop gives them: a title that would
// drive a terminal and is no UTF-8, a class with control bytes, a 64 KiB
// title, no WM_CLASS at all, windows gone before their names are fetched, and
// a window renamed without pause.  demo_host --desktop prints each safely (the
// output checked as bytes, every JSON line parsed), stays responsive and
// keeps its memory.  Each test has an Xvfb of its own.
// GoogleTest before Xlib, whose macros (None, Bool) would rename its names.
#include <gtest/gtest.h>

#include "json.h"
#include "xserver.h"
#include "xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

using xtest::kWaitMs;

// A window of the test's own connection: WM_NAME a plain marker to find it
// by, _NET_WM_NAME and WM_CLASS the bytes given (no WM_CLASS when null).
::Window named_window(Display* dpy, int x, int y, const char* marker, const std::string& title,
                      const std::string* cls) {
    XSetWindowAttributes a{};
    a.background_pixel = WhitePixel(dpy, DefaultScreen(dpy));
    ::Window w = XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, 120, 120, 0, CopyFromParent,
                               InputOutput, CopyFromParent, CWBackPixel, &a);
    XStoreName(dpy, w, marker);
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False),
                    XInternAtom(dpy, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    if (cls)
        XChangeProperty(dpy, w, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(cls->data()),
                        static_cast<int>(cls->size()));
    XSizeHints hints{};
    hints.flags = USPosition;
    hints.x = x;
    hints.y = y;
    XSetWMNormalHints(dpy, w, &hints);
    XMapWindow(dpy, w);
    return w;
}

void rename(Display* dpy, ::Window w, const std::string& title) {
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False),
                    XInternAtom(dpy, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
}

// The peak of a process's resident memory, in KiB.
long peak_kib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// A byte that a terminal takes for a command: a C0 control but the line
// end, DEL, or a C1 control written in UTF-8.
size_t control_at(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F) return i;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return i;
    }
    return std::string::npos;
}

class HostileNames : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(server.start(&why)) << why;
        driver = std::make_unique<xtest::Driver>(server.display());
    }

    void start_demo(const std::vector<std::string>& more) {
        std::vector<std::string> argv{DEMO_HOST, "--desktop", "--json", "--pick", "plain"};
        argv.insert(argv.end(), more.begin(), more.end());
        ASSERT_TRUE(demo.start(argv, {"DISPLAY=" + server.name(), "WINSYS_DRIVER"}));
        std::string line;
        ASSERT_TRUE(demo.read_line(&line, kWaitMs)) << "no output from demo_host";
        ASSERT_EQ(line, "ready");
        ASSERT_NE(driver->wait_mapped("Odometer"), 0u);
    }

    void right_click(int x, int y) {
        driver->move(x, y);
        driver->button(3, true);
        driver->button(3, false);
    }

    // Ends the demo as a user would: everything it printed, and its status.
    std::string end_demo(int* status) {
        driver->sync();
        kill(demo.pid(), SIGTERM);
        *status = demo.wait_exit(kWaitMs);
        std::string out, line;
        while (demo.read_line(&line, kWaitMs)) out += line + "\n";
        return out;
    }

    xvfb::Server server;
    std::unique_ptr<xtest::Driver> driver;
    xvfb::Child demo;
};

const std::string kTitle = "\x1B]2;owned\x07 caf\xC3\xA9 \xFF\xFE \"q\" \\ \xC2\x9B"
                           "1m";
const std::string kClass = std::string("in\x1Bst\0Cl\x01"
                                       "ass\x9B\0",
                                       13);

// The pick line in text and the same pick in JSON, byte for byte: the
// terminal's commands and what is no UTF-8 escaped, the rest as it came.
const char* const kTextTitle =
    "\"\\x1B]2;owned\\x07 caf\xC3\xA9 \\xFF\\xFE \\\"q\\\" \\\\ \\xC2\\x9B1m\"";
const char* const kTextClass = "of class Cl\\x01ass\\x9B,";
const char* const kJsonTitle =
    "\"title\":\"\\u001b]2;owned\\u0007 caf\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD \\\"q\\\" \\\\ "
    "\\u009b1m\"";
const char* const kJsonClass = "\"class\":\"Cl\\u0001ass\xEF\xBF\xBD\"";

class Printed : public HostileNames, public ::testing::WithParamInterface<bool> {};

// One window known from the start (the snapshot) with the hostile names, one
// that comes later (its events) with a 64 KiB title and no WM_CLASS; each
// picked.  With --events every happening is a JSON line too.
TEST_P(Printed, EveryTitleAndClassIsEscapedAndEveryJsonLineParses) {
    const bool events = GetParam();
    Display* dpy = driver->display();
    named_window(dpy, 600, 300, "hostile", kTitle, &kClass);
    ASSERT_NE(driver->wait_mapped("hostile"), 0u);
    start_demo(events ? std::vector<std::string>{"--events"} : std::vector<std::string>{});
    const std::string big = "\x1B[31m" + std::string(64 * 1024, 'x');
    named_window(dpy, 800, 300, "big", big, nullptr);
    ASSERT_NE(driver->wait_mapped("big"), 0u);
    driver->sync();

    right_click(660, 360);
    std::string first, second;
    ASSERT_TRUE(demo.read_line(&first, kWaitMs)) << "no pick of the hostile window";
    right_click(860, 360);
    ASSERT_TRUE(demo.read_line(&second, kWaitMs)) << "no pick of the window with a long title";
    int status = -1;
    const std::string out = first + "\n" + second + "\n" + end_demo(&status);
    EXPECT_EQ(status, 0) << out;

    EXPECT_EQ(control_at(out), std::string::npos) << out;
    size_t json_lines = 0;
    for (size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1) {
        const std::string one = out.substr(at, nl - at);
        if (one.empty() || one[0] != '{') continue;
        ++json_lines;
        EXPECT_TRUE(json::valid(one)) << one;
    }
    EXPECT_EQ(json_lines, events ? 3u : 1u) << out; // the picks, then the summary
    const std::string big_text = "\\x1B[31m" + std::string(58, 'x');
    if (!events) {
        EXPECT_NE(out.find(std::string(kTextTitle) + " " + kTextClass), std::string::npos) << out;
        EXPECT_NE(out.find("\"" + big_text + "\" of class , "), std::string::npos) << out;
    }
    const size_t summary = out.rfind("\n{\"step_reports\"");
    ASSERT_NE(summary, std::string::npos) << out;
    const std::string json = out.substr(summary);
    EXPECT_NE(json.find(std::string(kJsonTitle) + "," + kJsonClass), std::string::npos) << json;
    EXPECT_NE(json.find("\"title\":\"\\u001b[31m" + std::string(58, 'x') + "\",\"class\":\"\""),
              std::string::npos)
        << json;
}

INSTANTIATE_TEST_SUITE_P(TextAndEvents, Printed, ::testing::Values(false, true));

// A window renamed without pause, with windows created and
// destroyed among the renames before their names can be fetched: a pick
// made during it comes through, the last name is the one picked after it,
// the host's memory stays within bounds and it ends as usual.
TEST_F(HostileNames, ARenamingStormAndWindowsGoneAtOnceLeaveTheHostResponsive) {
    Display* dpy = driver->display();
    const ::Window storm = named_window(dpy, 600, 300, "storm", "storm 0", nullptr);
    ASSERT_NE(driver->wait_mapped("storm"), 0u);
    start_demo({});
    const long before = peak_kib(demo.pid());
    ASSERT_GT(before, 0);

    // 100,000 renames a second, ten times what a host is to stand, in
    // batches of 1,000: between two batches the test waits for the pick's
    // line, which the click after the first second brings while the renames
    // go on.
    constexpr int kBatch = 1000, kBeforeClick = 100000;
    constexpr auto kBatchTime = std::chrono::milliseconds(10);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    auto due = std::chrono::steady_clock::now();
    std::string line;
    bool clicked = false, picked = false;
    int renames = 0, gone = 0;
    while (!picked && std::chrono::steady_clock::now() < deadline) {
        for (int i = 0; i < kBatch; ++i)
            rename(dpy, storm, "storm \x1B" + std::to_string(++renames));
        // A window that goes before anyone could ask its names.
        const std::string cls("short\0Lived\0", 12);
        XDestroyWindow(dpy, named_window(dpy, 20, 700, "short", "short-lived", &cls));
        ++gone;
        XSync(dpy, False);
        if (!clicked && renames >= kBeforeClick) {
            right_click(100, 900); // the desktop
            clicked = true;
        }
        due += kBatchTime;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            due - std::chrono::steady_clock::now());
        if (demo.read_line(&line, static_cast<int>(std::max<long>(left.count(), 0)))) {
            ASSERT_TRUE(clicked) << "printed before the click: " << line;
            picked = true;
        }
    }
    ASSERT_TRUE(picked) << renames << " renames and no pick within " << kWaitMs << " ms";
    EXPECT_NE(line.find("\"(desktop)\""), std::string::npos) << line;
    rename(dpy, storm, "storm \x1B last");
    XSync(dpy, False);
    right_click(660, 360);
    ASSERT_TRUE(demo.read_line(&line, kWaitMs)) << "no pick after the storm";
    EXPECT_NE(line.find("\"storm \\x1B last\" of class , "), std::string::npos) << line;

    const long after = peak_kib(demo.pid());
    EXPECT_LT(after - before, 64 * 1024) << renames << " renames, " << gone << " windows gone";
    int status = -1;
    const std::string out = end_demo(&status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("\"picks\":2,"), std::string::npos) << out;
}

} // namespace
