// The Win16 examples as a user runs them: built through the installed package,
// started with the entry's environment, observed through their exit status,
// what they print, the picture a script writes and the real X server's pixels.
#include <gtest/gtest.h>

#include "xserver.h"
#include "picture.h"
#include "xvfb.h"

#include <winsys/png.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr int kWait = 20000;
constexpr const char* kCompilers[] = {"gcc", "clang"};
constexpr const char* kHelloTitle = "Hello, old world";
constexpr const char* kHelloText = "Centred in the window";
// The system font's cell, 8 x 16, and hello's window as it creates it.
constexpr int kCellW = 8, kCellH = 16;
constexpr int kWinX = 40, kWinY = 30, kWinW = 400, kWinH = 200;

std::string program(const char* cc, const char* name) {
    return std::string(WIN16_PROGRAMS) + "/" + cc + "/" + name;
}

struct Outcome {
    int status = -1;
    std::vector<std::string> lines; // standard output and error, merged
    std::string all() const {
        std::string s;
        for (const auto& l : lines) s += l + "\n";
        return s;
    }
    int count(const std::string& part) const {
        int n = 0;
        for (const auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
};

Outcome run(const std::string& path, const std::vector<std::string>& args,
            const std::vector<std::string>& env) {
    std::string command = "exec \"" + path + "\"";
    for (const auto& a : args) command += " " + a;
    xvfb::Child child;
    Outcome r;
    if (!child.start({"/bin/sh", "-c", command + " 2>&1"}, env)) return r;
    std::string line;
    while (child.read_line(&line, kWait)) r.lines.push_back(line);
    r.status = child.wait_exit(kWait);
    return r;
}

std::string scratch(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("win16_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
    return (dir / name).string();
}

std::string write_file(const std::string& name, const std::string& text) {
    std::string path = scratch(name);
    std::ofstream(path) << text;
    return path;
}

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // right, bottom exclusive
    bool empty() const { return right < 0; }
    void add(int x, int y) {
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
    }
};

// Where the text's ink must lie: a line of the font's cells centred in the
// client area, computed from the text's length and the client rectangle.
Box expected_ink(const Box& client, const char* text) {
    const int w = static_cast<int>(std::strlen(text)) * kCellW;
    Box b;
    b.left = client.left + (client.right - client.left - w) / 2;
    b.top = client.top + (client.bottom - client.top - kCellH) / 2;
    b.right = b.left + w;
    b.bottom = b.top + kCellH;
    return b;
}

// Within the window's rectangle (x0, y0, w, h) of a picture read by `pixel`:
// the client area is what lies below the caption and inside the frame; the ink
// is every pixel of it that is not the white background.  "" when the ink lies
// where it should, else what is wrong.
std::string centring_fault(const std::function<uint32_t(int, int)>& pixel, int x0, int y0, int w,
                           int h) {
    int caption_bottom = -1;
    for (int y = y0; y < y0 + h; ++y)
        if (pixel(x0 + w / 2, y) == WSIM_CAPTION_RGB) caption_bottom = y + 1;
    if (caption_bottom < 0) return "no caption bar";
    Box client, ink;
    for (int y = caption_bottom; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (pixel(x, y) != WSIM_FRAME_RGB) client.add(x, y);
    if (client.empty()) return "no client area";
    for (int y = client.top; y < client.bottom; ++y)
        for (int x = client.left; x < client.right; ++x)
            if (pixel(x, y) != 0xFFFFFFu) ink.add(x, y);
    if (ink.empty()) return "no text in the client area";
    const Box want = expected_ink(client, kHelloText);
    // Inside the centred line, and the first and last characters have ink.
    const bool inside = ink.left >= want.left && ink.right <= want.right && ink.top >= want.top &&
                        ink.bottom <= want.bottom;
    const bool whole = ink.left < want.left + kCellW && ink.right > want.right - kCellW;
    if (inside && whole) return "";
    char text[160];
    std::snprintf(text, sizeof text, "ink (%d, %d)-(%d, %d), expected within (%d, %d)-(%d, %d)",
                  ink.left, ink.top, ink.right, ink.bottom, want.left, want.top, want.right,
                  want.bottom);
    return text;
}

TEST(Win16Hello, HeadlessScriptWritesTheTextCentredInTheClientArea) {
    for (const char* cc : kCompilers) {
        SCOPED_TRACE(cc);
        const std::string picture = scratch(std::string("hello-") + cc + ".png");
        const std::string script =
            write_file("hello.script", "# the picture, then the end: WM_CLOSE to the window\n"
                                       "wait 10\nscreenshot " +
                                           picture + "\n");
        Outcome r = run(program(cc, "hello"), {},
                        {"WINSYS_DRIVER=headless", "WINSYS_SCRIPT=" + script, "DISPLAY"});
        EXPECT_EQ(r.status, 0) << r.all();
        EXPECT_EQ(r.count("winsys: driver headless"), 1) << r.all();
        WsimImage image = wsim_load_image(picture.c_str());
        ASSERT_GT(image.width, kWinX + kWinW) << picture;
        EXPECT_EQ(centring_fault(
                      [&](int x, int y) {
                          return image.pixels[static_cast<size_t>(y) * image.width + x] & 0xFFFFFFu;
                      },
                      kWinX, kWinY, kWinW, kWinH),
                  "")
            << picture;
        wsim_free_image(&image);
    }
}

// Waits until `drawn` holds for what the server shows of w, woken by the
// window's damage events; false after kWait.  Damage is cleared before each
// look, so drawing that comes after it always wakes the wait.
bool wait_drawn(Display* d, Window w, const std::function<bool()>& drawn) {
    int event_base = 0, error_base = 0;
    if (!XDamageQueryExtension(d, &event_base, &error_base)) return false;
    Damage damage = XDamageCreate(d, w, XDamageReportNonEmpty);
    bool done = false;
    for (;;) {
        XDamageSubtract(d, damage, None, None);
        if ((done = drawn())) break;
        if (!xvfb::wait_event(
                d, kWait, [&](const XEvent& e) { return e.type == event_base + XDamageNotify; }))
            break;
    }
    XDamageDestroy(d, damage);
    return done;
}

// The pixel at (x, y) of window w as the server shows it; 0xFFFFFFFF when
// it cannot be read.
uint32_t pixel_of(Display* d, Window w, int x, int y) {
    XImage* image = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFFu;
    const auto v = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return v;
}

// An Xvfb of the test's own with an XTest driver on it, and the programs run
// there.  Its steps assert, so call them through ASSERT_NO_FATAL_FAILURE.
struct OnX {
    xvfb::Server server;
    Display* d = nullptr;
    std::optional<xtest::Driver> driver;
    xvfb::Child app; // the program of start(name, title)
    Window w = 0;    // its window

    void start_server() {
        std::string why;
        ASSERT_TRUE(server.start(&why)) << why;
        d = server.display();
        driver.emplace(d);
    }
    // Runs argv in `child` with DISPLAY set to the server and `env`, and
    // waits until the window titled `title` (unless null) is mapped.
    void run(xvfb::Child& child, const std::vector<std::string>& argv, std::vector<std::string> env,
             const char* title = nullptr, Window* shown = nullptr) {
        env.insert(env.begin(), "DISPLAY=" + server.name());
        ASSERT_TRUE(child.start(argv, env)) << argv[0];
        if (!title) return;
        *shown = driver->wait_mapped(title);
        ASSERT_NE(*shown, 0u) << "no window titled " << title;
    }
    // The server, then the example `name` built by gcc, the entry left to choose
    // its driver and no script unless `env` says otherwise.
    void start(const char* name, const char* title,
               std::vector<std::string> env = {"WINSYS_DRIVER", "WINSYS_SCRIPT"}) {
        ASSERT_NO_FATAL_FAILURE(start_server());
        ASSERT_NO_FATAL_FAILURE(run(app, {program("gcc", name)}, std::move(env), title, &w));
    }
};

// The entry chooses x11 by itself when DISPLAY answers; the text is read back
// from the server, waiting on damage events of the window.
TEST(Win16Hello, OnTheXServerTheTextIsCentredAndClosingEndsTheProgram) {
    OnX on;
    ASSERT_NO_FATAL_FAILURE(on.start("hello", kHelloTitle));
    Display* d = on.d;
    const Window w = on.w;
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, w, &a));
    auto fault = [&] {
        XImage* image = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width),
                                  static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
        if (!image) return std::string("no image");
        std::string f = centring_fault(
            [&](int x, int y) { return static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu; },
            0, 0, a.width, a.height);
        XDestroyImage(image);
        return f;
    };
    std::string last;
    wait_drawn(d, w, [&] { return (last = fault()).empty(); });
    EXPECT_EQ(last, "");
    xvfb::close_window(d, w);
    EXPECT_EQ(on.app.wait_exit(kWait), 0);
}

// A server that takes the connection and never answers (a stopped one): the
// entry gives up after its second and runs headless.
TEST(Win16Entry, ADisplayThatDoesNotAnswerMeansHeadless) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(fd, 4), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const int port = ntohs(addr.sin_port);
    ASSERT_GT(port, 6000);
    const std::string display = "127.0.0.1:" + std::to_string(port - 6000);
    Outcome r = run(program("gcc", "bad_input"), {}, {"DISPLAY=" + display, "WINSYS_DRIVER"});
    close(fd);
    EXPECT_EQ(r.status, 3) << r.all();
    EXPECT_EQ(r.count("winsys: driver headless (DISPLAY " + display + " did not answer"), 1)
        << r.all();
}

struct BadRun {
    const char* name;
    std::vector<std::string> env; // the script's path is appended to WINSYS_SCRIPT=
    const char* script;           // null: none written
    int status;
    const char* says;
};

TEST(Win16Entry, BadEnvironmentEndsWithAClearMessageAndAFailingStatus) {
    const BadRun cases[] = {
        {"unknown driver", {"WINSYS_DRIVER=nosuch"}, nullptr, 1, "WINSYS_DRIVER=nosuch: "},
        {"missing script",
         {"WINSYS_DRIVER=headless", "WINSYS_SCRIPT=/nonexistent/win16.script"},
         nullptr,
         2,
         "WINSYS_SCRIPT=/nonexistent/win16.script: No such file or directory"},
        {"unknown command",
         {"WINSYS_DRIVER=headless"},
         "# fine\nmove 1 2\njump 3\n",
         2,
         "line 3: unknown command \"jump\""},
        {"bad number", {"WINSYS_DRIVER=headless"}, "wait soon\n", 2, "line 1: wait takes"},
        {"bad button", {"WINSYS_DRIVER=headless"}, "\npress middle\n", 2, "line 2: press takes"},
        {"bad character", {"WINSYS_DRIVER=headless"}, "char ab\n", 2, "line 1: char takes"},
        {"bad timer periods",
         {"WINSYS_DRIVER=headless", "WINSYS_TIMERS=fast"},
         nullptr,
         2,
         "WINSYS_TIMERS=fast: ms or ticks"},
        {"bad timer limit",
         {"WINSYS_DRIVER=headless", "WINSYS_TIMER_LIMIT=-1"},
         nullptr,
         2,
         "WINSYS_TIMER_LIMIT=-1: a whole number"},
        {"picture not written",
         {"WINSYS_DRIVER=headless"},
         "screenshot /nonexistent/dir/x.png\n",
         1,
         "line 1: cannot write /nonexistent/dir/x.png"},
    };
    for (const BadRun& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> env = c.env;
        env.push_back("DISPLAY");
        if (c.script) env.push_back("WINSYS_SCRIPT=" + write_file("bad.script", c.script));
        Outcome r = run(program("clang", "bad_input"), {}, env);
        EXPECT_EQ(r.status, c.status) << r.all();
        EXPECT_EQ(r.count(c.says), 1) << r.all();
    }
}

