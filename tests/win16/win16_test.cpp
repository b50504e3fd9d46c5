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

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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

// grid and lines make their window at (40, 30), 400 x 300, with a sizing border
// of 4 and a caption bar of 18, as docs/win16.md gives the frame: the client
// area starts at (44, 52) and is 392 x 274, less 17 for a vertical scroll bar.
constexpr int kClientX = 44, kClientY = 52, kClientW = 392, kClientH = 274, kScroll = 17;

struct Picture {
    WsimImage image{};
    explicit Picture(const std::string& path) : image(wsim_load_image(path.c_str())) {}
    ~Picture() { wsim_free_image(&image); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    uint32_t at(int x, int y) const {
        return image.pixels[static_cast<size_t>(y) * image.width + x] & 0xFFFFFFu;
    }
};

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

// On the X server, a click through XTest marks the cell under it: read back
// from the server, inside the window, where the frame's figures put the cell.
TEST(Win16Grid, OnTheXServerAClickMarksTheCellUnderIt) {
    xvfb::Server server;
    std::string why;
    ASSERT_TRUE(server.start(&why)) << why;
    Display* d = server.display();
    xtest::Driver driver(d);
    xvfb::Child grid;
    ASSERT_TRUE(grid.start({program("gcc", "grid")},
                           {"DISPLAY=" + server.name(), "WINSYS_DRIVER", "WINSYS_SCRIPT"}));
    Window w = driver.wait_mapped("Marked cells");
    ASSERT_NE(w, 0u);
    int x = 0, y = 0;
    ASSERT_TRUE(driver.origin(w, &x, &y));
    const int cw = kClientW / 4, ch = kClientH / 4;
    // The cell (1, 2), in the window's own coordinates.
    const int cx = kClientX - 40 + cw + cw / 2, cy = kClientY - 30 + 2 * ch + ch / 2;
    auto pixel = [&](int px, int py) {
        XImage* image = XGetImage(d, w, px, py, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0xFFFFFFFFu;
        const auto v = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
        XDestroyImage(image);
        return v;
    };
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
    xvfb::Server server;
    std::string why;
    ASSERT_TRUE(server.start(&why)) << why;
    Display* d = server.display();
    xtest::Driver driver(d);
    xvfb::Child crosses;
    ASSERT_TRUE(crosses.start({program("gcc", "crosses")},
                              {"DISPLAY=" + server.name(), "WINSYS_DRIVER", "WINSYS_SCRIPT"}));
    Window w = driver.wait_mapped("Crossed cells");
    ASSERT_NE(w, 0u);
    // The window's own coordinates: its client area starts at (4, 22).
    const int ox = kClientX - 40, oy = kClientY - 30;
    const int x0 = 3 * kCrossW, y0 = kCrossH;
    auto pixel = [&](int px, int py) {
        XImage* image = XGetImage(d, w, ox + px, oy + py, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0xFFFFFFFFu;
        const auto v = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
        XDestroyImage(image);
        return v;
    };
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
    const std::string click = "DISPLAY=" + server.name() +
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

} // namespace
