// The x11 driver's private header: its state and what each of its rooms offers
// the others.
//
// | file               | room                                                           |
// |--------------------|----------------------------------------------------------------|
// | driver.cpp         | the bootstrap and the table of operations the core calls       |
// | display.cpp        | the connection: open and close, the screen and its density,    |
// |                    | the wait and the wake                                          |
// | dispatch.cpp       | every event, core, XInput 2 or recorded, to its one handler    |
// | host_windows.cpp   | the host's own top-level windows: create, present, configure,  |
// |                    | titles and hints                                               |
// | mirror.cpp         | other clients' windows: tracking, stacking, moving             |
// | snapshot.cpp       | the first view of them, fetched in batches, no server grab     |
// | names.cpp          | a window's title and class from its properties                 |
// | pointer.cpp        | RECORD and its thread, the wake-ups, the warp, the grab        |
// | keyboard.cpp       | the host's keys, merged with the pointer in time; the bell     |
// | cursor.cpp         | the cursor's shape and hiding, the confinement                 |
// | screen.cpp         | the screen as a device: reading the root, drawing over it all  |

#pragma once

#include <winsys/driver.h>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/record.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace x11 {

using XWindow = ::Window;
using Clock = std::chrono::steady_clock;

struct Atoms {
    Atom wm_state, wm_name, net_wm_name, utf8, wm_class, wm_protocols, wm_delete, wm_s0,
        net_moveresize, net_wm_pid, motif_wm_hints, net_wm_window_type, type_normal, type_dialog,
        type_utility, net_wm_moveresize, net_wm_icon;
};

// A child of the root: another client's window (or its frame), or one of ours.
struct Top {
    XWindow client = 0; // the application's window; 0 while its frame holds none yet
    HWND hwnd = 0;      // the mirror's handle, or the host window's
    bool host = false;
    int x = 0, y = 0, width = 0, height = 0, border = 0; // the root child's geometry
    bool mapped = false;
    int client_width = 0, client_height = 0; // the client's, border included (frames)
    // Rectangles the host moved it to, not yet seen applied, oldest first: the
    // core has them already, so their notices tell it nothing.
    std::vector<RECT> asked;
    // As last reported.
    RECT rect{};
    bool visible = false;
    HWND above = 0;
    std::string title;
    bool net_name = false; // the title comes from _NET_WM_NAME, which WM_NAME cannot change
    bool renamed = false;  // a name changed since the title was fetched
};

// One of the host's top-level windows.
struct HostWindow {
    XWindow xw = 0;
    RECT rect{}; // as the core or the window manager last placed it
    bool mapped = false;
    bool framed = false;      // reparented by a manager: its real events are frame-relative
    bool viewable = false;    // mapped on the server, so that it can take the focus
    bool wants_focus = false; // the core gave it the focus; the server has not yet
    uint16_t state = 0;       // WINSYS_DRIVER_WINDOW_* as last told
    // Under a manager: iconified through it, and the WM_STATE we last asked
    // it for and have not yet seen (-1: none), which a stale notice is not.
    bool iconified = false;
    int awaited_state = -1;
    std::string title;
    // Rectangles asked for and not yet seen applied, oldest first: a notice
    // of one of them is our own request coming back, anything else the
    // manager's doing.
    std::vector<RECT> asked;
};

// A pointer event as RECORD delivered it, read by the pointer's thread.
struct Recorded {
    uint8_t type = 0; // ButtonPress, ButtonRelease, MotionNotify; 0 a client's NoOperation
    uint8_t button = 0;
    uint16_t state = 0;
    int16_t x = 0, y = 0;
    uint32_t time = 0;           // the server's; a NoOperation's client's resource base
    Clock::time_point arrived{}; // when the thread read it
};

// The pointer's own thread and what it shares with the owning thread: the
// recording as it arrives, not yet fed in, the buttons really down, and the
// capture's pointer grab, which it lets go when the host does not keep up.
struct Grab {
    std::mutex lock;
    std::condition_variable arrived; // the backlog got events
    int notify_fd = -1;              // wakes the thread: the grab or the wait changed
    std::thread thread;
    bool quitting = false;

    std::deque<Recorded> backlog; // oldest first
    uint32_t pending = 0;         // of the backlog, the events the core is fed (moves, left, right)
    uint32_t dropped = 0;         // motions past the backlog's limit, never fed
    unsigned buttons = 0;         // bit n-1 for button n, as recorded
    uint32_t lag_told_ms = 0;     // how far behind the host was when it last said so
    std::vector<Recorded> incoming; // the thread's alone: what one read delivered
    bool reading = false;           // the thread is reading the recording in
    // Marks put in the recording (NoOperation requests of ours) and seen.
    uint32_t own_base = 0; // our connection's resource base, which RECORD names them by
    uint64_t marks_sent = 0, marks_seen = 0;
    uint64_t read_in = 0; // recorded events the thread has read, ever

