// demo_host run from a shell line as a user runs it: its exit status, what it
// printed and what it said on standard error.
#pragma once

#include "command.h"
#include "files.h"

#include <string>

namespace shell_line {

struct Result {
    int status = -1; // -1: it died on a signal
    std::string out, err;
};

// Runs a shell command line in which $HOST stands for demo_host.
inline Result shell(const std::string& line) {
    Result r;
    files::ScratchDir scratch;
    const std::string err = scratch.path("stderr");
    const std::string whole = "HOST='" + std::string(DEMO_HOST) + "'; SAMPLE='" +
                              DEMO_SAMPLE_RECORDING + "'; { " + line + "; } 2>'" + err + "'";
    command::Result c = command::run(whole);
    r.status = c.status;
    r.out = std::move(c.out);
    r.err = files::read(err);
    return r;
}

inline Result run(const std::string& args) {
    return shell("exec \"$HOST\" " + args);
}

inline std::string last_line(const std::string& text) {
    std::string body = text.substr(0, text.empty() ? 0 : text.size() - 1);
    return body.substr(body.rfind('\n') + 1);
}

} // namespace shell_line
