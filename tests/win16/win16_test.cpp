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
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFFu;
    const auto v = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return v;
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
    xvfb::Server server;
    std::string why;
    ASSERT_TRUE(server.start(&why)) << why;
    Display* d = server.display();
    xtest::Driver driver(d);
    xvfb::Child logo;
    ASSERT_TRUE(logo.start({"/usr/bin/xlogo", "-geometry", "128x98+361+241"},
                           {"DISPLAY=" + server.name()}));
    Window logo_window = driver.wait_mapped("xlogo");
    ASSERT_NE(logo_window, 0u);
    // xlogo has drawn: its logo's black shows in the box.
    ASSERT_TRUE(wait_drawn(d, logo_window, [&] {
        Shot s(d, DefaultRootWindow(d), kBandX, kBandY, kBandW, kBandH);
        if (!s.image) return false;
        bool black = false, white = false;
        for (int y = 0; y < kBandH; y += 4)
            for (int x = 0; x < kBandW; x += 4) (s.at(x, y) ? white : black) = true;
        return black && white;
    }));
    xvfb::Child magnify;
    ASSERT_TRUE(magnify.start({program("gcc", "magnify")},
                              {"DISPLAY=" + server.name(), "WINSYS_DRIVER", "WINSYS_SCRIPT"}));
    Window w = driver.wait_mapped("Magnifier");
    ASSERT_NE(w, 0u);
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
    ASSERT_TRUE(magnify.read_line(&line, kWait));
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
    xvfb::Server server;
    std::string why;
    ASSERT_TRUE(server.start(&why)) << why;
    Display* d = server.display();
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    xtest::Driver driver(d);
    xvfb::Child magnify;
    ASSERT_TRUE(magnify.start({program("gcc", "magnify"), "-target"},
                              {"DISPLAY=" + server.name(), "WINSYS_DRIVER=sdl", "WINSYS_SCRIPT"}));
    Window w = xvfb::wait_mapped(d, kWait);
    ASSERT_NE(w, 0u);
    int ox = 0, oy = 0;
    Window child = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &ox, &oy, &child);
    ASSERT_TRUE(wait_drawn(d, w, [&] {
        Shot s(d, w, kBandX + 2, kBandY + 2, 1, 1);
        return s.image && s.at(0, 0) == 0xFF0000u;
    })) << "the target's bars";
    drag_box(driver, ox, oy);
    std::string line;
    ASSERT_TRUE(magnify.read_line(&line, kWait));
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
