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

#include <cstdio>

namespace x11 {
namespace {

constexpr int kFollowMs = 2;    // for RECORD data after the wake-up that announced it
constexpr int kFlushWaitMs = 5; // and after the round trip that makes the server flush it
constexpr auto kGrabLimit = std::chrono::seconds(1); // a grab outlives a busy host no longer
constexpr uint32_t kLagToldMs = 1000;                // behind the pointer by this much is said
constexpr uint32_t kCaughtUpMs = 100;

uint16_t modifiers_of(unsigned state) {
    uint16_t m = 0;
    if (state & ShiftMask) m |= WSDRV_MOD_SHIFT;
    if (state & ControlMask) m |= WSDRV_MOD_CONTROL;
    if (state & Mod1Mask) m |= WSDRV_MOD_ALT;
    return m;
}

// A host slower than its input loses nothing, RECORD queues it all, but it
// says how far behind it is: once past a second, again each time that doubles,
// and afresh once it has caught up.
void tell_lag(ServerTime& t, uint32_t lag_ms) {
    if (lag_ms < kCaughtUpMs) {
        t.lag_told_ms = 0;
        return;
    }
    if (lag_ms < kLagToldMs || lag_ms < 2 * t.lag_told_ms) return;
    t.lag_told_ms = lag_ms;
    std::fprintf(stderr,
                 "winsys x11: the host is %u ms behind the pointer; every event is kept and "
                 "comes in order\n",
                 lag_ms);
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
void feed(X11& x, WsDriverInput& in, const PointerAt& at) {
    in.flags |= WSDRV_INPUT_HAS_MODIFIERS;
    in.modifiers = modifiers_of(at.state);
    in.x = clamp16(at.x);
    in.y = clamp16(at.y);
    if (at.time != CurrentTime) {
        in.flags |= WSDRV_INPUT_HAS_TIME;
        in.time = core_time_of(x, at.time);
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
// 28), as the XEvent Xlib would have made of it.
bool parse_recorded(const X11& x, const XRecordInterceptData& d, XEvent* out) {
    if (d.category != XRecordFromServer || d.data_len * 4 < 32) return false;
    const unsigned char* e = d.data;
    const bool sw = d.client_swapped != 0;
    *out = XEvent{};
    XButtonEvent& b = out->xbutton; // motion shares its layout up to `state`
    b.type = e[0] & 0x7F;
    b.time = read32(e + 4, sw);
    b.root = b.window = x.root;
    b.x_root = b.x = static_cast<int16_t>(read16(e + 20, sw));
    b.y_root = b.y = static_cast<int16_t>(read16(e + 22, sw));
    b.state = read16(e + 28, sw);
    if (b.type != MotionNotify) b.button = e[1];
    return true;
}

void on_record(XPointer closure, XRecordInterceptData* d) {
    X11& x = *reinterpret_cast<X11*>(closure);
    if (!x.fed_record) {
        // What the server told the control connection before it recorded this
        // (a window mapped under the pointer) is in by now: take it in first,
        // so that the event is hit-tested where the windows then stood.
        x.fed_record = true;
        drain_events(x);
    }
    XEvent e;
    if (parse_recorded(x, *d, &e)) dispatch(x, e, true);
    XRecordFreeData(d);
}

bool start_record(X11& x) {
    int major = 0, minor = 0;
    if (!XRecordQueryVersion(x.dpy, &major, &minor)) return false;
    XRecordRange* range = XRecordAllocRange();
    if (!range) return false;
    // Pointer events only: presses, releases and motion.  Never key events.
    range->device_events.first = ButtonPress;
    range->device_events.last = MotionNotify;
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

// The watchdog: a grab is let go once the host has not retrieved input for a second.
void watch(X11* self) {
    X11& x = *self;
    Grab& g = x.grab;
    std::unique_lock<std::mutex> guard(g.lock);
    while (!g.quitting) {
        if (!g.grabbed || g.in_wait) {
            g.changed.wait(guard);
            continue;
        }
        auto due = g.left_wait + kGrabLimit;
        if (Clock::now() < due) {
            g.changed.wait_until(guard, due);
            continue;
        }
        XLockDisplay(x.dpy);
        XUngrabPointer(x.dpy, CurrentTime);
        XFlush(x.dpy);
        XUnlockDisplay(x.dpy);
        g.grabbed = false;
    }
}

} // namespace

DWORD core_time_of(X11& x, Time server) {
    const uint32_t now = x.core->time();
    const uint32_t difference = now - static_cast<uint32_t>(server);
    ServerTime& t = x.server_time;
    if (!t.known || static_cast<int32_t>(difference - t.offset) < 0) {
        t.known = true;
        t.offset = difference;
    }
    tell_lag(t, difference - t.offset);
    return static_cast<uint32_t>(server) + t.offset;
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
    // The host's signals are none of the watchdog's business.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    x.grab.watchdog = std::thread(watch, &x);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return recording;
}

void pointer_stop(X11& x) {
    Grab& g = x.grab;
    if (g.watchdog.joinable()) {
        {
            std::lock_guard<std::mutex> guard(g.lock);
            g.quitting = true;
        }
        g.changed.notify_all();
        g.watchdog.join();
    }
    if (x.rec) {
        XRecordDisableContext(x.dpy, x.context);
        XSync(x.dpy, False);
        XCloseDisplay(x.rec);
        x.rec = nullptr;
    }
    if (x.context) XRecordFreeContext(x.dpy, x.context);
    x.context = 0;
    if (x.dpy && g.grabbed) XUngrabPointer(x.dpy, CurrentTime);
    g.grabbed = false;
}

void pointer_drain_record(X11& x) {
    if (x.rec) XRecordProcessReplies(x.rec);
}

// Woken by the pointer with no RECORD data yet.  It mostly follows at once,
// flushed with the event that woke us; if not, one round trip makes the server
// write, and with that it flushes what it recorded.
void pointer_follow(X11& x) {
    if (x.rec && x.woken && !x.fed_record) {
        pollfd fd{ConnectionNumber(x.rec), POLLIN, 0};
        if (poll(&fd, 1, kFollowMs) > 0) pointer_drain_record(x);
        if (!x.fed_record) {
            XSync(x.dpy, False);
            if (poll(&fd, 1, kFlushWaitMs) > 0) pointer_drain_record(x);
        }
        drain_events(x);
    }
    if (x.fed_record) x.woken = false;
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
    pointer_regrab(x);
    WsDriverInput in{};
    in.kind = WSDRV_INPUT_MOVE;
    feed(x, in, at);
}

void pointer_button(X11& x, unsigned button, bool down, const PointerAt& at) {
    recorded(x, at, false);
    // Only the left and right buttons; the wheel and others are no button here.
    if (button != Button1 && button != Button3) return;
    WsDriverInput in{};
    in.kind = WSDRV_INPUT_BUTTON;
    in.button = button == Button1 ? WSIM_LEFT : WSIM_RIGHT;
    in.down = down ? 1 : 0;
    // A press or release goes to the window the server says is under it, for
    // the one a click picks; one query each, so only for buttons.
    if (window_under(x, at.x, at.y, &in.over)) in.flags |= WSDRV_INPUT_HAS_OVER;
    feed(x, in, at);
}

// Without RECORD, a raw event says that something happened and a query where
// the pointer now is; with it, RECORD data is on its way.
void pointer_raw_moved(X11& x, Time time) {
    pointer_woken(x);
    x.raw_seen.add(static_cast<uint32_t>(time));
    PointerAt at;
    if (!x.rec && query(x, &at)) pointer_moved(x, at);
}

void pointer_raw_button(X11& x, unsigned button, bool down, Time time) {
    pointer_woken(x);
    x.raw_seen.add(static_cast<uint32_t>(time));
    PointerAt at;
    if (!x.rec && query(x, &at)) pointer_button(x, button, down, at);
}

void pointer_set_waiting(X11& x, bool waiting) {
    Grab& g = x.grab;
    std::lock_guard<std::mutex> guard(g.lock);
    g.in_wait = waiting;
    if (!waiting) g.left_wait = Clock::now();
    if (g.grabbed) g.changed.notify_all();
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
    g.changed.notify_all();
    return true;
}
} // namespace

BOOL pointer_grab(X11& x) {
    Grab& g = x.grab;
    std::lock_guard<std::mutex> guard(g.lock);
    if (g.grabbed) return TRUE;
    if (try_grab(x)) return TRUE;
    // A manager's passive grab holds the press until it lets it through:
    // the capture takes the pointer at the next event after that.
    g.wanted = true;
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
    if (g.wanted && !g.grabbed) try_grab(x);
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
    if (!g.grabbed) return;
    // Done when it returns: another client may grab the pointer at once.
    XUngrabPointer(x.dpy, CurrentTime);
    XSync(x.dpy, False);
    g.grabbed = false;
}

} // namespace x11