// What the old system answered: no window for an unregistered class, 0 from
// every call on a destroyed window, the failure value of a call not provided
// yet with one line about it however often it is called; and the arguments.
TEST(Win16Entry, BadInputGetsTheOldAnswersAndTheCommandLineArrives) {
    for (const char* cc : kCompilers) {
        SCOPED_TRACE(cc);
        Outcome r = run(program(cc, "bad_input"), {"one", "two", "three"},
                        {"WINSYS_DRIVER=headless", "WINSYS_SCRIPT", "DISPLAY"});
        EXPECT_EQ(r.status, 3) << r.all();
        EXPECT_EQ(r.count("unregistered class: 0"), 1) << r.all();
        EXPECT_EQ(r.count("destroyed: IsWindow 0, ShowWindow 0, SendMessage 0, GetWindowText 0"), 1)
            << r.all();
        EXPECT_EQ(r.count("KillTimer of an unknown id 0, SetTimer without a window: two ids "
                          "differ, each killed 1 1, again 0"),
                  1)
            << r.all();
        EXPECT_EQ(r.count("SetCaretPos without a caret: at 0,0"), 1) << r.all();
        EXPECT_EQ(r.count("OpenClipboard 0, MessageBox of a destroyed owner 0"), 1) << r.all();
        EXPECT_EQ(r.count("winsys: OpenClipboard is not provided yet"), 1) << r.all();
        EXPECT_EQ(r.count("LoadCursor of an unknown id 0, ShowCursor -1 -2 -1 0"), 1) << r.all();
        // Nothing of the screen to confine to: free, the whole screen.
        EXPECT_EQ(r.count("ClipCursor of an empty rectangle: (0, 0)-(1024, 768), of one off the "
                          "screen: (0, 0)-(1024, 768)"),
                  1)
            << r.all();
        EXPECT_EQ(r.count("command line: [one two three] previous 0 show 1"), 1) << r.all();
    }
}

// What old code keeps in a LONG holds: each case of the program prints one
// line, and the program answers the number that failed.
TEST(Win16Longs, AddressesAndProceduresKeptInALongHold) {
    const char* cases[] = {
        "CREATESTRUCT read through a LONG",
        "static buffer",
        "stack buffer",
        "global block locked",
        "global block",
        "malloc'd buffer allocated",
        "malloc'd buffer",
        "WM_GETTEXT into a buffer passed as a LONG",
        "answer with garbage in the upper half",
        "the class's procedure as a LONG",
        "the window's procedure as a LONG",
        "subclassing answers the old procedure",
        "the new procedure is the window's",
        "a message the new procedure passes on",
        "the new procedure saw it",
        "a message the new procedure answers itself",
        "the old procedure back",
        "DefWindowProc set through a LONG",
        "a procedure of the window system's own fits a LONG",
        "set as another window's, it is the same LONG",
        "called through CallWindowProc, it answers",
        "called directly, it answers",
        "the class's procedure replaced through a LONG",
        "a window made afterwards has it",
        "a window procedure answering -1 in 32 bits refuses WM_CREATE",
    };
    for (const char* cc : kCompilers) {
        SCOPED_TRACE(cc);
        Outcome r =
            run(program(cc, "longs"), {}, {"WINSYS_DRIVER=headless", "WINSYS_SCRIPT", "DISPLAY"});
        EXPECT_EQ(r.status, 0) << r.all();
        for (const char* c : cases) EXPECT_EQ(r.count(std::string(c) + ": ok"), 1) << c;
        EXPECT_EQ(r.count("FAILED"), 0) << r.all();
        EXPECT_EQ(r.count("above 2 GB"), 0) << r.all();
    }
}

// A hook's answer counts by its low 32 bits: 0 with garbage above passes the
// click on, 1 with garbage above discards it.
TEST(Win16Longs, AHookAnswerIsItsLow32Bits) {
    const std::string script = write_file("hook.script", "click left 50 50\nclick left 60 60\n");
    for (const char* cc : kCompilers) {
        SCOPED_TRACE(cc);
        Outcome r = run(program(cc, "hook"), {},
                        {"WINSYS_DRIVER=headless", "WINSYS_SCRIPT=" + script, "DISPLAY"});
        EXPECT_EQ(r.status, 0) << r.all();
        EXPECT_EQ(r.count("hook downs 2, hook saw the window 2, window downs 1"), 1) << r.all();
    }
}

// grid and lines make their window at (40, 30), 400 x 300, with a sizing border
// of 4 and a caption bar of 18, as docs/win16.md gives the frame: the client
// area starts at (44, 52) and is 392 x 274, less 17 for a vertical scroll bar.
constexpr int kClientX = 44, kClientY = 52, kClientW = 392, kClientH = 274, kScroll = 17;

// Runs a program under a script that ends with a screenshot; the picture's path.
std::string scripted_picture(const char* cc, const char* name, const std::string& commands) {
    const std::string picture = scratch(std::string(name) + "-" + cc + ".png");
    const std::string script =
        write_file(std::string(name) + ".script", commands + "screenshot " + picture + "\n");
    Outcome r = run(program(cc, name), {},
                    {"WINSYS_DRIVER=headless", "WINSYS_SCRIPT=" + script, "DISPLAY"});
    EXPECT_EQ(r.status, 0) << r.all();
    return picture;
}

// Sixteen cells of (392 / 4) x (274 / 4), sized in WM_SIZE: a click marks the
// cell under it black inside a grey frame, a second click clears it.
TEST(Win16Grid, HeadlessClicksMarkTheCellsTheyHit) {
    const int cw = kClientW / 4, ch = kClientH / 4;
    auto centre = [&](int col, int row) {
        return std::to_string(kClientX + col * cw + cw / 2) + " " +
               std::to_string(kClientY + row * ch + ch / 2);
    };
    const std::string commands = "click left " + centre(0, 0) + "\nwait 600\nclick left " +
                                 centre(2, 1) + "\nwait 600\nclick left " + centre(3, 3) +
                                 "\nwait 600\nclick left " + centre(3, 3) + "\nwait 600\n";
    for (const char* cc : kCompilers) {
        SCOPED_TRACE(cc);
        Picture p(scripted_picture(cc, "grid", commands));
        ASSERT_GT(p.image.width, kClientX + kClientW);
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) {
                const bool marked = (col == 0 && row == 0) || (col == 2 && row == 1);
                const int x = kClientX + col * cw, y = kClientY + row * ch;
                EXPECT_EQ(p.at(x + cw / 2, y + ch / 2), marked ? 0x000000u : 0xFFFFFFu)
                    << col << ", " << row;
                EXPECT_EQ(p.at(x, y + ch / 2), 0x808080u) << col << ", " << row; // the frame
                EXPECT_EQ(p.at(x + 2, y + 2), 0xFFFFFFu) << col << ", " << row;  // the margin
            }
    }
}

// Fifty lines of 16 pixels, a page of 274 / 16 = 17; line n carries a bar
// 3 n pixels long at 10 characters in.  The first visible line follows the bar.
TEST(Win16Lines, HeadlessScrollBarMovesTheListByLinesPagesAndTheThumb) {
    const int bar_x = kClientX + kClientW - kScroll + kScroll / 2;
    const int down_y = kClientY + kClientH - kScroll / 2;
    const std::string down =
        "click left " + std::to_string(bar_x) + " " + std::to_string(down_y) + "\nwait 600\n";
    const std::string page = "click left " + std::to_string(bar_x) + " " +
                             std::to_string(kClientY + kClientH - 3 * kScroll) + "\nwait 600\n";
    // The thumb, at the top of its track, dragged past the bottom.
    const std::string thumb_y = std::to_string(kClientY + kScroll + kScroll / 2);
    const std::string drag = "press left " + std::to_string(bar_x) + " " + thumb_y + "\nmove " +
                             std::to_string(bar_x) + " " + std::to_string(down_y - 40) +
                             "\nrelease left " + std::to_string(bar_x) + " " +
                             std::to_string(down_y) + "\nwait 600\n";
    struct Case {
        const char* what;
        std::string commands;
        int first; // the line at the top
    };
    const Case cases[] = {
        {"three lines and a page", down + down + down + page, 3 + kClientH / 16},
        {"the thumb to the end", drag, 50 - kClientH / 16},
    };
    for (const char* cc : kCompilers)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(cc) + ": " + c.what);
            Picture p(scripted_picture(cc, "lines", c.commands));
            ASSERT_GT(p.image.width, kClientX + kClientW);
            for (int row = 0; row < kClientH / 16; ++row) {
                const int y = kClientY + row * 16 + 8, x0 = kClientX + 10 * kCellW;
                int length = 0;
                while (p.at(x0 + length, y) == 0x000000u) ++length;
                EXPECT_EQ(length, 3 * (c.first + row)) << "row " << row;
            }
        }
}

// The message trace of a scripted session: the same bytes from run to run and
// from either compiler, every parameter by name and no address anywhere.  In
// the lines looked for, @ stands for a window handle and * for anything.
bool has_line(const Outcome& r, const std::string& pattern) {
    std::string re;
    for (char c : pattern) {
        if (c == '@')
            re += "0x[0-9A-F]{4}";
        else if (c == '*')
            re += ".*";
        else if (std::strchr(".^$|()[]{}+?\\", c))
            re += std::string("\\") + c;
        else
            re += c;
    }
    const std::regex line(re);
    for (const auto& l : r.lines)
        if (std::regex_match(l, line)) return true;
    return false;
}

TEST(Win16Lines, TheMessageTraceOfAScriptedSessionIsStableAndReadsByName) {
    const std::string bar_x = std::to_string(kClientX + kClientW - kScroll + kScroll / 2);
    const std::string up_y = std::to_string(kClientY + kScroll / 2);
    const std::string thumb_y = std::to_string(kClientY + kScroll + kScroll / 2);
    const std::string down_y = std::to_string(kClientY + kClientH - kScroll / 2);
    // The thumb to the end, a line and a page back, a shifted click and a key,
    // then the caption's minimize box.
    const std::string script = write_file(
        "trace.script", "press left " + bar_x + " " + thumb_y + "\nmove " + bar_x + " 200\n" +
                            "release left " + bar_x + " " + down_y + "\nwait 600\n" +
                            "click left " + bar_x + " " + up_y + "\nwait 600\n" + "click left " +
                            bar_x + " " + std::to_string(kClientY + 3 * kScroll) + "\nwait 600\n" +
                            "key shift down\nclick left 100 100\nkey shift up\n" +
                            "key a down\nkey a up\nwait 600\nclick left 407 40\nwait 600\n");
    auto traced = [&](const char* cc, const char* setting) {
        return run(program(cc, "lines"), {},
                   {"WINSYS_DRIVER=headless", "WINSYS_SCRIPT=" + script, "DISPLAY",
                    std::string("WINSYS_TRACE=") + setting});
    };
    const Outcome all = traced("gcc", "all");
    ASSERT_EQ(all.status, 0) << all.all();
    EXPECT_EQ(traced("gcc", "all").all(), all.all());
    EXPECT_EQ(traced("clang", "all").all(), all.all());
    const char* kLines[] = {
        "0 msg @ NumberedLines WM_CREATE CREATESTRUCT{class=\"NumberedLines\" "
        "title=\"Numbered lines\" at=(40, 30) size=400x300 style=WS_OVERLAPPEDWINDOW|WS_VSCROLL "
        "parent=0x0000} -> 0",
        "0 msg @ NumberedLines WM_NCCALCSIZE valid=FALSE rect=(44, 52)-(419, 326) -> 0",
        "0 msg @ NumberedLines WM_SIZE type=SIZENORMAL size=375x274 -> 0",
        "0 msg @ NumberedLines WM_ACTIVATE state=WA_ACTIVE other=0x0000 minimized=FALSE -> 0",
        "0 input @ NumberedLines WM_NCLBUTTONDOWN hit=HTVSCROLL at=(427, 77)",
        "0 capture 0x0000 - WM_CAPTURECHANGED to=@",
        "0 msg @ NumberedLines WM_VSCROLL code=SB_THUMBTRACK pos=33 control=0x0000 -> 0",
        "0 msg @ NumberedLines WM_VSCROLL code=SB_THUMBPOSITION pos=33 control=0x0000 -> 0",
        "0 capture @ NumberedLines WM_CAPTURECHANGED to=0x0000",
        "600 msg @ NumberedLines WM_VSCROLL code=SB_LINEUP pos=0 control=0x0000 -> 0",
        "1200 msg @ NumberedLines WM_VSCROLL code=SB_PAGEUP pos=0 control=0x0000 -> 0",
        "1800 input @ NumberedLines WM_KEYDOWN key=VK_SHIFT repeat=1 scan=0x2A",
        "1800 input @ NumberedLines WM_LBUTTONDOWN keys=MK_LBUTTON|MK_SHIFT at=(56, 48)",
        "1800 input @ NumberedLines WM_KEYUP key='A' repeat=1 scan=0x1E was-down up",
        "2400 input @ NumberedLines WM_NCLBUTTONDOWN hit=HTMINBUTTON at=(407, 40)",
        "2400 msg @ NumberedLines WM_SIZE type=SIZEICONIC size=*",
        "2400 msg @ NumberedLines WM_ACTIVATE state=WA_INACTIVE other=0x0000 minimized=TRUE -> 0",
        "2400 msg @ NumberedLines WM_SYSCOMMAND command=SC_MINIMIZE at=(407, 40) -> 0",
        "3000 msg @ NumberedLines WM_CLOSE [posted]",
        "3000 msg @ NumberedLines WM_NCDESTROY -> 0",
    };
    for (const char* line : kLines) EXPECT_TRUE(has_line(all, line)) << line << "\n" << all.all();
    // No address: nothing in hexadecimal longer than a handle.
    EXPECT_FALSE(std::regex_search(all.all(), std::regex("0x[0-9A-Fa-f]{5,}"))) << all.all();

    // A channel turned off leaves exactly its lines out; other programs'
    // windows are never part of all (and there are none headless).
    Outcome expected;
    for (const auto& l : all.lines)
        if (l.find(" input ") == std::string::npos) expected.lines.push_back(l);
    EXPECT_EQ(traced("gcc", "all,-input").all(), expected.all());
    EXPECT_EQ(traced("gcc", "all,foreign").all(), all.all());
}