    bool grabbed = false;
    HWND hwnd = 0; // the capture's window
    // The capture asked for the grab while another client held the pointer (a
    // window manager's passive grab on the press): asked again at each pointer
    // event until it is had or the capture ends.
    bool wanted = false;
    bool with_buttons = false; // the capture came while the host saw a button down
    bool pressed = false;      // a button was down since: its release ends the drag
    bool refusal_told = false;
    bool let_go_told = false;
    bool in_wait = false;
    Clock::time_point left_wait = Clock::now();
};

// Maps the server's event times onto the core's clock.
struct ServerTime {
    bool known = false;
    uint32_t offset = 0; // core time minus server time, the least seen
};

// A key of the host's, held until the recorded pointer events before it are in.
struct HeldKey {
    WinsysDriverInput input{};
    uint32_t server_time = 0;
    uint32_t pointer_before = 0; // pointer events of its millisecond that came before it
    uint64_t seq = 0;            // in the order keys came
};

// A warp of ours whose motion RECORD has not reported yet.  The server stamps
// that motion with the time of the last real event, so it is placed among the
// keys by when the warp was asked for.
struct PendingWarp {
    int x = 0, y = 0;
    uint64_t keys_before = 0; // keys with a lower seq came before it
};

// How many pointer events of one millisecond of the server's were seen.
struct SameMillisecond {
    uint32_t time = 0;
    uint32_t count = 0;
    void add(uint32_t t) {
        count = t == time ? count + 1 : 1;
        time = t;
    }
    uint32_t at(uint32_t t) const { return t == time ? count : 0; }
};

// The cursor: shapes made on first use, the host's image, the barriers.
struct CursorRoom {
    bool xfixes = false; // XFixes 5: names, hiding, barriers
    std::vector<Cursor> shapes;
    Cursor image = None;
    Cursor current = None; // on every host window and the grab
    bool hidden = false;
    std::vector<PointerBarrier> barriers;
    bool clip_refusal_told = false;
};

struct X11 {
    const WinsysDriverCore* core = nullptr;
    Display* dpy = nullptr;
    Display* rec = nullptr; // RECORD's data connection
    XRecordContext context = 0;
    int screen = 0;
    XWindow root = 0;
    Visual* visual = nullptr;
    GC gc = nullptr;
    GC root_gc = nullptr; // draws on the root over every window (made on first use)
    int xi_opcode = -1;
    int wake_fd = -1;
    // The server went away: set by Xlib's I/O error on any thread, told to the
    // core once by the wait; from then on no operation touches the connections.
    std::atomic<bool> lost{false};
    bool lost_told = false;
    Atoms atoms{};
    bool manager = false;          // a window manager runs
    bool snapshot = false;         // the mirror has been taken
    uint32_t snapshot_serial = 0;  // of the request that listed the root's children
    bool snapshot_pending = false; // events from before that list may still be queued
    bool woken = false;            // raw or core pointer events came since RECORD data last did
    bool fed_record = false;       // recorded events were fed in this wait
    int fed = 0;                   // pointer events fed in this wait
    ServerTime server_time;
    std::vector<HeldKey> keys; // oldest first
    // Pointer events by millisecond: raw ones (on the control connection, in
    // order with the keys) and recorded ones fed, to order a key among the
    // pointer events of its own millisecond.
    SameMillisecond raw_seen, recorded_fed;
    uint64_t raw_count = 0;   // raw pointer events seen on the control connection
    uint64_t raw_settled = 0; // raw_count when the recording was last known read in
    uint64_t key_seq = 0;
    std::array<uint16_t, 256> keys_down{}; // the scan code of each key told down, 0 for up
    std::vector<PendingWarp> warps;        // oldest first
    int pointer_x = -1, pointer_y = -1;    // as recorded last
    unsigned host_buttons = 0;             // left and right down as of the last event fed
    Clock::time_point recorded_arrived{};  // of the recorded event being fed

    // The mirror.
    std::vector<XWindow> stacking; // the root's children, bottom first
    std::unordered_map<XWindow, Top> tops;
    std::unordered_map<XWindow, XWindow> top_of_client;
    // Root children whose client was renamed, each once, their titles fetched
    // when the events at hand are in: a client renaming itself without pause
    // costs a fetch a drain, not one a rename.
    std::vector<XWindow> renamed;
    // The host's windows.
    std::unordered_map<HWND, HostWindow> hosts;
    std::unordered_map<XWindow, HWND> host_of;

