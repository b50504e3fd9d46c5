// A real X server for one test or benchmark, and the processes run on it.
// Every wait is bounded and waits on an event (a pipe, the X connection),
// never on a clock.
#pragma once

#include <X11/Xlib.h>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace xvfb {

// Xvfb on a free display (it picks one and tells through -displayfd), at
// depth 24, never resetting when its last client leaves, and one connection
// to it of our own.  Stopped by the destructor.
class Server {
  public:
    Server() = default;
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // False, with why, when it did not come up within timeout_ms.
    bool start(std::string* why, int width = 1280, int height = 1024, int timeout_ms = 20000);
    const std::string& name() const { return name_; } // ":N"
    Display* display() const { return display_; }
    pid_t pid() const { return pid_; } // to stop it (SIGSTOP) and go on (SIGCONT)
    // Kills it at once, as a crash would, after closing our own connection,
    // which display() no longer is.
    void kill_now();

  private:
    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

// Waits for the next X event that `match` accepts, handling the others by
// dropping them.  False when none came within timeout_ms.
bool wait_event(Display* display, int timeout_ms, const std::function<bool(const XEvent&)>& match);
// The next top-level window mapped on the display; SubstructureNotify on the
// root must have been selected before it could be mapped.  0 on a timeout.
Window wait_mapped(Display* display, int timeout_ms);
// Asks the window's client to close it, as a window manager does when the
// user closes it (WM_DELETE_WINDOW).
void close_window(Display* display, Window window);

// A process with its standard output on a pipe, read line by line.
class Child {
  public:
    Child() = default;
    ~Child(); // kills it if it still runs
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // argv[0] is a path.  env: "NAME=value" to set, "NAME" alone to unset.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env);
    // The next line, without its end; false at the end of output or when none
    // came within timeout_ms.
    bool read_line(std::string* line, int timeout_ms);
    // Its exit status (128 + signal when killed), or -1 when it had not ended
    // within timeout_ms.
    int wait_exit(int timeout_ms);
    pid_t pid() const { return pid_; }

  private:
    // Reads what output there is, waiting for some until the deadline; false
    // on a timeout.
    bool more(std::chrono::steady_clock::time_point deadline);
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
    bool eof_ = false;
};

} // namespace xvfb
