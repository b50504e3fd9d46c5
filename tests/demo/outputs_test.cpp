// What demo_host writes: never over what it reads or over another of its
// outputs, every failure to write said with its reason.
#include "files.h"
#include "shell.h"

#include <demo/output.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using shell_line::Result;
using shell_line::shell;

struct Clash {
    const char* line; // $D is a scratch directory holding t.csv, the sample recording
    const char* first;
    const char* second; // both named in the message
};

void PrintTo(const Clash& c, std::ostream* os) {
    *os << c.line;
}

class Clashes : public ::testing::TestWithParam<Clash> {};

// Refused before anything is written: the recording keeps its bytes and no file
// appears, not even a temporary.
TEST_P(Clashes, AreUsageErrorsNamingBothAndTouchNothing) {
    files::ScratchDir dir;
    const std::string recording = dir.path("t.csv");
    const std::string sample = files::read(DEMO_SAMPLE_RECORDING);
    files::write(recording, sample);
    std::filesystem::create_directory(dir.path("sub"));
    std::filesystem::create_symlink("t.csv", dir.path("link"));
    std::filesystem::create_hard_link(recording, dir.path("hard"));
    std::filesystem::create_symlink("x.png", dir.path("dangling"));
    std::vector<std::string> before;
    for (const auto& e : std::filesystem::directory_iterator(dir.path("")))
        before.push_back(e.path().filename());
    std::sort(before.begin(), before.end());

    Result r = shell("D='" + dir.path("") + "'; " + GetParam().line);
    EXPECT_EQ(r.status, 2) << r.err;
    const std::string says = r.err.substr(0, r.err.find('\n'));
    EXPECT_NE(says.find(GetParam().first), std::string::npos) << says;
    EXPECT_NE(says.find(GetParam().second), std::string::npos) << says;
    EXPECT_EQ(files::read(recording), sample);
    std::vector<std::string> after;
    for (const auto& e : std::filesystem::directory_iterator(dir.path("")))
        after.push_back(e.path().filename());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, Clashes,
    ::testing::Values(
        Clash{"\"$HOST\" --replay \"$D\"t.csv --plot \"$D\"t.csv", "--plot", "--replay"},
        Clash{"\"$HOST\" --replay \"$D\"t.csv --heatmap \"$D\"link", "--heatmap", "--replay"},
        Clash{"\"$HOST\" --replay \"$D\"hard --plot \"$D\"t.csv", "--plot", "--replay"},
        Clash{"\"$HOST\" --replay \"$D\"t.csv --plot \"$D\"x.png --heatmap \"$D\"x.png",
              "--heatmap", "--plot"},
        Clash{"\"$HOST\" --replay \"$D\"t.csv --plot \"$D\"x.png --heatmap \"$D\"sub/../x.png",
              "--heatmap", "--plot"},
        Clash{"\"$HOST\" --replay \"$D\"t.csv --plot \"$D\"x.png --heatmap \"$D\"dangling",
              "--heatmap", "--plot"},
        Clash{"\"$HOST\" --replay - --plot \"$D\"t.csv <\"$D\"t.csv", "--plot", "--replay"},
        Clash{"\"$HOST\" --replay \"$D\"t.csv >>\"$D\"t.csv", "standard output", "--replay"},
        Clash{"\"$HOST\" --replay \"$D\"hard --json >>\"$D\"t.csv", "standard output", "--replay"},
        Clash{"\"$HOST\" --interactive --record \"$D\"viewer.png --out \"$D\"", "--out",
              "--record"},
        Clash{"\"$HOST\" --desktop --record \"$D\"t.csv >>\"$D\"link", "--record",
              "standard output"}));

// Devices are no one's file: any number of outputs may go to /dev/null.
TEST(Outputs, DevicesAreSharedWithoutAClash) {
    Result r = shell("exec \"$HOST\" --replay \"$SAMPLE\" --plot /dev/null --heatmap /dev/null "
                     ">/dev/null");
    EXPECT_EQ(r.status, 0) << r.err;
}

struct Full {
    const char* line;
    const char* says;
};

void PrintTo(const Full& f, std::ostream* os) {
    *os << f.line;
}

class FullDevice : public ::testing::TestWithParam<Full> {};

// A summary that never reached its reader is a failure, said as one.
TEST_P(FullDevice, FailsWithStatusOneNamingTheOutputAndTheReason) {
    files::ScratchDir dir;
    Result r = shell("D='" + dir.path("") + "'; " + GetParam().line);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, FullDevice,
    ::testing::Values(Full{"exec \"$HOST\" --replay \"$SAMPLE\" --json >/dev/full",
                           "demo_host: standard output: No space left on device"},
                      Full{"exec \"$HOST\" --replay - <\"$SAMPLE\" >/dev/full",
                           "demo_host: standard output: No space left on device"},
                      Full{"exec \"$HOST\" --out \"$D\"shots >/dev/full",
                           "demo_host: standard output: No space left on device"},
                      Full{"exec \"$HOST\" --help >/dev/full",
                           "demo_host: standard output: No space left on device"},
                      Full{"exec \"$HOST\" --replay \"$SAMPLE\" >&-",
                           "demo_host: standard output: Bad file descriptor"}));

// A headless mode ended by a signal leaves no file half-written: the
// temporary of the one being written goes, the target stays as it was.
TEST(Outputs, ASignalMidWriteRemovesTheTemporaryAndKeepsTheTarget) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        files::ScratchDir dir;
        const std::string target = dir.path("plot.png");
        files::write(target, "earlier");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            demo::remove_temporaries_on_signals();
            demo::OutputFile out;
            if (!out.open(target.c_str()) || !out.printf("%s", "half of it") || !out.flush())
                _exit(3);
            raise(sig);
            _exit(4); // not reached: the signal ends it
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(dir.names(), std::vector<std::string>{"plot.png"}) << sig;
        EXPECT_EQ(files::read(target), "earlier");
    }
}

} // namespace
