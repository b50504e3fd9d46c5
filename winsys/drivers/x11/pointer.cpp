// The real pointer: every press, release and motion of every client through
// RECORD, the wake-ups that make its data come, and the capture's grab.
//
// Input comes from RECORD alone, so each real event enters once.  RECORD data
// waits in the server until it next writes to this process; XInput raw events
// and core motion on the root are selected only to make it write (and to wake
// the wait), and after such a wake-up without data one round trip flushes it.
// Where RECORD is missing, raw events with a queried position stand in; that
// mode is approximate and says so.
//
// A thread of the driver's own reads the recording as it arrives, so that it
// knows which buttons are really down and how far behind the host is, and
// lets the capture's grab go when the host does not keep up: it retrieved
// nothing for a second, what it takes in is a second old, or every button was
// released while it is behind.  The owning thread feeds what the thread read
// a batch at a time, so that the host's lag shows in what waits here.
//
// Times: RECORD gives each event the server's time in milliseconds, from an
// origin of the server's own.  It is mapped onto the core's clock by the least
// difference seen between the core's time at arrival and the server's time of
// the event: an event arrives after it happened, so the least difference is
// the one closest to the truth.
#include "x11.h"

#include <winsys/sim.h> // WSIM_LEFT, WSIM_RIGHT

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