// On the X server, a click through XTest marks the cell under it: read back
// from the server, inside the window, where the frame's figures put the cell.
TEST(Win16Grid, OnTheXServerAClickMarksTheCellUnderIt) {
    OnX on;
    ASSERT_NO_FATAL_FAILURE(on.start("grid", "Marked cells"));
    Display* d = on.d;
    xtest::Driver& driver = *on.driver;
    const Window w = on.w;
    int x = 0, y = 0;
    ASSERT_TRUE(driver.origin(w, &x, &y));
    const int cw = kClientW / 4, ch = kClientH / 4;
    // The cell (1, 2), in the window's own coordinates.
    const int cx = kClientX - 40 + cw + cw / 2, cy = kClientY - 30 + 2 * ch + ch / 2;
    auto pixel = [&](int px, int py) { return pixel_of(d, w, px, py); };
    auto wait_for = [&](uint32_t rgb) {
        return wait_drawn(d, w, [&] { return pixel(cx, cy) == rgb; });
    };
    EXPECT_TRUE(wait_for(0xFFFFFFu));
    driver.move(x + cx, y + cy);
    driver.button(1, true);
    driver.button(1, false);
    driver.sync();
    EXPECT_TRUE(wait_for(0x000000u));
    EXPECT_EQ(pixel(cx + cw, cy), 0xFFFFFFu); // its neighbour stays clear
    EXPECT_EQ(pixel(cx - cw / 2, cy), 0x808080u);
}

// flip's window at (40, 30), 300 x 200: its client area starts at (44, 52).
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;
constexpr int kFlipX = 44 + 100, kFlipY = 52 + 60;

// On the old system's clock a second is 19 ticks, 1043.575 ms: the first flip
// comes at 1044 and the next at 2088; in milliseconds at 1000 and 2000.
TEST(Win16Flip, HeadlessTheColourFlipsOnTheTimersSecond) {
    struct Case {
        const char* periods;
        int first, second;
    };
    const Case cases[] = {{"ticks", 1044, 2088}, {"ms", 1000, 2000}};
    for (const char* cc : kCompilers)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(cc) + ", " + c.periods);
            const std::string a = scratch("flip-a.png"), b = scratch("flip-b.png"),
                              d = scratch("flip-c.png");
            const std::string script = write_file(
                "flip.script", "wait " + std::to_string(c.first - 1) + "\nscreenshot " + a +
                                   "\nwait 1\nscreenshot " + b + "\nwait " +
                                   std::to_string(c.second - c.first) + "\nscreenshot " + d + "\n");
            Outcome r = run(program(cc, "flip"), {},
                            {"WINSYS_DRIVER=headless", "WINSYS_SCRIPT=" + script, "DISPLAY",
                             std::string("WINSYS_TIMERS=") + c.periods});
            EXPECT_EQ(r.status, 0) << r.all();
            EXPECT_EQ(r.count("flip 1 at " + std::to_string(c.first)), 1) << r.all();
            EXPECT_EQ(r.count("flip 2 at " + std::to_string(c.second)), 1) << r.all();
            EXPECT_EQ(r.count("flip "), 2) << r.all();
            EXPECT_EQ(Picture(a).at(kFlipX, kFlipY), kRed);
            EXPECT_EQ(Picture(b).at(kFlipX, kFlipY), kBlue);
            EXPECT_EQ(Picture(d).at(kFlipX, kFlipY), kRed);
        }
}

// No timer left: the program says so (in a message box) and gives up.
TEST(Win16Flip, WithNoTimerLeftItGivesUp) {
    Outcome r = run(program("gcc", "flip"), {},
                    {"WINSYS_DRIVER=headless", "WINSYS_SCRIPT", "DISPLAY", "WINSYS_TIMER_LIMIT=0"});
    EXPECT_EQ(r.status, 2) << r.all();
    EXPECT_EQ(r.count("no timer"), 1) << r.all();
    EXPECT_EQ(r.count("flip "), 0) << r.all();
}

// On the X server the colours come at the timer's pace: read from the server,
// woken by the window's damage, and by the program's own clock flip n never
// before n times 19 ticks (1043.575 ms) after the timer was set.
TEST(Win16Flip, OnTheXServerTheColoursAlternateAtTheTimersPace) {
    OnX on;
    ASSERT_NO_FATAL_FAILURE(
        on.start("flip", "Flipping colours",
                 {"WINSYS_DRIVER", "WINSYS_SCRIPT", "WINSYS_TIMERS", "WINSYS_TIMER_LIMIT"}));
    Display* d = on.d;
    const Window w = on.w;
    auto pixel = [&] { return pixel_of(d, w, kFlipX - 40, kFlipY - 30); };
    for (uint32_t want : {kRed, kBlue, kRed, kBlue})
        ASSERT_TRUE(wait_drawn(d, w, [&] { return pixel() == want; })) << std::hex << want;
    xvfb::close_window(d, w);
    long set = -1;
    std::vector<long> times;
    std::string line;
    while (on.app.read_line(&line, kWait)) {
        long n = 0, at = 0;
        if (std::sscanf(line.c_str(), "flip %ld at %ld", &n, &at) == 2) times.push_back(at);
        std::sscanf(line.c_str(), "timer set at %ld", &set);
    }
    EXPECT_EQ(on.app.wait_exit(kWait), 0);
    ASSERT_GE(set, 0);
    ASSERT_GE(times.size(), 3u); // red, then blue, red and blue
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_GE(times[i], set + (static_cast<long>(i + 1) * 1043575 + 999) / 1000) << i;
}

// editor's window at (40, 30): its client area starts at (44, 52); the line
// starts 8 pixels in, the caret 2 pixels wide and a cell high after the text.
TEST(Win16Editor, HeadlessCharactersGoInWhereTheCaretStands) {
    const std::string commands = "char a\nchar b\nchar c\nkey left down\nkey left up\nchar X\n"
                                 "char 0x0D\nchar d\nchar e\nchar f\nchar 0x08\n"
                                 "key home down\nkey home up\nkey end down\nkey end up\n";
    for (const char* cc : kCompilers) {
        SCOPED_TRACE(cc);
        const std::string picture = scratch(std::string("editor-") + cc + ".png");
        const std::string script =
            write_file("editor.script", commands + "screenshot " + picture + "\n");
        Outcome r = run(program(cc, "editor"), {},
                        {"WINSYS_DRIVER=headless", "WINSYS_SCRIPT=" + script, "DISPLAY"});
        EXPECT_EQ(r.status, 0) << r.all();
        EXPECT_EQ(r.count("line: [abXc]"), 1) << r.all();
        EXPECT_EQ(r.count("text: [de]"), 1) << r.all();
        Picture p(picture);
        ASSERT_GT(p.image.width, 44 + 8 + 3 * kCellW);
        const int caret_x = 44 + 8 + 2 * kCellW, top = 52 + 8;
        for (int y = top; y < top + kCellH; ++y) {
            EXPECT_EQ(p.at(caret_x, y), 0x000000u) << y;
            EXPECT_EQ(p.at(caret_x + 1, y), 0x000000u) << y;
            EXPECT_EQ(p.at(caret_x + 2, y), 0xFFFFFFu) << y;
        }
        EXPECT_EQ(p.at(caret_x, top + kCellH), 0xFFFFFFu);
        int ink = 0; // the two characters' glyphs
        for (int y = top; y < top + kCellH; ++y)
            for (int x = 44 + 8; x < caret_x; ++x) ink += p.at(x, y) == 0x000000u;
        EXPECT_GT(ink, 10);
    }
}

// On the X server, clicks through XTest on the scroll bar's arrow and page
// area move the list: the bars of the lines read back from the server.
TEST(Win16Lines, OnTheXServerTheScrollBarMovesTheList) {
    OnX on;
    ASSERT_NO_FATAL_FAILURE(on.start("lines", "Numbered lines"));
    Display* d = on.d;
    xtest::Driver& driver = *on.driver;
    const Window w = on.w;
    int x = 0, y = 0;
    ASSERT_TRUE(driver.origin(w, &x, &y));
    // The top line's bar, in the window's own coordinates: 3 pixels for each line above it.
    const int bar_x = kClientX - 40 + 10 * kCellW, bar_y = kClientY - 30 + 8;
    auto top_line = [&]() {
        XImage* image = XGetImage(d, w, bar_x, bar_y, 200, 1, AllPlanes, ZPixmap);
        if (!image) return -1;
        int length = 0;
        while (length < 200 && (XGetPixel(image, length, 0) & 0xFFFFFFu) == 0) ++length;
        XDestroyImage(image);
        return length % 3 == 0 ? length / 3 : -1;
    };
    auto shows = [&](int first) { return wait_drawn(d, w, [&] { return top_line() == first; }); };
    const int arrow_x = x + kClientX - 40 + kClientW - kScroll / 2;
    auto click = [&](int screen_y) {
        driver.move(arrow_x, screen_y);
        driver.button(1, true);
        driver.button(1, false);
        driver.sync();
    };
    const int down_y = y + kClientY - 30 + kClientH - kScroll / 2;
    const int page_y = y + kClientY - 30 + kClientH - 3 * kScroll;
    const int up_y = y + kClientY - 30 + kScroll / 2;
    EXPECT_TRUE(shows(0));
    for (int i = 1; i <= 3; ++i) {
        click(down_y);
        EXPECT_TRUE(shows(i)) << "after " << i << " clicks on the down arrow";
    }
    click(page_y);
    EXPECT_TRUE(shows(3 + kClientH / 16)) << "a page down";
    click(up_y);
    EXPECT_TRUE(shows(2 + kClientH / 16)) << "a line up";
}

} // namespace

