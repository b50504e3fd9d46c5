// The demo_host command line, run as a user runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct Result {
    int status = -1;
    std::string out;
};

Result run(const std::string& args) {
    Result r;
    std::string command = std::string(DEMO_HOST) + " " + args + " 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct Misuse {
    const char* args;
};

void PrintTo(const Misuse& m, std::ostream* os) {
    *os << m.args;
}

class CommandLine : public ::testing::TestWithParam<Misuse> {};

TEST_P(CommandLine, RefusesMisuseWithStatusTwo) {
    EXPECT_EQ(run(GetParam().args).status, 2);
}

INSTANTIATE_TEST_SUITE_P(Misuse, CommandLine,
                         ::testing::Values(Misuse{"--bogus"}, Misuse{"--replay"},
                                           Misuse{"--pick shift"}, Misuse{"--json"},
                                           Misuse{"--plot x.png"}, Misuse{"--record x.csv"},
                                           Misuse{"--replay a.csv --interactive"},
                                           Misuse{"--replay a.csv --pick left"},
                                           Misuse{"--replay /nonexistent/trace.csv"}));

TEST(CommandLineHelp, NamesEveryMode) {
    Result r = run("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* word :
         {"--replay", "--pick", "--json", "--plot", "--interactive", "--record", "--out"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST(CommandLineReplay, EndsItsOutputWithTheJsonSummary) {
    Result r = run(std::string("--replay ") + DEMO_SAMPLE_TRACE + " --pick plain --json");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    std::string body = r.out.substr(0, r.out.size() - 1);
    std::string last = body.substr(body.rfind('\n') + 1);
    EXPECT_EQ(last.rfind("{\"rows\":88,\"replayed\":82,\"left_out\":4,\"skipped\":2,", 0), 0u)
        << last;
    EXPECT_NE(last.find("\"picks\":3,"), std::string::npos) << last;
}

} // namespace
