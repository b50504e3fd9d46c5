// Mode 2: replays of the shipped sample recording and, where they are present, of
// the real recordings, checked against totals worked out here from the recording by
// the measuring and picking rules.
#include "measure_rules.h"

#include <demo/replay.h>

#include <winsys/png.h>
#include <winsys/sim.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Totals from the recording itself, read with the standard library's streams.
struct Totals {
    uint64_t rows = 0, replayed = 0, left_out = 0, skipped = 0;
    // In plain mode this is the number of picks expected, provided no modifier key is held.
    uint64_t right_releases = 0;
    // Line numbers of the file starting from 1, with the header and empty lines counted, as the
    // replay reports them.
    std::vector<uint64_t> skipped_lines;
    rules::Meter meter;
};

// The whole text must be a number, blanks after it allowed: "1.5 " passes, while "12x" stops at
// the x before the end and fails, as does an empty string.
bool number(const std::string& s, double& out) {
    std::istringstream in(s);
    return (in >> out) && (in >> std::ws).eof();
}

// stoll throws when there are no digits or the value does not fit, and both become false. It also
// stops quietly at the first character it cannot use, so "12x" gives 12 with used at 2 of 3
// characters, and the last comparison refuses it.
bool integer(const std::string& s, long long& out) {
    if (s.empty()) return false;
    size_t used = 0;
    try {
        out = std::stoll(s, &used);
    } catch (...) {
        return false;
    }
    return used == s.size();
}

// This second reading of the recording shares no code with the demo's reader, so a mistake there
// does not repeat itself here. It knows six columns, no comments and no desktop size. It therefore
// fits recordings without a keys column or density whose positions, where in 16-bit range, lie
// inside the desktop of the replay.
Totals totals_of(const std::string& path) {
    Totals t;
    std::ifstream in(path);
    std::string line;
    uint64_t n = 0;
    bool have_pointer = false;
    int px = 0, py = 0;
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (n == 1 && line.rfind("record timestamp", 0) == 0) continue;
        ++t.rows;
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string cell; std::getline(ss, cell, ',');) f.push_back(cell);
        // getline gives no cell after a final comma: "1,2," yields two cells. The empty third one
        // is added by hand so that the count of fields is right.
        if (!line.empty() && line.back() == ',') f.push_back("");
        double t1, t2;
        long long x = 0, y = 0;
        // The size is tested first, because the tests after it index into f.
        bool ok = f.size() == 6 && number(f[0], t1) && number(f[1], t2) && integer(f[4], x) &&
                  integer(f[5], y) && x >= -32768 && x <= 32767 && y >= -32768 && y <= 32767;
        // A row that failed may have too few fields to index, so both names then refer to the line
        // itself. Their value does not matter in that case, as !ok alone sends the row to the
        // skipped ones.
        const std::string &button = ok ? f[2] : line, &state = ok ? f[3] : line;
        bool move = state == "Move" || state == "Drag";
        bool click =
            (state == "Pressed" || state == "Released") && (button == "Left" || button == "Right");
        bool wheel = button == "Scroll" || state == "Up" || state == "Down";
        bool known_button =
            button == "NoButton" || button == "Left" || button == "Right" || button == "Scroll";
        if (!ok || !known_button || !(move || click || wheel)) {
            ++t.skipped;
            t.skipped_lines.push_back(n);
            continue;
        }
        // Wheel rows are tested before moves and clicks and leave the remembered pointer alone, so
        // a position on such a row adds no step.
        if (wheel) {
            ++t.left_out;
            continue;
        }
        ++t.replayed;
        int ix = static_cast<int>(x), iy = static_cast<int>(y);
        if (move) {
            t.meter.move(ix, iy);
        } else {
            // A button somewhere else than the pointer first brings the pointer there.
            if (!have_pointer || ix != px || iy != py) t.meter.move(ix, iy);
            // After Move to 5,6 a press at 5,6 adds no move, while a press at 7,8 first counts a
            // move to 7,8. The button comes second, so the meter takes it at the place of the
            // click.
            t.meter.button();
            if (button == "Right" && state == "Released") ++t.right_releases;
        }
        // Clicks set the remembered position too, so a release at the place of its press adds no
        // further move.
        have_pointer = true;
        px = ix;
        py = iy;
    }
    return t;
}