namespace {

// The key and character messages of the keys program, one a line, as a script
// types them headless: the message-order tables, with and without Alt.
TEST(Win16Keys, HeadlessMessageOrderWithAndWithoutAlt) {
    struct Case {
        const char* what;
        const char* script;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a shifted letter",
         "key shift down\nkey h down\nkey h up\nkey shift up\n",
         {"WM_KEYDOWN 10 002A0001 shift 1", "WM_KEYDOWN 48 00230001 shift 1",
          "WM_CHAR 48 00230001 shift 1", "WM_KEYUP 48 C0230001 shift 1",
          "WM_KEYUP 10 C02A0001 shift 0"}},
        {"a letter with Alt",
         "key alt down\nkey x down\nkey x up\nkey alt up\n",
         {"WM_SYSKEYDOWN 12 20380001 shift 0", "WM_SYSKEYDOWN 58 202D0001 shift 0",
          "WM_SYSCHAR 78 202D0001 shift 0", "WM_SYSKEYUP 58 E02D0001 shift 0",
          "WM_SYSKEYUP 12 C0380001 shift 0"}},
        {"Enter held, repeating",
         "key return down\nkey return down\nkey return up\n",
         {"WM_KEYDOWN 0D 001C0001 shift 0", "WM_CHAR 0D 001C0001 shift 0",
          "WM_KEYDOWN 0D 401C0001 shift 0", "WM_CHAR 0D 401C0001 shift 0",
          "WM_KEYUP 0D C01C0001 shift 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string script =
            write_file("keys.script", std::string(c.script) + "key q down\n");
        Outcome r = run(program("gcc", "keys"), {},
                        {"WINSYS_DRIVER=headless", "WINSYS_SCRIPT=" + script, "DISPLAY"});
        EXPECT_EQ(r.status, 0) << r.all();
        std::vector<std::string> lines;
        for (const auto& l : r.lines)
            if (l.rfind("WM_", 0) == 0) lines.push_back(l);
        std::vector<std::string> want = c.lines;
        want.push_back("WM_KEYDOWN 51 00100001 shift 0");
        want.push_back("WM_CHAR 71 00100001 shift 0");
        EXPECT_EQ(lines, want) << r.all();
    }
}

// A key code of 0 or 255 names no key: the script refuses it with its line.
TEST(Win16Keys, AScriptKeyOfZeroOr255IsRefused) {
    for (const char* code : {"255", "0x00", "0xFF"}) {
        const std::string script =
            write_file("bad-key.script", std::string("wait 1\nkey ") + code + " down\n");
        Outcome r = run(program("gcc", "keys"), {},
                        {"WINSYS_DRIVER=headless", "WINSYS_SCRIPT=" + script, "DISPLAY"});
        EXPECT_EQ(r.status, 2) << code << "\n" << r.all();
        EXPECT_EQ(r.count("line 2: key takes a key"), 1) << r.all();
    }
}

// The arrow keys walk the grid from its first cell; Space and Enter toggle the
// cell walked to, as a click does; an arrow at the edge goes nowhere.
TEST(Win16Grid, HeadlessArrowKeysWalkAndSpaceOrEnterMarks) {
    auto press = [](const char* key) {
        return std::string("key ") + key + " down\nkey " + key + " up\n";
    };
    const std::string commands = press("right") + press("right") + press("down") + press("return") +
                                 press("left") + press("left") + press("left") + press("space") +
                                 press("up") + press("up") + press("space") + press("return");
    const int cw = kClientW / 4, ch = kClientH / 4;
    for (const char* cc : kCompilers) {
        SCOPED_TRACE(cc);
        Picture p(scripted_picture(cc, "grid", commands));
        ASSERT_GT(p.image.width, kClientX + kClientW);
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) {
                const bool marked = (col == 2 && row == 1) || (col == 0 && row == 1);
                EXPECT_EQ(p.at(kClientX + col * cw + cw / 2, kClientY + row * ch + ch / 2),
                          marked ? 0x000000u : 0xFFFFFFu)
                    << col << ", " << row;
            }
    }
}

// Waits until `w` holds the server's input focus.
bool wait_focused(Display* d, Window w) {
    XWindowAttributes a{};
    XGetWindowAttributes(d, w, &a);
    XSelectInput(d, w, a.your_event_mask | FocusChangeMask);
    auto focused = [&] {
        Window f = 0;
        int revert = 0;
        XGetInputFocus(d, &f, &revert);
        return f == w;
    };
    return focused() || xvfb::wait_event(d, kWait, [&](const XEvent&) { return focused(); });
}

Outcome xdotool(const std::string& display, const std::vector<std::string>& args) {
    return run(xtest::program("xdotool"), args, {"DISPLAY=" + display});
}

struct Pointer {
    int x = -1, y = -1;
};
Pointer pointer_on(Display* d, Window w) {
    Window root = 0, child = 0;
    int rx = 0, ry = 0;
    Pointer p;
    unsigned mask = 0;
    XQueryPointer(d, w, &root, &child, &rx, &ry, &p.x, &p.y, &mask);
    return p;
}

// The grid on a real display, through either driver: xdotool types into the
// focused window; the cell walked to turns black, and the pointer stands in
// its middle, read back from the server.
void keys_walk_the_grid(const char* driver_name, const char* title, bool focus_it) {
    OnX on;
    ASSERT_NO_FATAL_FAILURE(
        on.start("grid", title, {std::string("WINSYS_DRIVER=") + driver_name, "WINSYS_SCRIPT"}));
    Display* d = on.d;
    const Window w = on.w;
    if (focus_it) XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
    ASSERT_TRUE(wait_focused(d, w));
    // Where the board's client area starts in w: w is the board itself on
    // x11, the whole desktop on sdl.
    const bool whole_desktop = std::string(driver_name) == "sdl";
    const int ox = whole_desktop ? kClientX : kClientX - 40,
              oy = whole_desktop ? kClientY : kClientY - 30;
    const int cw = kClientW / 4, ch = kClientH / 4;
    const int cx = ox + 2 * cw + cw / 2, cy = oy + ch + ch / 2; // the cell (2, 1)
    auto pixel = [&](int px, int py) { return pixel_of(d, w, px, py); };
    EXPECT_TRUE(wait_drawn(d, w, [&] { return pixel(cx, cy) == 0xFFFFFFu; }));
    Outcome typed = xdotool(on.server.name(), {"key", "Right", "Right", "Down", "Return"});
    ASSERT_EQ(typed.status, 0) << typed.all();
    EXPECT_TRUE(wait_drawn(d, w, [&] { return pixel(cx, cy) == 0x000000u; }));
    EXPECT_EQ(pixel(cx - cw, cy), 0xFFFFFFu);
    const Pointer p = pointer_on(d, w);
    EXPECT_EQ(p.x, cx);
    EXPECT_EQ(p.y, cy);
    // Space comes as text (on sdl, its text input event), Enter above as the key itself.
    ASSERT_EQ(xdotool(on.server.name(), {"key", "Left", "space"}).status, 0);
    EXPECT_TRUE(wait_drawn(d, w, [&] { return pixel(cx - cw, cy) == 0x000000u; }));
    EXPECT_EQ(pixel(cx, cy), 0x000000u);
    if (whole_desktop) return; // sdl has no bell: it flashes an unfocused window
    // Up twice from the second row: the second goes past the edge and rings the bell.
    int xkb_event = 0, xkb_error = 0, major = XkbMajorVersion, minor = XkbMinorVersion, op = 0;
    ASSERT_TRUE(XkbQueryExtension(d, &op, &xkb_event, &xkb_error, &major, &minor));
    XkbSelectEvents(d, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    XSync(d, False);
    ASSERT_EQ(xdotool(on.server.name(), {"key", "Up", "Up"}).status, 0);
    EXPECT_TRUE(xvfb::wait_event(d, kWait, [&](const XEvent& e) {
        return e.type == xkb_event &&
               reinterpret_cast<const XkbAnyEvent&>(e).xkb_type == XkbBellNotify;
    }));
    const Pointer top = pointer_on(d, w);
    EXPECT_EQ(top.x, cx - cw);
    EXPECT_EQ(top.y, cy - ch);
}

TEST(Win16Grid, OnTheXServerKeysWalkThePointerAndMark) {
    keys_walk_the_grid("x11", "Marked cells", false);
}

TEST(Win16Grid, OnSdlUnderXvfbKeysWalkThePointerAndMark) {
    keys_walk_the_grid("sdl", "grid", true);
}

// The line editor on a real display, through either driver: what xdotool
// types becomes the old keys and characters, Enter ends the line and
// Backspace takes the last character back.
TEST(Win16Editor, OnTheXServerTypedKeysEditTheLineThroughEitherDriver) {
    for (const char* driver_name : {"x11", "sdl"}) {
        SCOPED_TRACE(driver_name);
        const bool whole_desktop = std::string(driver_name) == "sdl";
        OnX on;
        ASSERT_NO_FATAL_FAILURE(
            on.start("editor", whole_desktop ? "editor" : "Line editor",
                     {std::string("WINSYS_DRIVER=") + driver_name, "WINSYS_SCRIPT"}));
        Display* d = on.d;
        const Window w = on.w;
        if (whole_desktop) XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
        ASSERT_TRUE(wait_focused(d, w));
        ASSERT_EQ(xdotool(on.server.name(), {"type", "--delay", "1", "abc"}).status, 0);
        ASSERT_EQ(xdotool(on.server.name(), {"key", "Left", "X", "Return"}).status, 0);
        std::string line;
        ASSERT_TRUE(on.app.read_line(&line, kWait));
        EXPECT_EQ(line, "line: [abXc]");
        ASSERT_EQ(xdotool(on.server.name(), {"type", "--delay", "1", "def"}).status, 0);
        ASSERT_EQ(xdotool(on.server.name(), {"key", "BackSpace", "Return"}).status, 0);
        ASSERT_TRUE(on.app.read_line(&line, kWait));
        EXPECT_EQ(line, "line: [de]");
    }
}

// With the focus in another client's window, what is typed there reaches
// neither the host's window, nor its hook, nor its message trace; typed into
// the host's own window, it does.
TEST(Win16Keys, OnTheXServerKeysTypedIntoAnotherClientReachNothing) {
    OnX on;
    ASSERT_NO_FATAL_FAILURE(on.start_server());
    Display* d = on.d;
    xtest::Driver& driver = *on.driver;
    Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 400, 300, 200, 100, 0, 0, 0);
    XStoreName(d, other, "Another client");
    XSelectInput(d, other, KeyPressMask);
    XMapWindow(d, other);
    ASSERT_NE(driver.wait_mapped("Another client"), 0u);
    Window host = 0;
    ASSERT_NO_FATAL_FAILURE(on.run(
        on.app, {"/bin/sh", "-c", "exec \"" + program("gcc", "keys") + "\" 2>&1"},
        {"WINSYS_DRIVER=x11", "WINSYS_SCRIPT", "WINSYS_TRACE=input,msg,hook"}, "Keys", &host));
    ASSERT_TRUE(wait_focused(d, host));
    XSetInputFocus(d, other, RevertToPointerRoot, CurrentTime);
    ASSERT_TRUE(wait_focused(d, other));
    ASSERT_EQ(xdotool(on.server.name(), {"type", "secret"}).status, 0);
    ASSERT_EQ(xdotool(on.server.name(), {"key", "shift+x", "ctrl+c", "alt+s"}).status, 0);
    // The other client got them: the keys were typed, and there.
    int presses = 0;
    xvfb::wait_event(d, kWait, [&](const XEvent& e) {
        return e.type == KeyPress && e.xkey.window == other && ++presses == 9;
    });
    EXPECT_EQ(presses, 9);
    XSetInputFocus(d, host, RevertToPointerRoot, CurrentTime);
    ASSERT_TRUE(wait_focused(d, host));
    ASSERT_EQ(xdotool(on.server.name(), {"type", "q"}).status, 0);
    std::vector<std::string> lines;
    std::string line;
    while (on.app.read_line(&line, kWait)) lines.push_back(line);
    EXPECT_EQ(on.app.wait_exit(kWait), 0);
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    // Trace lines: "<ms> <channel> <hwnd> <class> <message> <parameters> ...".
    // Only the q's press and character appear, as input retrieved and
    // messages posted; the hook is never called.
    int traced = 0;
    for (const auto& l : lines) {
        std::istringstream words(l);
        std::string ms, channel, hwnd, cls, message, parameter;
        words >> ms >> channel >> hwnd >> cls >> message >> parameter;
        EXPECT_NE(channel, "hook") << l;
        const bool keyish = message.rfind("WM_KEY", 0) == 0 || message.rfind("WM_CHAR", 0) == 0 ||
                            message.rfind("WM_SYSKEY", 0) == 0 || message == "WM_SYSCHAR";
        if ((channel == "input" || channel == "msg") && keyish) {
            ++traced;
            EXPECT_TRUE(parameter == "key='Q'" || parameter == "char='q'") << l;
        }
    }
    EXPECT_GE(traced, 2) << all;
    const std::vector<std::string> program_lines{"WM_KEYDOWN 51 00100001 shift 0",
                                                 "WM_CHAR 71 00100001 shift 0"};
    std::vector<std::string> got;
    for (const auto& l : lines)
        if (l.rfind("WM_", 0) == 0) got.push_back(l);
    EXPECT_EQ(got, program_lines) << all;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "hook calls 0"), 1) << all;
}

