#include "xserver.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace xtest {
namespace {

using Clock = std::chrono::steady_clock;

int remaining_ms(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

Clock::time_point deadline_in(int ms) {
    return Clock::now() + std::chrono::milliseconds(ms);
}

// Waits for fd to be readable; false at the deadline.
bool readable(int fd, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        int n = poll(&p, 1, remaining_ms(deadline));
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

[[noreturn]] void exec_or_die(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
    _exit(127);
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// A child of the root holding w, w itself if it is one.
::Window root_child(Display* dpy, ::Window w) {
    for (int depth = 0; depth < 8 && w; ++depth) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) return 0;
        if (children) XFree(children);
        if (parent == root) return w;
        w = parent;
    }
    return 0;
}

::Window find_named(Display* dpy, ::Window w, const char* title, int depth) {
    char* name = nullptr;
    if (XFetchName(dpy, w, &name) && name) {
        bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match) return w;
    }
    if (depth == 0) return 0;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) return 0;
    ::Window found = 0;
    for (unsigned i = n; i-- > 0 && !found;) found = find_named(dpy, children[i], title, depth - 1);
    if (children) XFree(children);
    return found;
}

int ignore_errors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

XServer::XServer() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        int fd = dup(fds[1]); // without close-on-exec, for Xvfb to write to
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        std::string geometry =
            std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
        exec_or_die({"Xvfb", "-displayfd", std::to_string(fd), "-noreset", "-nolisten", "tcp",
                     "-screen", "0", geometry});
    }
    close(fds[1]);
    if (pid_ < 0) {
        error_ = std::string("fork: ") + std::strerror(errno);
        close(fds[0]);
        return;
    }
    // Xvfb writes its display number once it takes connections.
    auto deadline = deadline_in(kWaitMs);
    std::string number;
    char c = 0;
    while (readable(fds[0], deadline) && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        error_ = "Xvfb gave no display number";
        stop(pid_);
        pid_ = -1;
        return;
    }
    name_ = ":" + number;
}

XServer::~XServer() {
    stop(pid_);
}

Program::Program(const XServer& server, const std::vector<std::string>& argv) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        setenv("DISPLAY", server.name().c_str(), 1);
        unsetenv("WINSYS_DRIVER");
        dup2(fds[1], 1);
        exec_or_die(argv);
    }
    close(fds[1]);
    out_ = fds[0];
    if (pid_ < 0) {
        close(out_);
        out_ = -1;
    }
}

Program::~Program() {
    if (pid_ > 0) stop(pid_);
    if (out_ >= 0) close(out_);
}

void Program::signal(int sig) {
    if (pid_ > 0) kill(pid_, sig);
}

bool Program::read_line(std::string* line) {
    auto deadline = deadline_in(kWaitMs);
    for (;;) {
        size_t nl = buffered_.find('\n');
        if (nl != std::string::npos) {
            *line = buffered_.substr(0, nl);
            buffered_.erase(0, nl + 1);
            return true;
        }
        if (ended_ || out_ < 0 || !readable(out_, deadline)) return false;
        char chunk[4096];
        ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0) {
            ended_ = true;
            continue;
        }
        buffered_.append(chunk, static_cast<size_t>(n));
    }
}

int Program::finish(std::string* rest) {
    auto deadline = deadline_in(kWaitMs);
    while (!ended_ && out_ >= 0 && readable(out_, deadline)) {
        char chunk[4096];
        ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0) {
            ended_ = true;
            break;
        }
        buffered_.append(chunk, static_cast<size_t>(n));
    }
    if (rest) *rest = buffered_;
    buffered_.clear();
    if (pid_ <= 0) return -1;
    // Its output has ended, so it is exiting; past the deadline it is killed.
    int status = 0;
    if (!ended_) kill(pid_, SIGKILL);
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Driver::Driver(const XServer& server) {
    dpy_ = XOpenDisplay(server.name().c_str());
    if (!dpy_) return;
    XSetErrorHandler(ignore_errors); // windows of others go while we look at them
    XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask | PropertyChangeMask);
    XSync(dpy_, False);
}

Driver::~Driver() {
    if (dpy_) XCloseDisplay(dpy_);
}

void Driver::sync() {
    XSync(dpy_, False);
}

void Driver::move(int x, int y) {
    XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
    sync();
}

void Driver::move_by(int dx, int dy) {
    XTestFakeRelativeMotionEvent(dpy_, dx, dy, CurrentTime);
    sync();
}

void Driver::warp(int x, int y) {
    XWarpPointer(dpy_, None, DefaultRootWindow(dpy_), 0, 0, 0, 0, x, y);
    sync();
}

void Driver::button(int button, bool down) {
    XTestFakeButtonEvent(dpy_, static_cast<unsigned>(button), down ? True : False, CurrentTime);
    sync();
}