namespace x11 {
namespace {

constexpr int kFollowMs = 2;    // for RECORD data after the wake-up that announced it
constexpr int kFlushWaitMs = 5; // and after the round trip that makes the server flush it
constexpr auto kGrabLimit = std::chrono::seconds(1);     // a host not keeping up keeps no grab
constexpr auto kBehind = std::chrono::milliseconds(100); // what waited this long is behind
constexpr uint32_t kLagToldMs = 1000;                    // behind by this much is said
constexpr uint32_t kCaughtUpMs = 100;
constexpr auto kSettleLimit = std::chrono::seconds(2);        // for the recording to be read in
constexpr auto kFollowLimit = std::chrono::milliseconds(500); // for the event that woke us
constexpr unsigned char kNoOperation = 127; // the request's major opcode (Xproto.h)
constexpr size_t kBatch = 16;               // recorded events fed in one wait
constexpr size_t kBacklogLimit = 1u << 21;  // past this many waiting, motions are dropped, counted

uint16_t modifiers_of(unsigned state) {
    uint16_t m = 0;
    if (state & ShiftMask) m |= WINSYS_DRIVER_MOD_SHIFT;
    if (state & ControlMask) m |= WINSYS_DRIVER_MOD_CONTROL;
    if (state & Mod1Mask) m |= WINSYS_DRIVER_MOD_ALT;
    return m;
}

uint32_t ms(Clock::duration d) {
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

// Whether the core is fed it: moves, the left and the right button.
bool fed_in(const Recorded& r) {
    return r.type == MotionNotify || r.button == Button1 || r.button == Button3;
}

void trace_grab(X11& x, const char* event, const char* reason) {
    const WinsysDriverCore& c = *x.core;
    if (c.size >= offsetof(WinsysDriverCore, trace_grab) + sizeof c.trace_grab && c.trace_grab)
        c.trace_grab(x.grab.hwnd, event, reason);
}

// How long the oldest event not yet fed in has waited.  With the grab's lock.
Clock::duration behind(const Grab& g, Clock::time_point now) {
    return g.backlog.empty() ? Clock::duration::zero() : now - g.backlog.front().arrived;
}

// A host slower than its input loses nothing, it all waits here, but it says
// how far behind it is and how much waits: once past a second, again each
// time that doubles, and afresh once it has caught up.  With the grab's lock.
void tell_lag(Grab& g, uint32_t lag_ms) {
    if (lag_ms < kCaughtUpMs) {
        g.lag_told_ms = 0;
        return;
    }
    if (lag_ms < kLagToldMs || lag_ms < 2 * g.lag_told_ms) return;
    g.lag_told_ms = lag_ms;
    std::fprintf(stderr,
                 "winsys x11: the host is %u ms behind the pointer, %u events not yet measured; "
                 "every event is kept and comes in order\n",
                 lag_ms, g.pending + g.dropped);
}

// A capture that came with a button down ends, for the pointer, at its release.
bool drag_over(const Grab& g) {
    return g.pressed && g.buttons == 0;
}

// Why the capture is not to have or keep the grab now, in `why`; false while
// the host keeps up.  With the grab's lock.
bool not_keeping_up(const Grab& g, Clock::time_point now, char* why, size_t size) {
    const uint32_t late = ms(behind(g, now));
    if (!g.in_wait && now - g.left_wait >= kGrabLimit)
        std::snprintf(why, size, "the host retrieved no input for %u ms", ms(now - g.left_wait));
    else if (late >= ms(kGrabLimit))
        std::snprintf(why, size, "the host is %u ms behind the pointer", late);
    else if (drag_over(g) && late >= ms(kBehind))
        std::snprintf(why, size, "every button was released while the host is %u ms behind", late);
    else
        return false;
    return true;
}

// The thread's next look, in milliseconds for poll (-1: none is due).
int next_look(const Grab& g, Clock::time_point now) {
    Clock::time_point due = Clock::time_point::max();
    if (!g.backlog.empty()) {
        const Clock::time_point oldest = g.backlog.front().arrived;
        due = oldest + std::chrono::milliseconds(std::max(kLagToldMs, 2 * g.lag_told_ms));
        if (g.grabbed) due = std::min(due, oldest + (drag_over(g) ? kBehind : kGrabLimit));
    }
    if (g.grabbed && !g.in_wait) due = std::min(due, g.left_wait + kGrabLimit);
    if (due == Clock::time_point::max()) return -1;
    if (due <= now) return 0;
    return static_cast<int>(ms(due - now)) + 1;
}

// The grab goes, the capture stays inside the host.  With the grab's lock.
void let_go(X11& x, const char* why) {
    Grab& g = x.grab;
    XLockDisplay(x.dpy);
    XUngrabPointer(x.dpy, CurrentTime);
    XFlush(x.dpy);
    XUnlockDisplay(x.dpy);
    g.grabbed = false;
    g.wanted = false;
    trace_grab(x, "ungrab", why);
    if (!g.let_go_told) {
        g.let_go_told = true;
        std::fprintf(stderr,
                     "winsys x11: %s: the pointer grab is let go, the capture stays inside the "
                     "host\n",
                     why);
    }
}

void nudge(Grab& g) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t put = write(g.notify_fd, &one, sizeof one);
}

// The top-level window really under a point, where the rectangles may say
// otherwise (shaped windows): another client's mirror, or 0 for the desktop.
// False when it is one of the host's own windows or one not mirrored, which
// the core's own hit test knows as well.
bool window_under(X11& x, int rx, int ry, HWND* over) {
    XWindow child = 0;
    int dx = 0, dy = 0;
    if (!XTranslateCoordinates(x.dpy, x.root, x.root, rx, ry, &dx, &dy, &child)) return false;
    if (child == None) {
        *over = 0;
        return true;
    }
    return mirror_at(x, child, over);
}

// One pointer event in, with its position, modifiers and, when the server
// gave one, its time.
void feed(X11& x, WinsysDriverInput& in, const PointerAt& at) {
    in.flags |= WINSYS_DRIVER_INPUT_HAS_MODIFIERS;
    in.modifiers = modifiers_of(at.state);
    in.x = clamp16(at.x);
    in.y = clamp16(at.y);
    if (at.time != CurrentTime) {
        in.flags |= WINSYS_DRIVER_INPUT_HAS_TIME;
        in.time = core_time_of(x, at.time, x.recorded_arrived);
    }
    x.core->input(&in);
    ++x.fed;
}

// Where the pointer is now, for the approximate mode without RECORD.
bool query(X11& x, PointerAt* at) {
    XWindow r = 0, c = 0;
    int wx = 0, wy = 0;
    return XQueryPointer(x.dpy, x.root, &r, &c, &at->x, &at->y, &wx, &wy, &at->state);
}

uint16_t read16(const unsigned char* p, bool swapped) {
    return swapped ? static_cast<uint16_t>(p[0] << 8 | p[1])
                   : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

uint32_t read32(const unsigned char* p, bool swapped) {
    const uint32_t low = read16(swapped ? p + 2 : p, swapped);
    const uint32_t high = read16(swapped ? p : p + 2, swapped);
    return high << 16 | low;
}

// A recorded core device event, 32 bytes as the protocol lays it out (type,
// detail, sequence, time at 4, root at 8, root x at 20, root y at 22, state at
// 28).
bool parse_recorded(const XRecordInterceptData& d, Recorded* out) {
    if (d.category != XRecordFromServer || d.data_len * 4 < 32) return false;
    const unsigned char* e = d.data;
    const bool sw = d.client_swapped != 0;
    out->type = e[0] & 0x7F;
    if (out->type < ButtonPress || out->type > MotionNotify) return false;
    out->button = out->type == MotionNotify ? 0 : e[1];
    out->time = read32(e + 4, sw);
    out->x = static_cast<int16_t>(read16(e + 20, sw));
    out->y = static_cast<int16_t>(read16(e + 22, sw));
    out->state = read16(e + 28, sw);
    return true;
}

// The recorded event as the XEvent Xlib would have made of it.
XEvent event_of(const X11& x, const Recorded& r) {
    XEvent out{};
    XButtonEvent& b = out.xbutton; // motion shares its layout up to `state`
    b.type = r.type;
    b.time = r.time;
    b.root = b.window = x.root;
    b.x_root = b.x = r.x;
    b.y_root = b.y = r.y;
    b.state = r.state;
    if (r.type != MotionNotify) b.button = r.button;
    return out;
}

// On the pointer's thread: one recorded event, kept for the owning thread,
// or a client's NoOperation, which may be one of our marks.
void on_record(XPointer closure, XRecordInterceptData* d) {
    X11& x = *reinterpret_cast<X11*>(closure);
    Recorded r;
    if (parse_recorded(*d, &r)) {
        x.grab.incoming.push_back(r);
    } else if (d->category == XRecordFromClient && d->data_len > 0 && d->data[0] == kNoOperation) {
        r.type = 0;
        r.time = static_cast<uint32_t>(d->id_base);
        x.grab.incoming.push_back(r);
    }
    XRecordFreeData(d);
}

// What one read delivered joins the backlog.  With the grab's lock.
void keep(Grab& g, Clock::time_point now) {
    g.read_in += g.incoming.size();
    for (Recorded& r : g.incoming) {
        r.arrived = now;
        if (r.type == 0) {
            if (r.time == g.own_base) ++g.marks_seen;
            continue;
        }
        if (r.type != MotionNotify && r.button >= 1 && r.button <= 8) {
            const unsigned bit = 1u << (r.button - 1);
            if (r.type == ButtonPress) {
                g.buttons |= bit;
                if (g.grabbed || g.wanted) g.pressed = true;
            } else {
                g.buttons &= ~bit;
            }
        }
        if (r.type == MotionNotify && g.backlog.size() >= kBacklogLimit) {
            if (g.dropped++ == 0)
                std::fprintf(stderr,
                             "winsys x11: the host is so far behind that %zu events wait: "
                             "motions past them are dropped and counted as not measured\n",
                             kBacklogLimit);
            continue;
        }
        if (fed_in(r)) ++g.pending;
        g.backlog.push_back(r);
    }
    g.incoming.clear();
}

// The pointer's thread: reads the recording as it comes, says how far behind
// the host is, and lets the grab go when the host does not keep up.
void run(X11* self) {
    X11& x = *self;
    Grab& g = x.grab;
    int rec_fd = x.rec ? ConnectionNumber(x.rec) : -1;
    std::unique_lock<std::mutex> guard(g.lock);
    while (!g.quitting) {
        const int timeout = next_look(g, Clock::now());
        guard.unlock();
        pollfd fds[2] = {{rec_fd, POLLIN, 0}, {g.notify_fd, POLLIN, 0}};
        poll(fds, 2, timeout);
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] ssize_t got = read(g.notify_fd, &count, sizeof count);
        }
        if (fds[0].revents & POLLIN) {
            guard.lock();
            g.reading = true;
            guard.unlock();
            XRecordProcessReplies(x.rec);
        }
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) rec_fd = -1; // the server went
        guard.lock();
        const Clock::time_point now = Clock::now();
        if (!g.incoming.empty()) {
            keep(g, now);
            if (g.in_wait) display_wake(x);
        }
        if (g.reading) {
            g.reading = false;
            g.arrived.notify_all();
        }
        tell_lag(g, ms(behind(g, now)));
        char why[128];
        if (g.grabbed && not_keeping_up(g, now, why, sizeof why)) let_go(x, why);
    }
}