// ---- Cursors and the message box.

// The lines of the output that start with one of the words, in order.
std::vector<std::string> lines_of(const Outcome& r, const std::vector<std::string>& starts) {
    std::vector<std::string> out;
    for (const auto& l : r.lines)
        for (const auto& s : starts)
            if (l.rfind(s, 0) == 0) out.push_back(l);
    return out;
}

// cursors makes its window at (40, 30), 400 x 300: the client area as for grid.
TEST(Win16Cursors, HeadlessTheCrossTheHourglassAndTheHeldPointer) {
    std::string moves;
    for (int i = 0; i < 8; ++i) moves += "move " + std::to_string(210 + i) + " 210\n";
    const std::string script =
        write_file("cursors.script", "cursor\nmove 200 200\ncursor\nmove 42 100\ncursor\n"
                                     "click right 200 200\ncursor\n" +
                                         moves +
                                         "cursor\npress left 200 200\ncursor\nmove 2000 100\n"
                                         "release left\ncursor\n");
    for (const char* cc : kCompilers) {
        SCOPED_TRACE(cc);
        Outcome r = run(program(cc, "cursors"), {},
                        {"WINSYS_DRIVER=headless", "WINSYS_SCRIPT=" + script, "DISPLAY"});
        EXPECT_EQ(r.status, 0) << r.all();
        EXPECT_EQ(lines_of(r, {"cursor ", "filled", "held", "released"}),
                  (std::vector<std::string>{
                      "cursor arrow shown count 0 free",
                      "cursor cross shown count 0 free",  // the class cursor, in the client area
                      "cursor sizewe shown count 0 free", // the sizing border
                      "cursor wait shown count 1 free",   // while the cells fill
                      "filled 8 cells",
                      "cursor cross shown count 0 free",
                      "held inside (40, 30)-(440, 330)",
                      "cursor cross shown count 0 clip (40,30)-(440,330)",
                      "released at (439, 100), free again", // the move stopped at the edge
                      "cursor cross shown count 0 free",
                  }))
            << r.all();
    }
}

// A button's face, and the runs of it along a row of a picture: the buttons.
constexpr uint32_t kFace = 0xC0C0C0;

struct Buttons {
    std::vector<int> x; // centres, left to right
    int y = -1;         // their middle row
    // On a real display, a digest of the window's pixels: two boxes whose
    // buttons stand alike still differ by their text.
    uint64_t digest = 0;
    bool operator==(const Buttons&) const = default;
};

Buttons buttons_in(const std::function<uint32_t(int, int)>& pixel, int width, int height) {
    auto runs = [&](int y) {
        std::vector<int> found;
        int start = -1;
        for (int x = 0; x <= width; ++x) {
            const bool face = x < width && (pixel(x, y) & 0xFFFFFFu) == kFace;
            if (face && start < 0) start = x;
            if (!face && start >= 0) {
                if (x - start >= 40) found.push_back((start + x) / 2);
                start = -1;
            }
        }
        return found;
    };
    for (int y = height - 1; y > 4; --y) {
        if (runs(y).empty()) continue;
        Buttons b;
        for (int up = 0; up < 4; ++up)
            if (auto row = runs(y - up); row.size() > b.x.size()) b.x = row;
        b.y = y - 10;
        return b;
    }
    return {};
}

// The buttons of what window w shows, once there are `count` of them and
// they stand elsewhere than `before`, read from the server as it is drawn.
Buttons wait_buttons(Display* d, Window w, size_t count, const Buttons& before = {}) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return {};
    Buttons b;
    wait_drawn(d, w, [&] {
        XImage* image = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width),
                                  static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
        if (!image) return false;
        b = buttons_in([&](int x, int y) { return static_cast<uint32_t>(XGetPixel(image, x, y)); },
                       a.width, a.height);
        uint64_t digest = 1469598103934665603ull;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                digest = (digest ^ (XGetPixel(image, x, y) & 0xFFFFFFu)) * 1099511628211ull;
        b.digest = digest;
        XDestroyImage(image);
        return b.x.size() == count && !(b == before);
    });
    return b;
}

const char* const kBoxCaptions[] = {"Saved", "Print", "Drive", "Replace", "Notes", "Error"};
const int kBoxButtons[] = {1, 2, 2, 2, 3, 3};

// Each box of msgbox answered with keys, then with a click on its last
// button, found in the pictures the first run kept.
TEST(Win16MessageBox, HeadlessEachKindAnswersItsKeysAndClicks) {
    auto press = [](const char* key) {
        return std::string("key ") + key + " down\nkey " + key + " up\n";
    };
    std::string keys;
    const std::vector<std::string> pictures = {scratch("box1.png"), scratch("box2.png"),
                                               scratch("box3.png"), scratch("box4.png"),
                                               scratch("box5.png"), scratch("box6.png")};
    const std::string answers[6] = {press("return"),
                                    press("tab") + press("return"),
                                    press("escape"),
                                    press("escape") +
                                        press("return"), // no Cancel: Escape is nothing
                                    press("return"),     // the default is the second
                                    press("tab") + press("tab") + press("return")};
    for (int i = 0; i < 6; ++i) keys += "wait 1\nscreenshot " + pictures[i] + "\n" + answers[i];
    for (const char* cc : kCompilers) {
        SCOPED_TRACE(cc);
        Outcome r = run(program(cc, "msgbox"), {},
                        {"WINSYS_DRIVER=headless",
                         "WINSYS_SCRIPT=" + write_file("keys.script", keys), "DISPLAY"});
        EXPECT_EQ(r.status, 0) << r.all();
        EXPECT_EQ(lines_of(r, {"box "}),
                  (std::vector<std::string>{"box 1: OK", "box 2: Cancel", "box 3: Cancel",
                                            "box 4: Yes", "box 5: No", "box 6: Ignore"}))
            << r.all();
        std::string clicks;
        for (int i = 0; i < 6; ++i) {
            Picture p(pictures[static_cast<size_t>(i)]);
            ASSERT_GT(p.image.width, 0);
            const Buttons b =
                buttons_in([&](int x, int y) { return p.at(x, y); }, p.image.width, p.image.height);
            ASSERT_EQ(static_cast<int>(b.x.size()), kBoxButtons[i]) << "box " << i + 1;
            clicks += "click left " + std::to_string(b.x.back()) + " " + std::to_string(b.y) +
                      "\nwait 600\n";
        }
        r = run(program(cc, "msgbox"), {},
                {"WINSYS_DRIVER=headless", "WINSYS_SCRIPT=" + write_file("clicks.script", clicks),
                 "DISPLAY"});
        EXPECT_EQ(r.status, 0) << r.all();
        EXPECT_EQ(lines_of(r, {"box "}),
                  (std::vector<std::string>{"box 1: OK", "box 2: Cancel", "box 3: Cancel",
                                            "box 4: No", "box 5: Cancel", "box 6: Ignore"}))
            << r.all();
    }
}

// The name of the cursor the server shows, once it is `want`: each change is
// waited for as XFixes tells it.  Empty after kWait.
std::string wait_cursor(Display* d, const std::string& want) {
    int event_base = 0, error_base = 0;
    if (!XFixesQueryExtension(d, &event_base, &error_base)) return "no XFixes";
    XFixesSelectCursorInput(d, DefaultRootWindow(d), XFixesDisplayCursorNotifyMask);
    std::string name;
    for (;;) {
        XFixesCursorImage* image = XFixesGetCursorImage(d);
        name = image && image->name ? image->name : "";
        if (image) XFree(image);
        if (name == want) break;
        if (!xvfb::wait_event(d, kWait, [&](const XEvent& e) {
                return e.type == event_base + XFixesCursorNotify;
            }))
            break;
    }
    XFixesSelectCursorInput(d, DefaultRootWindow(d), 0);
    return name;
}

// On the X server the shapes are the server's, named as the driver's table
// says, and a held button keeps the pointer in the window: relative motion
// stops at its edge, and goes on once it is released.
TEST(Win16Cursors, OnTheXServerTheShapesAreTheServersAndThePointerIsHeld) {
    OnX on;
    ASSERT_NO_FATAL_FAILURE(on.start("cursors", "Cross and hourglass"));
    Display* d = on.d;
    xtest::Driver& driver = *on.driver;
    struct Place {
        int x, y;
        const char* name;
    };
    const Place places[] = {{240, 180, "crosshair"},         {41, 180, "sb_h_double_arrow"},
                            {240, 328, "sb_v_double_arrow"}, {41, 31, "nwse-resize"},
                            {438, 31, "nesw-resize"},        {240, 180, "crosshair"}};
    for (const Place& p : places) {
        driver.move(p.x, p.y);
        EXPECT_EQ(wait_cursor(d, p.name), p.name) << p.x << ", " << p.y;
    }
    auto line = [&](const std::string& start) {
        std::string l;
        while (on.app.read_line(&l, kWait))
            if (l.rfind(start, 0) == 0) return l;
        return std::string("nothing starting with ") + start;
    };
    auto pointer = [&] {
        ::Window root = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
        return std::make_pair(x, y);
    };
    driver.button(1, true);
    EXPECT_EQ(line("held"), "held inside (40, 30)-(440, 330)");
    driver.move_by(2000, 0);
    EXPECT_EQ(pointer(), std::make_pair(439, 180));
    // On the sizing border now, but the capture's grab keeps the cross.
    XFixesCursorImage* grabbed = XFixesGetCursorImage(d);
    ASSERT_NE(grabbed, nullptr);
    EXPECT_STREQ(grabbed->name, "crosshair");
    XFree(grabbed);
    driver.move_by(0, -2000);
    EXPECT_EQ(pointer(), std::make_pair(439, 30));
    driver.button(1, false);
    EXPECT_EQ(line("released"), "released at (439, 30), free again");
    // Free: the barriers are gone (waited for through the program's next answer).
    driver.move_by(200, 0);
    EXPECT_EQ(pointer(), std::make_pair(639, 30));
}

