// Mode 1: the scripted session's transcript and screenshots.
#include "measure_rules.h"

#include <demo/scenario.h>

#include <winsys/png.h>
#include <winsys/sim.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The transcript cut into gestures: each "> what" line and the lines under it.
struct Run {
    int rc = -1;
    std::string text;
    // Keyed by the text after "> ". A gesture gets its entry with its first line, so one with no
    // lines under it is absent, and a title used twice collects the lines of both in order.
    std::map<std::string, std::vector<std::string>> gestures;
    fs::path out;
};

// Plays the session on the first call and hands the same result to later ones, so a test works
// alone or in any order. The reference stays valid until the static objects are destroyed.
const Run& run() {
    static const Run r = [] {
        Run result;
        // The process id keeps test programs running at the same time out of each other's
        // pictures; the removal below clears what an earlier process with the same id may have
        // left.
        result.out = fs::temp_directory_path() / ("demo_scenario_" + std::to_string(getpid()));
        fs::remove_all(result.out);
        char* buffer = nullptr;
        size_t size = 0;
        FILE* transcript = open_memstream(&buffer, &size);
        demo::ScenarioOptions o;
        // The options keep only a pointer into this string, so it has to outlive the call to
        // run_scenario.
        std::string dir = result.out.string();
        o.out_dir = dir.c_str();
        o.transcript = transcript;
        result.rc = demo::run_scenario(o);
        // Closing the stream flushes it and brings buffer and size up to date, so it must come
        // before the text is copied. The buffer is then ours to free.
        std::fclose(transcript);
        result.text.assign(buffer, size);
        std::free(buffer);

        std::istringstream lines(result.text);
        std::string line, current;
        while (std::getline(lines, line)) {
            // A "> " line opens a gesture and a "==" line closes it, so lines after a section
            // heading and before its first gesture belong to none. "> type 3: release inside"
            // gives the key "type 3: release inside".
            if (line.rfind("> ", 0) == 0)
                current = line.substr(2);
            else if (line.rfind("==", 0) == 0)
                current.clear();
            else if (!current.empty())
                result.gestures[current].push_back(line);
        }
        return result;
    }();
    // The screenshots go when the test program ends.
    static const struct Cleanup {
        // This object is constructed after r and so destroyed before it, which is why r.out can
        // still be read here.
        ~Cleanup() { fs::remove_all(r.out); }
    } cleanup;
    return r;
}

// The notification lines of a gesture (those the host received), in order.
std::vector<std::string> notifications(const std::string& gesture) {
    std::vector<std::string> out;
    auto it = run().gestures.find(gesture);
    // The placeholder makes an unknown gesture differ from one that sent nothing. It counts as one
    // line, so a case that expects a single line passes the size check and then fails on the text,
    // which shows the cause.
    if (it == run().gestures.end()) return {"<gesture missing>"};
    // Lines such as "moved from" or "steps:" are left out, so a case lists only messages. The
    // indentation is part of the match.
    for (const std::string& line : it->second)
        if (line.rfind("  WM_", 0) == 0 || line == "  (no notification)") out.push_back(line);
    return out;
}

bool starts_with(const std::string& s, const std::string& prefix) {
    // Searching backwards from position 0 can match only at the start, so the rest of the string
    // is not scanned.
    return s.rfind(prefix, 0) == 0;
}

struct Expected {
    const char* gesture;
    std::vector<std::string> lines; // prefixes of the notification lines, in order
};

// GoogleTest finds this by argument lookup and prints the gesture's name as the parameter.
void PrintTo(const Expected& e, std::ostream* os) {
    *os << e.gesture;
}

class Transcript : public ::testing::TestWithParam<Expected> {};

// The counts are compared first, so a surplus message fails as a missing one does, and the loop
// can index both lists. Prefixes are enough because the rest of a pick line, such as the window's
// number, is not fixed here.
TEST_P(Transcript, HoldsWhatTheHostReceived) {
    ASSERT_EQ(run().rc, 0) << run().text;
    const Expected& e = GetParam();
    std::vector<std::string> got = notifications(e.gesture);
    ASSERT_EQ(got.size(), e.lines.size()) << e.gesture << "\n" << run().text;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(starts_with(got[i], e.lines[i]))
            << e.gesture << ": line " << i << " is \"" << got[i] << "\", expected \"" << e.lines[i]
            << "...\"";
}