bool start_record(X11& x) {
    int major = 0, minor = 0;
    if (!XRecordQueryVersion(x.dpy, &major, &minor)) return false;
    XRecordRange* range = XRecordAllocRange();
    if (!range) return false;
    // Pointer events only: presses, releases and motion.  Never key events.
    range->device_events.first = ButtonPress;
    range->device_events.last = MotionNotify;
    // And NoOperation requests, which clients hardly send: ours mark a point
    // in the recording, everything before which has been read once it is.
    range->core_requests.first = kNoOperation;
    range->core_requests.last = kNoOperation;
    XRecordClientSpec clients = XRecordAllClients;
    x.context = XRecordCreateContext(x.dpy, 0, &clients, 1, &range, 1);
    XFree(range);
    if (!x.context) return false;
    XSync(x.dpy, False);
    x.rec = display_connect(x);
    if (!x.rec ||
        !XRecordEnableContextAsync(x.rec, x.context, on_record, reinterpret_cast<XPointer>(&x))) {
        if (x.rec) XCloseDisplay(x.rec);
        x.rec = nullptr;
        XRecordFreeContext(x.dpy, x.context);
        x.context = 0;
        return false;
    }
    return true;
}

} // namespace

DWORD core_time_of(X11& x, Time server, Clock::time_point arrived) {
    const uint32_t at = x.core->time() - ms(Clock::now() - arrived);
    const uint32_t difference = at - static_cast<uint32_t>(server);
    ServerTime& t = x.server_time;
    if (!t.known || static_cast<int32_t>(difference - t.offset) < 0) {
        t.known = true;
        t.offset = difference;
    }
    return static_cast<uint32_t>(server) + t.offset;
}

