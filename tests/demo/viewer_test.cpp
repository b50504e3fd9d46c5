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

std::string match(const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : "";
}

long long number(const std::string& text, const std::string& key) {
    const std::string n = match(text, "\"" + key + "\":(-?[0-9]+)");
    return n.empty() ? -1 : std::stoll(n);
}

std::string figure(const std::string& text, const std::string& key) {
    return match(text, "\"" + key + "\":([-0-9.e+]+)");
}

TEST(Viewer, ARecordedShiftRightClickReplaysToTheSamePicks) {
    xvfb::Server x;
    std::string why;
    ASSERT_TRUE(x.start(&why)) << why;
    files::ScratchDir dir;
    const std::string recording = dir.path("session.csv");
    // Two right-clicks with Shift held and one without, on the other
    // application's windows; --pick shift picks only the two.  Leaks are not
    // looked for in the viewer: the system's display libraries under SDL keep
    // blocks to the end.
    const std::string script =
        "export DISPLAY='" + x.name() + "' SDL_VIDEODRIVER=x11; host='" + DEMO_HOST +
        "'; ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" \"$host\" --interactive --pick shift "
        "--events --json --record '" +
        recording + "' > '" + dir.path("viewer.txt") +
        "' 2>&1 & pid=$!; "
        "wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^demo_host$' | head -n 1); "
        "[ -n \"$wid\" ] || { kill $pid; exit 3; }; "
        "timeout 30 xdotool windowfocus --sync \"$wid\" || { kill $pid; exit 4; }; "
        "xdotool mousemove --window \"$wid\" 480 240 mousemove --window \"$wid\" 489 249 "
        "keydown shift click 3 keyup shift "
        "mousemove --window \"$wid\" 691 251 click 3 "
        "mousemove --window \"$wid\" 760 560 keydown shift click 3 keyup shift key Escape; "
        "wait $pid; echo \"viewer exit $?\"; cat '" +
        dir.path("viewer.txt") + "'; \"$host\" --replay '" + recording +
        "' --pick shift --json --desktop-size 1024x768";
    const command::Result r = command::run("{ " + script + "; } 2>&1");
    const std::string& out = r.out;
    ASSERT_EQ(r.status, 0) << out;
    ASSERT_NE(out.find("viewer exit 0\nready\n"), std::string::npos) << out;
    const std::string viewer = match(out, "\n(\\{\"step_reports\":[^\n]*)");
    const std::string replayed = match(out, "\n(\\{\"rows\":[^\n]*)");
    ASSERT_FALSE(viewer.empty()) << out;
    ASSERT_FALSE(replayed.empty()) << out;
    EXPECT_EQ(number(viewer, "picks"), 2) << out;
    // The steps as they came add up to the summary's.
    long long steps = 0, sum = 0, picks = 0;
    const std::regex event(
        "\n\\{\"event\":\"(step|pick)\",\"t\":-?[0-9]+,(\"length\":(-?[0-9]+))?");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), event);
         it != std::sregex_iterator(); ++it) {
        if ((*it)[1] == "pick") {
            ++picks;
            continue;
        }
        ++steps;
        sum += std::stoll((*it)[3]);
    }
    EXPECT_EQ(picks, 2) << out;
    EXPECT_EQ(steps, number(viewer, "step_reports")) << out;
    EXPECT_EQ(sum, number(viewer, "step_sum")) << out;
    // The replay measures what the viewer did, at its density.
    for (const char* key : {"step_reports", "step_sum", "picks"})
        EXPECT_EQ(number(replayed, key), number(viewer, key)) << key << "\n" << out;
    for (const char* key : {"exact_sum", "dpi", "step_sum_cm", "exact_sum_cm"})
        EXPECT_EQ(figure(replayed, key), figure(viewer, key)) << key << "\n" << out;
    const std::string text = files::read(recording);
    EXPECT_EQ(text.rfind("# dpi: " + figure(viewer, "dpi") + "\n", 0), 0u) << text;
    EXPECT_NE(text.find(",Right,Pressed,489,249,shift\n"), std::string::npos) << text;
}

} // namespace