struct Output {
    // Stays -1 until the replay has returned, a value that matches neither of the results tested
    // here, 0 and 2.
    int rc = -1;
    std::string text;
    demo::ReplaySummary summary;
};

Output replay(const std::string& path, demo::PickMode pick, const char* plot = nullptr,
              int16_t width = 1920, int16_t height = 1080, double dpi = 0) {
    Output o;
    char* buffer = nullptr;
    size_t size = 0;
    // The stream allocates the buffer and sets the pointer and size when it is flushed or closed.
    // The text is therefore copied after fclose, and the buffer is released with free.
    FILE* out = open_memstream(&buffer, &size);
    demo::ReplayOptions options;
    // The options hold a bare pointer into the caller's string, which lives until the replay has
    // returned.
    options.path = path.c_str();
    options.pick = pick;
    // With this set, the last line of the output is the JSON object that the checks below read.
    options.json = true;
    options.plot = plot;
    options.out = out;
    options.progress = nullptr;
    options.desktop_width = width; // the screen of the recordings, unless a test says otherwise
    options.desktop_height = height;
    // 0 stands for no density given; the replay then uses the recording's own, or 96 if it has
    // none.
    options.dpi = dpi;
    o.rc = demo::run_replay(options, &o.summary);
    std::fclose(out);
    o.text.assign(buffer, size);
    std::free(buffer);
    return o;
}