// Has to stay equal to the literal that notifications() lets through.
const std::string kNone = "  (no notification)";

// The names must match the transcript's titles to the letter, since they are the map's keys. Type
// 3 shows why press and release are separate gestures: code 8997 comes while the button is held,
// and the release adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Scenario, Transcript,
    ::testing::Values(
        Expected{"type 1: press and release inside", {"  WM_COMMAND id=101 code=9999"}},
        Expected{"type 1: press, leave the button, release outside", {kNone}},
        Expected{"type 2: press and release", {"  WM_COMMAND id=102 code=8998"}},
        Expected{"type 2: double click",
                 {"  WM_COMMAND id=102 code=8998", "  WM_COMMAND id=102 code=8998"}},
        Expected{"type 3: press and hold (the pressed look is the bitmap inverted)",
                 {"  WM_COMMAND id=103 code=8997"}},
        Expected{"type 3: release inside", {kNone}},
        Expected{"type 4: press and release inside", {"  WM_COMMAND id=104 code=9996"}},
        Expected{"type 4: press, leave the button, release outside", {kNone}},
        Expected{"type 5: press and release", {"  WM_COMMAND id=105 code=8995"}},
        Expected{"type 4 disabled: press and release inside", {kNone}},
        Expected{"type 4 enabled again: press and release inside",
                 {"  WM_COMMAND id=104 code=9996"}},
        Expected{"type 6: press, drag 20 right and 260 down, release inside",
                 {"  WM_USER+299 end of group drag"}},
        Expected{"mode plain: right-click on Swatch, the child of the pop-up",
                 {"  WM_USER+1 pick: window 0x"}},
        Expected{"mode plain: right-click on Page, before re-arming", {kNone}},
        Expected{"mode plain, re-armed: right-click on Page, the child of Notes",
                 {"  WM_USER+1 pick: window 0x"}},
        Expected{"mode shift: right-click on Page without Shift", {kNone}},
        Expected{"mode shift: Shift+right-click on Page", {"  WM_USER+1 pick: window 0x"}},
        Expected{"mode ctrl: Ctrl+right-click on Satellite 1", {"  WM_USER+1 pick: window 0x"}},
        Expected{"mode alt: Alt+Shift+right-click on the desktop", {kNone}},
        Expected{"mode alt: Alt+right-click on the desktop", {"  WM_USER+1 pick: window 0x"}}));

struct PickCase {
    const char* gesture;
    const char* ends_with; // the picked window's title, as the transcript shows it
};

void PrintTo(const PickCase& c, std::ostream* os) {
    *os << c.gesture;
}

class PickReport : public ::testing::TestWithParam<PickCase> {};

// The line's start is checked by the Transcript cases, its end here. The size check keeps the
// subtraction from wrapping: for "Notes" with its quotes, the last 7 characters are compared.
TEST_P(PickReport, NamesTheTopLevelWindowOfTheClickedOne) {
    std::vector<std::string> got = notifications(GetParam().gesture);
    ASSERT_EQ(got.size(), 1u);
    std::string tail = GetParam().ends_with;
    ASSERT_GE(got[0].size(), tail.size());
    EXPECT_EQ(got[0].substr(got[0].size() - tail.size()), tail) << got[0];
}

// The clicked child and the reported window differ: Swatch reports Palette, Page reports Notes.
// The desktop's line ends without a quoted title, hence its different tail.
INSTANTIATE_TEST_SUITE_P(
    Scenario, PickReport,
    ::testing::Values(
        PickCase{"mode plain: right-click on Swatch, the child of the pop-up", "\"Palette\""},
        PickCase{"mode plain, re-armed: right-click on Page, the child of Notes", "\"Notes\""},
        PickCase{"mode shift: Shift+right-click on Page", "\"Notes\""},
        PickCase{"mode ctrl: Ctrl+right-click on Satellite 1", "\"Satellite 1\""},
        PickCase{"mode alt: Alt+right-click on the desktop", ", the desktop"}));