// The buttons of the box named `caption`, read from the server, clicked
// through XTest one box after another: the last button of each.
TEST(Win16MessageBox, OnTheXServerEachBoxIsClicked) {
    OnX on; // each box's caption is waited for below
    ASSERT_NO_FATAL_FAILURE(on.start("msgbox", nullptr));
    Display* d = on.d;
    xtest::Driver& driver = *on.driver;
    const char* const answers[] = {"box 1: OK", "box 2: Cancel", "box 3: Cancel",
                                   "box 4: No", "box 5: Cancel", "box 6: Ignore"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(kBoxCaptions[i]);
        const Window w = driver.wait_mapped(kBoxCaptions[i]);
        ASSERT_NE(w, 0u);
        const Buttons b = wait_buttons(d, w, static_cast<size_t>(kBoxButtons[i]));
        ASSERT_EQ(static_cast<int>(b.x.size()), kBoxButtons[i]);
        int x = 0, y = 0;
        ASSERT_TRUE(driver.origin(w, &x, &y));
        driver.move(x + b.x.back(), y + b.y);
        driver.button(1, true);
        driver.button(1, false);
        std::string l;
        ASSERT_TRUE(on.app.read_line(&l, kWait));
        EXPECT_EQ(l, answers[i]);
    }
    EXPECT_EQ(on.app.wait_exit(kWait), 0);
}

// On the X server each box answers the keys typed into it through XTest.
TEST(Win16MessageBox, OnTheXServerTheBoxesAreKeyed) {
    OnX on; // each box's caption is waited for below
    ASSERT_NO_FATAL_FAILURE(on.start("msgbox", nullptr));
    Display* d = on.d;
    xtest::Driver& driver = *on.driver;
    struct Keys {
        std::vector<const char*> keys;
        const char* answer;
    };
    const Keys boxes[] = {
        {{"Return"}, "box 1: OK"},     {{"Tab", "Return"}, "box 2: Cancel"},
        {{"Escape"}, "box 3: Cancel"}, {{"Escape", "Return"}, "box 4: Yes"},
        {{"Return"}, "box 5: No"},     {{"Tab", "Tab", "Return"}, "box 6: Ignore"}};
    for (int i = 0; i < 6; ++i) {
        const Window box = driver.wait_mapped(kBoxCaptions[i]);
        ASSERT_NE(box, 0u);
        ASSERT_TRUE(wait_focused(d, box)) << "the box never took the keyboard";
        for (const char* k : boxes[i].keys) {
            driver.key(k, true);
            driver.key(k, false);
        }
        std::string l;
        ASSERT_TRUE(on.app.read_line(&l, kWait));
        EXPECT_EQ(l, boxes[i].answer);
    }
    EXPECT_EQ(on.app.wait_exit(kWait), 0);
}

// What the server shows for one of its font's cursors, read over a window of
// our own: the reference the sdl driver's system cursors are compared with.
struct CursorPicture {
    std::string name;
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<unsigned long> pixels;
    bool operator==(const CursorPicture&) const = default;
};
std::ostream& operator<<(std::ostream& os, const CursorPicture& c) {
    return os << "\"" << c.name << "\" " << c.width << "x" << c.height << " hot " << c.xhot << ","
              << c.yhot;
}

CursorPicture shown_cursor(Display* d) {
    CursorPicture c;
    XFixesCursorImage* image = XFixesGetCursorImage(d);
    if (!image) return c;
    c.name = image->name ? image->name : "";
    c.width = image->width;
    c.height = image->height;
    c.xhot = image->xhot;
    c.yhot = image->yhot;
    c.pixels.assign(image->pixels, image->pixels + image->width * image->height);
    XFree(image);
    return c;
}

// Moves the pointer to (x, y) and waits until the cursor shown is what
// `done` accepts, as XFixes tells of each change; the last one seen.
CursorPicture cursor_after_move(Display* d, xtest::Driver& driver, int x, int y,
                                const std::function<bool(const CursorPicture&)>& done) {
    int event_base = 0, error_base = 0;
    XFixesQueryExtension(d, &event_base, &error_base);
    XFixesSelectCursorInput(d, DefaultRootWindow(d), XFixesDisplayCursorNotifyMask);
    driver.move(x, y);
    CursorPicture now = shown_cursor(d);
    while (!done(now) && xvfb::wait_event(d, kWait, [&](const XEvent& e) {
        return e.type == event_base + XFixesCursorNotify;
    }))
        now = shown_cursor(d);
    XFixesSelectCursorInput(d, DefaultRootWindow(d), 0);
    return now;
}

// On sdl under Xvfb: the cross over the client area is SDL's crosshair, a
// cursor of the server's font, and a box drawn in SDL's window is clicked.
TEST(Win16Sdl, TheCrossIsShownAndABoxIsClicked) {
    OnX on;
    ASSERT_NO_FATAL_FAILURE(on.start_server());
    Display* d = on.d;
    xtest::Driver& driver = *on.driver;
    // The reference: SDL's crosshair is the font's XC_tcross, shown over a window of ours.
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.cursor = XCreateFontCursor(d, XC_tcross);
    const Window mine =
        XCreateWindow(d, DefaultRootWindow(d), 1200, 900, 60, 60, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWCursor, &attrs);
    XMapWindow(d, mine);
    XSync(d, False);
    const CursorPicture before = shown_cursor(d);
    const CursorPicture cross = cursor_after_move(
        d, driver, 1230, 930, [&](const CursorPicture& c) { return c != before; });
    ASSERT_NE(cross, before);
    XUnmapWindow(d, mine);
    driver.move(5, 5);
    int x = 0, y = 0;
    {
        xvfb::Child app; // ends with the block
        Window w = 0;
        ASSERT_NO_FATAL_FAILURE(on.run(app, {program("gcc", "cursors")},
                                       {"WINSYS_DRIVER=sdl", "WINSYS_SCRIPT"}, "cursors", &w));
        ASSERT_TRUE(driver.origin(w, &x, &y));
        // The desktop shows 1:1 from the window's corner: (240, 180) is in the
        // client area of the program's window.
        EXPECT_EQ(cursor_after_move(d, driver, x + 240, y + 180,
                                    [&](const CursorPicture& c) { return c == cross; }),
                  cross);
    }
    Window bw = 0;
    ASSERT_NO_FATAL_FAILURE(on.run(on.app, {program("gcc", "msgbox")},
                                   {"WINSYS_DRIVER=sdl", "WINSYS_SCRIPT"}, "msgbox", &bw));
    ASSERT_TRUE(driver.origin(bw, &x, &y));
    // Box 1 has one button; once clicked, box 2 shows two.
    for (int i = 0; i < 2; ++i) {
        const Buttons b = wait_buttons(d, bw, static_cast<size_t>(kBoxButtons[i]));
        ASSERT_EQ(static_cast<int>(b.x.size()), kBoxButtons[i]);
        driver.move(x + b.x.back(), y + b.y);
        driver.button(1, true);
        driver.button(1, false);
        std::string l;
        ASSERT_TRUE(on.app.read_line(&l, kWait));
        EXPECT_EQ(l, i == 0 ? "box 1: OK" : "box 2: Cancel");
    }
}

// Under sdl every box shows in the one window, and answers the keys typed
// into it.
TEST(Win16Sdl, TheBoxesAreKeyed) {
    OnX on;
    ASSERT_NO_FATAL_FAILURE(on.start("msgbox", "msgbox", {"WINSYS_DRIVER=sdl", "WINSYS_SCRIPT"}));
    xtest::Driver& driver = *on.driver;
    const Window w = on.w;
    int x = 0, y = 0;
    ASSERT_TRUE(driver.origin(w, &x, &y));
    driver.move(x + 5, y + 5); // the keys go where the pointer is
    const std::vector<std::vector<const char*>> keys = {{"Return"}, {"Tab", "Return"},
                                                        {"Escape"}, {"Escape", "Return"},
                                                        {"Return"}, {"Tab", "Tab", "Return"}};
    const char* const answers[] = {"box 1: OK",  "box 2: Cancel", "box 3: Cancel",
                                   "box 4: Yes", "box 5: No",     "box 6: Ignore"};
    Buttons shown;
    for (size_t i = 0; i < keys.size(); ++i) {
        shown = wait_buttons(on.d, w, static_cast<size_t>(kBoxButtons[i]), shown);
        ASSERT_EQ(shown.x.size(), static_cast<size_t>(kBoxButtons[i]));
        for (const char* k : keys[i]) {
            driver.key(k, true);
            driver.key(k, false);
        }
        std::string l;
        ASSERT_TRUE(on.app.read_line(&l, kWait));
        EXPECT_EQ(l, answers[i]);
    }
    EXPECT_EQ(on.app.wait_exit(kWait), 0);
}

// crosses, dots, band and clock make their window at (40, 30), 400 x 300 too;
// screen positions are the client's plus (kClientX, kClientY).
std::string at(int client_x, int client_y) {
    return std::to_string(kClientX + client_x) + " " + std::to_string(kClientY + client_y);
}

// The pixels of a line by the documented rule: a step along the longer axis,
// the other coordinate the nearest, a tie to the smaller one.
std::vector<std::pair<int, int>> line_pixels(int x0, int y0, int x1, int y1) {
    std::vector<std::pair<int, int>> out;
    const int dx = x1 - x0, dy = y1 - y0, n = std::max(std::abs(dx), std::abs(dy));
    const bool x_major = std::abs(dx) >= std::abs(dy);
    for (int i = 0; i < n; ++i) {
        const long num = static_cast<long>(x_major ? y0 : x0) * n + (x_major ? dy : dx) * i;
        long f = num >= 0 ? num / n : -((-num + n - 1) / n);
        if (2 * (num - f * n) > n) ++f;
        const int major = (x_major ? x0 : y0) + ((x_major ? dx : dy) > 0 ? i : -i);
        out.push_back(x_major ? std::pair{major, static_cast<int>(f)}
                              : std::pair{static_cast<int>(f), major});
    }
    return out;
}

// ---- bitmaps, raster operations, fonts and the screen as a device

// The blits page: its client area starts at (14, 32), inside a sizing frame of
// 4 and a caption bar of 18.
constexpr int kBlitsX = 14, kBlitsY = 32;

// Bit by bit, the table of a raster operation over pattern, source and destination.
uint32_t by_table(uint8_t table, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t out = 0;
    for (int b = 0; b < 24; ++b) {
        const int index = (((p >> b) & 1) << 2) | (((s >> b) & 1) << 1) | ((d >> b) & 1);
        out |= static_cast<uint32_t>((table >> index) & 1) << b;
    }
    return out;
}

// Five by five cells of 392 / 5 x 274 / 5 = 78 x 54, their lines drawn with
// MoveTo and LineTo; a click crosses a cell out corner to corner, a second
// click clears it.
constexpr int kCrossW = kClientW / 5, kCrossH = kClientH / 5;

TEST(Win16Crosses, HeadlessClicksCrossOutTheCellsTheyHit) {
    auto centre = [](int col, int row) {
        return at(col * kCrossW + kCrossW / 2, row * kCrossH + kCrossH / 2);
    };
    const std::string commands = "click left " + centre(1, 2) + "\nwait 600\nclick left " +
                                 centre(4, 0) + "\nwait 600\nclick left " + centre(4, 0) +
                                 "\nwait 600\n";
    for (const char* cc : kCompilers) {
        SCOPED_TRACE(cc);
        Picture p(scripted_picture(cc, "crosses", commands));
        ASSERT_GT(p.image.width, kClientX + kClientW);
        auto ink = [&](int x, int y) { return p.at(kClientX + x, kClientY + y) == 0x000000u; };
        const int x0 = kCrossW, y0 = 2 * kCrossH;
        for (auto [x, y] : line_pixels(x0, y0, x0 + kCrossW, y0 + kCrossH))
            EXPECT_TRUE(ink(x, y)) << "the falling diagonal at " << x << "," << y;
        for (auto [x, y] : line_pixels(x0, y0 + kCrossH, x0 + kCrossW, y0))
            EXPECT_TRUE(ink(x, y)) << "the rising diagonal at " << x << "," << y;
        EXPECT_FALSE(ink(x0 + 10, y0 + 30)) << "beside the cross";
        for (int col = 0; col < 5; ++col)
            for (int row = 0; row < 5; ++row) {
                const int cx = col * kCrossW + kCrossW / 2, cy = row * kCrossH + kCrossH / 2;
                EXPECT_EQ(ink(cx, cy), col == 1 && row == 2) << col << "," << row;
                EXPECT_TRUE(ink(col * kCrossW, cy)) << "the cell's left line";
                EXPECT_TRUE(ink(cx, row * kCrossH)) << "the cell's top line";
            }
        EXPECT_TRUE(ink(5 * kCrossW, 5 * kCrossH)) << "the last lines' corner";
        EXPECT_FALSE(ink(5 * kCrossW + 1, 10)) << "nothing right of the grid";
    }
}