    Grab grab;
    CursorRoom cursors;
};

// ---- Geometry.
inline int16_t clamp16(long v) {
    return static_cast<int16_t>(std::clamp<long>(v, -32768, 32767));
}

inline RECT rect_of(int x, int y, int width, int height) {
    return RECT{clamp16(x), clamp16(y), clamp16(static_cast<long>(x) + width),
                clamp16(static_cast<long>(y) + height)};
}

inline bool same_rect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A request whose notice is still to come (Top::asked, HostWindow::asked); a
// server that never confirms some (a manager that refuses them) leaves only
// the latest few.
inline void remember_asked(std::vector<RECT>& asked, const RECT& rect) {
    constexpr size_t kKept = 64;
    if (asked.size() == kKept) asked.erase(asked.begin());
    asked.push_back(rect);
}

// True when a notice of that rectangle is one of our requests coming back: it
// and every older request leave the list.
inline bool own_request(std::vector<RECT>& asked, const RECT& rect) {
    auto mine =
        std::find_if(asked.begin(), asked.end(), [&](const RECT& a) { return same_rect(a, rect); });
    if (mine == asked.end()) return false;
    asked.erase(asked.begin(), mine + 1);
    return true;
}

// ---- display.cpp
void* display_open(const WinsysDriverCore* core, WinsysDriverScreen* screen, char* error,
                   size_t error_size);
void display_close(X11* x);
BOOL display_available(char* why, size_t why_size);
int display_wait(X11& x, int32_t timeout_ms);
void display_wake(X11& x);
void display_resize(X11& x, WinsysDriverScreen* screen);
// Another connection to the same server, whose loss is the display's loss too.
Display* display_connect(X11& x);

// ---- dispatch.cpp
// The events the control connection has at hand, without blocking (those that
// come meanwhile wait for the next drain); answers how many.
int drain_events(X11& x);
// One event to its handler.  `recorded` for the pointer events RECORD delivers.
void dispatch(X11& x, XEvent& e, bool recorded = false);

// ---- host_windows.cpp
HostWindow* host_by_x(X11& x, XWindow w);
void host_configured(X11& x, const XConfigureEvent& e);
void host_exposed(X11& x, const XExposeEvent& e);
void host_reparented(X11& x, HostWindow& hw, const XReparentEvent& e);
void host_mapped(X11& x, HostWindow& hw, bool mapped);
void host_destroyed_by_other(X11& x, XWindow w); // a close
void host_close_asked(X11& x, const XClientMessageEvent& e);
void host_state_changed(X11& x, HostWindow& hw, HWND hwnd); // its WM_STATE, set by a manager
BOOL host_move_resize(X11& x, HWND hwnd, uint16_t edge, int16_t at_x, int16_t at_y);
void host_present(X11& x, const WinsysDriverFrame& frame);
void host_window_changed(X11& x, const WinsysDriverWindow& w);
void host_window_destroyed(X11& x, HWND hwnd);
void host_windows_close(X11& x);

// ---- screen.cpp
BOOL screen_read(X11& x, const RECT& r, uint32_t* pixels, int32_t stride);
BOOL screen_draw(X11& x, const RECT& r, const uint32_t* pixels, int32_t stride);

// ---- mirror.cpp
// What makes a mirror of a client window, fetched when it is first seen.
struct ClientSeen {
    XWindow window = 0;
    int width = 0, height = 0; // border included (frames)
    std::string title, cls;
    bool net_name = false;
};
// A child of the root as first seen, bottom first above what is known: its
// mirror, if its client is known (0: a frame with none yet) and not the host's.
void mirror_adopt(X11& x, XWindow w, const Top& geometry, const ClientSeen& client);
// An event about a child of the root that the snapshot's list already told.
bool before_snapshot(const X11& x, unsigned long serial);
void mirror_created(X11& x, const XCreateWindowEvent& e);
void mirror_destroyed(X11& x, const XDestroyWindowEvent& e);
void mirror_reparented(X11& x, const XReparentEvent& e);
void mirror_mapped(X11& x, unsigned long serial, XWindow w, XWindow event, bool mapped);
void mirror_configured(X11& x, const XConfigureEvent& e);
void mirror_circulated(X11& x, const XCirculateEvent& e);
void mirror_property(X11& x, const XPropertyEvent& e);
// Fetches the titles of the windows renamed since the last call.
void mirror_fetch_renamed(X11& x);
// The mirror of the root child under a point, for a click the server places
// better than the rectangles: false when it is none of the mirrors.
bool mirror_at(X11& x, XWindow root_child, HWND* hwnd);
BOOL mirror_move(X11& x, uint64_t id, const RECT& rect);