DWORD core_time_of(X11& x, Time server) {
    return core_time_of(x, server, Clock::now());
}

bool pointer_start(X11& x) {
    // Raw events only wake the loop; 2.1 or later also during other clients' grabs.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(x.dpy, x.root, &mask, 1);
    const bool recording = start_record(x);
    x.grab.notify_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // The host's signals are none of the thread's business.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    x.grab.thread = std::thread(run, &x);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return recording;
}

void pointer_stop(X11& x) {
    Grab& g = x.grab;
    if (g.thread.joinable()) {
        {
            std::lock_guard<std::mutex> guard(g.lock);
            g.quitting = true;
        }
        nudge(g);
        g.thread.join();
    }
    if (g.notify_fd >= 0) close(g.notify_fd);
    g.notify_fd = -1;
    if (x.rec) {
        XRecordDisableContext(x.dpy, x.context);
        XSync(x.dpy, False);
        XCloseDisplay(x.rec);
        x.rec = nullptr;
    }
    if (x.context) XRecordFreeContext(x.dpy, x.context);
    x.context = 0;
    if (x.dpy && g.grabbed) {
        XUngrabPointer(x.dpy, CurrentTime);
        trace_grab(x, "ungrab", "the display closed");
    }
    g.grabbed = false;
}

bool pointer_take(X11& x) {
    Grab& g = x.grab;
    std::vector<Recorded> batch;
    bool more = false;
    {
        std::lock_guard<std::mutex> guard(g.lock);
        const auto n = static_cast<std::ptrdiff_t>(std::min(kBatch, g.backlog.size()));
        batch.assign(g.backlog.begin(), g.backlog.begin() + n);
        g.backlog.erase(g.backlog.begin(), g.backlog.begin() + n);
        for (const Recorded& r : batch)
            if (fed_in(r)) --g.pending;
        more = !g.backlog.empty();
    }
    for (const Recorded& r : batch) {
        if (!x.fed_record) {
            // What the server told the control connection before it recorded
            // this (a window mapped under the pointer) is in by now: take it
            // in first, so that the event is hit-tested where the windows
            // then stood.
            x.fed_record = true;
            drain_events(x);
        }
        XEvent e = event_of(x, r);
        x.recorded_arrived = r.arrived;
        dispatch(x, e, true);
    }
    return more;
}

namespace {

// What the server recorded until now is first read in: a NoOperation of ours
// comes through the recording after every event before it.  The server
// writes the recording out when it next writes to us, so each round trip
// while waiting for the mark brings it closer.  A long recording may take
// longer to read than `limit`: the wait ends only once nothing came in for
// that long.
void settle(X11& x, Clock::duration limit) {
    Grab& g = x.grab;
    std::unique_lock<std::mutex> guard(g.lock);
    if (!x.rec || !g.thread.joinable() || !x.gc) return;
    g.own_base = static_cast<uint32_t>(XGContextFromGC(x.gc) & XRecordIdBaseMask(x.dpy));
    const uint64_t mark = ++g.marks_sent;
    const uint64_t raw_now = x.raw_count;
    Clock::time_point until = Clock::now() + limit;
    uint64_t read_before = g.read_in;
    guard.unlock();
    XNoOp(x.dpy);
    for (;;) {
        XSync(x.dpy, False);
        guard.lock();
        const bool seen = g.arrived.wait_for(guard, std::chrono::milliseconds(kFlushWaitMs),
                                             [&] { return g.marks_seen >= mark; });
        if (seen) {
            x.raw_settled = raw_now;
            return;
        }
        const Clock::time_point now = Clock::now();
        if (g.read_in != read_before) {
            read_before = g.read_in;
            until = now + limit;
        }
        if (now >= until) return;
        guard.unlock();
    }
}

} // namespace

