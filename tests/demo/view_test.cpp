// What a user of the replay sees: the picks in detail, both odometer figures,
// and the plots of the path and of where the pointer dwelt.
#include <winsys/png.h>
#include <winsys/sim.h>

#include <gtest/gtest.h>

#include "command.h"
#include "picture.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string kSample = DEMO_SAMPLE_RECORDING;

struct Result {
    int status = -1;
    std::string out;
};

// The host as a user runs it, by default without a display: the density is
// then 96 unless given.
Result run(const std::string& args, const char* errors = "2>/dev/null",
           const std::string& display = "") {
    Result r;
    const std::string line =
        (display.empty() ? "env -u DISPLAY " : "env DISPLAY=" + display + " ") +
        std::string(DEMO_HOST) + " " + args + " " + errors;
    command::Result c = command::run(line);
    r.status = c.status;
    r.out = std::move(c.out);
    return r;
}

std::string last_line(std::string s) {
    while (!s.empty() && s.back() == '\n') s.pop_back();
    size_t nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

double number(const std::string& json, const std::string& key) {
    std::smatch m;
    if (!std::regex_search(json, m, std::regex("\"" + key + "\":(-?[0-9.eE+-]+)"))) return -1;
    return std::stod(m[1]);
}

// Worked out from examples/demo/recordings/sample.csv with a short Python script
// (csv module, math.hypot): of the 82 rows that replay (the header, line 40
// that does not parse, line 67 out of range and the four wheel rows left
// out), the straight distances between consecutive positions sum to
// 1619.1947942819493 px; the hook's formula, which counts axis-parallel steps
// as 0, gives 1276.  The three right releases are at 2.060, 2.640 and 3.440 s
// from the first replayed row, at (489, 249) over Swatch, (691, 251) over Page
// and (760, 560) over the free desktop; the picked windows are their top-level
// windows as the host lays them out.
constexpr double kExactSum = 1619.1947942819493;
constexpr long kStepSum = 1276;
const char* const kPicked =
    "\"picked\":["
    "{\"time\":2060,\"hwnd\":9,\"title\":\"Palette\",\"class\":\"DemoPanel\","
    "\"rect\":[400,160,580,310],\"point\":[489,249]},"
    "{\"time\":2640,\"hwnd\":11,\"title\":\"Notes\",\"class\":\"DemoPanel\","
    "\"rect\":[600,160,784,310],\"point\":[691,251]},"
    "{\"time\":3440,\"hwnd\":1,\"title\":\"(desktop)\",\"class\":\"Desktop\","
    "\"rect\":[0,0,800,600],\"point\":[760,560]}]";

struct DpiCase {
    const char* args;
    double dpi;
};

class SampleFigures : public ::testing::TestWithParam<DpiCase> {};

TEST_P(SampleFigures, CarryThePicksAndBothSumsInPixelsAndCentimetres) {
    // The hand-worked figures are for the sample's own layout: on the default,
    // far larger desktop the third pick's rectangle would be that desktop's.
    Result r = run("--replay " + kSample + " --desktop-size 800x600 --pick plain --json " +
                   GetParam().args);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string json = last_line(r.out);
    const double dpi = GetParam().dpi;
    EXPECT_EQ(number(json, "dpi"), dpi) << json;
    EXPECT_EQ(number(json, "step_sum"), kStepSum) << json;
    EXPECT_NEAR(number(json, "step_sum_cm"), kStepSum * 2.54 / dpi, 1e-4) << json;
    EXPECT_NEAR(number(json, "exact_sum"), kExactSum, 1e-9) << json;
    EXPECT_NEAR(number(json, "exact_sum_cm"), kExactSum * 2.54 / dpi, 1e-4) << json;
    EXPECT_EQ(number(json, "picks"), 3) << json;
    EXPECT_NE(json.find(kPicked), std::string::npos) << json;
    // The text gives the same, a line a pick.
    EXPECT_NE(r.out.find("pick 2 at 2640 ms: window 0x000B \"Notes\" of class DemoPanel, (600, "
                         "160)-(784, 310), clicked at (691, 251)\n"),
              std::string::npos)
        << r.out;
    char exact[96];
    std::snprintf(exact, sizeof exact, "exact path    %12.1f px (%.1f cm), at %.0f dpi\n",
                  kExactSum, kExactSum * 2.54 / dpi, dpi);
    EXPECT_NE(r.out.find(exact), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Density, SampleFigures,
                         ::testing::Values(DpiCase{"", 96}, DpiCase{"--dpi 120", 120},
                                           DpiCase{"--dpi 300.5", 300.5}));

TEST(SampleFigures, ADensityThatIsNotAPositiveNumberIsRefused) {
    for (const char* bad : {"0", "-5", "abc", "96x", "nan", "1e9"})
        EXPECT_EQ(run("--replay " + kSample + " --dpi " + bad).status, 2) << bad;
}

// One Xvfb for the span of a test, at a density of its own; its display
// number comes back on a pipe (-displayfd), waited for with a bound.
class Xvfb {
  public:
    explicit Xvfb(const char* dpi) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            // Its complaints about display numbers in use are not the test's.
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp",
                   "-screen", "0", "1024x768x24", "-dpi", dpi, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~Xvfb() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A replay depends on its input alone: the density is the recording's, else
// --dpi's, else 96, never the display's, so that the same replay with and
// without one prints and draws the same bytes.
TEST(SampleFigures, TheDensityIsTheRecordingsThenTheCommandLinesNeverTheDisplays) {
    Xvfb x("120");
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    const fs::path dir = fs::temp_directory_path() / ("demo_density_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path recorded = dir / "recorded.csv", plot = dir / "p.png";
    std::ofstream(recorded, std::ios::binary) << "# dpi: 150.5\n" << contents(kSample);
    struct Case {
        fs::path recording;
        const char* args;
        double dpi;
    } cases[] = {
        {kSample, "", 96},
        {kSample, "--dpi 130", 130},
        {recorded, "", 150.5},
        {recorded, "--dpi 130", 150.5}, // said on standard error
    };
    for (const Case& c : cases) {
        const std::string args =
            "--replay " + c.recording.string() + " --json --plot " + plot.string() + " " + c.args;
        Result headless = run(args, "2>&1");
        const std::string drawn = contents(plot);
        fs::remove(plot);
        Result displayed = run(args, "2>&1", x.display());
        ASSERT_EQ(headless.status, 0) << headless.out;
        EXPECT_EQ(displayed.out, headless.out) << args;
        EXPECT_EQ(contents(plot), drawn) << args;
        EXPECT_FALSE(drawn.empty());
        EXPECT_EQ(number(last_line(headless.out), "dpi"), c.dpi) << headless.out;
        EXPECT_NEAR(number(last_line(headless.out), "exact_sum_cm"), kExactSum * 2.54 / c.dpi,
                    1e-4);
        fs::remove(plot);
    }
    Result overridden = run("--replay " + recorded.string() + " --dpi 130", "2>&1 >/dev/null");
    EXPECT_NE(overridden.out.find("was recorded at 150.5 dpi, which it measures at, not 130"),
              std::string::npos)
        << overridden.out;
    fs::remove_all(dir);
}

int red(uint32_t p) {
    return static_cast<int>(p >> 16);
}
int green(uint32_t p) {
    return static_cast<int>((p >> 8) & 0xFF);
}
int blue(uint32_t p) {
    return static_cast<int>(p & 0xFF);
}

class Plots : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("demo_plots_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path file(const char* name) const { return dir_ / name; }
    fs::path dir_;
};

constexpr int kBand = 72; // the legend below the desktop

TEST_F(Plots, ThePathPlotMarksStartEndAndPressesOverTheDesktopAsItStoodAtTheStart) {
    Result r = run("--replay " + kSample + " --pick plain --plot " + file("p.png").string());
    ASSERT_EQ(r.status, 0) << r.out;
    Picture p(file("p.png"));
    ASSERT_EQ(p.image.width, 800);
    ASSERT_EQ(p.image.height, 600 + kBand);
    // The first row at (100, 400): a white disc in a black ring of 8 pixels.
    EXPECT_EQ(p.at(100, 400), 0xFFFFFFu);
    EXPECT_LT(red(p.at(108, 400)) + green(p.at(108, 400)) + blue(p.at(108, 400)), 90);
    // The last row at (760, 560), a right press: a black square of 16 pixels under
    // the press's ring, black at its corners.
    EXPECT_LT(red(p.at(754, 554)) + green(p.at(754, 554)) + blue(p.at(754, 554)), 30);
    // The path passes (94, 359) on the way up: red over the teal desktop.
    const uint32_t path = p.at(94, 359);
    EXPECT_GT(red(path), 150);
    EXPECT_LT(green(path), 90);
    // A blue ring of 5 pixels on the left press at (51, 69), an orange one on
    // the right press at (489, 249).
    const uint32_t left = p.at(51, 69 - 5), right = p.at(489, 249 - 5);
    EXPECT_GT(blue(left), 200);
    EXPECT_LT(red(left), 80);
    EXPECT_GT(red(right), 200);
    EXPECT_GT(green(right), 100);
    EXPECT_LT(blue(right), 80);
    // The drag on button 6 moved the main window from (16, 16) to (56, 76);
    // the plot shows its caption where it stood when the recording began.
    EXPECT_EQ(p.at(250, 22), WSIM_CAPTION_RGB);
    // The legend band below, light grey.
    EXPECT_EQ(p.at(790, 600 + kBand - 4), 0xF0F0F0u);
}

TEST_F(Plots, TheHeatmapColoursWhereThePointerDweltAndPalesTheRest) {
    Result r = run("--replay " + kSample + " --heatmap " + file("h.png").string());
    ASSERT_EQ(r.status, 0) << r.out;
    Picture h(file("h.png"));
    ASSERT_EQ(h.image.width, 800);
    ASSERT_EQ(h.image.height, 600 + kBand);
    // The longest dwell: 460 ms at (107, 69), before the wheel rows; red.
    const uint32_t hot = h.at(107, 69);
    EXPECT_GT(red(hot), 180);
    EXPECT_LT(blue(hot), 80);
    // A place the pointer never went is grey.
    const uint32_t cold = h.at(700, 450);
    EXPECT_EQ(red(cold), green(cold));
    EXPECT_EQ(green(cold), blue(cold));
    // The colour scale runs from blue to red.
    const uint32_t lo = h.at(14, 600 + 14), hi = h.at(210, 600 + 14);
    EXPECT_GT(blue(lo), red(lo));
    EXPECT_GT(red(hi), blue(hi));
}

TEST_F(Plots, APlotThatCannotBeWrittenIsAnErrorNamingThePathAndTheReason) {
    for (const char* flag : {"--plot", "--heatmap"}) {
        const std::string target = file("missing").string() + "/p.png";
        Result r = run("--replay " + kSample + " " + flag + " " + target, "2>&1");
        EXPECT_EQ(r.status, 1) << flag;
        EXPECT_NE(r.out.find("cannot write " + target + ": No such file or directory"),
                  std::string::npos)
            << r.out;
    }
}

TEST_F(Plots, AFarPositionShrinksThePictureInsteadOfGrowingIt) {
    {
        std::ofstream t(file("far.csv"));
        t << "record timestamp,client timestamp,button,state,x,y\n"
             "0.0,0.0,NoButton,Move,100,100\n"
             "0.5,0.5,NoButton,Move,8191,4095\n"
             "1.0,1.0,Right,Pressed,4096,2048\n";
    }
    Result r = run("--replay " + file("far.csv").string() + " --plot " + file("p.png").string() +
                   " --heatmap " + file("h.png").string());
    ASSERT_EQ(r.status, 0) << r.out;
    Picture p(file("p.png")), h(file("h.png"));
    // An 8192 x 4096 desktop at a quarter: 2048 x 1024 and the band.
    ASSERT_EQ(p.image.width, 2048);
    ASSERT_EQ(p.image.height, 1024 + kBand);
    EXPECT_EQ(h.image.width, 2048);
    EXPECT_EQ(h.image.height, 1024 + kBand);
    // The start at (100, 100) is drawn at (25, 25), the press at (1024, 512).
    EXPECT_EQ(p.at(25, 25), 0xFFFFFFu);
    EXPECT_GT(red(p.at(1024, 512 - 5)), 200);
}

TEST_F(Plots, ADwellAtTheFarthestPositionShowsAsAWholeCellAtTheEdge) {
    {
        std::ofstream t(file("edge.csv"));
        t << "record timestamp,client timestamp,button,state,x,y\n"
             "0.0,0.0,NoButton,Move,100,100\n"
             "0.1,0.1,NoButton,Move,8191,4095\n"
             "2.0,2.0,NoButton,Move,4096,2048\n";
    }
    Result r =
        run("--replay " + file("edge.csv").string() + " --heatmap " + file("h.png").string());
    ASSERT_EQ(r.status, 0) << r.out;
    Picture h(file("h.png"));
    ASSERT_EQ(h.image.width, 2048);
    ASSERT_EQ(h.image.height, 1024 + kBand);
    // The longest dwell, at the bottom-right pixel of the extent: red over six
    // picture pixels a side in from the corner.
    for (int d : {1, 5}) {
        const uint32_t hot = h.at(2048 - d, 1024 - d);
        EXPECT_GT(red(hot), 180) << d;
        EXPECT_LT(blue(hot), 80) << d;
    }
}

} // namespace