// Line ends at the end are dropped first, or the text after the last one would be empty: "a\nb\n"
// gives "b". Text of a single line comes back whole.
std::string last_line(const std::string& text) {
    std::string s = text;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    size_t nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

// The key is matched with both its quotes and the colon, so "skipped" does not find
// "skipped_lines". A missing key gives -1, which no count can equal, so the comparison fails.
long long json_value(const std::string& json, const std::string& key) {
    std::smatch m;
    if (!std::regex_search(json, m, std::regex("\"" + key + "\":(-?[0-9]+)"))) return -1;
    return std::stoll(m[1]);
}

// Runs one replay and compares its JSON with the totals read here. The picks are passed in because
// they depend on the mode and not on the recording alone. A failed ASSERT leaves this helper and
// not the test that called it.
void expect_agrees(const std::string& path, demo::PickMode pick, uint64_t picks) {
    Totals t = totals_of(path);
    Output o = replay(path, pick);
    ASSERT_EQ(o.rc, 0) << o.text;
    std::string json = last_line(o.text);
    ASSERT_EQ(json.front(), '{') << json;
    ASSERT_EQ(json.back(), '}') << json;
    EXPECT_EQ(json_value(json, "rows"), static_cast<long long>(t.rows));
    EXPECT_EQ(json_value(json, "replayed"), static_cast<long long>(t.replayed));
    EXPECT_EQ(json_value(json, "left_out"), static_cast<long long>(t.left_out));
    EXPECT_EQ(json_value(json, "skipped"), static_cast<long long>(t.skipped));
    EXPECT_EQ(json_value(json, "step_reports"), static_cast<long long>(t.meter.reports));
    EXPECT_EQ(json_value(json, "step_sum"), t.meter.sum);
    EXPECT_EQ(json_value(json, "picks"), static_cast<long long>(picks));
    // The JSON gives the number of skipped rows; this makes sure that the right ones were
    // reported, by their line numbers.
    for (uint64_t line : t.skipped_lines)
        EXPECT_NE(o.text.find("line " + std::to_string(line) + ": skipped"), std::string::npos)
            << "line " << line << " not reported in\n"
            << o.text;
}

const std::string kSample = DEMO_SAMPLE_RECORDING;
const std::string kReal = DEMO_REAL_RECORDINGS;

// Guards the tests that follow: with no skipped rows, wheel rows or right clicks in the sample,
// their comparisons would hold as 0 against 0 and prove nothing.
TEST(SampleRecording, HasWhatTheReplayMustCope) {
    Totals t = totals_of(kSample);
    EXPECT_GE(t.skipped, 2u); // a row that does not parse, one out of range
    EXPECT_GE(t.left_out, 2u);
    EXPECT_GE(t.right_releases, 2u);
    EXPECT_GT(t.meter.reports, 0u);
}

struct PickCase {
    demo::PickMode mode;
    bool picks; // the sample has no modifier keys: only plain picks
};

void PrintTo(const PickCase& c, std::ostream* os) {
    *os << demo::pick_mode_name(c.mode);
}

class SampleReplay : public ::testing::TestWithParam<PickCase> {};

// The rows and steps must come out the same in all five modes. Only plain picks, one for each
// right release; the others expect 0.
TEST_P(SampleReplay, AgreesWithTheRules) {
    Totals t = totals_of(kSample);
    expect_agrees(kSample, GetParam().mode, GetParam().picks ? t.right_releases : 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, SampleReplay,
                         ::testing::Values(PickCase{demo::PickMode::None, false},
                                           PickCase{demo::PickMode::Plain, true},
                                           PickCase{demo::PickMode::Shift, false},
                                           PickCase{demo::PickMode::Ctrl, false},
                                           PickCase{demo::PickMode::Alt, false}));

TEST(SampleReplay, ReportsBothSkippedRowsByLineNumberWithTheReason) {
    Output o = replay(kSample, demo::PickMode::None);
    EXPECT_NE(o.text.find("line 40: skipped: x \"12x\" is not a whole number"), std::string::npos)
        << o.text;
    EXPECT_NE(o.text.find("line 67: skipped: position (65535, 65535) outside the signed 16-bit "
                          "range"),
              std::string::npos)
        << o.text;
    EXPECT_NE(last_line(o.text).find("\"skipped_lines\":[40,67]"), std::string::npos);
}

// The size asked for must reach the summary and the JSON alike, and it differs from the default of
// the helper, so a size that was ignored would show.
TEST(SampleReplay, RunsOnTheDesktopAskedFor) {
    Output o = replay(kSample, demo::PickMode::None, nullptr, 1000, 700);
    EXPECT_EQ(o.summary.width, 1000);
    EXPECT_EQ(o.summary.height, 700);
    EXPECT_NE(last_line(o.text).find("\"desktop\":[1000,700]"), std::string::npos) << o.text;
}

TEST(Replay, AMissingRecordingIsAnErrorWithNothingReplayed) {
    Output o = replay("/nonexistent/recording.csv", demo::PickMode::None);
    EXPECT_EQ(o.rc, 2);
    EXPECT_EQ(o.summary.rows, 0u);
}

// A recording of its own for a test, in the temporary directory.
std::string recording_file(const std::string& text) {
    // The path depends on the test's name alone, so a second call in the same test overwrites the
    // first file, which has to be replayed before that. It suits plain tests, since a
    // parameterised test's name has a slash in it.
    const std::string path = ::testing::TempDir() + "demo_replay_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                             ".csv";
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(Replay, SkipsAndReportsEveryRowOutsideTheDesktopOnEitherSide) {
    // The same gesture inside the desktop, then beyond each of its four edges.
    const std::string path = recording_file("record timestamp,client timestamp,button,state,x,y\n"
                                            "0.00,0.00,NoButton,Move,100,100\n"
                                            "0.01,0.01,NoButton,Move,140,100\n"
                                            "0.02,0.02,NoButton,Move,-200,100\n"
                                            "0.03,0.03,NoButton,Move,-160,100\n"
                                            "0.04,0.04,NoButton,Move,100,-1\n"
                                            "0.05,0.05,Left,Pressed,1000,100\n"
                                            "0.06,0.06,NoButton,Move,100,700\n"
                                            "0.07,0.07,NoButton,Move,999,699\n");
    Output o = replay(path, demo::PickMode::None, nullptr, 1000, 700);
    std::remove(path.c_str());
    ASSERT_EQ(o.rc, 0) << o.text;
    EXPECT_EQ(o.summary.rows, 8u);
    EXPECT_EQ(o.summary.replayed, 3u);
    EXPECT_EQ(o.summary.skipped, 5u);
    for (const char* report : {"line 4: skipped: position (-200, 100) outside the 1000x700 desktop",
                               "line 5: skipped: position (-160, 100) outside the 1000x700 desktop",
                               "line 6: skipped: position (100, -1) outside the 1000x700 desktop",
                               "line 7: skipped: position (1000, 100) outside the 1000x700 desktop",
                               "line 8: skipped: position (100, 700) outside the 1000x700 desktop"})
        EXPECT_NE(o.text.find(report), std::string::npos) << report << " not in\n" << o.text;
    // Nothing was moved to an edge: the steps are those between the rows kept.
    rules::Meter meter;
    // If a row outside were pulled to the nearest edge instead, the pointer would make extra steps
    // there, and the sum would differ from that of these three positions.
    for (auto [x, y] : {std::pair{100, 100}, {140, 100}, {999, 699}}) meter.move(x, y);
    EXPECT_EQ(o.summary.step_sum, meter.sum);
    EXPECT_EQ(o.summary.step_reports, meter.reports);
}

TEST(Replay, HoldsTheKeysOfTheKeysColumn) {
    // The sample with Shift held on every row picks under --pick shift what the
    // sample picks under --pick plain, and nothing under plain.
    std::ifstream in(kSample);
    std::string text, line;
    for (int n = 1; std::getline(in, line); ++n)
        text += line + (n == 1 ? ",keys" : line.empty() ? "" : ",shift") + "\n";
    const std::string path = recording_file(text);
    Output plain = replay(kSample, demo::PickMode::Plain);
    Output shift = replay(path, demo::PickMode::Shift);
    Output shift_as_plain = replay(path, demo::PickMode::Plain);
    std::remove(path.c_str());
    ASSERT_EQ(shift.rc, 0) << shift.text;
    // The fixed number keeps the comparison below from passing with no picks on either side.
    EXPECT_EQ(plain.summary.picks, 3u);
    EXPECT_EQ(shift.summary.picks, plain.summary.picks);
    // A pick needs the held keys to match the mode, so Shift held under plain picks nothing. The
    // steps and rows do not depend on the keys.
    EXPECT_EQ(shift_as_plain.summary.picks, 0u);
    EXPECT_EQ(shift.summary.step_sum, plain.summary.step_sum);
    EXPECT_EQ(shift.summary.replayed, plain.summary.replayed);
}

// The density of the recording's comment wins over the options'; a comment whose
// value is no density is a skipped row, reported, and the options' counts.
TEST(Replay, MeasuresAtTheRecordingsDensityThenTheOptionsThen96) {
    // The one step is 30 across and 40 down, so its exact length is 50, whatever the density.
    const std::string rows = "record timestamp,client timestamp,button,state,x,y\n"
                             "0.00,0.00,NoButton,Move,100,100\n"
                             "0.01,0.01,NoButton,Move,130,140\n";
    struct Case {
        const char* comment;
        double option, dpi;
        uint64_t skipped;
    } cases[] = {
        {"", 0, 96, 0},
        {"", 120, 120, 0},
        {"# dpi: 150.25\n", 0, 150.25, 0},
        {"# dpi: 150.25\n", 120, 150.25, 0},
        {"# dpi: lots\n", 120, 120, 1},
    };
    for (const Case& c : cases) {
        const std::string path = recording_file(c.comment + rows);
        Output o = replay(path, demo::PickMode::None, nullptr, 1920, 1080, c.option);
        std::remove(path.c_str());
        ASSERT_EQ(o.rc, 0) << o.text;
        // The comparison is exact, which is sound because 150.25 is a sum of powers of two and has
        // an exact double.
        EXPECT_EQ(o.summary.dpi, c.dpi) << c.comment << c.option;
        EXPECT_EQ(o.summary.replayed, 2u);
        EXPECT_EQ(o.summary.skipped, c.skipped);
        EXPECT_EQ(o.summary.exact_sum, 50);
        char exact[80];
        // 50 pixels are 50 * 2.54 / 96 = 1.32 cm at 96 dpi, printed as 1.3, and 0.8 cm at 150.25
        // dpi, which is itself printed as 150.
        std::snprintf(exact, sizeof exact, "(%.1f cm), at %.0f dpi\n", 50 * 2.54 / c.dpi, c.dpi);
        EXPECT_NE(o.text.find(exact), std::string::npos) << o.text;
    }
    const std::string path = recording_file("# dpi: lots\n" + rows);
    Output o = replay(path, demo::PickMode::None);
    std::remove(path.c_str());
    EXPECT_NE(o.text.find("line 1: skipped: dpi \"lots\" is not a number from 1 to 10000\n"),
              std::string::npos)
        << o.text;
}

// The two rows have two fields instead of six or seven, so both are skipped. A recording in a
// layout the replay cannot read must end in 2, and not pass as a replay that happened to have no
// moves.
TEST(Replay, ARecordingInAnotherLayoutIsAnError) {
    const std::string path = recording_file("x,y\n10,20\n30,40\n");
    Output o = replay(path, demo::PickMode::None);
    std::remove(path.c_str());
    EXPECT_EQ(o.rc, 2);
    EXPECT_EQ(o.summary.skipped, 2u);
}

// The directory opens and then fails on the first read. Taken for the end of the file, that would
// look like a recording without rows.
TEST(Replay, ADirectoryIsAReadErrorNotAnEmptyRecording) {
    Output o = replay(::testing::TempDir(), demo::PickMode::None);
    EXPECT_EQ(o.rc, 2);
    EXPECT_EQ(o.summary.rows, 0u);
}

class RealRecordings : public ::testing::Test {
  protected:
    // GTEST_SKIP in SetUp also keeps the test body from running. Session A alone is looked for and
    // stands for both recordings, so they have to be put there together.
    void SetUp() override {
        if (!fs::exists(kReal + "/session-a.csv"))
            GTEST_SKIP() << "the real recordings are not beside this clone";
    }
};

TEST_F(RealRecordings, SessionAAgreesWithTheRulesAndPicksEveryRightClick) {
    Totals t = totals_of(kReal + "/session-a.csv");
    // The known count is checked first, so the test does not rest only on two readings agreeing
    // with each other.
    EXPECT_EQ(t.right_releases, 33u);
    expect_agrees(kReal + "/session-a.csv", demo::PickMode::Plain, t.right_releases);
}

TEST_F(RealRecordings, SessionBAgreesWithTheRulesAndSkipsTheOutOfRangeRow) {
    const std::string path = kReal + "/session-b.csv";
    Totals t = totals_of(path);
    expect_agrees(path, demo::PickMode::Plain, t.right_releases);
    // expect_agrees keeps its output to itself, so the recording is replayed once more for the
    // exact text.
    Output o = replay(path, demo::PickMode::Plain);
    EXPECT_EQ(o.summary.skipped, 1u);
    EXPECT_NE(o.text.find("line 581: skipped: position (65535, 65535) outside the signed 16-bit "
                          "range"),
              std::string::npos)
        << o.text;
    // The comma belongs to the search: without it "skipped":1 would also be found in 10 or 12.
    EXPECT_NE(last_line(o.text).find("\"skipped\":1,"), std::string::npos);
}

// The mode decides what a right click picks and must not touch the measuring, so the sum and the
// number of step reports are the same in both replays.
TEST_F(RealRecordings, TheRightClickModeChangesOnlyThePicks) {
    const std::string path = kReal + "/session-a.csv";
    Output plain = replay(path, demo::PickMode::Plain), shift = replay(path, demo::PickMode::Shift);
    EXPECT_EQ(shift.summary.picks, 0u);
    EXPECT_EQ(plain.summary.picks, 33u);
    EXPECT_EQ(shift.summary.step_sum, plain.summary.step_sum);
    EXPECT_EQ(shift.summary.step_reports, plain.summary.step_reports);
}

} // namespace
