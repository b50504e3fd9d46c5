// The driver seam, through a driver of the tests' own (libwinsys_driver_probe.so):
// choosing a driver, real input on the injection path, GetMessage waiting,
// real time, the capture as a grab, and presenting only what changed.
#include "host.h"
#include "probe_driver.h"

#include <winsys/classic.h>
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

// A driver's pointer event; flags and the fields they name are the caller's to add.
WinsysDriverInput pointer(uint16_t kind, int16_t x, int16_t y, int16_t button = 0,
                          int16_t down = 0) {
    WinsysDriverInput in{};
    in.kind = kind;
    in.x = x;
    in.y = y;
    in.button = button;
    in.down = down;
    return in;
}

struct Refusal {
    const char* name;
    bool available;
    bool fail_open;
    const char* says;
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class Choosing : public ::testing::TestWithParam<Refusal> {
  protected:
    void TearDown() override { winsys_use_driver("headless"); }
};

TEST_P(Choosing, AFailureNamesTheDriverAndLeavesHeadless) {
    const Refusal& r = GetParam();
    probe_driver_reset();
    probe_driver().available = r.available;
    probe_driver().unavailable_why = "no probe display";
    probe_driver().fail_open = r.fail_open;
    EXPECT_FALSE(winsys_use_driver(r.name));
    EXPECT_NE(std::strstr(winsys_driver_error(), r.says), nullptr) << winsys_driver_error();
    EXPECT_STREQ(winsys_driver_name(), "headless");
    // Headless: GetMessage answers at once when nothing is queued.
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_NULL);
    EXPECT_TRUE(winsys_use_driver("headless"));
    EXPECT_STREQ(winsys_driver_error(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, Choosing,
    ::testing::Values(
        Refusal{"nosuch", true, false,
                "unknown display driver \"nosuch\": no libwinsys_driver_nosuch.so"},
        Refusal{"../probe", true, false, "unknown display driver \"../probe\": names are"},
        Refusal{"probe", false, false,
                "display driver \"probe\" cannot run here: no probe display"},
        Refusal{"probe", true, true,
                "display driver \"probe\": cannot open the display: the probe refuses to open"}));

class OnProbe : public host::Desktop {
  protected:
    void SetUp() override {
        probe_driver_reset();
        ASSERT_TRUE(winsys_use_driver("probe")) << winsys_driver_error();
        host::Desktop::SetUp();
    }
    void TearDown() override { winsys_use_driver("headless"); }

    // Runs the loop until the queue is dry, then tells what was presented on
    // the way (empty when nothing was).
    std::vector<RECT> presented() {
        size_t before = probe_driver().presents.size();
        host::pump();
        std::vector<RECT> rects;
        for (size_t i = before; i < probe_driver().presents.size(); ++i)
            for (const RECT& r : probe_driver().presents[i].rects) rects.push_back(r);
        return rects;
    }
};

bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string text(const std::vector<RECT>& rects) {
    std::string s;
    for (const RECT& r : rects)
        s += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
             std::to_string(r.right) + "," + std::to_string(r.bottom) + ") ";
    return s;
}

// The pixels last presented, where they were presented, equal the screen.
void expect_presented_as_screen() {
    const ProbePresent& p = probe_driver().presents.back();
    WsimImage screen = wsim_capture_screen();
    ASSERT_EQ(screen.width, p.width);
    ASSERT_EQ(screen.height, p.height);
    int differ = 0;
    for (size_t i = 0; i < p.pixels.size(); ++i) differ += p.pixels[i] != screen.pixels[i];
    EXPECT_EQ(differ, 0);
    wsim_free_image(&screen);
}

// Choosing the driver in use keeps it, and the desktop with it; another one
// starts a fresh desktop.
TEST_F(OnProbe, NamingTheDriverInUseChangesNothing) {
    HWND w = host::recorder_window("w", WS_VISIBLE, 10, 10, 50, 50);
    const WinsysDriverCore* core = probe_driver().core;
    EXPECT_TRUE(winsys_use_driver("probe"));
    EXPECT_TRUE(IsWindow(w));
    EXPECT_EQ(probe_driver().core, core);
    EXPECT_TRUE(winsys_use_driver("headless"));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(probe_driver().open);
    host::Desktop::SetUp(); // the recorder class again
    w = host::recorder_window("w", WS_VISIBLE, 10, 10, 50, 50);
    EXPECT_TRUE(winsys_use_driver("headless"));
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(OnProbe, AFreshDesktopIsPresentedWhole) {
    EXPECT_EQ(text(presented()), "(0,0)-(640,480) ");
    expect_presented_as_screen();
    EXPECT_EQ(text(presented()), ""); // nothing changed since: nothing presented
}

TEST_F(OnProbe, PaintingPresentsWhatWasDrawnOnly) {
    HWND a = host::recorder_window("a", WS_CAPTION | WS_VISIBLE, 20, 20, 100, 80);
    host::recorder_window("b", WS_CAPTION | WS_VISIBLE, 300, 200, 100, 80);
    presented();
    HDC dc = GetDC(a);
    RECT r{5, 5, 30, 20};
    FillRect(dc, &r, GetStockObject(BLACK_BRUSH));
    ReleaseDC(a, dc);
    RECT drawn{26, 44, 51, 59}; // the client area starts at (21, 39), under the caption
    std::vector<RECT> rects = presented();
    ASSERT_EQ(rects.size(), 1u) << text(rects);
    EXPECT_TRUE(same(rects[0], drawn)) << text(rects);
    // Painting on request presents the area asked for.
    RECT part{50, 10, 70, 30};
    InvalidateRect(a, &part, TRUE);
    rects = presented();
    ASSERT_EQ(rects.size(), 1u) << text(rects);
    EXPECT_TRUE(same(rects[0], RECT{71, 49, 91, 69})) << text(rects);
    expect_presented_as_screen();
}

// What was presented is exactly those rectangles, and shows the screen.
void expect_presented(const std::vector<RECT>& rects, const RECT* where, int count) {
    ASSERT_EQ(static_cast<int>(rects.size()), count) << text(rects);
    for (int i = 0; i < count; ++i) {
        bool found = false;
        for (const RECT& r : rects) found = found || same(r, where[i]);
        EXPECT_TRUE(found) << "missing " << text({where[i]}) << " in " << text(rects);
    }
    expect_presented_as_screen();
}

struct Change {
    const char* name;
    void (*change)(HWND a, HWND b);
    RECT where[2]; // what must be presented: a's old and new place, or a's place
    int count;
};

void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

class WindowChanges : public OnProbe, public ::testing::WithParamInterface<Change> {};

TEST_P(WindowChanges, PresentWhatTheWindowCovered) {
    const Change& c = GetParam();
    HWND a = host::recorder_window("a", WS_CAPTION | WS_VISIBLE, 20, 20, 100, 80);
    HWND b = host::recorder_window("b", WS_CAPTION | WS_VISIBLE, 60, 60, 100, 80);
    presented();
    c.change(a, b);
    expect_presented(presented(), c.where, c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, WindowChanges,
    ::testing::Values(
        Change{"Moved",
               [](HWND a, HWND) { MoveWindow(a, 400, 300, 100, 80, FALSE); },
               {{20, 20, 120, 100}, {400, 300, 500, 380}},
               2},
        Change{"Hidden", [](HWND a, HWND) { ShowWindow(a, SW_HIDE); }, {{20, 20, 120, 100}}, 1},
        Change{"Destroyed", [](HWND a, HWND) { DestroyWindow(a); }, {{20, 20, 120, 100}}, 1},
        Change{"Retitled",
               [](HWND a, HWND) { SetWindowText(a, "new title"); },
               {{20, 20, 120, 100}},
               1},
        // a and b overlap: both places change, and they join in one rectangle.
        Change{"Raised", [](HWND a, HWND) { BringWindowToTop(a); }, {{20, 20, 160, 140}}, 1},
        Change{"Lowered",
               [](HWND a, HWND b) { SetWindowPos(b, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
               {{20, 20, 160, 140}},
               1},
        Change{"ShownAgain",
               [](HWND a, HWND) {
                   ShowWindow(a, SW_HIDE);
                   host::pump();
                   ShowWindow(a, SW_SHOW);
               },
               {{20, 20, 120, 100}},
               1},
        Change{"Grown",
               [](HWND a, HWND) { MoveWindow(a, 20, 20, 200, 150, TRUE); },
               {{20, 20, 220, 170}},
               1},
        Change{"Shrunk",
               [](HWND a, HWND) { MoveWindow(a, 20, 20, 50, 40, FALSE); },
               {{20, 20, 120, 100}},
               1},
        Change{
            "MovedWhereItIs", [](HWND a, HWND) { MoveWindow(a, 20, 20, 100, 80, FALSE); }, {}, 0},
        Change{"GivenItsOwnTitle", [](HWND a, HWND) { SetWindowText(a, "a"); }, {}, 0},
        Change{"RaisedWhereItIs", [](HWND, HWND b) { BringWindowToTop(b); }, {}, 0}),
    [](const ::testing::TestParamInfo<Change>& p) { return std::string(p.param.name); });

// A child's changes show inside its parent: c and d are children of one
// captioned parent at (100, 100), whose client area starts at (101, 119).
class ChildChanges : public OnProbe, public ::testing::WithParamInterface<Change> {};

TEST_P(ChildChanges, PresentWhatTheChildCovered) {
    const Change& c = GetParam();
    HWND parent = host::recorder_window("p", WS_CAPTION | WS_VISIBLE, 100, 100, 200, 150);
    HWND child = host::recorder_window("c", WS_CHILD | WS_CAPTION | WS_VISIBLE, 10, 10, 50, 40,
                                       parent); // (111, 129)-(161, 169)
    HWND sibling = host::recorder_window("d", WS_CHILD | WS_VISIBLE, 30, 20, 50, 40,
                                         parent); // (131, 139)-(181, 179)
    presented();
    c.change(child, sibling);
    expect_presented(presented(), c.where, c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, ChildChanges,
    ::testing::Values(
        Change{"Moved",
               [](HWND c, HWND) { MoveWindow(c, 100, 80, 50, 40, FALSE); },
               {{111, 129, 161, 169}, {201, 199, 251, 239}},
               2},
        Change{"Hidden", [](HWND c, HWND) { ShowWindow(c, SW_HIDE); }, {{111, 129, 161, 169}}, 1},
        Change{"Destroyed", [](HWND c, HWND) { DestroyWindow(c); }, {{111, 129, 161, 169}}, 1},
        Change{"Retitled", [](HWND c, HWND) { SetWindowText(c, "cc"); }, {{111, 129, 161, 169}}, 1},
        Change{"Raised", [](HWND c, HWND) { BringWindowToTop(c); }, {{111, 129, 181, 179}}, 1},
        Change{"ParentMoved",
               [](HWND c, HWND) { MoveWindow(GetParent(c), 350, 250, 200, 150, FALSE); },
               {{100, 100, 300, 250}, {350, 250, 550, 400}},
               2},
        Change{"ShownUnderAHiddenParent",
               [](HWND c, HWND) {
                   ShowWindow(GetParent(c), SW_HIDE);
                   host::pump();
                   ShowWindow(c, SW_HIDE);
                   ShowWindow(c, SW_SHOW);
                   MoveWindow(c, 0, 0, 10, 10, FALSE);
               },
               {},
               0}),
    [](const ::testing::TestParamInfo<Change>& p) { return std::string(p.param.name); });

// Another application's window f, at (60, 60)-(160, 140) above the host's a at
// (20, 20)-(120, 100): the driver's reports of it change the screen too.
class ForeignChanges : public OnProbe, public ::testing::WithParamInterface<Change> {};

HWND foreign_window(RECT rect, BOOL visible, HWND above) {
    const WinsysDriverForeignWindow fw{0x4242, "Other", "other", rect, visible, above};
    return probe_driver().core->foreign_created(&fw);
}

TEST_P(ForeignChanges, PresentWhatTheWindowCovered) {
    const Change& c = GetParam();
    HWND a = host::recorder_window("a", WS_CAPTION | WS_VISIBLE, 20, 20, 100, 80);
    HWND f = foreign_window(RECT{60, 60, 160, 140}, TRUE, a);
    ASSERT_NE(f, 0);
    presented();
    c.change(a, f);
    expect_presented(presented(), c.where, c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, ForeignChanges,
    ::testing::Values(Change{"Moved",
                             [](HWND, HWND f) {
                                 const RECT to{300, 200, 400, 280};
                                 probe_driver().core->foreign_moved(f, &to);
                             },
                             {{60, 60, 160, 140}, {300, 200, 400, 280}},
                             2},
                      Change{"Hidden",
                             [](HWND, HWND f) { probe_driver().core->foreign_shown(f, FALSE); },
                             {{60, 60, 160, 140}},
                             1},
                      Change{"ShownAgain",
                             [](HWND, HWND f) {
                                 probe_driver().core->foreign_shown(f, FALSE);
                                 host::pump();
                                 probe_driver().core->foreign_shown(f, TRUE);
                             },
                             {{60, 60, 160, 140}},
                             1},
                      Change{"Destroyed",
                             [](HWND, HWND f) { probe_driver().core->foreign_destroyed(f); },
                             {{60, 60, 160, 140}},
                             1},
                      Change{"Created",
                             [](HWND, HWND f) {
                                 foreign_window(RECT{400, 300, 500, 380}, TRUE, f);
                             },
                             {{400, 300, 500, 380}},
                             1},
                      Change{"CreatedHidden",
                             [](HWND, HWND f) {
                                 foreign_window(RECT{400, 300, 500, 380}, FALSE, f);
                             },
                             {},
                             0},
                      // Below a, which it overlaps: both places change.
                      Change{"Lowered",
                             [](HWND, HWND f) { probe_driver().core->foreign_restacked(f, 0); },
                             {{20, 20, 160, 140}},
                             1},
                      Change{
                          "Renamed",
                          [](HWND, HWND f) { probe_driver().core->foreign_renamed(f, "renamed"); },
                          {},
                          0}),
    [](const ::testing::TestParamInfo<Change>& p) { return std::string(p.param.name); });

// A driver that gives each top-level window a real one hears of each as it
// comes, moves, restacks, is renamed, hidden or destroyed (shown or hidden);
// children never.
TEST_F(OnProbe, TopLevelWindowsAreToldToTheDriverAsTheyChange) {
    HWND first = host::recorder_window("a", WS_CAPTION | WS_VISIBLE, 20, 20, 100, 80);
    HWND second = host::recorder_window("b", WS_CAPTION | WS_VISIBLE, 60, 60, 100, 80);
    host::recorder_window("child", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, first);
    const std::string A = std::to_string(first), B = std::to_string(second);
    struct Step {
        void (*change)(HWND a, HWND b);
        std::vector<std::string> told;
    } steps[] = {
        {[](HWND, HWND) {},
         {"a " + A + " (20,20)-(120,100) above 0",
          "b " + B + " (60,60)-(160,140) above " + A + " focused"}},
        {[](HWND a, HWND) { MoveWindow(a, 30, 40, 100, 80, FALSE); },
         {"a " + A + " (30,40)-(130,120) above 0"}},
        {[](HWND a, HWND) { BringWindowToTop(a); },
         {"b " + B + " (60,60)-(160,140) above 0 focused",
          "a " + A + " (30,40)-(130,120) above " + B}},
        {[](HWND a, HWND) { SetWindowText(a, "new"); },
         {"new " + A + " (30,40)-(130,120) above " + B}},
        {[](HWND, HWND b) { ShowWindow(b, SW_HIDE); },
         {"b hidden", "new " + A + " (30,40)-(130,120) above 0 focused"}}, // the focus leaves b
        {[](HWND a, HWND) { DestroyWindow(a); }, {"destroyed " + A}},
        // Hidden, it still has a real window: that goes too.
        {[](HWND, HWND b) { DestroyWindow(b); }, {"destroyed " + B}},
        {[](HWND, HWND) {}, {}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        probe_driver().windows.clear();
        steps[i].change(first, second);
        presented();
        EXPECT_EQ(probe_driver().windows, steps[i].told) << "step " << i;
    }
}

// What the driver hears after one change, from a and b (the host's, captioned)
// with another application's f between them and a child c of a's:
// a (20,20)-(120,100) above 0, f (300,200)-(400,280), b (60,60)-(160,140) above f.
struct Stack {
    HWND a = 0, b = 0, c = 0, f = 0;
    HWND g = 0; // a window a change makes
};

struct Told {
    const char* name;
    void (*change)(Stack& s);
    std::vector<std::string> told; // {a}, {b}, {f} and {g} stand for the handles
};

void PrintTo(const Told& t, std::ostream* os) {
    *os << t.name;
}

class DriverReports : public OnProbe, public ::testing::WithParamInterface<Told> {};

TEST_P(DriverReports, FollowEachChange) {
    const Told& t = GetParam();
    Stack s;
    s.a = host::recorder_window("a", WS_CAPTION | WS_VISIBLE, 20, 20, 100, 80);
    s.c = host::recorder_window("c", WS_CHILD | WS_CAPTION | WS_VISIBLE, 5, 5, 20, 20, s.a);
    s.f = foreign_window(RECT{300, 200, 400, 280}, TRUE, s.a);
    s.b = host::recorder_window("b", WS_CAPTION | WS_VISIBLE, 60, 60, 100, 80);
    ASSERT_NE(s.f, 0);
    presented();
    probe_driver().windows.clear();
    t.change(s);
    presented();
    std::vector<std::string> expected;
    for (std::string line : t.told) {
        for (auto [name, hwnd] : {std::pair{"{a}", s.a}, {"{b}", s.b}, {"{f}", s.f}, {"{g}", s.g}})
            for (size_t at; (at = line.find(name)) != std::string::npos;)
                line.replace(at, 3, std::to_string(hwnd));
        expected.push_back(line);
    }
    EXPECT_EQ(probe_driver().windows, expected);
}

const RECT kAway{500, 400, 560, 440};

INSTANTIATE_TEST_SUITE_P(
    Changes, DriverReports,
    ::testing::Values(
        Told{"MovedAndResized",
             [](Stack& s) { MoveWindow(s.a, 30, 40, 120, 90, FALSE); },
             {"a {a} (30,40)-(150,130) above 0"}},
        Told{"MovedAndBack",
             [](Stack& s) {
                 MoveWindow(s.a, 30, 40, 100, 80, FALSE);
                 MoveWindow(s.a, 20, 20, 100, 80, FALSE);
             },
             {}},
        Told{"Raised",
             [](Stack& s) { BringWindowToTop(s.a); },
             {"a {a} (20,20)-(120,100) above {b}"}},
        Told{"RaisedBySetWindowPos",
             [](Stack& s) { SetWindowPos(s.a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
             {"a {a} (20,20)-(120,100) above {b}"}},
        Told{"LoweredBelowAnother",
             [](Stack& s) { SetWindowPos(s.b, s.a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
             {"b {b} (60,60)-(160,140) above 0 focused", "a {a} (20,20)-(120,100) above {b}"}},
        Told{"Hidden", [](Stack& s) { ShowWindow(s.a, SW_HIDE); }, {"a hidden"}},
        Told{"HiddenAndShownAgain",
             [](Stack& s) {
                 ShowWindow(s.a, SW_HIDE);
                 ShowWindow(s.a, SW_SHOW);
             },
             // Shown, it takes the focus from b.
             {"a {a} (20,20)-(120,100) above 0 focused", "b {b} (60,60)-(160,140) above {f}"}},
        Told{"Renamed",
             [](Stack& s) { SetWindowText(s.b, "new"); },
             {"new {b} (60,60)-(160,140) above {f} focused"}},
        Told{"GivenItsOwnTitle", [](Stack& s) { SetWindowText(s.b, "b"); }, {}},
        Told{"ChildChanged",
             [](Stack& s) {
                 MoveWindow(s.c, 10, 10, 30, 30, FALSE);
                 SetWindowText(s.c, "x");
                 BringWindowToTop(s.c);
                 ShowWindow(s.c, SW_HIDE);
                 DestroyWindow(s.c);
             },
             {}},
        Told{"Destroyed", [](Stack& s) { DestroyWindow(s.a); }, {"destroyed {a}"}},
        Told{"GoneTogether",
             [](Stack& s) {
                 ShowWindow(s.b, SW_HIDE);
                 DestroyWindow(s.a);
             },
             {"destroyed {a}", "b hidden"}},
        Told{"Created",
             [](Stack& s) {
                 s.g = host::recorder_window("g", WS_POPUP | WS_VISIBLE, 500, 400, 60, 40);
             },
             // Shown, it takes the focus from b.
             {"b {b} (60,60)-(160,140) above {f}", "g {g} (500,400)-(560,440) above {b} focused"}},
        Told{"CreatedHidden",
             [](Stack& s) { s.g = host::recorder_window("g", WS_POPUP, 500, 400, 60, 40); },
             {}},
        // The window under b changes whenever another application's does.
        Told{"ForeignHidden",
             [](Stack& s) { probe_driver().core->foreign_shown(s.f, FALSE); },
             {"b {b} (60,60)-(160,140) above {a} focused"}},
        Told{"ForeignDestroyed",
             [](Stack& s) { probe_driver().core->foreign_destroyed(s.f); },
             {"b {b} (60,60)-(160,140) above {a} focused"}},
        Told{"ForeignMoved", [](Stack& s) { probe_driver().core->foreign_moved(s.f, &kAway); }, {}},
        Told{"ForeignRaised",
             [](Stack& s) { probe_driver().core->foreign_restacked(s.f, s.b); },
             {"b {b} (60,60)-(160,140) above {a} focused"}},
        Told{"ForeignLowered",
             [](Stack& s) { probe_driver().core->foreign_restacked(s.f, 0); },
             {"a {a} (20,20)-(120,100) above {f}", "b {b} (60,60)-(160,140) above {a} focused"}},
        Told{"ForeignCreatedUnder",
             [](Stack& s) { s.g = foreign_window(kAway, TRUE, s.f); },
             {"b {b} (60,60)-(160,140) above {g} focused"}},
        Told{"HiddenForeignRestacked",
             [](Stack& s) {
                 probe_driver().core->foreign_shown(s.f, FALSE);
                 probe_driver().core->foreign_restacked(s.f, 0);
                 probe_driver().core->foreign_shown(s.f, TRUE);
             },
             {"a {a} (20,20)-(120,100) above {f}", "b {b} (60,60)-(160,140) above {a} focused"}}),
    [](const ::testing::TestParamInfo<Told>& p) { return std::string(p.param.name); });

TEST_F(OnProbe, AWindowPlacedByTheDriverTakesThatRectangle) {
    HWND w = host::recorder_window("w", WS_CAPTION | WS_VISIBLE, 20, 20, 100, 80);
    HWND child = host::recorder_window("c", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, w);
    const RECT placed{200, 150, 340, 250};
    probe_driver().core->window_placed(w, &placed);
    probe_driver().core->window_placed(child, &placed); // only top-level windows are placed
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_TRUE(same(r, placed)) << text({r});
    GetWindowRect(child, &r);
    EXPECT_TRUE(same(r, RECT{206, 174, 226, 194})) << text({r});
}

TEST_F(OnProbe, DriverInputTakesTheInjectionPath) {
    HWND w = host::recorder_window("w", WS_CAPTION | WS_VISIBLE, 100, 100, 200, 150);
    presented();
    auto run = [&] {
        host::clear_received();
        host::pump();
        std::vector<host::Received> got = host::received(w, 0);
        std::erase_if(got, [](const host::Received& r) {
            return r.message != WM_MOUSEMOVE && r.message != WM_LBUTTONDOWN &&
                   r.message != WM_LBUTTONUP && r.message != WM_LBUTTONDBLCLK;
        });
        return got;
    };
    WinsysDriverInput move = pointer(WINSYS_DRIVER_INPUT_MOVE, 150, 160);
    WinsysDriverInput down = pointer(WINSYS_DRIVER_INPUT_BUTTON, 150, 160, WSIM_LEFT, 1);
    WinsysDriverInput up = pointer(WINSYS_DRIVER_INPUT_BUTTON, 150, 160, WSIM_LEFT, 0);
    probe_driver().script = {move, down, up, down, up};
    std::vector<host::Received> real = run();
    wsim_mouse_move(150, 160);
    for (int i = 0; i < 2; ++i) {
        wsim_mouse_button(WSIM_LEFT, TRUE);
        wsim_mouse_button(WSIM_LEFT, FALSE);
    }
    std::vector<host::Received> injected = run();
    ASSERT_EQ(real.size(), 5u);
    EXPECT_EQ(real[3].message, WM_LBUTTONDBLCLK); // timed on the real clock
    EXPECT_EQ(real, injected);
}

// A pointer event that tells the modifiers changes the key state as of it, and
// makes no key message.
TEST_F(OnProbe, ModifiersToldWithThePointerMakeNoKeyMessage) {
    HWND w = host::recorder_window("w", WS_VISIBLE, 100, 100, 200, 150);
    SetFocus(w);
    presented();
    WinsysDriverInput shifted = pointer(WINSYS_DRIVER_INPUT_MOVE, 130, 140);
    shifted.flags = WINSYS_DRIVER_INPUT_HAS_MODIFIERS;
    shifted.modifiers = WINSYS_DRIVER_MOD_SHIFT | WINSYS_DRIVER_MOD_ALT;
    WinsysDriverInput plain = pointer(WINSYS_DRIVER_INPUT_BUTTON, 130, 140, WSIM_LEFT, 1);
    plain.flags = WINSYS_DRIVER_INPUT_HAS_MODIFIERS;
    probe_driver().script = {shifted, plain};
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_MOUSEMOVE);
    EXPECT_EQ(msg.wParam, MK_SHIFT);
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_NE(GetKeyState(VK_MENU) & 0x8000, 0);
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_LBUTTONDOWN);
    EXPECT_EQ(msg.wParam, MK_LBUTTON);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_EQ(GetAsyncKeyState(VK_MENU), 0);
    host::pump();
    EXPECT_TRUE(host::received(w, WM_KEYDOWN).empty());
    EXPECT_TRUE(host::received(w, WM_KEYUP).empty());
}

WinsysDriverInput key(int16_t vk, bool down, uint16_t flags = 0, uint16_t character = 0,
                      uint16_t scan = 0) {
    WinsysDriverInput in{};
    in.kind = WINSYS_DRIVER_INPUT_KEY;
    in.key = vk;
    in.down = down ? 1 : 0;
    in.flags = flags;
    in.character = character;
    in.scan = scan;
    return in;
}

// A driver's key gives its scan code and the character it looked up, which
// TranslateMessage posts in place of the layout's; one naming no key is dropped.
TEST_F(OnProbe, AKeysCharacterAndScanCodeAreTheDriversOwn) {
    HWND w = host::recorder_window("w", WS_VISIBLE, 100, 100, 200, 150);
    SetFocus(w);
    presented();
    constexpr uint16_t both = WINSYS_DRIVER_INPUT_HAS_CHAR | WINSYS_DRIVER_INPUT_HAS_SCAN;
    probe_driver().script = {
        key(0xDE, true, both, 0xE9, 0x28), // a key that made an e acute
        key(0xDE, false, WINSYS_DRIVER_INPUT_HAS_SCAN, 0, 0x28),
        key('A', true, WINSYS_DRIVER_INPUT_HAS_CHAR, 0), // made nothing (a dead key, say)
        key(VK_RETURN, true, WINSYS_DRIVER_INPUT_HAS_SCAN, 0, 0x1C | WINSYS_DRIVER_SCAN_EXTENDED),
        key(0, true, both, 'x'),
        key(255, true, both, 'y'),
        key(VK_MENU, true),
        key('F', true, WINSYS_DRIVER_INPUT_HAS_CHAR, 'f'),
    };
    host::clear_received();
    MSG m{};
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    std::vector<host::Received> got = host::received(w, 0);
    std::erase_if(got, [](const host::Received& r) {
        return r.message < WM_KEYFIRST || r.message > WM_KEYLAST;
    });
    const std::vector<host::Received> expected{
        {w, WM_KEYDOWN, 0xDE, 0x00280001},
        {w, WM_CHAR, 0xE9, 0x00280001},
        {w, WM_KEYUP, 0xDE, static_cast<LPARAM>(0xC0280001u)},
        {w, WM_KEYDOWN, 'A', 0x001E0001},
        {w, WM_KEYDOWN, VK_RETURN, 0x011C0001},
        {w, WM_CHAR, 0x0D, 0x011C0001},
        {w, WM_SYSKEYDOWN, VK_MENU, 0x20380001},
        {w, WM_SYSKEYDOWN, 'F', 0x20210001},
        {w, WM_SYSCHAR, 'f', 0x20210001},
    };
    EXPECT_EQ(got, expected);
}

// SetCursorPos asks the driver to move the real pointer.  A driver that reports
// the move itself gets no second one from the core; otherwise the core queues it.
TEST_F(OnProbe, SetCursorPosWarpsAndTheMoveComesOnce) {
    HWND w = host::recorder_window("w", WS_VISIBLE, 100, 100, 200, 150);
    presented();
    for (bool reports : {false, true}) {
        SCOPED_TRACE(reports ? "the driver reports it" : "the core queues it");
        probe_driver().warp_reports = reports;
        probe_driver().warps.clear();
        host::clear_received();
        SetCursorPos(150, 160);
        POINT p{};
        GetCursorPos(&p);
        EXPECT_EQ(p.x, 150);
        EXPECT_EQ(p.y, 160);
        ASSERT_EQ(probe_driver().warps.size(), 1u);
        EXPECT_EQ(probe_driver().warps[0].x, 150);
        EXPECT_EQ(probe_driver().warps[0].y, 160);
        EXPECT_EQ(wsim_pending_input(), reports ? 0 : 1);
        if (reports) probe_driver().script = {pointer(WINSYS_DRIVER_INPUT_MOVE, 150, 160)};
        presented();
        EXPECT_EQ(host::received(w, WM_MOUSEMOVE),
                  (std::vector<host::Received>{{w, WM_MOUSEMOVE, 0, MAKELPARAM(50, 60)}}));
        SetCursorPos(10, 10); // away, for the next round
        if (reports) probe_driver().script = {pointer(WINSYS_DRIVER_INPUT_MOVE, 10, 10)};
        presented();
    }
}

TEST_F(OnProbe, MessageBeepRingsTheDriversBell) {
    MessageBeep(MB_ICONHAND);
    MessageBeep(0xFFFF);
    EXPECT_EQ(probe_driver().bells, (std::vector<UINT>{MB_ICONHAND, 0xFFFF}));
    EXPECT_EQ(wsim_counters().beeps, 2);
}

TEST_F(OnProbe, GetMessageWaitsUntilTheDisplayIsClosed) {
    presented();
    probe_driver().waits.clear();
    probe_driver().quit_when_idle = true;
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    // It took what was there, then waited with no timeout: no timer, no polling.
    EXPECT_EQ(probe_driver().waits, (std::vector<int32_t>{0, -1}));
}

// A driver's own times are kept in order and never run ahead of the clock.
TEST_F(OnProbe, ATimeFromTheDriverIsKeptInOrderAndNeverAhead) {
    host::recorder_window("w", WS_VISIBLE, 100, 100, 200, 150);
    // A time in the past needs 3 ms of the core's clock behind us: the driver
    // opened before this line, and sleep_until never returns early, so that
    // holds on any machine, however loaded.  The span is the scenario, not a wait.
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(3));
    ASSERT_GE(probe_driver().core->time(), 3u);
    auto at = [](int16_t x, DWORD time) {
        WinsysDriverInput in = pointer(WINSYS_DRIVER_INPUT_MOVE, x, 140);
        in.flags = WINSYS_DRIVER_INPUT_HAS_TIME;
        in.time = time;
        return in;
    };
    probe_driver().script = {at(110, 1), at(111, 0), at(112, 1000000000),
                             pointer(WINSYS_DRIVER_INPUT_MOVE, 113, 140)};
    std::vector<DWORD> times;
    MSG msg;
    while (PeekMessage(&msg, 0, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) times.push_back(msg.time);
    const DWORD after = probe_driver().core->time();
    ASSERT_EQ(times.size(), 4u);
    EXPECT_EQ(times[0], 1u);
    EXPECT_EQ(times[1], 1u) << "earlier than the event before it";
    for (size_t i = 2; i < 4; ++i) {
        EXPECT_GE(times[i], 3u) << i;
        EXPECT_LE(times[i], after) << i;
    }
}

// The window a driver says is under the pointer wins over the rectangles, as
// long as it is a top-level window or the desktop.
TEST_F(OnProbe, TheWindowTheDriverSaysIsUnderThePointerGetsIt) {
    HWND below = host::recorder_window("below", WS_VISIBLE, 100, 100, 200, 150);
    HWND above = host::recorder_window("above", WS_VISIBLE, 100, 100, 200, 150);
    HWND child = host::recorder_window("child", WS_CHILD | WS_VISIBLE, 0, 0, 200, 150, above);
    struct Case {
        bool has_over;
        HWND over;
        HWND gets;
    };
    const Case cases[] = {
        {false, 0, child},
        {true, below, below},
        {true, 0, 0},
        {true, child, child}, // not top-level: the rectangles decide
    };
    for (const Case& c : cases) {
        presented();
        host::clear_received();
        WinsysDriverInput press = pointer(WINSYS_DRIVER_INPUT_BUTTON, 150, 160, WSIM_LEFT, 1);
        WinsysDriverInput release = pointer(WINSYS_DRIVER_INPUT_BUTTON, 150, 160, WSIM_LEFT, 0);
        if (c.has_over) {
            press.flags = release.flags = WINSYS_DRIVER_INPUT_HAS_OVER;
            press.over = release.over = c.over;
        }
        probe_driver().script = {press, release};
        host::pump();
        for (HWND w : {below, above, child})
            EXPECT_EQ(host::received(w, WM_LBUTTONDOWN).size(), w == c.gets ? 1u : 0u)
                << "over " << c.over << ", window " << w;
    }
}

// A driver thread that hands over one pointer move, to (130, 140), once the
// owning thread waits in GetMessage.
std::thread move_once_waiting() {
    return std::thread([] {
        if (!probe_driver_waiting()) return;
        WinsysDriverInput move = pointer(WINSYS_DRIVER_INPUT_MOVE, 130, 140);
        probe_driver().core->post_input(&move);
    });
}

TEST_F(OnProbe, InputPostedFromAnotherThreadWakesGetMessage) {
    HWND w = host::recorder_window("w", WS_VISIBLE, 100, 100, 200, 150);
    presented();
    std::thread driver_thread = move_once_waiting();
    MSG msg;
    EXPECT_TRUE(GetMessage(&msg, 0, 0, 0));
    driver_thread.join();
    EXPECT_FALSE(probe_driver().stalled);
    EXPECT_EQ(msg.hwnd, w);
    EXPECT_EQ(msg.message, WM_MOUSEMOVE);
    EXPECT_EQ(msg.lParam, MAKELPARAM(30, 40));
}

// A hook that discards a message and posts one, as the pick hook posts its
// report while another application's message is dropped: GetMessage hands
// over what was posted instead of waiting for more input.
HWND g_post_to = 0;
LRESULT discard_and_post(int16_t code, WPARAM wParam, LPARAM) {
    if (code < 0 || wParam != WM_MOUSEMOVE) return 0;
    PostMessage(g_post_to, WM_USER + 7, 0, 0);
    return 1;
}

TEST_F(OnProbe, WhatAHookPostsWhileDiscardingIsRetrievedWithoutMoreInput) {
    g_post_to = host::recorder_window("w", WS_VISIBLE, 100, 100, 200, 150);
    presented();
    HHOOK hook = SetWindowsHookEx(WH_MOUSE, discard_and_post, 0, 0);
    std::thread driver_thread = move_once_waiting();
    MSG msg;
    EXPECT_TRUE(GetMessage(&msg, 0, 0, 0));
    driver_thread.join();
    UnhookWindowsHookEx(hook);
    EXPECT_FALSE(probe_driver().stalled);
    EXPECT_EQ(msg.hwnd, g_post_to);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 7));
}

TEST_F(OnProbe, TimeIsTheRealClockNotTheVirtualOne) {
    host::recorder_window("w", WS_VISIBLE, 100, 100, 200, 150);
    wsim_set_time(5000000);
    probe_driver().script = {pointer(WINSYS_DRIVER_INPUT_MOVE, 130, 140)};
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    EXPECT_LT(msg.time, 60000u); // milliseconds since the driver opened
    EXPECT_EQ(GetMessageTime(), msg.time);
}

TEST_F(OnProbe, TheCaptureGrabsThePointerUntilReleasedOrDestroyed) {
    HWND w = host::recorder_window("w", WS_VISIBLE, 100, 100, 200, 150);
    SetCapture(w);
    EXPECT_EQ(probe_driver().grabbed, w);
    ReleaseCapture();
    EXPECT_EQ(probe_driver().grabbed, 0);
    SetCapture(w);
    DestroyWindow(w);
    EXPECT_EQ(probe_driver().grabbed, 0);
    EXPECT_EQ(probe_driver().grabs, 2);
    EXPECT_EQ(probe_driver().releases, 2);
}

// What waits to be retrieved is the driver's backlog and the queue's events,
// each counted once: a host that stops now says how much it left.
TEST_F(OnProbe, InputPendingCountsTheDriversBacklogAndTheQueue) {
    host::recorder_window("w", WS_VISIBLE, 100, 100, 200, 150);
    host::pump();
    EXPECT_EQ(winsys_input_pending(), 0u);
    probe_driver().pending_input = 5;
    EXPECT_EQ(winsys_input_pending(), 5u);
    wsim_mouse_move(150, 150);
    wsim_mouse_move(160, 150);
    EXPECT_EQ(winsys_input_pending(), 7u);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(winsys_input_pending(), 6u);
    probe_driver().pending_input = 0;
    host::pump();
    EXPECT_EQ(winsys_input_pending(), 0u);
}

// A driver with a screen of its own reads and draws the screen's context's
// boxes: exactly those a call reads and changes, clipped to the desktop.
TEST_F(OnProbe, TheScreensContextReadsAndDrawsThroughTheDriver) {
    probe_driver().screen_device = true;
    HDC screen = GetDC(0);
    ASSERT_NE(screen, 0);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP copy = CreateCompatibleBitmap(screen, 8, 4);
    HGDIOBJ old = SelectObject(memory, copy);
    ASSERT_TRUE(BitBlt(memory, 0, 0, 8, 4, screen, 100, 50, SRCCOPY));
    ASSERT_EQ(probe_driver().screen_reads.size(), 1u);
    EXPECT_TRUE(same(probe_driver().screen_reads[0], RECT{100, 50, 108, 54}))
        << text(probe_driver().screen_reads);
    uint32_t got[32];
    GetBitmapBits(copy, sizeof got, got);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(got[y * 8 + x], probe_screen_pixel(100 + x, 50 + y)) << x << "," << y;
    EXPECT_TRUE(probe_driver().screen_draws.empty()) << "reading draws nothing";

    // A fill reads nothing and draws its box, cut to the desktop.
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    RECT fill{-5, -5, 10, 10};
    FillRect(screen, &fill, brush);
    DeleteObject(brush);
    ASSERT_EQ(probe_driver().screen_draws.size(), 1u);
    EXPECT_EQ(probe_driver().screen_reads.size(), 1u);
    EXPECT_TRUE(same(probe_driver().screen_draws[0].rect, RECT{0, 0, 10, 10}));
    EXPECT_EQ(probe_driver().screen_draws[0].pixels, std::vector<uint32_t>(100, 0x010203u));

    // An inversion reads its box first and draws it back inverted.
    ASSERT_TRUE(BitBlt(screen, 20, 30, 4, 2, 0, 0, 0, DSTINVERT));
    ASSERT_EQ(probe_driver().screen_reads.size(), 2u);
    EXPECT_TRUE(same(probe_driver().screen_reads[1], RECT{20, 30, 24, 32}));
    ASSERT_EQ(probe_driver().screen_draws.size(), 2u);
    const auto& inverted = probe_driver().screen_draws[1];
    EXPECT_TRUE(same(inverted.rect, RECT{20, 30, 24, 32}));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(inverted.pixels[static_cast<size_t>(y * 4 + x)],
                      probe_screen_pixel(20 + x, 30 + y) ^ 0xFFFFFFu);
    // The composed desktop is left alone: the driver's screen holds the drawing.
    EXPECT_EQ(wsim_screen_pixel(5, 5), 0x008080u);
    SelectObject(memory, old);
    DeleteObject(copy);
    DeleteDC(memory);
    ReleaseDC(0, screen);
}

} // namespace

namespace {

// The driver hears the cursor only when what shows changes, hidden as one
// state whatever the shape; a made cursor comes with its pixels.
TEST_F(OnProbe, TheCursorItsConfinementAndTheBeepAreToldToTheDriver) {
    probe_driver().cursors.clear();
    SetCursor(LoadCursor(0, IDC_CROSS));
    SetCursor(LoadCursor(0, IDC_CROSS));
    ShowCursor(FALSE);
    SetCursor(LoadCursor(0, IDC_WAIT)); // hidden still
    ShowCursor(TRUE);
    SetCursor(0);
    // 16 x 1: AND 0 XOR 0, AND 0 XOR 1, AND 1 XOR 0, AND 1 XOR 1, four pixels each.
    const BYTE and_mask[] = {0x00, 0xFF}, xor_mask[] = {0x0F, 0x0F};
    SetCursor(CreateCursor(0, 5, 0, 16, 1, and_mask, xor_mask));
    EXPECT_EQ(
        probe_driver().cursors,
        (std::vector<std::string>{"shape 1", // a fresh desktop's arrow, first
                                  "shape 4", "hidden", "shape 3", "hidden", "image 16x1 hot 5,0"}));
    const std::vector<uint32_t> want = {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
                                        0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                        0,          0,          0,          0,
                                        0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000};
    EXPECT_EQ(probe_driver().cursor_pixels, want);
    probe_driver().clips.clear();
    const RECT r{10, 20, 110, 220};
    ClipCursor(&r);
    ClipCursor(nullptr);
    EXPECT_EQ(probe_driver().clips, (std::vector<std::string>{"(10,20)-(110,220)", "free"}));
    MessageBeep(0);
    EXPECT_EQ(probe_driver().bells.size(), 1u);
    EXPECT_EQ(wsim_counters().beeps, 1);
}

} // namespace