// Each window must shift by the same (20, 260): 16 + 20 = 36 and 16 + 260 = 276 for the host, 148
// + 260 = 408 for both satellites. A missing gesture makes at() throw, which fails the test.
TEST(Scenario, TheDragMovesAllThreeGroupWindowsByThePointersTravel) {
    const auto& lines =
        run().gestures.at("type 6: press, drag 20 right and 260 down, release inside");
    auto has = [&](const std::string& want) {
        for (const std::string& l : lines)
            if (l == want) return true;
        return false;
    };
    EXPECT_TRUE(has("  Demo host moved from (16, 16) to (36, 276)")) << run().text;
    EXPECT_TRUE(has("  Satellite 1 moved from (16, 148) to (36, 408)")) << run().text;
    EXPECT_TRUE(has("  Satellite 2 moved from (200, 148) to (220, 408)")) << run().text;
}

// Feeds the session's own points to the Meter of the test rules and expects the transcript to hold
// the same count and sum, so a changed path needs no new figures here.
TEST(Scenario, TheMeasuredPathSumsItsStepsByTheHooksFormula) {
    std::vector<POINT> path = demo::scenario_measure_path();
    rules::Meter m;
    for (const POINT& p : path) m.move(p.x, p.y);
    // The first point was reached by the gesture before, which left the
    // hook's sample there: it only starts the sum.
    std::ostringstream want;
    want << "  steps: " << m.reports << " reports, " << m.sum << " px";
    const auto& lines =
        run().gestures.at("the path: a zigzag of 3-4-5 steps, a horizontal and a vertical stretch");
    bool found = false;
    for (const std::string& l : lines) found = found || l == want.str();
    EXPECT_TRUE(found) << "expected \"" << want.str() << "\" in\n" << run().text;
}

// Five is the number of gestures above that expect a pick message; adding one to the session
// changes this figure. The last of them is on the desktop, which is the title left showing.
TEST(Scenario, TheOdometerCountsEveryPick) {
    EXPECT_NE(run().text.find("  Picks           5\n"), std::string::npos) << run().text;
    EXPECT_NE(run().text.find("  Picked  (desktop)\n"), std::string::npos) << run().text;
}

constexpr int kStrip = 24;                         // the caption strip below the screen
constexpr int kArrowWidth = 12, kArrowHeight = 17; // the pointer's box, tip at its corner

class Screenshots : public ::testing::Test {
  protected:
    // Going through run() makes sure the pictures have been produced. The caller owns the image
    // and releases it with wsim_free_image.
    static WsimImage load(const char* name) {
        return wsim_load_image((run().out / name).string().c_str());
    }
    // The mask drops the top byte, so only colour counts. Sizes are compared first because the
    // loop indexes both images by the first one's dimensions.
    static bool same(const WsimImage& a, const WsimImage& b) {
        if (a.width != b.width || a.height != b.height) return false;
        for (size_t i = 0; i < static_cast<size_t>(a.width) * a.height; ++i)
            if ((a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF)) return false;
        return true;
    }
    // Pixels lie row by row from the top. Nothing checks the range, so x and y must be inside the
    // image; the tests check a dimension before they read.
    static uint32_t at(const WsimImage& im, int x, int y) {
        return im.pixels[static_cast<size_t>(y) * im.width + x] & 0xFFFFFF;
    }
};

TEST_F(Screenshots, ExistForEveryStepAndDifferWhereThePictureChanges) {
    ASSERT_EQ(run().rc, 0) << run().text;
    const char* names[] = {"01-desktop.png", "02-pressed.png", "03-dragged.png", "04-measured.png",
                           "05-picked.png"};
    WsimImage shots[5];
    for (int i = 0; i < 5; ++i) {
        shots[i] = load(names[i]);
        ASSERT_EQ(shots[i].width, 800) << names[i];
        ASSERT_EQ(shots[i].height, 600 + kStrip) << names[i];
    }
    // Every step changes the picture: a pressed button, moved windows, the
    // odometer's figures, the picked window's title.
    for (int i = 0; i + 1 < 5; ++i) EXPECT_FALSE(same(shots[i], shots[i + 1])) << names[i + 1];
    for (WsimImage& s : shots) wsim_free_image(&s);
}

