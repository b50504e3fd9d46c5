// Other clients of a real X server, for the tests and benchmarks that hold the
// desktop at scale: one holding many plain top-level windows, and one that
// measures how long the server keeps it waiting.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace xvfb {

// Plain top-level windows (mapped, named "<prefix> <i>", placed with
// USPosition so that a manager keeps them where they were put) on a connection
// of their own.  The screen is cut into a square grid of cells, one window in
// the corner of each, none overlapping another; cells past the first `count`
// are room for windows made later.  Every change is flushed; sync() waits
// until the server has taken it.
class Crowd {
  public:
    Crowd() = default;
    ~Crowd();
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    // Makes `count` windows and waits until the server has them all.  False
    // when the display cannot be opened.
    bool open(const std::string& display, int count, int capacity = 0,
              const std::string& prefix = "crowd");
    Display* display() const { return dpy_; }
    const std::vector<::Window>& windows() const { return windows_; }
    int cell() const { return cell_; }
    int window_width() const { return cell_ * 3 / 4; }
    int window_height() const { return cell_ / 2; }
    // The corner of cell i.
    int cell_x(int i) const { return (i % columns_) * cell_; }
    int cell_y(int i) const { return (i / columns_) * cell_; }

    // A new window in the next free cell (0 when there is none).
    ::Window add(bool mapped = true);
    // A new window anywhere, with its own name; it does not take a cell.
    ::Window make(int x, int y, int width, int height, const std::string& name, bool mapped = true);
    void move(::Window w, int x, int y);
    void rename(::Window w, const std::string& name);
    void raise(::Window w);
    void lower(::Window w);
    void above(::Window w, ::Window sibling); // directly above a sibling
    void map(::Window w);
    void unmap(::Window w);
    void destroy(::Window w);
    void sync();

  private:
    Display* dpy_ = nullptr;
    std::vector<::Window> windows_; // in the order made, destroyed ones included
    std::string prefix_;
    int columns_ = 1, cell_ = 0, cells_ = 0, used_ = 0;
};

// Another client that makes a round trip (GetInputFocus, the cheapest request
// with a reply) every millisecond on a connection of its own, in a thread of
// its own, and keeps the longest it waited for an answer.  A server that stops
// answering other clients shows here directly.
class LatencyProbe {
  public:
    LatencyProbe() = default;
    ~LatencyProbe();
    LatencyProbe(const LatencyProbe&) = delete;
    LatencyProbe& operator=(const LatencyProbe&) = delete;

    bool start(const std::string& display);
    // The longest wait since start or the last call, in milliseconds, and how
    // many round trips that was over; starts a new interval.
    double take_longest_ms(long* round_trips = nullptr);
    void stop();

  private:
    void run();
    Display* dpy_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> longest_ns_{0};
    std::atomic<long> count_{0};
};

} // namespace xvfb