// On the X server, xdotool clicks a cell and the cross is read back from the
// server, where the frame's figures put it.
TEST(Win16Crosses, OnTheXServerAClickThroughXdotoolCrossesTheCell) {
    OnX on;
    ASSERT_NO_FATAL_FAILURE(on.start("crosses", "Crossed cells"));
    Display* d = on.d;
    const Window w = on.w;
    // The window's own coordinates: its client area starts at (4, 22).
    const int ox = kClientX - 40, oy = kClientY - 30;
    const int x0 = 3 * kCrossW, y0 = kCrossH;
    auto pixel = [&](int px, int py) { return pixel_of(d, w, ox + px, oy + py); };
    const auto diagonal = line_pixels(x0, y0, x0 + kCrossW, y0 + kCrossH);
    auto crossed = [&] {
        for (auto [x, y] : diagonal)
            if (pixel(x, y) != 0x000000u) return false;
        return true;
    };
    EXPECT_TRUE(wait_drawn(d, w, [&] {
        return pixel(x0, y0 + 5) == 0x000000u && pixel(x0 + 10, y0 + 30) == 0xFFFFFFu;
    })) << "the grid on white";
    EXPECT_FALSE(crossed());
    const std::string click = "DISPLAY=" + on.server.name() +
                              " timeout 30 xdotool mousemove --window " + std::to_string(w) + " " +
                              std::to_string(ox + x0 + kCrossW / 2) + " " +
                              std::to_string(oy + y0 + kCrossH / 2) + " click 1";
    ASSERT_EQ(std::system(click.c_str()), 0) << click;
    EXPECT_TRUE(wait_drawn(d, w, crossed));
    EXPECT_EQ(pixel(x0 + kCrossW / 2 + kCrossW, y0 + kCrossH / 2), 0xFFFFFFu) << "the next cell";
}

// Dots at (100, 100), (200, 160), (256, 68) and (100, 200) while dragging;
// the release joins every pair.
TEST(Win16Dots, ReleasingJoinsEveryPairOfDots) {
    const std::pair<int, int> dots[] = {{100, 100}, {200, 160}, {256, 68}, {100, 200}};
    std::string commands = "press left " + at(56, 48) + "\n";
    for (auto [x, y] : dots) commands += "move " + at(x, y) + "\n";
    commands += "release left " + at(100, 200) + "\nwait 100\n";
    for (const char* cc : kCompilers) {
        SCOPED_TRACE(cc);
        Picture p(scripted_picture(cc, "dots", commands));
        auto ink = [&](int x, int y) { return p.at(kClientX + x, kClientY + y) == 0x000000u; };
        for (size_t i = 0; i < 4; ++i)
            for (size_t j = i + 1; j < 4; ++j)
                for (auto [x, y] :
                     line_pixels(dots[i].first, dots[i].second, dots[j].first, dots[j].second))
                    EXPECT_TRUE(ink(x, y)) << i << "-" << j << " at " << x << "," << y;
        EXPECT_FALSE(ink(56, 48)) << "the press leaves no dot";
        EXPECT_FALSE(ink(300, 250));
    }
}

// A band dragged from (100, 100) to (200, 150), back to (160, 120) and
// released at (180, 140): the box kept, framed and hatched; every frame the
// band drew on its way put back.
TEST(Win16Band, TheBandIsErasedAndTheReleasedBoxKept) {
    const std::string commands = "press left " + at(100, 100) + "\nmove " + at(200, 150) +
                                 "\nmove " + at(160, 120) + "\nrelease left " + at(180, 140) +
                                 "\nwait 100\n";
    for (const char* cc : kCompilers) {
        SCOPED_TRACE(cc);
        Picture p(scripted_picture(cc, "band", commands));
        auto px = [&](int x, int y) { return p.at(kClientX + x, kClientY + y); };
        for (int x = 100; x < 180; ++x) {
            EXPECT_EQ(px(x, 100), 0x000000u) << x;
            EXPECT_EQ(px(x, 139), 0x000000u) << x;
        }
        for (int y = 100; y < 140; ++y) {
            EXPECT_EQ(px(100, y), 0x000000u) << y;
            EXPECT_EQ(px(179, y), 0x000000u) << y;
        }
        int hatched = 0;
        for (int y = 101; y < 139; ++y)
            for (int x = 101; x < 179; ++x) hatched += px(x, y) == 0x0000FFu;
        EXPECT_GT(hatched, 100);
        for (int x = 181; x < 200; ++x)
            EXPECT_EQ(px(x, 149), 0xFFFFFFu) << "the first band's bottom";
        for (int y = 141; y < 150; ++y) EXPECT_EQ(px(199, y), 0xFFFFFFu) << "its right side";
    }
}

// The cursor around a drag: band shows the cross while the band is out and
// the arrow once it is let go; dots, which shows the hourglass while it joins
// the dots, gives back the arrow and a count of 0.
TEST(Win16Drags, TheCursorDuringAndAfterTheDrag) {
    const std::string arrow = "cursor arrow shown count 0 free";
    const std::string cross = "cursor cross shown count 0 free";
    const struct {
        const char* program;
        std::string commands;
        std::vector<std::string> cursors;
    } cases[] = {
        {"band",
         "move " + at(90, 90) + "\ncursor\npress left " + at(100, 100) + "\ncursor\nmove " +
             at(200, 150) + "\ncursor\nrelease left " + at(180, 140) + "\ncursor\nmove " +
             at(60, 60) + "\ncursor\n",
         {arrow, cross, cross, arrow, arrow}},
        {"dots",
         "press left " + at(56, 48) + "\nmove " + at(100, 100) + "\nmove " + at(200, 160) +
             "\nmove " + at(256, 68) + "\ncursor\nrelease left " + at(256, 68) + "\ncursor\n",
         {arrow, arrow}},
    };
    for (const auto& c : cases)
        for (const char* cc : kCompilers) {
            SCOPED_TRACE(std::string(c.program) + " " + cc);
            const std::string script =
                write_file(std::string(c.program) + "-cursor.script", c.commands);
            Outcome r = run(program(cc, c.program), {},
                            {"WINSYS_DRIVER=headless", "WINSYS_SCRIPT=" + script, "DISPLAY"});
            EXPECT_EQ(r.status, 0) << r.all();
            EXPECT_EQ(lines_of(r, {"cursor "}), c.cursors) << r.all();
        }
}

// The sixteen squares of pen and brush colour P drawn over a band of D, one
// binary raster operation each, R2_BLACK first: the truth tables, by hand.
TEST(Win16Gallery, EveryRasterOperationAndPenStyleOnThePage) {
    const uint32_t P = 0xF00FAA, D = 0x3399CC, M = 0xFFFFFF;
    const uint32_t expected[16] = {0,          ~(P | D) & M, ~P & D & M, ~P & M,
                                   P & ~D & M, ~D & M,       P ^ D,      ~(P & D) & M,
                                   P & D,      ~(P ^ D) & M, D,          (~P | D) & M,
                                   P,          (P | ~D) & M, P | D,      M};
    for (const char* cc : kCompilers) {
        SCOPED_TRACE(cc);
        Picture p(scripted_picture(cc, "gallery", ""));
        auto px = [&](int x, int y) { return p.at(kClientX + x, kClientY + y); };
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(px(23 + i * 36, 305), expected[i]) << "R2 mode " << i + 1;
            EXPECT_EQ(px(8 + i * 36, 290), expected[i]) << "the frame of mode " << i + 1;
            EXPECT_EQ(px(40 + i * 36, 305), D) << "between the squares";
        }
        // PS_DOT's row: three on, three off from where the line starts.
        std::string dots;
        for (int x = 130; x < 148; ++x) dots += px(x, 16 + 2 * 18) == 0 ? '#' : '.';
        EXPECT_EQ(dots, "###...###...###...");
        std::string dash;
        for (int x = 130; x < 158; ++x) dash += px(x, 16 + 18) == 0 ? '#' : '.';
        EXPECT_EQ(dash, std::string(18, '#') + "......" + "####");
        EXPECT_EQ(px(200, 16 + 5 * 18), 0xFFFFFFu) << "PS_NULL draws nothing";
    }
}

// At 3:00 in MM_ISOTROPIC: the face's marks 900 units out at 137 / 1000 pixels
// a unit both ways (the smaller of 196 / 1000 and 137 / 1000), so the face is
// round in the wide client area; the minute hand up, the hour hand right.
TEST(Win16Clock, TheFaceStaysRoundAndTheHandsShowTheTime) {
    for (const char* cc : kCompilers) {
        SCOPED_TRACE(cc);
        const std::string picture = scratch(std::string("clock-") + cc + ".png");
        const std::string script = write_file("clock.script", "screenshot " + picture + "\n");
        Outcome r = run(program(cc, "clock"), {"3:00"},
                        {"WINSYS_DRIVER=headless", "WINSYS_SCRIPT=" + script, "DISPLAY"});
        ASSERT_EQ(r.status, 0) << r.all();
        Picture p(picture);
        auto px = [&](int x, int y) { return p.at(kClientX + x, kClientY + y); };
        const int cx = kClientW / 2, cy = kClientH / 2, radius = 900 * 137 / 1000;
        EXPECT_EQ(px(cx, cy - radius), 0x000000u) << "12";
        EXPECT_EQ(px(cx + radius, cy), 0x000000u) << "3";
        EXPECT_EQ(px(cx, cy + radius), 0x000000u) << "6";
        EXPECT_EQ(px(cx - radius, cy), 0x000000u) << "9";
        EXPECT_EQ(px(cx + 900 * 196 / 1000, cy), 0xFFFFFFu) << "not stretched across";
        EXPECT_NE(px(cx, cy - 60), 0xFFFFFFu) << "the minute hand";
        EXPECT_NE(px(cx + 40, cy), 0xFFFFFFu) << "the hour hand";
        EXPECT_EQ(px(cx - 40, cy), 0xFFFFFFu);
        EXPECT_EQ(px(cx, cy + 60), 0xFFFFFFu);
    }
}