// ---- snapshot.cpp
void take_snapshot(X11& x);

// ---- names.cpp
// Which of the naming properties a window has; each one absent costs no round trip.
struct Names {
    bool net_name = true, wm_name = true, wm_class = true;
};
// A property as fetched: its type, and its bytes when it has 8-bit format.
struct Property {
    bool present = false;
    Atom type = None;
    std::string value;
};
constexpr long kPropertyLongs = 4096; // the most of a name ever read, in 32-bit units
Names names_listed(X11& x, XWindow w);
// The title from _NET_WM_NAME when it is UTF-8, else from WM_NAME; `from_net`
// tells whether _NET_WM_NAME gave it.
std::string title_from(const X11& x, const Property& net_name, const Property& wm_name,
                       bool* from_net);
std::string class_from(const Property& wm_class); // the class, WM_CLASS's second string
// The same, each property fetched with a round trip.
std::string title_of(X11& x, XWindow w, const Names& has, bool* from_net);
std::string class_of(X11& x, XWindow w, const Names& has);
bool has_wm_state(X11& x, XWindow w);
// WM_STATE's state (NormalState, IconicState, ...); -1 when it has none.
int wm_state_of(X11& x, XWindow w);

// ---- keyboard.cpp
void keyboard_start(X11& x);
// A KeyPress or KeyRelease: held when it is one of the host's windows'.
void keyboard_key(X11& x, XKeyEvent& e, bool down);
// Feeds the held keys that happened before that server time (CurrentTime: all).
void keyboard_feed_until(X11& x, Time server_time);
// Feeds the held keys that came before the key numbered seq.
void keyboard_feed_before(X11& x, uint64_t seq);
// One of the host's windows lost the server's focus: the keys still down are
// let go, since their releases go to another window.
void keyboard_focus_left(X11& x, const XFocusChangeEvent& e);
// The server's keymap changed (a program typing a character it lacked, say).
void keyboard_mapping(X11& x, XMappingEvent& e);
void keyboard_bell(X11& x);

// ---- pointer.cpp
// The server's time of an event on the core's clock; `arrived` when the
// event reached us (the time of the call for one just read).
DWORD core_time_of(X11& x, Time server, Clock::time_point arrived);
DWORD core_time_of(X11& x, Time server);
// RECORD's context and its connection, read by a thread of its own; false
// when the server has no RECORD.
bool pointer_start(X11& x);
void pointer_stop(X11& x);
// Feeds in the recorded events the thread has read, a batch at a time; true
// when more wait.
bool pointer_take(X11& x);
// Recorded events received and not yet fed in.
uint32_t pointer_pending(X11& x);
// Waits briefly for RECORD data after a wake-up that announced it; true when
// more than a batch came.
bool pointer_follow(X11& x);
// Keys are held: what the server recorded before them is read in, the next
// batch of it fed.  True while more waits.
bool pointer_catch_up(X11& x);
// A pointer event: where on the root, Shift, Ctrl and Alt, and the server's
// time (CurrentTime when it gave none).
struct PointerAt {
    int x = 0, y = 0;
    unsigned state = 0;
    Time time = CurrentTime;
};
void pointer_moved(X11& x, const PointerAt& at);
void pointer_button(X11& x, unsigned button, bool down, const PointerAt& at);
// Something woke the wait for the pointer: RECORD data is on its way.
void pointer_woken(X11& x);
// XInput raw events: wake-ups, and without RECORD the approximate input.
void pointer_raw_moved(X11& x, Time time);
void pointer_raw_button(X11& x, unsigned button, bool down, Time time);
// The host is in its wait, retrieving input, or has left it.
void pointer_set_waiting(X11& x, bool waiting);
BOOL pointer_warp(X11& x, int16_t to_x, int16_t to_y);
BOOL pointer_grab(X11& x, HWND hwnd);
void pointer_release(X11& x);
void pointer_regrab(X11& x); // the capture's grab asked again, if it was refused
void pointer_grab_cursor(X11& x, Cursor cursor); // the grab's own cursor, while it holds

// ---- cursor.cpp
void cursor_start(X11& x);
void cursor_stop(X11& x);
void cursor_set(X11& x, const WinsysDriverCursor& cursor);
void cursor_define(X11& x, XWindow w); // a new host window takes the cursor
void cursor_clip(X11& x, const RECT* rect);

} // namespace x11
