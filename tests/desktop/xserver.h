// Driving a real X server (xvfb::Server) with XTest as a user would, and
// waiting for what its windows do.  Every wait is on an event, bounded.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <string>

namespace xtest {

constexpr int kWaitMs = 20000; // any one wait; a loaded machine is slow, not stuck

// The path of a program found on PATH, for xvfb::Child; "" when there is none.
std::string program(const char* name);

// The test's own connection: XTest for the pointer and the keyboard,
// structure events of the root for the windows that come and go.
class Driver {
  public:
    explicit Driver(Display* dpy);
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;
    Display* display() const { return dpy_; }

    // Pointer and keys through XTest (absolute moves, relative moves, buttons,
    // keys), and a warp through the core protocol; each followed by a round
    // trip, so that the server has handled it when the call returns.
    void move(int x, int y);
    void move_by(int dx, int dy);
    void warp(int x, int y);
    void button(int button, bool down);
    void key(const char* keysym_name, bool down);
    void type_text(const char* text); // key presses and releases of plain characters
    void sync();

    // The top-level window named `title` once it is mapped (viewable), 0 after kWaitMs.
    ::Window wait_mapped(const char* title);
    // Waits until the window of that title is gone; false after kWaitMs.
    bool wait_gone(const char* title);
    // Waits until a manager has put the window in a frame and shown it.
    bool wait_framed(::Window window);
    // Waits until a window manager owns WM_S0.
    bool wait_manager();
    // Waits until `window` stands at (x, y) on the screen, its frame's corner
    // under a manager; false after kWaitMs.
    bool wait_at(::Window window, int x, int y);
    // Screen position of the window's own top-left corner, inside any frame.
    bool origin(::Window window, int* x, int* y);
    // Waits until the window's own corner stands at (x, y); false after kWaitMs.
    bool wait_origin(::Window window, int x, int y);
    // Screen position of a window's top-left corner (its frame's under a
    // manager), and its size.
    bool geometry(::Window window, int* x, int* y, int* width, int* height);
    // The application's window of that title, searched through frames.
    ::Window find(const char* title);

  private:
    bool until(const std::function<bool()>& done); // false after kWaitMs
    Display* dpy_ = nullptr;
};

// What `xwininfo -id W` reports as the window's absolute upper-left corner.
bool xwininfo_corner(const std::string& display, ::Window window, int* x, int* y);

} // namespace xtest