TEST(Win16Blits, EachNamedOperationAndBothMonochromeConversionsShow) {
    const uint8_t tables[] = {0xCC, 0xEE, 0x88, 0x66, 0x44, 0x33, 0x11, 0xC0,
                              0xBB, 0xF0, 0xFB, 0x5A, 0x55, 0x00, 0xFF};
    // The arrow's bits, as the page gives them: rows of 8 pixels, bit 7 the left.
    const uint8_t arrow[8] = {0x00, 0x10, 0x30, 0x7E, 0x7E, 0x30, 0x10, 0x00};
    for (const char* cc : kCompilers) {
        SCOPED_TRACE(cc);
        Picture p(scripted_picture(cc, "blits", ""));
        ASSERT_GT(p.image.width, 600);
        for (int i = 0; i < 15; ++i) {
            const int x = kBlitsX + 8 + (i % 5) * 112, y = kBlitsY + 96 + (i / 5) * 80;
            const uint32_t want = by_table(tables[i], 0xF0F0F0, 0xCCCCCC, 0xAAAAAA);
            EXPECT_EQ(p.at(x + 20, y + 12), want) << "operation " << i;
            EXPECT_EQ(p.at(x, y), want) << "operation " << i;
            EXPECT_EQ(p.at(x + 39, y + 23), want) << "operation " << i;
        }
        // Monochrome to colour, 8 times larger: 1 bits the background, 0 the text.
        for (int by = 0; by < 8; ++by)
            for (int bx = 0; bx < 8; ++bx) {
                const bool one = arrow[by] & (0x80 >> bx);
                EXPECT_EQ(p.at(kBlitsX + 8 + bx * 8 + 4, kBlitsY + 8 + by * 8 + 4),
                          one ? 0xFFFFA0u : 0x0000A0u)
                    << bx << "," << by;
            }
        // Colour to monochrome and back: the background white, the rest black.
        EXPECT_EQ(p.at(kBlitsX + 168 + 32, kBlitsY + 8 + 32), 0x000000u);
        EXPECT_EQ(p.at(kBlitsX + 168 + 2, kBlitsY + 8 + 2), 0xFFFFFFu);
        EXPECT_EQ(p.at(kBlitsX + 88 + 2, kBlitsY + 8 + 2), 0x008000u) << "the colour picture";
    }
}

// The font page: a line per stock font, each as high as its metrics, and
// nothing drawn between them.
TEST(Win16Fonts, EveryStockFontDrawsItsLineWhereItsMetricsPlaceIt) {
    const int heights[] = {16, 16, 13, 13, 13, 16}; // System, System, Fixed, Variable, OEM, System
    for (const char* cc : kCompilers) {
        SCOPED_TRACE(cc);
        Picture p(scripted_picture(cc, "fonts", ""));
        ASSERT_GT(p.image.width, 560);
        const int x0 = 14 + 4, top = 32 + 4;
        int y = top;
        int previous_right = -1;
        for (int line = 0; line < 6; ++line) {
            int ink = 0, right = 0;
            for (int row = y; row < y + heights[line]; ++row)
                for (int x = x0; x < 14 + 552; ++x)
                    if (p.at(x, row) != 0xFFFFFFu) ++ink, right = std::max(right, x);
            EXPECT_GT(ink, 200) << "line " << line;
            for (int x = x0; x < 14 + 552; ++x)
                EXPECT_EQ(p.at(x, y + heights[line] + 1), 0xFFFFFFu) << "gap below line " << line;
            if (line == 3) {
                EXPECT_LT(right, previous_right) << "the variable font is narrower";
            }
            previous_right = right;
            y += heights[line] + 2;
        }
    }
}

// The magnifier's client area, 256 x 192 at (21, 39); the target's bars at
// (361, 241).  A drag from the client to (425, 290) takes the 128 x 96 box
// centred there.
constexpr int kMagX = 21, kMagY = 39, kMagW = 256, kMagH = 192;
constexpr int kBandX = 361, kBandY = 242, kBandW = 128, kBandH = 96;
constexpr const char* kMagnified = "magnified 361 242 128 96";

// Every client pixel (x, y) shows the box's pixel (x / 2, y / 2): the centre of
// its span, as StretchBlt samples.  "" when so, else the first that differs.
std::string magnify_fault(const std::function<uint32_t(int, int)>& client,
                          const std::function<uint32_t(int, int)>& band) {
    for (int y = 0; y < kMagH; ++y)
        for (int x = 0; x < kMagW; ++x) {
            const int sx = (2 * x + 1) * kBandW / (2 * kMagW);
            const int sy = (2 * y + 1) * kBandH / (2 * kMagH);
            if (client(x, y) != band(sx, sy)) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d, %d) is %06X, the box's (%d, %d) %06X", x, y,
                              client(x, y), sx, sy, band(sx, sy));
                return text;
            }
        }
    return "";
}

TEST(Win16Magnify, HeadlessTheBoxOverAnotherWindowIsShownTwiceAsLarge) {
    for (const char* cc : kCompilers) {
        SCOPED_TRACE(cc);
        const std::string picture = scratch(std::string("magnify-") + cc + ".png");
        const std::string held = scratch(std::string("magnify-held-") + cc + ".png");
        const std::string script = write_file(
            "magnify.script", "press left 100 100\nmove 300 200\nmove 425 290\nscreenshot " + held +
                                  "\nrelease left 425 290\nmove 700 600\nwait 100\n" +
                                  "screenshot " + picture + "\n");
        Outcome r = run(program(cc, "magnify"), {"-target"},
                        {"WINSYS_DRIVER=headless", "WINSYS_SCRIPT=" + script, "DISPLAY"});
        ASSERT_EQ(r.status, 0) << r.all();
        EXPECT_EQ(r.count(kMagnified), 1) << r.all();
        Picture p(picture);
        ASSERT_GT(p.image.width, kBandX + kBandW);
        EXPECT_EQ(magnify_fault([&](int x, int y) { return p.at(kMagX + x, kMagY + y); },
                                [&](int x, int y) { return p.at(kBandX + x, kBandY + y); }),
                  "");
        // While held, the box's frame showed inverted over the other window;
        // after, it is gone and the bars show as painted.
        Picture h(held);
        ASSERT_GT(h.image.width, kBandX + kBandW);
        EXPECT_EQ(h.at(kBandX, kBandY + 20), p.at(kBandX, kBandY + 20) ^ 0xFFFFFFu);
        EXPECT_EQ(h.at(kBandX + kBandW - 1, kBandY + 20),
                  p.at(kBandX + kBandW - 1, kBandY + 20) ^ 0xFFFFFFu);
        EXPECT_EQ(h.at(kBandX + 20, kBandY + 20), p.at(kBandX + 20, kBandY + 20)) << "inside";
        EXPECT_EQ(p.at(kBandX + 1, kBandY + 1 + 20), 0xFF0000u);
    }
}

uint32_t root_pixel(Display* d, int x, int y) {
    return pixel_of(d, DefaultRootWindow(d), x, y);
}

// The pixels of a window of the server, read whole.
struct Shot {
    XImage* image = nullptr;
    Shot(Display* d, Window w, int x, int y, int width, int height)
        : image(XGetImage(d, w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                          AllPlanes, ZPixmap)) {}
    ~Shot() {
        if (image) XDestroyImage(image);
    }
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    uint32_t at(int x, int y) const {
        return static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
    }
};

// Drags from the magnifier's client to (425, 290) with XTest, the desktop at
// (ox, oy) on the server.
void drag_box(xtest::Driver& driver, int ox, int oy) {
    driver.move(ox + 100, oy + 100);
    driver.button(1, true);
    driver.move(ox + 300, oy + 200);
    driver.move(ox + 425, oy + 290);
    driver.button(1, false);
    driver.sync();
}

// On the X server the box goes over another client's window (xlogo), drawn on
// the root over every window, and what it covered is read from the root.
TEST(Win16Magnify, OnTheXServerTheBoxOverXlogoIsShownTwiceAsLarge) {
    OnX on;
    ASSERT_NO_FATAL_FAILURE(on.start_server());
    Display* d = on.d;
    xtest::Driver& driver = *on.driver;
    xvfb::Child logo;
    Window logo_window = 0;
    ASSERT_NO_FATAL_FAILURE(
        on.run(logo, {"/usr/bin/xlogo", "-geometry", "128x98+361+241"}, {}, "xlogo", &logo_window));
    // xlogo has drawn: its logo's black shows in the box.
    ASSERT_TRUE(wait_drawn(d, logo_window, [&] {
        Shot s(d, DefaultRootWindow(d), kBandX, kBandY, kBandW, kBandH);
        if (!s.image) return false;
        bool black = false, white = false;
        for (int y = 0; y < kBandH; y += 4)
            for (int x = 0; x < kBandW; x += 4) (s.at(x, y) ? white : black) = true;
        return black && white;
    }));
    Window w = 0;
    ASSERT_NO_FATAL_FAILURE(on.run(on.app, {program("gcc", "magnify")},
                                   {"WINSYS_DRIVER", "WINSYS_SCRIPT"}, "Magnifier", &w));
    int wx = 0, wy = 0;
    ASSERT_TRUE(driver.origin(w, &wx, &wy));
    ASSERT_TRUE(wait_drawn(d, w, [&] {
        Shot s(d, w, kMagX - wx, kMagY - wy, 1, 1);
        return s.image && s.at(0, 0) == 0x808080u;
    })) << "the magnifier's grey client area";

    // While the button is held the box's frame shows inverted over xlogo,
    // drawn on the root: read back from the server.
    const uint32_t corner = root_pixel(d, kBandX, kBandY);
    const uint32_t inside = root_pixel(d, kBandX + 20, kBandY + 20);
    driver.move(100, 100);
    driver.button(1, true);
    driver.move(300, 200);
    driver.move(425, 290);
    EXPECT_TRUE(wait_drawn(d, DefaultRootWindow(d), [&] {
        return root_pixel(d, kBandX, kBandY) == (corner ^ 0xFFFFFFu);
    })) << "the box's corner over xlogo";
    EXPECT_EQ(root_pixel(d, kBandX + 20, kBandY + 20), inside) << "inside the frame";
    driver.button(1, false);
    driver.sync();
    std::string line;
    ASSERT_TRUE(on.app.read_line(&line, kWait));
    EXPECT_EQ(line, kMagnified);
    Shot band(d, DefaultRootWindow(d), kBandX, kBandY, kBandW, kBandH);
    ASSERT_NE(band.image, nullptr);
    std::string fault = "never drawn";
    EXPECT_TRUE(wait_drawn(d, w, [&] {
        Shot client(d, w, kMagX - wx, kMagY - wy, kMagW, kMagH);
        if (!client.image) return false;
        fault = magnify_fault([&](int x, int y) { return client.at(x, y); },
                              [&](int x, int y) { return band.at(x, y); });
        return fault.empty();
    })) << fault;
    EXPECT_EQ(root_pixel(d, kBandX + 1, kBandY + 1), band.at(1, 1)) << "the box was taken off";
}

// On sdl the screen is the composed desktop, shown in one window.
TEST(Win16Magnify, OnSdlTheBoxOverAnotherWindowIsShownTwiceAsLarge) {
    OnX on; // its driver selects the root's structure events: a window mapped wakes the wait
    ASSERT_NO_FATAL_FAILURE(on.start_server());
    Display* d = on.d;
    ASSERT_NO_FATAL_FAILURE(on.run(on.app, {program("gcc", "magnify"), "-target"},
                                   {"WINSYS_DRIVER=sdl", "WINSYS_SCRIPT"}));
    Window w = xvfb::wait_mapped(d, kWait);
    ASSERT_NE(w, 0u);
    int ox = 0, oy = 0;
    Window child = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &ox, &oy, &child);
    ASSERT_TRUE(wait_drawn(d, w, [&] {
        Shot s(d, w, kBandX + 2, kBandY + 2, 1, 1);
        return s.image && s.at(0, 0) == 0xFF0000u;
    })) << "the target's bars";
    drag_box(*on.driver, ox, oy);
    std::string line;
    ASSERT_TRUE(on.app.read_line(&line, kWait));
    EXPECT_EQ(line, kMagnified);
    std::string fault = "never drawn";
    EXPECT_TRUE(wait_drawn(d, w, [&] {
        Shot client(d, w, kMagX, kMagY, kMagW, kMagH);
        Shot band(d, w, kBandX, kBandY, kBandW, kBandH);
        if (!client.image || !band.image) return false;
        fault = magnify_fault([&](int x, int y) { return client.at(x, y); },
                              [&](int x, int y) { return band.at(x, y); });
        return fault.empty();
    })) << fault;
}

} // namespace
