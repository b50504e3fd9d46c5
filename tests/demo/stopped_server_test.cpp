// The headless modes never ask a display, even one that stopped answering.
#include "files.h"
#include "xvfb.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

namespace {

// The headless modes, run with DISPLAY naming an X server that stopped
// answering (and WINSYS_DRIVER asking for it), print what they print without
// one: they never ask it anything.
class StoppedServer : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(server.start(&why)) << why;
        ASSERT_EQ(kill(server.pid(), SIGSTOP), 0);
        stopped = true;
    }
    void TearDown() override {
        if (stopped) kill(server.pid(), SIGCONT); // our own connection closes on it
    }

    // Its standard output, and its status (-1 when it did not end in time).
    // The output comes at its end, in one block down the pipe.
    std::string output(const std::vector<std::string>& argv, bool with_display, int* status) {
        xvfb::Child child;
        std::vector<std::string> env{"WINSYS_DRIVER", "DISPLAY"};
        if (with_display) env = {"WINSYS_DRIVER=x11", "DISPLAY=" + server.name()};
        EXPECT_TRUE(child.start(argv, env));
        *status = child.wait_exit(kWaitMs);
        std::string all, line;
        while (child.read_line(&line, kWaitMs)) all += line + "\n";
        return all;
    }

    // A stopped server makes a wait for ever; a loaded machine makes the
    // scripted session slow, not stuck.
    static constexpr int kWaitMs = 60000;
    xvfb::Server server;
    bool stopped = false;
};

TEST_F(StoppedServer, NeitherTheReplayWithItsPicturesNorTheScriptedSessionAsksIt) {
    files::ScratchDir dir;
    const std::vector<std::vector<std::string>> runs = {
        {DEMO_HOST, "--replay", DEMO_SAMPLE_RECORDING, "--pick", "plain", "--json", "--plot",
         dir.path("plot.png"), "--heatmap", dir.path("heat.png")},
        {DEMO_HOST, "--out", dir.path("shots")},
    };
    for (const auto& argv : runs) {
        int without = -1, with = -1;
        const std::string plain = output(argv, false, &without);
        const std::string stopped_server = output(argv, true, &with);
        EXPECT_EQ(without, 0) << argv[1];
        EXPECT_EQ(with, 0) << argv[1] << ": it waited on the display";
        EXPECT_EQ(stopped_server, plain) << argv[1];
        EXPECT_FALSE(plain.empty());
    }
}

} // namespace
