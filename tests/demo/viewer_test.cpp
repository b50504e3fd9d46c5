// The interactive mode under an X server of its own, driven by xdotool: a
// session recorded with Shift right-clicks replays to the same picks and sum.
// Google Test first: the X headers define None, which it uses as a name.
#include <gtest/gtest.h>

#include "command.h"
#include "files.h"
#include "xvfb.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long long number(const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? std::stoll(m[1]) : -1;
}

TEST(Viewer, ARecordedShiftRightClickReplaysToTheSamePicks) {
    xvfb::Server x;
    std::string why;
    ASSERT_TRUE(x.start(&why)) << why;
    files::ScratchDir dir;
    const std::string trace = dir.path("session.csv");
    // Two right-clicks with Shift held and one without, on the other
    // application's windows; --pick shift picks only the two.  Leaks are not
    // looked for in the viewer: the system's display libraries under SDL keep
    // blocks to the end.
    const std::string script =
        "export DISPLAY='" + x.name() + "' SDL_VIDEODRIVER=x11; host='" + DEMO_HOST +
        "'; ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" \"$host\" --interactive --pick shift "
        "--record '" +
        trace + "' > '" + dir.path("viewer.txt") +
        "' 2>&1 & pid=$!; "
        "wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^demo_host$' | head -n 1); "
        "[ -n \"$wid\" ] || { kill $pid; exit 3; }; "
        "timeout 30 xdotool windowfocus --sync \"$wid\" || { kill $pid; exit 4; }; "
        "xdotool mousemove --window \"$wid\" 480 240 mousemove --window \"$wid\" 489 249 "
        "keydown shift click 3 keyup shift "
        "mousemove --window \"$wid\" 691 251 click 3 "
        "mousemove --window \"$wid\" 760 560 keydown shift click 3 keyup shift key Escape; "
        "wait $pid; echo \"viewer exit $?\"; cat '" +
        dir.path("viewer.txt") + "'; \"$host\" --replay '" + trace +
        "' --pick shift --json --desktop-size 1024x768";
    const command::Result r = command::run("{ " + script + "; } 2>&1");
    const std::string& out = r.out;
    ASSERT_EQ(r.status, 0) << out;
    ASSERT_NE(out.find("viewer exit 0"), std::string::npos) << out;
    const long long picks =
        number(out, "interactive: [0-9]+ step reports, -?[0-9]+ px, ([0-9]+) picks");
    const long long sum = number(out, "interactive: [0-9]+ step reports, (-?[0-9]+) px");
    EXPECT_EQ(picks, 2) << out;
    EXPECT_EQ(number(out, "\"picks\":([0-9]+)"), picks) << out;
    EXPECT_EQ(number(out, "\"step_sum\":(-?[0-9]+)"), sum) << out;
    EXPECT_NE(files::read(trace).find(",Right,Pressed,489,249,shift\n"), std::string::npos)
        << files::read(trace);
}

} // namespace