TEST_F(Screenshots, TheHeldTypeThreeButtonShowsItsBitmapInverted) {
    WsimImage before = load("01-desktop.png"), held = load("02-pressed.png");
    ASSERT_GT(before.width, 0);
    ASSERT_GT(held.width, 0);
    // Button 3 of the bar: 48 pixels square at (10 + 2 * 56, 10) in the main
    // window's client area, whose origin is (17, 35) on the screen.
    // The pointer rests on its centre, (163, 69): its arrow's box is left out.
    int inverted = 0, total = 0;
    for (int y = 45; y < 45 + 48; ++y)
        for (int x = 139; x < 139 + 48; ++x) {
            // The arrow covers these pixels in the held picture only, as the first has its pointer
            // at (0, 0). The box lies wholly inside the button, so 48 * 48 - 12 * 17 = 2100 pixels
            // are compared.
            if (x >= 163 && x < 163 + kArrowWidth && y >= 69 && y < 69 + kArrowHeight) continue;
            ++total;
            // The complement also sets the top byte, which at() has cleared, so it is masked
            // again: 0x008080 must become 0xFF7F7F.
            inverted += at(held, x, y) == (~at(before, x, y) & 0xFFFFFF);
        }
    EXPECT_EQ(inverted, total);
    // Its neighbours keep their look.
    EXPECT_EQ(at(held, 83 + 24, 69), at(before, 83 + 24, 69));
    wsim_free_image(&before);
    wsim_free_image(&held);
}

struct PointerCase {
    const char* picture;
    int x, y; // where the pointer was
};

void PrintTo(const PointerCase& c, std::ostream* os) {
    *os << c.picture;
}

// Screenshots already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would bring a second Test base.
class PointerShown : public Screenshots, public ::testing::WithParamInterface<PointerCase> {};

// Two outline and two inner pixels stand for the shape. For 02-pressed.png they are ink at (163,
// 69) and (163, 77), fill at (165, 75) and (166, 78).
TEST_P(PointerShown, AsAnOutlinedArrowWithItsTipWhereThePointerWas) {
    WsimImage im = load(GetParam().picture);
    ASSERT_EQ(im.height, 600 + kStrip);
    const int x = GetParam().x, y = GetParam().y;
    EXPECT_EQ(at(im, x, y), WSIM_POINTER_INK_RGB);
    EXPECT_EQ(at(im, x, y + 8), WSIM_POINTER_INK_RGB); // its left edge
    EXPECT_EQ(at(im, x + 2, y + 6), WSIM_POINTER_FILL_RGB);
    EXPECT_EQ(at(im, x + 3, y + 9), WSIM_POINTER_FILL_RGB);
    wsim_free_image(&im);
}

// 01 before any move, 02 on the held button 3, 03 where the drag of button 6
// ended (20 right and 260 down of (331, 69)), 04 at the measured path's last
// point, 05 on the desktop after the last pick.
INSTANTIATE_TEST_SUITE_P(Scenario, PointerShown,
                         ::testing::Values(PointerCase{"01-desktop.png", 0, 0},
                                           PointerCase{"02-pressed.png", 163, 69},
                                           PointerCase{"03-dragged.png", 351, 329},
                                           PointerCase{"04-measured.png", 604, 452},
                                           PointerCase{"05-picked.png", 720, 560}));

