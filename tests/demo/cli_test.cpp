// The demo_host command line, run as a user runs it: exit codes, what it
// prints and what it says on standard error.
#include "files.h"
#include "shell.h"

#include <gtest/gtest.h>
#include <winsys/version.h>

#include <chrono>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

using shell_line::last_line;
using shell_line::Result;
using shell_line::run;
using shell_line::shell;

// A command line that must be refused. says is only a part of the message, so the wording around
// it can change without breaking the row.
struct Misuse {
    const char* args;
    const char* says; // on standard error
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the parameter in a
// failure, where it would otherwise dump the bytes of the struct. It must stay in the same
// namespace as Misuse.
void PrintTo(const Misuse& m, std::ostream* os) {
    *os << m.args;
}

class CommandLine : public ::testing::TestWithParam<Misuse> {};

TEST_P(CommandLine, RefusesMisuseWithStatusTwoAndSaysWhy) {
    Result r = run(GetParam().args);
    // In these tests status 2 stands for a wrong command line or a recording that cannot be used,
    // and status 1 for output that cannot be written or a display that cannot run.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Misuse, CommandLine,
    ::testing::Values(Misuse{"--bogus", "unknown argument --bogus"},
                      Misuse{"--replay", "--replay needs a value"},
                      Misuse{"--pick shift", "--pick does not go with the scripted session"},
                      Misuse{"--json", "--json does not go with the scripted session"},
                      Misuse{"--plot x.png", "--plot does not go with the scripted session"},
                      Misuse{"--record x.csv", "--record does not go with the scripted session"},
                      Misuse{"--replay a.csv --interactive", "exclude each other"},
                      Misuse{"--replay a.csv --pick left", "not left"},
                      Misuse{"--replay a.csv --replay b.csv", "--replay given twice"},
                      Misuse{"--replay a.csv --json --json", "--json given twice"},
                      Misuse{"--replay a.csv --out d", "--out does not go with --replay"},
                      Misuse{"--interactive --plot p.png", "--plot does not go with --interactive"},
                      Misuse{"--events", "--events does not go with the scripted session"},
                      Misuse{"--replay a.csv --events", "--events does not go with --replay"},
                      Misuse{"--replay a.csv --record b.csv", "--record does not go with --replay"},
                      Misuse{"--desktop --out d", "--out does not go with --desktop"},
                      Misuse{"--desktop-size 900x900", "--desktop-size does not go with"},
                      Misuse{"--replay a.csv --desktop-size 100x100", "not 100x100"},
                      Misuse{"--replay a.csv --desktop-size 900x40000", "not 900x40000"},
                      Misuse{"--replay a.csv --desktop-size 900", "not 900"},
                      Misuse{
                          "--replay /nonexistent/recording.csv",
                          "cannot read the recording /nonexistent/recording.csv: No such file or "
                          "directory"}));

TEST(CommandLineHelp, NamesEveryModeAndOption) {
    // Help that was asked for is a success and goes to standard output, not standard error.
    Result r = run("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* word :
         {"--replay", "--pick", "--json", "--events", "--plot", "--interactive", "--record",
          "--out", "--desktop-size", "--desktop", "--seconds", "--dpi", "--version"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST(CommandLineVersion, IsTheVersionOfWinsysItRunsOn) {
    Result r = run("--version");
    EXPECT_EQ(r.status, 0);
    // Compared as a whole with the version the library itself reports, so a new version needs no
    // edit here, and any extra output fails the test.
    EXPECT_EQ(r.out, std::string("demo_host ") + winsys_version() + "\n");
}

TEST(CommandLineReplay, EndsItsOutputWithTheJsonSummary) {
    Result r = run("--replay \"$SAMPLE\" --pick plain --json --desktop-size 1920x1080");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Stops here if there is no output, since back() on an empty string is undefined.
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    std::string last = last_line(r.out);
    // rfind with position 0 tests only the start of the string, so this means "begins with". The
    // counts add up: 82 replayed, 4 left out and 2 skipped make the 88 rows.
    EXPECT_EQ(last.rfind("{\"rows\":88,\"replayed\":82,\"left_out\":4,\"skipped\":2,", 0), 0u)
        << last;
    EXPECT_NE(last.find("\"picks\":3,"), std::string::npos) << last;
    EXPECT_NE(r.out.find("line 40: skipped: x \"12x\" is not a whole number"), std::string::npos);
}

TEST(CommandLineReplay, ReadsAPipeAFifoAndStandardInputOnce) {
    files::ScratchDir scratch;
    const std::string fifo = scratch.path("recording.fifo");
    // Pipes and fifos give their bytes only once, so a program that opened its input twice or
    // sought back to the start would lose rows or hang. The fifo's writer runs in the background
    // because opening a fifo for writing waits for a reader.
    const std::string lines[] = {
        "cat \"$SAMPLE\" | \"$HOST\" --replay - --json --desktop-size 1920x1080",
        "\"$HOST\" --replay - --json --desktop-size 1920x1080 < \"$SAMPLE\"",
        "cat \"$SAMPLE\" | \"$HOST\" --replay /dev/stdin --json --desktop-size 1920x1080",
        ("mkfifo '" + fifo + "' && { cat \"$SAMPLE\" > '" + fifo + "' & } && \"$HOST\" --replay '" +
         fifo + "' --json --desktop-size 1920x1080"),
    };
    for (const std::string& line : lines) {
        Result r = shell(line);
        EXPECT_EQ(r.status, 0) << line << "\n" << r.err;
        // The full row counts show that no bytes were lost on the way, whichever source was used.
        EXPECT_EQ(last_line(r.out).rfind("{\"rows\":88,\"replayed\":82,", 0), 0u) << line;
    }
}

TEST(CommandLineReplay, ADirectoryIsAReadErrorWithTheReason) {
    files::ScratchDir scratch;
    const std::string dir = scratch.path("");
    Result r = run("--replay '" + dir + "' --desktop-size 1920x1080");
    EXPECT_EQ(r.status, 2);
    // On Linux a directory can be opened for reading and only the read fails, so checking the open
    // alone would not catch this case.
    EXPECT_NE(r.err.find("cannot read the recording " + dir + ": Is a directory"),
              std::string::npos)
        << r.err;
}

TEST(CommandLineReplay, ARecordingOfAnotherLayoutEndsNonZeroNamingItsHeader) {
    files::ScratchDir scratch;
    const std::string path = scratch.path("xy.csv");
    // Well-formed CSV with the wrong columns: each row is skipped for its field count, and a
    // replay of no rows counts as a failure.
    files::write(path, "x,y\n10,20\n30,40\n");
    Result r = run("--replay '" + path + "' --desktop-size 1920x1080");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no row replayed; its header is \"x,y\", not \"record timestamp,"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("line 2: skipped: 2 fields, where 6 or 7 are wanted"), std::string::npos)
        << r.out;
}

TEST(CommandLineReplay, APlotThatCannotBeWrittenSaysWhereAndWhy) {
    Result r = run("--replay \"$SAMPLE\" --desktop-size 800x600 --plot /nonexistent/dir/plot.png");
    // Status 1 and not 2: the command line and the recording were good, and only the output
    // failed.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write /nonexistent/dir/plot.png: No such file or directory"),
              std::string::npos)
        << r.err;
}

TEST(CommandLineReplay, APlotOnAFullFileSystemLeavesTheEarlierOneAndSaysWhy) {
    files::ScratchDir scratch;
    const std::string plot = scratch.path("plot.png");
    files::write(plot, "earlier");
    // ulimit -f counts blocks of 512 bytes: far less than the plot takes.
    Result r = shell("ulimit -f 8; exec \"$HOST\" --replay \"$SAMPLE\" --desktop-size 800x600 "
                     "--plot '" +
                     plot + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write " + plot + ": File too large"), std::string::npos) << r.err;
    EXPECT_EQ(files::read(plot), "earlier");
    // The earlier plot must be the only file in the directory: a half-written temporary file left
    // behind would show up here.
    EXPECT_EQ(scratch.names(), std::vector<std::string>{"plot.png"});
}

TEST(CommandLineReplay, APlotIntoAFifoIsWrittenInPlace) {
    files::ScratchDir scratch;
    const std::string fifo = scratch.path("plot.fifo");
    // The reader is set up before the host runs, because the host's open for writing would
    // otherwise wait for one.
    files::FifoReader reader(fifo);
    ASSERT_TRUE(reader.ok());
    Result r = run("--replay \"$SAMPLE\" --desktop-size 800x600 --plot '" + fifo + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    // The eight bytes are the PNG signature. They contain no zero byte, so comparing with a plain
    // string literal covers them in full.
    EXPECT_EQ(reader.finish().substr(0, 8), "\x89PNG\r\n\x1a\n");
    // Writing to a temporary file and renaming it over the target would leave an ordinary file
    // here and the reader with nothing.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST(CommandLineSession, AScreenshotThatCannotBeWrittenSaysWhereAndWhy) {
    files::ScratchDir scratch;
    const std::string in_the_way = scratch.path("01-desktop.png");
    // A directory that already has the name of a screenshot makes the write fail even for a user
    // whom file permissions would not stop, such as root.
    ASSERT_EQ(mkdir(in_the_way.c_str(), 0755), 0);
    Result r = run("--out '" + scratch.path("") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write " + scratch.path("/01-desktop.png") + ": Is a directory"),
              std::string::npos)
        << r.err;
}

TEST(CommandLineReplay, ExtremePositionsUnderAMemoryLimitEndInAnExitNeverASignal) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#else
    files::ScratchDir scratch;
    const std::string path = scratch.path("far.csv");
    // The positions run from -32767 to 32767, a span of 65534 on each axis, so memory that grows
    // with the area covered soon passes the limit.
    files::write(path, "record timestamp,client timestamp,button,state,x,y\n"
                       "0.0,0.0,NoButton,Move,32767,32767\n"
                       "0.1,0.1,NoButton,Move,-32767,-32767\n"
                       "0.2,0.2,NoButton,Move,16383,16383\n"
                       "0.3,0.3,Left,Pressed,16383,16383\n"
                       "0.4,0.4,Left,Released,16383,16383\n");
    // ulimit -v counts in units of 1024 bytes, so the limit is about 390 MiB of address space.
    Result r = shell("ulimit -v 400000; exec \"$HOST\" --replay '" + path + "' --plot '" +
                     scratch.path("far.png") + "'"); // on the default desktop
    ASSERT_NE(r.status, -1) << "died on a signal: " << r.err;
    // Either outcome is accepted: the replay fits in the limit, or the host reports that memory
    // ran out and exits by itself.
    if (r.status != 0) {
        EXPECT_NE(r.err.find("demo_host: out of memory"), std::string::npos) << r.err;
    }
#endif
}

TEST(RunScript, PassesTheCallersWorkingDirectoryThrough) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "run.sh builds and runs the plain build, not this one";
#else
    files::ScratchDir scratch;
    files::write(scratch.path("rel.csv"), files::read(DEMO_SAMPLE_RECORDING));
    // The recording is named by a relative path, which resolves only if run.sh starts the host in
    // the caller's directory and not in its own.
    Result r = shell("cd '" + scratch.path("") + "' && sh '" + DEMO_RUN_SH +
                     "' --replay rel.csv --json --desktop-size 1920x1080");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(last_line(r.out).rfind("{\"rows\":88,", 0), 0u) << r.out;
#endif
}

// A build that fails says why: the compiler's own words and where the whole
// log is.  run.sh in a tree of its own whose demo does not compile.
TEST(RunScript, ShowsWhyItsBuildFails) {
    files::ScratchDir root;
    std::filesystem::create_directories(root.path("tools"));
    std::filesystem::copy_file(DEMO_RUN_SH, root.path("run.sh"));
    files::write(root.path("tools/ensure_packages.sh"), "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(root.path("tools/ensure_packages.sh"),
                                 std::filesystem::perms::owner_all);
    // CMake expands ${sourceDir} to the scratch tree, so the build output stays there and is
    // removed with it.
    files::write(root.path("CMakePresets.json"),
                 R"({"version": 3,
                     "configurePresets": [{"name": "default", "generator": "Ninja",
                                           "binaryDir": "${sourceDir}/build/default"}],
                     "buildPresets": [{"name": "default", "configurePreset": "default"}]})");
    files::write(root.path("CMakeLists.txt"), "cmake_minimum_required(VERSION 3.25)\n"
                                              "project(broken C)\n"
                                              "add_executable(demo_host main.c)\n");
    // The undeclared name is what the compiler has to complain about, and finding it in standard
    // error shows that the compiler's own message came through.
    files::write(root.path("main.c"), "int main(void) { return no_such_name; }\n");
    Result r = shell("sh '" + root.path("run.sh") + "' --version");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no_such_name"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(root.path("build/run.log")), std::string::npos) << r.err;
    // Build output must stay off standard output, where a caller expects only what the host
    // prints.
    EXPECT_EQ(r.out, "");
}

} // namespace

