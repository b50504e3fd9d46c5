// The Win16 examples as a user runs them: built through the installed package,
// started with the entry's environment, observed through their exit status,
// what they print, the picture a script writes and the real X server's pixels.
#include <gtest/gtest.h>

#include "xserver.h"
#include "xvfb.h"

#include <winsys/png.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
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

// The entry chooses x11 by itself when DISPLAY answers; the text is read back
// from the server, waiting on damage events of the window.
TEST(Win16Hello, OnTheXServerTheTextIsCentredAndClosingEndsTheProgram) {
    xvfb::Server server;
    std::string why;
    ASSERT_TRUE(server.start(&why)) << why;
    Display* d = server.display();
    xtest::Driver driver(d);
    xvfb::Child hello;
    ASSERT_TRUE(hello.start({program("gcc", "hello")},
                            {"DISPLAY=" + server.name(), "WINSYS_DRIVER", "WINSYS_SCRIPT"}));
    Window w = driver.wait_mapped(kHelloTitle);
    ASSERT_NE(w, 0u) << "no window titled " << kHelloTitle;
    int event_base = 0, error_base = 0;
    ASSERT_TRUE(XDamageQueryExtension(d, &event_base, &error_base));
    Damage damage = XDamageCreate(d, w, XDamageReportNonEmpty);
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
    std::string last = fault();
    while (!last.empty()) {
        XDamageSubtract(d, damage, None, None);
        if (!xvfb::wait_event(
                d, kWait, [&](const XEvent& e) { return e.type == event_base + XDamageNotify; }))
            break;
        last = fault();
    }
    EXPECT_EQ(last, "");
    XDamageDestroy(d, damage);
    // What a window manager sends when the user closes the window.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    XSendEvent(d, w, False, NoEventMask, &ev);
    XFlush(d);
    EXPECT_EQ(hello.wait_exit(kWait), 0);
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
        EXPECT_EQ(r.count("SetTimer 0, SetTimer again 0, MessageBox 0"), 1) << r.all();
        EXPECT_EQ(r.count("winsys: SetTimer is not provided yet"), 1) << r.all();
        EXPECT_EQ(r.count("winsys: MessageBox is not provided yet"), 1) << r.all();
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

} // namespace
