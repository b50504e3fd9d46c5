/*
 * Two kinds of X client, each on a connection of its own. Opening a crowd fixes its grid from the
 * screen width, and each window added later takes the next free cell until none is left. Requests
 * are flushed but not waited for, so sync() must follow when the server has to have handled them.
 * The probe times round trips on its own thread and hands the results over through atomics, which
 * the caller reads and clears while the thread runs.
 */
#include "crowd.h"

#include <X11/Xutil.h>

#include <chrono>
#include <cmath>

namespace xvfb {

using Clock = std::chrono::steady_clock;

Crowd::~Crowd() {
    if (dpy_) XCloseDisplay(dpy_);
}

bool Crowd::open(const std::string& display, int count, int capacity, const std::string& prefix) {
    dpy_ = XOpenDisplay(display.c_str());
    if (!dpy_) return false;
    prefix_ = prefix;
    cells_ = capacity > count ? capacity : count;
    // The smallest square grid with room for all cells: 10 cells give ceil(3.16) = 4 columns, so a
    // screen 1280 wide has 320-pixel cells and windows of 240 by 160. Zero cells count as one,
    // which keeps the division below defined.
    columns_ = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cells_ > 0 ? cells_ : 1))));
    cell_ = DisplayWidth(dpy_, DefaultScreen(dpy_)) / columns_;
    windows_.reserve(static_cast<size_t>(cells_));
    for (int i = 0; i < count; ++i) add();
    sync();
    return true;
}

::Window Crowd::make(int x, int y, int width, int height, const std::string& name, bool mapped) {
    XSetWindowAttributes a{};
    a.background_pixel = WhitePixel(dpy_, DefaultScreen(dpy_));
    ::Window w = XCreateWindow(dpy_, DefaultRootWindow(dpy_), x, y, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWBackPixel, &a);
    XStoreName(dpy_, w, name.c_str());
    char res_name[] = "crowd", res_class[] = "Crowd";
    XClassHint hint{res_name, res_class};
    XSetClassHint(dpy_, w, &hint);
    XSizeHints size{};
    size.flags = USPosition | USSize;
    size.x = x;
    size.y = y;
    size.width = width;
    size.height = height;
    XSetWMNormalHints(dpy_, w, &size);
    if (mapped) XMapWindow(dpy_, w);
    XFlush(dpy_);
    windows_.push_back(w);
    return w;
}

::Window Crowd::add(bool mapped) {
    // used_ only grows, so destroying a window does not free its cell.
    if (used_ >= cells_) return 0;
    const int i = used_++;
    return make(cell_x(i), cell_y(i), window_width(), window_height(),
                prefix_ + " " + std::to_string(i), mapped);
}

void Crowd::move(::Window w, int x, int y) {
    XMoveWindow(dpy_, w, x, y);
    XFlush(dpy_);
}

void Crowd::rename(::Window w, const std::string& name) {
    XStoreName(dpy_, w, name.c_str());
    XFlush(dpy_);
}

void Crowd::raise(::Window w) {
    XRaiseWindow(dpy_, w);
    XFlush(dpy_);
}

void Crowd::lower(::Window w) {
    XLowerWindow(dpy_, w);
    XFlush(dpy_);
}

void Crowd::above(::Window w, ::Window sibling) {
    XWindowChanges c{};
    c.sibling = sibling;
    c.stack_mode = Above;
    XConfigureWindow(dpy_, w, CWSibling | CWStackMode, &c);
    XFlush(dpy_);
}

void Crowd::map(::Window w) {
    XMapWindow(dpy_, w);
    XFlush(dpy_);
}

void Crowd::unmap(::Window w) {
    XUnmapWindow(dpy_, w);
    XFlush(dpy_);
}

void Crowd::destroy(::Window w) {
    XDestroyWindow(dpy_, w);
    XFlush(dpy_);
}

void Crowd::sync() {
    XSync(dpy_, False);
}

LatencyProbe::~LatencyProbe() {
    stop();
}

bool LatencyProbe::start(const std::string& display) {
    dpy_ = XOpenDisplay(display.c_str());
    if (!dpy_) return false;
    stop_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void LatencyProbe::run() {
    auto next = Clock::now();
    while (!stop_.load()) {
        const auto asked = Clock::now();
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(dpy_, &focus, &revert);
        const int64_t waited =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - asked).count();
        int64_t seen = longest_ns_.load();
        // A failed exchange reloads seen, so the loop compares again with the current value, even
        // when take_longest_ms() has just reset it to 0.
        while (waited > seen && !longest_ns_.compare_exchange_weak(seen, waited)) {
        }
        ++count_;
        // Counted from the last due time, so the round trip is part of the millisecond: a 0.3 ms
        // answer leaves about 0.7 ms to sleep.
        next += std::chrono::milliseconds(1);
        if (next < Clock::now()) next = Clock::now(); // a late answer does not make a burst
        std::this_thread::sleep_until(next);
    }
}

double LatencyProbe::take_longest_ms(long* round_trips) {
    // The two values are cleared one after the other, so a trip ending at that moment can have its
    // wait in this interval and its count in the next.
    if (round_trips) *round_trips = count_.exchange(0);
    return static_cast<double>(longest_ns_.exchange(0)) / 1e6;
}

void LatencyProbe::stop() {
    stop_ = true;
    // The thread uses the connection, so it must end before the close. A second call finds nothing
    // left to do.
    if (thread_.joinable()) thread_.join();
    if (dpy_) XCloseDisplay(dpy_);
    dpy_ = nullptr;
}

} // namespace xvfb