uint32_t pointer_pending(X11& x) {
    settle(x, kSettleLimit);
    std::lock_guard<std::mutex> guard(x.grab.lock);
    return x.grab.pending + x.grab.dropped;
}

// Woken by the pointer with no RECORD data yet.  It mostly follows at once,
// flushed with the event that woke us; if not, the mark makes sure it is read
// in, however late the pointer's thread runs: the keys held meanwhile go in
// the server's order only once the pointer events before them are here.
bool pointer_follow(X11& x) {
    bool more = false;
    if (x.rec && x.woken && !x.fed_record) {
        Grab& g = x.grab;
        auto arrives = [&](int within_ms) {
            std::unique_lock<std::mutex> guard(g.lock);
            return g.arrived.wait_for(guard, std::chrono::milliseconds(within_ms),
                                      [&] { return !g.backlog.empty(); });
        };
        if (!arrives(kFollowMs)) settle(x, kFollowLimit);
        more = pointer_take(x);
        drain_events(x);
    }
    if (x.fed_record) x.woken = false;
    return more;
}

bool pointer_catch_up(X11& x) {
    // No pointer event since the recording was last read in: none is owed.
    if (x.raw_count != x.raw_settled) settle(x, kFollowLimit);
    return pointer_take(x);
}

void pointer_woken(X11& x) {
    x.woken = true;
}

// A recorded pointer event: the keys that came before it go first.
void recorded(X11& x, const PointerAt& at, bool motion) {
    if (at.time == CurrentTime) return;
    if (motion && !x.warps.empty() && x.warps.front().x == at.x && x.warps.front().y == at.y) {
        keyboard_feed_before(x, x.warps.front().keys_before);
        x.warps.erase(x.warps.begin());
    } else {
        keyboard_feed_until(x, at.time);
        x.recorded_fed.add(static_cast<uint32_t>(at.time));
    }
    x.pointer_x = at.x;
    x.pointer_y = at.y;
}

void pointer_moved(X11& x, const PointerAt& at) {
    recorded(x, at, true);
    x.host_buttons = at.state & (Button1Mask | Button3Mask);
    pointer_regrab(x);
    WinsysDriverInput in{};
    in.kind = WINSYS_DRIVER_INPUT_MOVE;
    feed(x, in, at);
}

void pointer_button(X11& x, unsigned button, bool down, const PointerAt& at) {
    recorded(x, at, false);
    // Only the left and right buttons; the wheel and others are no button here.
    if (button != Button1 && button != Button3) return;
    const unsigned mask = button == Button1 ? Button1Mask : Button3Mask;
    x.host_buttons = (at.state & (Button1Mask | Button3Mask) & ~mask) | (down ? mask : 0);
    WinsysDriverInput in{};
    in.kind = WINSYS_DRIVER_INPUT_BUTTON;
    in.button = button == Button1 ? WSIM_LEFT : WSIM_RIGHT;
    in.down = down ? 1 : 0;
    // A press or release goes to the window the server says is under it, for
    // the one a click picks; one query each, so only for buttons.
    if (window_under(x, at.x, at.y, &in.over)) in.flags |= WINSYS_DRIVER_INPUT_HAS_OVER;
    feed(x, in, at);
}

// Without RECORD, a raw event says that something happened and a query where
// the pointer now is; with it, RECORD data is on its way.
void pointer_raw_moved(X11& x, Time time) {
    pointer_woken(x);
    ++x.raw_count;
    x.raw_seen.add(static_cast<uint32_t>(time));
    PointerAt at;
    if (!x.rec && query(x, &at)) pointer_moved(x, at);
}

void pointer_raw_button(X11& x, unsigned button, bool down, Time time) {
    pointer_woken(x);
    ++x.raw_count;
    x.raw_seen.add(static_cast<uint32_t>(time));
    PointerAt at;
    if (!x.rec && query(x, &at)) pointer_button(x, button, down, at);
}

