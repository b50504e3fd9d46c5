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
// | pointer.cpp        | RECORD, the raw wake-ups, the grab and its watchdog            |
// | screen.cpp         | the screen as a device: reading the root, drawing over it all  |
//
// The keyboard and cursors come as rooms of their own,
// their events through the same table.
#pragma once

#include <winsys/driver.h>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/record.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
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
        net_moveresize;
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
};

// One of the host's top-level windows.
struct HostWindow {
    XWindow xw = 0;
    RECT rect{}; // as the core or the window manager last placed it
    bool mapped = false;
    bool framed = false;      // reparented by a manager: its real events are frame-relative
    bool viewable = false;    // mapped on the server, so that it can take the focus
    bool wants_focus = false; // the core gave it the focus; the server has not yet
    uint16_t state = 0;       // WSDRV_WINDOW_* as last told
    std::string title;
    // Rectangles asked for and not yet seen applied, oldest first: a notice
    // of one of them is our own request coming back, anything else the
    // manager's doing.
    std::vector<RECT> asked;
};

// The capture's pointer grab, shared with the watchdog thread that lets it go.
struct Grab {
    std::mutex lock;
    std::condition_variable changed;
    bool grabbed = false;
    bool refusal_told = false;
    bool in_wait = false;
    Clock::time_point left_wait = Clock::now();
    bool quitting = false;
    std::thread watchdog;
};

// Maps the server's event times onto the core's clock.
struct ServerTime {
    bool known = false;
    uint32_t offset = 0;      // core time minus server time, the least seen
    uint32_t lag_told_ms = 0; // how far behind the host was when it last said so
};

struct X11 {
    const WsDriverCore* core = nullptr;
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
    Atoms atoms{};
    bool manager = false;          // a window manager runs
    bool snapshot = false;         // the mirror has been taken
    uint32_t snapshot_serial = 0;  // of the request that listed the root's children
    bool snapshot_pending = false; // events from before that list may still be queued
    bool woken = false;            // raw or core pointer events came since RECORD data last did
    bool fed_record = false;       // RECORD data came in this wait
    int fed = 0;                   // pointer events fed in this wait
    ServerTime server_time;

    // The mirror.
    std::vector<XWindow> stacking; // the root's children, bottom first
    std::unordered_map<XWindow, Top> tops;
    std::unordered_map<XWindow, XWindow> top_of_client;
    // The host's windows.
    std::unordered_map<HWND, HostWindow> hosts;
    std::unordered_map<XWindow, HWND> host_of;

    Grab grab;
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
void* display_open(const WsDriverCore* core, WsDriverScreen* screen, char* error,
                   size_t error_size);
void display_close(X11* x);
BOOL display_available(char* why, size_t why_size);
int display_wait(X11& x, int32_t timeout_ms);
void display_wake(X11& x);
void display_resize(X11& x, WsDriverScreen* screen);

// ---- dispatch.cpp
// Everything the control connection has, without blocking; answers how many events.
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
void host_present(X11& x, const WsDriverFrame& frame);
void host_window_changed(X11& x, const WsDriverWindow& w);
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

// ---- pointer.cpp
// RECORD's context and its connection; false when the server has no RECORD.
bool pointer_start(X11& x);
void pointer_stop(X11& x);
void pointer_drain_record(X11& x);
// Waits briefly for RECORD data after a wake-up that announced it.
void pointer_follow(X11& x);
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
void pointer_raw_moved(X11& x);
void pointer_raw_button(X11& x, unsigned button, bool down);
// The host is in its wait, retrieving input, or has left it.
void pointer_set_waiting(X11& x, bool waiting);
BOOL pointer_grab(X11& x);
void pointer_release(X11& x);

} // namespace x11