TEST_F(Screenshots, EachCarriesACaptionStripWithText) {
    const char* names[] = {"01-desktop.png", "02-pressed.png", "03-dragged.png", "04-measured.png",
                           "05-picked.png"};
    for (const char* name : names) {
        WsimImage im = load(name);
        ASSERT_EQ(im.height, 600 + kStrip) << name;
        // Near the strip's right end, past the text, the plain background must show.
        EXPECT_EQ(at(im, 795, 600 + 2), 0x202830u) << name;
        // Counts bright pixels among the 300 * 24 at the strip's left. The whole-number comparison
        // is led by the red byte, and the second one holds the blue byte high as well.
        int light = 0;
        for (int y = 600; y < 600 + kStrip; ++y)
            for (int x = 0; x < 300; ++x)
                light += at(im, x, y) > 0xC0C0C0 && (at(im, x, y) & 0xFF) > 0xC0;
        EXPECT_GT(light, 100) << name << ": no caption text";
        wsim_free_image(&im);
    }
}

// Expects the top byte cleared, as at() returns it, because the red test does not mask it. Ranges
// are used, so a shade near magenta passes too.
bool magenta(uint32_t p) {
    return (p >> 16) > 0xC0 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) > 0xA0;
}

TEST_F(Screenshots, TheMeasuredPictureDrawsThePathThroughItsPoints) {
    WsimImage before = load("03-dragged.png"), measured = load("04-measured.png");
    ASSERT_GT(measured.width, 0);
    std::vector<POINT> path = demo::scenario_measure_path();
    // Written as i + 1 < size() because size() - 1 would wrap on an empty path. Each segment is
    // sampled at its midpoint, and the picture before must not be magenta there, so the colour
    // comes from the drawn path.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const int x = (path[i].x + path[i + 1].x) / 2, y = (path[i].y + path[i + 1].y) / 2;
        EXPECT_TRUE(magenta(at(measured, x, y))) << "segment " << i << " at " << x << "," << y;
        EXPECT_FALSE(magenta(at(before, x, y))) << "segment " << i;
    }
    wsim_free_image(&before);
    wsim_free_image(&measured);
}

TEST_F(Screenshots, ThePickedPictureOutlinesEveryPickedWindowAndNoOther) {
    WsimImage im = load("05-picked.png");
    ASSERT_GT(im.width, 0);
    constexpr uint32_t kYellow = 0xFFD000;
    // The points lie a pixel or two inside the window edges. Satellite 1 is probed at x = 37
    // because the drag left it at 36, so a change to the drag moves this point and that of
    // Satellite 2 too.
    struct Edge {
        const char* what;
        int x, y;
        bool outlined;
    } edges[] = {
        {"Palette, left", 401, 240, true},      {"Palette, bottom", 490, 308, true},
        {"Notes, right", 782, 240, true},       {"Satellite 1 (dragged), left", 37, 450, true},
        {"the desktop, left", 1, 300, true},    {"the desktop, bottom", 300, 598, true},
        {"Satellite 2, left", 221, 450, false}, {"Odometer, left", 401, 80, false},
    };
    // Compares both ways: a missing outline fails, and so does one around a window that was not
    // picked.
    for (const Edge& e : edges) EXPECT_EQ(at(im, e.x, e.y) == kYellow, e.outlined) << e.what;
    // Each outline carries its picks' numbers at its top-right corner: dark
    // glyphs on the yellow tab ("2, 3" for Notes, picked twice).
    struct Tab {
        const char* what;
        int right, top;
        // How far left of the corner to look; Notes needs more for its two numbers. Its scan
        // covers x from 754 to 782 and y from 161 to 178.
        int min_width;
    } tabs[] = {{"Palette", 580, 160, 12}, {"Notes", 784, 160, 30}, {"the desktop", 800, 0, 12}};
    for (const Tab& t : tabs) {
        int yellow = 0, dark = 0;
        for (int y = t.top + 1; y < t.top + 19; ++y)
            for (int x = t.right - t.min_width; x < t.right - 1; ++x) {
                yellow += at(im, x, y) == kYellow;
                dark += at(im, x, y) < 0x404040;
            }
        EXPECT_GT(yellow, 20) << t.what;
        EXPECT_GT(dark, 5) << t.what;
    }
    wsim_free_image(&im);
}

} // namespace
