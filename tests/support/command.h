// Runs a shell command line as a user would and keeps what it printed on
// standard output and how it ended.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace command {

struct Result {
    int status = -1; // the exit status; -1: it died on a signal or could not start
    std::string out;
};

inline Result run(const std::string& line) {
    Result r;
    FILE* p = popen(line.c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace command
