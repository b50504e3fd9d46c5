/*
 * Starts Xvfb and other programs as child processes and waits for their output, or for X events,
 * with a time limit. Each such wait turns its timeout into one deadline, so its repeated polls
 * share a single budget. The server reports its display number through a pipe, and only then is
 * the connection opened. A child's standard output comes through another pipe into a buffer that
 * line reads and the exit wait share.
 */
#include "xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace xvfb {
namespace {

using Clock = std::chrono::steady_clock;

int remaining(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Clamped because a negative timeout makes poll wait for ever; after the deadline, poll still
    // checks once without blocking.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits until fd is readable; false on a timeout.
bool readable(int fd, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        int n = poll(&p, 1, remaining(deadline));
        // A hang-up also counts, so the caller's read gets to see the end of the file.
        if (n > 0) return true;
        if (n == 0 || errno != EINTR) return false;
    }
}

int exit_status(int status) {
    // The shell's convention: a process killed by signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

Server::~Server() {
    if (display_) XCloseDisplay(display_);
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

void Server::kill_now() {
    // Closed while the server still lives, because Xlib's default handler exits the whole process
    // on a broken connection.
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

bool Server::start(std::string* why, int width, int height, int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *why = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = fork();
    if (pid_ == 0) {
        dup2(fds[1], 3); // dup2 clears close-on-exec on the copy
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        // Only the abstract socket: a server that loses the race for a display
        // number can remove the socket file of the one that won.
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-noreset", "-nolisten", "tcp", "-nolisten",
               "unix", "-screen", "0", screen.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, a server that fails to start ends the loop below at once
    // instead of at the deadline. The same happens after a failed fork.
    close(fds[1]);
    std::string number;
    // Only the newline shows that the number is complete: "12" could still become "123".
    while (number.empty() || number.back() != '\n') {
        char c;
        if (!readable(fds[0], deadline) || read(fds[0], &c, 1) != 1) break;
        number += c;
    }
    close(fds[0]);
    if (number.empty() || number.back() != '\n') {
        *why = pid_ < 0 ? "cannot start Xvfb" : "Xvfb gave no display number (is it installed?)";
        return false;
    }
    number.pop_back();
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) {
        *why = "cannot connect to Xvfb on " + name_;
        return false;
    }
    return true;
}

bool wait_event(Display* display, int timeout_ms, const std::function<bool(const XEvent&)>& match) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Events already in Xlib's queue do not make the socket readable, so the queue is emptied
        // before polling. Events that do not match are dropped.
        while (XPending(display)) {
            XEvent ev;
            XNextEvent(display, &ev);
            if (match(ev)) return true;
        }
        if (!readable(ConnectionNumber(display), deadline)) return false;
    }
}

void close_window(Display* display, Window window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With no event mask, the event goes to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &e);
    XFlush(display);
}

// Returns 0 on a timeout. The caller must already have selected the events that report MapNotify,
// since nothing is selected here.
Window wait_mapped(Display* display, int timeout_ms) {
    Window mapped = 0;
    wait_event(display, timeout_ms, [&](const XEvent& ev) {
        if (ev.type != MapNotify || ev.xmap.override_redirect) return false;
        mapped = ev.xmap.window;
        return true;
    });
    return mapped;
}

Child::~Child() {
    if (out_ >= 0) close(out_);
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

bool Child::start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    int fds[2];
    // Close-on-exec keeps these ends out of programs started later; a stray write end would delay
    // the end of output that wait_exit() needs.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        dup2(fds[1], 1);
        for (const std::string& e : env) {
            size_t eq = e.find('=');
            // An entry without '=' removes the variable. Only the first '=' splits, so "A=b=c"
            // sets A to "b=c".
            if (eq == std::string::npos)
                unsetenv(e.c_str());
            else
                setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execv does not search PATH, so argv[0] must be a path.
        execv(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    out_ = fds[0];
    return true;
}

bool Child::read_line(std::string* line, int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // One read can bring several lines, so the buffer is searched before waiting. A last line
        // without a newline is not returned.
        size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            *line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        if (eof_ || !more(deadline)) return false;
    }
}

// False means no data in time; the end of output returns true and sets eof_.
bool Child::more(std::chrono::steady_clock::time_point deadline) {
    if (!readable(out_, deadline)) return false;
    char buffer[4096];
    ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0)
        eof_ = true;
    else
        pending_.append(buffer, static_cast<size_t>(n));
    return true;
}

// A child's end makes no event to wait on; the end of its output does, and
// the output read on the way stays for read_line.
int Child::wait_exit(int timeout_ms) {
    if (pid_ <= 0) return -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // Reading on also keeps the child from blocking on a full pipe.
    while (!eof_)
        if (!more(deadline)) return -1;
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return exit_status(status);
}

} // namespace xvfb