void Driver::key(const char* keysym_name, bool down) {
    KeyCode code = XKeysymToKeycode(dpy_, XStringToKeysym(keysym_name));
    XTestFakeKeyEvent(dpy_, code, down ? True : False, CurrentTime);
    sync();
}

void Driver::type_text(const char* text) {
    for (const char* c = text; *c; ++c) {
        char name[2] = {*c, 0};
        key(name, true);
        key(name, false);
    }
}

bool Driver::next_event(XEvent* e, int timeout_ms) {
    if (XPending(dpy_) == 0) {
        pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) return false;
        if (XPending(dpy_) == 0) return true; // woke for nothing queued: look again
    }
    XNextEvent(dpy_, e);
    return true;
}

::Window Driver::find(const char* title) {
    return find_named(dpy_, DefaultRootWindow(dpy_), title, 3);
}

::Window Driver::wait_mapped(const char* title) {
    auto deadline = deadline_in(kWaitMs);
    for (;;) {
        ::Window w = find(title);
        XWindowAttributes a;
        if (w && XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable) return w;
        XEvent e;
        if (remaining_ms(deadline) == 0 || !next_event(&e, remaining_ms(deadline))) return 0;
    }
}

bool Driver::wait_gone(const char* title) {
    auto deadline = deadline_in(kWaitMs);
    for (;;) {
        ::Window w = find(title);
        XWindowAttributes a;
        if (!w || !XGetWindowAttributes(dpy_, w, &a) || a.map_state != IsViewable) return true;
        XEvent e;
        if (remaining_ms(deadline) == 0 || !next_event(&e, remaining_ms(deadline))) return false;
    }
}

bool Driver::wait_framed(::Window window) {
    auto deadline = deadline_in(kWaitMs);
    for (;;) {
        ::Window top = root_child(dpy_, window);
        XWindowAttributes a;
        if (top && top != window && XGetWindowAttributes(dpy_, window, &a) &&
            a.map_state == IsViewable)
            return true;
        XEvent e;
        if (remaining_ms(deadline) == 0 || !next_event(&e, remaining_ms(deadline))) return false;
    }
}

bool Driver::wait_manager() {
    Atom wm_s0 = XInternAtom(dpy_, "WM_S0", False);
    Atom check = XInternAtom(dpy_, "_NET_SUPPORTING_WM_CHECK", False);
    auto deadline = deadline_in(kWaitMs);
    for (;;) {
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        bool marked = XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), check, 0, 1, False,
                                         XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
                      n == 1;
        if (data) XFree(data);
        if (marked && XGetSelectionOwner(dpy_, wm_s0) != None) return true;
        XEvent e;
        if (remaining_ms(deadline) == 0 || !next_event(&e, remaining_ms(deadline))) return false;
    }
}

bool Driver::geometry(::Window window, int* x, int* y, int* width, int* height) {
    ::Window top = root_child(dpy_, window);
    XWindowAttributes a;
    if (!top || !XGetWindowAttributes(dpy_, top, &a)) return false;
    *x = a.x;
    *y = a.y;
    *width = a.width + 2 * a.border_width;
    *height = a.height + 2 * a.border_width;
    return true;
}

bool Driver::wait_at(::Window window, int x, int y) {
    auto deadline = deadline_in(kWaitMs);
    for (;;) {
        int gx = 0, gy = 0, gw = 0, gh = 0;
        if (geometry(window, &gx, &gy, &gw, &gh) && gx == x && gy == y) return true;
        XEvent e;
        if (remaining_ms(deadline) == 0 || !next_event(&e, remaining_ms(deadline))) return false;
    }
}

bool Driver::origin(::Window window, int* x, int* y) {
    ::Window child = 0;
    return XTranslateCoordinates(dpy_, window, DefaultRootWindow(dpy_), 0, 0, x, y, &child);
}

bool Driver::wait_origin(::Window window, int x, int y) {
    auto deadline = deadline_in(kWaitMs);
    for (;;) {
        int ox = 0, oy = 0;
        if (origin(window, &ox, &oy) && ox == x && oy == y) return true;
        XEvent e;
        if (remaining_ms(deadline) == 0 || !next_event(&e, remaining_ms(deadline))) return false;
    }
}

bool xwininfo_corner(const XServer& server, ::Window window, int* x, int* y) {
    char command[128];
    std::snprintf(command, sizeof command, "xwininfo -display %s -id 0x%lx 2>/dev/null",
                  server.name().c_str(), window);
    FILE* p = popen(command, "r");
    if (!p) return false;
    char line[256];
    bool gx = false, gy = false;
    while (std::fgets(line, sizeof line, p)) {
        if (std::sscanf(line, " Absolute upper-left X: %d", x) == 1) gx = true;
        if (std::sscanf(line, " Absolute upper-left Y: %d", y) == 1) gy = true;
    }
    pclose(p);
    return gx && gy;
}

} // namespace xtest
