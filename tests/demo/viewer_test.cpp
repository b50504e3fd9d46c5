// The live viewer under an X server of its own, driven by xdotool: a session
// recorded with Shift right-clicks replays to the same picks and sum.
#include "files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Xvfb on a display it picks itself; display() is empty when it did not start.
class Xvfb {
  public:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            std::freopen("/dev/null", "w", stderr); // its notes on the displays it tried
            // Only the abstract socket: a server that loses the race for a display
            // number can remove the socket file of the one that won.
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp",
                   "-nolisten", "unix", "-screen", "0", "1024x768x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The number arrives once the server accepts clients; end of file if it died.
        char buffer[32] = {};
        ssize_t n = pid_ > 0 ? read(fds[0], buffer, sizeof buffer - 1) : -1;
        close(fds[0]);
        if (n > 0) display_ = ":" + std::string(buffer, buffer + std::strcspn(buffer, "\n"));
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

std::string run(const std::string& command, int* status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    *status = pclose(p);
    return out;
}

long long number(const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? std::stoll(m[1]) : -1;
}

TEST(Viewer, ARecordedShiftRightClickReplaysToTheSamePicks) {
    Xvfb x;
    if (x.display().empty()) GTEST_SKIP() << "Xvfb did not start";
    files::ScratchDir dir;
    const std::string trace = dir.path("session.csv");
    // Two right-clicks with Shift held and one without, on the other
    // application's windows; --pick shift picks only the two.  Leaks are not
    // looked for in the viewer: the system's display libraries under SDL keep
    // blocks to the end.
    const std::string script =
        "export DISPLAY='" + x.display() + "' SDL_VIDEODRIVER=x11; host='" + DEMO_HOST +
        "'; ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" \"$host\" --interactive --pick shift "
        "--record '" +
        trace + "' > '" + dir.path("viewer.txt") +
        "' 2>&1 & pid=$!; "
        "wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Odometer' | head -n 1); "
        "[ -n \"$wid\" ] || { kill $pid; exit 3; }; "
        "timeout 30 xdotool windowfocus --sync \"$wid\" || { kill $pid; exit 4; }; "
        "xdotool mousemove --window \"$wid\" 480 240 mousemove --window \"$wid\" 489 249 "
        "keydown shift click 3 keyup shift "
        "mousemove --window \"$wid\" 691 251 click 3 "
        "mousemove --window \"$wid\" 760 560 keydown shift click 3 keyup shift key Escape; "
        "wait $pid; echo \"viewer exit $?\"; cat '" +
        dir.path("viewer.txt") + "'; \"$host\" --replay '" + trace +
        "' --pick shift --json --desktop-size 1024x768";
    int status = 0;
    const std::string out = run("{ " + script + "; } 2>&1", &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    ASSERT_NE(out.find("viewer exit 0"), std::string::npos) << out;
    const long long picks = number(out, "viewer: [0-9]+ step reports, -?[0-9]+ px, ([0-9]+) picks");
    const long long sum = number(out, "viewer: [0-9]+ step reports, (-?[0-9]+) px");
    EXPECT_EQ(picks, 2) << out;
    EXPECT_EQ(number(out, "\"picks\":([0-9]+)"), picks) << out;
    EXPECT_EQ(number(out, "\"step_sum\":(-?[0-9]+)"), sum) << out;
    EXPECT_NE(files::read(trace).find(",Right,Pressed,489,249,shift\n"), std::string::npos)
        << files::read(trace);
}

} // namespace