// A recording that cannot be written is refused before the display is asked
// for: the same answer with a display or without.
TEST(CommandLineLive, ARecordingThatCannotBeWrittenIsRefusedFirst) {
    for (const char* mode : {"--interactive", "--desktop"}) {
        Result r = shell(std::string("unset DISPLAY WAYLAND_DISPLAY; exec \"$HOST\" ") + mode +
                         " --record /nonexistent/dir/session.csv");
        EXPECT_EQ(r.status, 1) << mode;
        // The whole of standard error is compared, so an additional complaint about the missing
        // display would fail the test.
        EXPECT_EQ(r.err,
                  "demo_host: cannot write the recording /nonexistent/dir/session.csv: No such "
                  "file or directory\n")
            << mode;
        EXPECT_EQ(r.out, "") << mode;
    }
}

// Without a display the interactive mode ends at once, non-zero, saying why.
TEST(CommandLineInteractive, WithoutADisplayEndsAtOnceSayingWhy) {
    // A steady clock is not moved by changes to the system time. The limit of two seconds catches
    // a host that waits or retries instead of giving up.
    const auto start = std::chrono::steady_clock::now();
    // SDL_VIDEODRIVER is unset too, since it could select an SDL driver that needs no display and
    // let the host start.
    Result r = shell("unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER; exec \"$HOST\" --interactive");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(r.status, 1);
#if DEMO_SDL_DRIVER
    // The reason depends on the build: with the SDL driver built, the driver itself finds no
    // display; without it, loading the driver's library already fails.
    const char* why = "demo_host: display driver \"sdl\" cannot run here: no display";
#else
    const char* why = "demo_host: unknown display driver \"sdl\": no libwinsys_driver_sdl.so";
#endif
    EXPECT_NE(r.err.find(why), std::string::npos) << r.err;
}