void pointer_set_waiting(X11& x, bool waiting) {
    Grab& g = x.grab;
    std::lock_guard<std::mutex> guard(g.lock);
    g.in_wait = waiting;
    if (!waiting) g.left_wait = Clock::now();
    if (g.grabbed) nudge(g);
}

// RECORD sees the warp as a motion and reports it; without RECORD nobody does.
BOOL pointer_warp(X11& x, int16_t to_x, int16_t to_y) {
    XWarpPointer(x.dpy, None, x.root, 0, 0, 0, 0, to_x, to_y);
    XFlush(x.dpy);
    if (!x.rec) return FALSE;
    // A warp to where the pointer is makes no motion.  No raw event announces
    // the motion of one that moves it: the next wait looks for it.
    if (to_x == x.pointer_x && to_y == x.pointer_y) return TRUE;
    constexpr size_t kPendingWarps = 16; // a server that drops some leaves only the latest
    if (x.warps.size() == kPendingWarps) x.warps.erase(x.warps.begin());
    x.warps.push_back(PendingWarp{to_x, to_y, x.key_seq});
    pointer_woken(x);
    return TRUE;
}

namespace {
// With the grab's lock held.
bool try_grab(X11& x) {
    Grab& g = x.grab;
    const int status =
        XGrabPointer(x.dpy, x.root, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, x.cursors.current, CurrentTime);
    if (status != GrabSuccess) return false;
    g.grabbed = true;
    g.wanted = false;
    g.left_wait = Clock::now();
    nudge(g);
    return true;
}

} // namespace

BOOL pointer_grab(X11& x, HWND hwnd) {
    Grab& g = x.grab;
    std::lock_guard<std::mutex> guard(g.lock);
    if (g.grabbed && g.hwnd == hwnd) return TRUE;
    g.hwnd = hwnd;
    g.left_wait = Clock::now(); // a grab has its second from when it is asked for
    g.with_buttons = x.host_buttons != 0;
    g.pressed = g.with_buttons;
    char why[128];
    if (not_keeping_up(g, Clock::now(), why, sizeof why)) {
        // Taken now, the grab would hold the pointer for input long past.
        g.wanted = false;
        char said[160];
        std::snprintf(said, sizeof said, "not taken: %s", why);
        trace_grab(x, "grab", said);
        return FALSE;
    }
    if (g.grabbed || try_grab(x)) {
        trace_grab(x, "grab", "granted");
        return TRUE;
    }
    // A manager's passive grab holds the press until it lets it through:
    // the capture takes the pointer at the next event after that.
    g.wanted = true;
    trace_grab(x, "grab", "refused: another client holds the pointer");
    if (!g.refusal_told) {
        g.refusal_told = true;
        std::fprintf(stderr, "winsys x11: another client holds the pointer: the capture takes it "
                             "once that client lets go\n");
    }
    return FALSE;
}

void pointer_regrab(X11& x) {
    Grab& g = x.grab;
    std::lock_guard<std::mutex> guard(g.lock);
    if (!g.wanted || g.grabbed) return;
    char why[128];
    if (drag_over(g)) {
        // Taken now, it would hold a pointer whose drag has ended.
        g.wanted = false;
        trace_grab(x, "regrab", "not taken: every button was released");
    } else if (not_keeping_up(g, Clock::now(), why, sizeof why)) {
        g.wanted = false;
        char said[160];
        std::snprintf(said, sizeof said, "not taken: %s", why);
        trace_grab(x, "regrab", said);
    } else if (try_grab(x)) {
        trace_grab(x, "regrab", "granted");
    }
}

void pointer_grab_cursor(X11& x, Cursor cursor) {
    Grab& g = x.grab;
    std::lock_guard<std::mutex> guard(g.lock);
    if (g.grabbed)
        XChangeActivePointerGrab(x.dpy, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                 cursor, CurrentTime);
}

void pointer_release(X11& x) {
    Grab& g = x.grab;
    std::lock_guard<std::mutex> guard(g.lock);
    g.wanted = false;
    g.pressed = false;
    if (!g.grabbed) return;
    // Done when it returns: another client may grab the pointer at once.
    XUngrabPointer(x.dpy, CurrentTime);
    XSync(x.dpy, False);
    g.grabbed = false;
    trace_grab(x, "ungrab", "the capture ended");
}

} // namespace x11
