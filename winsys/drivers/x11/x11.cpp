// The x11 display driver: the real X screen is the desktop.
//
// | what a user sees                        | how                                          |
// |-----------------------------------------|----------------------------------------------|
// | the host's top-level windows as real    | one X window each, its pixels put from the   |
// | windows; a window manager's moves come  | composed desktop where it changed; moves,    |
// | back as the window's new rectangle      | shows, hides and titles act on it            |
// | every other client's top-level window   | mirrored from a snapshot taken under a       |
// | as a window of the desktop              | server grab, then the root's structure and   |
// |                                         | property events                              |
// | the real pointer everywhere, during     | RECORD device events: exact root positions   |
// | other clients' grabs, over windows that | and Shift, Ctrl and Alt from each event.     |
// | eat motion                              | Pointer events only: no key of another       |
// |                                         | client is ever asked for                     |
// | a drag that goes on outside the host    | the capture is a pointer grab, released when |
// |                                         | the host stops retrieving input for a second |
//
// Input comes from RECORD alone, so each real event enters once.  RECORD data
// waits in the server until it next writes to this process; XInput raw events
// and core motion on the root are selected only to make it write (and to wake
// the wait), and after such a wake-up without data one round trip flushes it.
// Where RECORD is missing, raw events with a queried position stand in; that
// mode is approximate and says so.
//
// With a window manager (an owner of WM_S0) a mirrored window is the client
// window that carries WM_STATE and its rectangle is its frame's; without one,
// it is the child of the root.
#include <winsys/driver.h>
#include <winsys/sim.h> // WSIM_LEFT, WSIM_RIGHT

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/record.h>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using XWindow = ::Window;
using Clock = std::chrono::steady_clock;

constexpr int kFollowMs = 2;    // for RECORD data after the wake-up that announced it
constexpr int kFlushWaitMs = 5; // and after the round trip that makes the server flush it
constexpr auto kGrabLimit = std::chrono::seconds(1); // a grab outlives a busy host no longer

// Core event codes as RECORD sends them (the X protocol's).
constexpr int kButtonPress = 4, kButtonRelease = 5, kMotionNotify = 6;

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

// Which of the naming properties a window has; each one absent costs no round trip.
struct Names {
    bool net_name = true, wm_name = true, wm_class = true;
};

// One of the host's top-level windows.
struct HostWindow {
    XWindow xw = 0;
    RECT rect{}; // as the core or the window manager last placed it
    bool mapped = false;
    bool framed = false; // reparented by a manager: its real events are frame-relative
    std::string title;
    // Rectangles asked for and not yet seen applied, oldest first: a notice
    // of one of them is our own request coming back, anything else the
    // manager's doing.
    std::vector<RECT> asked;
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
    int xi_opcode = -1;
    int wake_fd = -1;
    Atoms atoms{};
    bool manager = false;    // a window manager runs
    bool snapshot = false;   // the mirror has been taken
    bool woken = false;      // raw or core pointer events came since RECORD data last did
    bool fed_record = false; // RECORD data came in this wait
    int fed = 0;             // pointer events fed in this wait

    std::vector<XWindow> stacking; // the root's children, bottom first
    std::unordered_map<XWindow, Top> tops;
    std::unordered_map<XWindow, XWindow> top_of_client;
    std::unordered_map<HWND, HostWindow> hosts;
    std::unordered_map<XWindow, HWND> host_of;

    // The capture's grab, and the watchdog that lets it go.
    std::mutex lock;
    std::condition_variable changed;
    bool grabbed = false;
    bool refusal_told = false;
    bool in_wait = false;
    Clock::time_point left_wait = Clock::now();
    bool quitting = false;
    std::thread watchdog;
};

X11* g_self = nullptr; // for the error handler
XErrorHandler g_previous_handler = nullptr;

// Windows of other clients come and go under our feet: errors about a window
// that went (BadWindow and the like) are expected on our connections.
int on_error(Display* dpy, XErrorEvent* e) {
    if (g_self && (dpy == g_self->dpy || dpy == g_self->rec)) return 0;
    return g_previous_handler ? g_previous_handler(dpy, e) : 0;
}

int16_t clamp16(long v) {
    return static_cast<int16_t>(std::clamp<long>(v, -32768, 32767));
}

RECT rect_of(int x, int y, int width, int height) {
    return RECT{clamp16(x), clamp16(y), clamp16(static_cast<long>(x) + width),
                clamp16(static_cast<long>(y) + height)};
}

bool same_rect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A request whose notice is still to come; a server that never confirms some
// (a manager that refuses them) leaves only the latest few.
void remember_asked(std::vector<RECT>& asked, const RECT& rect) {
    constexpr size_t kKept = 64;
    if (asked.size() == kKept) asked.erase(asked.begin());
    asked.push_back(rect);
}

// ---- Properties.

std::string latin1_to_utf8(const unsigned char* text, size_t n) {
    std::string out;
    for (size_t i = 0; i < n && text[i]; ++i) {
        unsigned char c = text[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool property(X11& x, XWindow w, Atom name, Atom* type, std::string* value) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x.dpy, w, name, 0, 4096, False, AnyPropertyType, &actual, &format,
                           &count, &after, &data) != Success ||
        actual == None) {
        if (data) XFree(data);
        return false;
    }
    if (type) *type = actual;
    if (value) value->assign(reinterpret_cast<char*>(data), format == 8 ? count : 0);
    XFree(data);
    return true;
}

// The title; `from_net` tells whether _NET_WM_NAME gave it.
std::string title_of(X11& x, XWindow w, const Names& has, bool* from_net) {
    std::string text;
    Atom type = None;
    *from_net =
        has.net_name && property(x, w, x.atoms.net_wm_name, &type, &text) && type == x.atoms.utf8;
    if (*from_net) return text;
    if (!has.wm_name || !property(x, w, x.atoms.wm_name, &type, &text)) return "";
    if (type == x.atoms.utf8) return text;
    // STRING is Latin-1; COMPOUND_TEXT starts out the same for its ASCII part.
    return latin1_to_utf8(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::string class_of(X11& x, XWindow w, const Names& has) {
    std::string text;
    if (!has.wm_class || !property(x, w, x.atoms.wm_class, nullptr, &text)) return "";
    size_t nul = text.find('\0'); // instance, then class
    if (nul == std::string::npos) return text;
    std::string cls = text.substr(nul + 1);
    return cls.substr(0, cls.find('\0'));
}

bool has_wm_state(X11& x, XWindow w) {
    return property(x, w, x.atoms.wm_state, nullptr, nullptr);
}

// The client window inside a frame: the frame itself or a descendant with WM_STATE.
XWindow find_client(X11& x, XWindow w, int depth) {
    if (x.host_of.count(w) || has_wm_state(x, w)) return w;
    if (depth == 0) return 0;
    XWindow root_return = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(x.dpy, w, &root_return, &parent, &children, &n)) return 0;
    XWindow found = 0;
    for (unsigned int i = n; i-- > 0 && !found;) found = find_client(x, children[i], depth - 1);
    if (children) XFree(children);
    return found;
}

// The child of the root that holds w (w itself if it is one), 0 if none.
XWindow root_child_of(X11& x, XWindow w) {
    for (int depth = 0; depth < 8 && w; ++depth) {
        XWindow root_return = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(x.dpy, w, &root_return, &parent, &children, &n)) return 0;
        if (children) XFree(children);
        if (parent == x.root) return w;
        w = parent;
    }
    return 0;
}

// ---- The mirror.

// The handle of the nearest window below `w` that has one, 0 at the bottom.
HWND handle_below(const X11& x, XWindow w) {
    auto at = std::find(x.stacking.begin(), x.stacking.end(), w);
    while (at != x.stacking.begin()) {
        --at;
        auto t = x.tops.find(*at);
        if (t != x.tops.end() && t->second.hwnd) return t->second.hwnd;
    }
    return 0;
}

// Every mirror whose neighbour below changed is told so, bottom first.
void restack_all(X11& x) {
    for (XWindow w : x.stacking) {
        Top& t = x.tops[w];
        if (!t.hwnd || t.host) continue;
        HWND above = handle_below(x, w);
        if (above != t.above) {
            t.above = above;
            x.core->foreign_restacked(t.hwnd, above);
        }
    }
}

void report_geometry(X11& x, Top& t) {
    if (!t.hwnd || t.host) return;
    RECT r = rect_of(t.x, t.y, t.width + 2 * t.border, t.height + 2 * t.border);
    auto mine = std::find_if(t.asked.begin(), t.asked.end(),
                             [&](const RECT& a) { return same_rect(a, r); });
    if (mine != t.asked.end()) {
        t.asked.erase(t.asked.begin(), mine + 1);
        t.rect = r;
    } else if (!same_rect(r, t.rect)) {
        t.asked.clear(); // moved by someone else: that wins
        t.rect = r;
        x.core->foreign_moved(t.hwnd, &r);
    }
    if (t.mapped != t.visible) {
        t.visible = t.mapped;
        x.core->foreign_shown(t.hwnd, t.visible ? TRUE : FALSE);
    }
}

void forget_mirror(X11& x, Top& t) {
    if (t.client) x.top_of_client.erase(t.client);
    if (t.hwnd && !t.host) x.core->foreign_destroyed(t.hwnd);
    t.hwnd = 0;
    t.client = 0;
    t.host = false;
}

// Finds the application's window of a child of the root and mirrors it.
void resolve(X11& x, XWindow w) {
    auto found = x.tops.find(w);
    if (found == x.tops.end()) return;
    Top& t = found->second;
    if (t.client) return;
    XWindow client = 0;
    if (auto h = x.host_of.find(w); h != x.host_of.end()) {
        t.host = true;
        t.hwnd = h->second;
        return;
    }
    if (x.manager) {
        client = find_client(x, w, 2);
        if (!client) return;
        if (auto h = x.host_of.find(client); h != x.host_of.end()) { // our window's frame
            t.client = client;
            t.host = true;
            t.hwnd = h->second;
            return;
        }
        XWindowAttributes a;
        if (XGetWindowAttributes(x.dpy, client, &a)) {
            t.client_width = a.width + 2 * a.border_width;
            t.client_height = a.height + 2 * a.border_width;
        }
        XSelectInput(x.dpy, client, PropertyChangeMask);
    } else {
        client = w;
    }
    t.client = client;
    x.top_of_client[client] = w;
    // One round trip for the list, often the only one: a window just created has no names yet.
    Names has{false, false, false};
    int count = 0;
    if (Atom* atoms = XListProperties(x.dpy, client, &count)) {
        for (int i = 0; i < count; ++i) {
            has.net_name |= atoms[i] == x.atoms.net_wm_name;
            has.wm_name |= atoms[i] == x.atoms.wm_name;
            has.wm_class |= atoms[i] == x.atoms.wm_class;
        }
        XFree(atoms);
    }
    std::string cls = class_of(x, client, has);
    t.title = title_of(x, client, has, &t.net_name);
    t.rect = rect_of(t.x, t.y, t.width + 2 * t.border, t.height + 2 * t.border);
    t.visible = t.mapped;
    t.above = handle_below(x, w);
    WsForeignWindow fw{client, cls.c_str(), t.title.c_str(), t.rect, t.visible ? TRUE : FALSE,
                       t.above};
    t.hwnd = x.core->foreign_created(&fw);
    if (!t.hwnd) x.top_of_client.erase(client); // the handle space is full
}

void track(X11& x, XWindow w, int px, int py, int width, int height, int border, bool mapped,
           bool on_top) {
    if (x.tops.count(w)) return;
    Top t;
    t.x = px;
    t.y = py;
    t.width = width;
    t.height = height;
    t.border = border;
    t.mapped = mapped;
    x.tops[w] = t;
    if (on_top) x.stacking.push_back(w);
    // A frame's client comes into it later: watch its inside too.  Our own
    // windows keep the events they asked for.
    if (!x.host_of.count(w))
        XSelectInput(x.dpy, w,
                     x.manager ? PropertyChangeMask | SubstructureNotifyMask : PropertyChangeMask);
    resolve(x, w);
}

void untrack(X11& x, XWindow w) {
    auto found = x.tops.find(w);
    if (found == x.tops.end()) return;
    forget_mirror(x, found->second);
    x.tops.erase(found);
    x.stacking.erase(std::remove(x.stacking.begin(), x.stacking.end(), w), x.stacking.end());
    restack_all(x);
}

// The root's children as they stand, taken under a server grab so that no
// change falls between the list and the events that follow it.
void take_snapshot(X11& x) {
    x.snapshot = true;
    XGrabServer(x.dpy);
    XSelectInput(x.dpy, x.root, SubstructureNotifyMask | PointerMotionMask);
    XWindow root_return = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(x.dpy, x.root, &root_return, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; ++i) x.stacking.push_back(children[i]);
        for (unsigned int i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(x.dpy, children[i], &a)) {
                x.stacking.erase(std::find(x.stacking.begin(), x.stacking.end(), children[i]));
                continue;
            }
            track(x, children[i], a.x, a.y, a.width, a.height, a.border_width,
                  a.map_state != IsUnmapped, false);
        }
        if (children) XFree(children);
    }
    XUngrabServer(x.dpy);
    XFlush(x.dpy);
    restack_all(x);
}

void place_in_stacking(X11& x, XWindow w, XWindow above) {
    auto& s = x.stacking;
    s.erase(std::remove(s.begin(), s.end(), w), s.end());
    // Directly above its sibling `above` (on top if we do not know it), or at the bottom.
    auto at = above ? std::find(s.begin(), s.end(), above) : s.begin();
    if (above && at != s.end()) ++at;
    s.insert(at, w);
}

// ---- The host's windows.

HostWindow* host_by_x(X11& x, XWindow w) {
    auto h = x.host_of.find(w);
    if (h == x.host_of.end()) return nullptr;
    auto found = x.hosts.find(h->second);
    return found == x.hosts.end() ? nullptr : &found->second;
}

// A host window's new place: our own request coming back, or a manager's move.
void host_configured(X11& x, const XConfigureEvent& e) {
    auto h = x.host_of.find(e.window);
    if (h == x.host_of.end()) return;
    HostWindow& hw = x.hosts[h->second];
    // A framed window's real events give its place in the frame; the
    // manager's synthetic ones give it on the screen.
    if (hw.framed && !e.send_event) return;
    RECT r = rect_of(e.x, e.y, e.width, e.height);
    auto mine = std::find_if(hw.asked.begin(), hw.asked.end(),
                             [&](const RECT& a) { return same_rect(a, r); });
    if (mine != hw.asked.end()) {
        hw.asked.erase(hw.asked.begin(), mine + 1);
        return;
    }
    hw.asked.clear();
    if (same_rect(r, hw.rect)) return;
    hw.rect = r;
    x.core->window_placed(h->second, &r);
}

void set_title(X11& x, XWindow w, const std::string& title) {
    XChangeProperty(x.dpy, w, x.atoms.net_wm_name, x.atoms.utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    // WM_NAME in plain STRING when it can be, which every client reads.
    bool ascii = std::all_of(title.begin(), title.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    XChangeProperty(x.dpy, w, x.atoms.wm_name, ascii ? XA_STRING : x.atoms.utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
}

XWindow create_host_window(X11& x, const WsDriverWindow& w) {
    XSetWindowAttributes a{};
    a.background_pixmap = None; // what was there stays until the pixels come
    a.event_mask = ExposureMask | StructureNotifyMask;
    a.bit_gravity = NorthWestGravity;
    int width = std::max(1, w.rect.right - w.rect.left);
    int height = std::max(1, w.rect.bottom - w.rect.top);
    XWindow xw =
        XCreateWindow(x.dpy, x.root, w.rect.left, w.rect.top, width, height, 0, CopyFromParent,
                      InputOutput, x.visual, CWBackPixmap | CWEventMask | CWBitGravity, &a);
    // Exactly where the host put it: a manager frames it around that place.
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = USPosition | USSize | PWinGravity;
    hints->x = w.rect.left;
    hints->y = w.rect.top;
    hints->width = width;
    hints->height = height;
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(x.dpy, xw, hints);
    XFree(hints);
    XClassHint cls{const_cast<char*>("winsys"), const_cast<char*>("Winsys")};
    XSetClassHint(x.dpy, xw, &cls);
    XSetWMProtocols(x.dpy, xw, &x.atoms.wm_delete, 1);
    return xw;
}

void present_window(X11& x, const HostWindow& hw, const WsDriverFrame& f, XImage* image) {
    for (int32_t i = 0; i < f.count; ++i) {
        const RECT& d = f.rects[i];
        int left = std::max<int>(d.left, hw.rect.left), top = std::max<int>(d.top, hw.rect.top);
        int right = std::min<int>({d.right, hw.rect.right, f.width});
        int bottom = std::min<int>({d.bottom, hw.rect.bottom, f.height});
        left = std::max(left, 0);
        top = std::max(top, 0);
        if (left >= right || top >= bottom) continue;
        XPutImage(x.dpy, hw.xw, x.gc, image, left, top, left - hw.rect.left, top - hw.rect.top,
                  static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top));
    }
}

// ---- Input.

int drain_events(X11& x);

uint16_t modifiers_of(unsigned state) {
    uint16_t m = 0;
    if (state & ShiftMask) m |= WSDRV_MOD_SHIFT;
    if (state & ControlMask) m |= WSDRV_MOD_CONTROL;
    if (state & Mod1Mask) m |= WSDRV_MOD_ALT;
    return m;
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
    auto t = x.tops.find(child);
    if (t == x.tops.end() || !t->second.hwnd || t->second.host) return false;
    *over = t->second.hwnd;
    return true;
}

void feed_pointer(X11& x, int type, int detail, int rx, int ry, unsigned state) {
    WsDriverInput in{};
    in.flags = WSDRV_INPUT_HAS_MODIFIERS;
    in.modifiers = modifiers_of(state);
    in.x = clamp16(rx);
    in.y = clamp16(ry);
    if (type == kMotionNotify) {
        in.kind = WSDRV_INPUT_MOVE;
    } else {
        // Only the left and right buttons; the wheel and others are no button here.
        if (detail != Button1 && detail != Button3) return;
        in.kind = WSDRV_INPUT_BUTTON;
        in.button = detail == Button1 ? WSIM_LEFT : WSIM_RIGHT;
        in.down = type == kButtonPress ? 1 : 0;
    }
    // A press or release goes to the window the server says is under it, for
    // the one a click picks; one query each, so only for buttons.
    HWND over = 0;
    if (in.kind == WSDRV_INPUT_BUTTON && window_under(x, rx, ry, &over))
        x.core->input_over(&in, over);
    else
        x.core->input(&in);
    ++x.fed;
}

uint16_t read16(const unsigned char* p, bool swapped) {
    return swapped ? static_cast<uint16_t>(p[0] << 8 | p[1])
                   : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

// One RECORD datum: a core device event of 32 bytes, laid out as the protocol
// has it (type, detail, ..., root x at 20, root y at 22, state at 28).
void on_record(XPointer closure, XRecordInterceptData* d) {
    X11& x = *reinterpret_cast<X11*>(closure);
    if (!x.fed_record) {
        // What the server told the control connection before it recorded this
        // (a window mapped under the pointer) is in by now: take it in first,
        // so that the event is hit-tested where the windows then stood.
        x.fed_record = true;
        drain_events(x);
    }
    if (d->category == XRecordFromServer && d->data_len * 4 >= 32) {
        const unsigned char* e = d->data;
        int type = e[0] & 0x7F;
        if (type == kButtonPress || type == kButtonRelease || type == kMotionNotify) {
            bool sw = d->client_swapped != 0;
            feed_pointer(x, type, e[1], static_cast<int16_t>(read16(e + 20, sw)),
                         static_cast<int16_t>(read16(e + 22, sw)), read16(e + 28, sw));
        }
    }
    XRecordFreeData(d);
}

// Without RECORD: the raw event says that something happened, the pointer
// query where it now is.
void raw_fallback(X11& x, int evtype, int detail) {
    XWindow r = 0, c = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (!XQueryPointer(x.dpy, x.root, &r, &c, &rx, &ry, &wx, &wy, &mask)) return;
    int type = evtype == XI_RawButtonPress     ? kButtonPress
               : evtype == XI_RawButtonRelease ? kButtonRelease
                                               : kMotionNotify;
    feed_pointer(x, type, detail, rx, ry, mask);
}

void handle_event(X11& x, XEvent& e) {
    switch (e.type) {
    case GenericEvent:
        if (e.xcookie.extension == x.xi_opcode && XGetEventData(x.dpy, &e.xcookie)) {
            x.woken = true;
            if (!x.rec) {
                auto* raw = static_cast<XIRawEvent*>(e.xcookie.data);
                raw_fallback(x, e.xcookie.evtype, raw->detail);
            }
            XFreeEventData(x.dpy, &e.xcookie);
        }
        return;
    case MotionNotify:
        x.woken = true;
        return;
    case Expose:
        if (HostWindow* hw = host_by_x(x, e.xexpose.window)) {
            RECT r = rect_of(hw->rect.left + e.xexpose.x, hw->rect.top + e.xexpose.y,
                             e.xexpose.width, e.xexpose.height);
            x.core->damage(&r);
        }
        return;
    case ClientMessage:
        if (e.xclient.message_type == x.atoms.wm_protocols &&
            static_cast<Atom>(e.xclient.data.l[0]) == x.atoms.wm_delete)
            if (auto h = x.host_of.find(e.xclient.window); h != x.host_of.end())
                x.core->close_window(h->second);
        return;
    case CreateNotify:
        if (e.xcreatewindow.parent == x.root)
            track(x, e.xcreatewindow.window, e.xcreatewindow.x, e.xcreatewindow.y,
                  e.xcreatewindow.width, e.xcreatewindow.height, e.xcreatewindow.border_width,
                  false, true);
        restack_all(x);
        return;
    case DestroyNotify: {
        XWindow w = e.xdestroywindow.window;
        if (e.xdestroywindow.event == x.root) {
            untrack(x, w);
            if (HostWindow* hw = host_by_x(x, w)) { // destroyed by someone else: a close
                hw->xw = 0;
                x.core->close_window(x.host_of[w]);
                x.host_of.erase(w);
            }
        } else if (auto c = x.top_of_client.find(w); c != x.top_of_client.end()) {
            Top& t = x.tops[c->second];
            forget_mirror(x, t); // the application's window went; its frame follows
        }
        return;
    }
    case ReparentNotify: {
        const XReparentEvent& r = e.xreparent;
        if (HostWindow* hw = host_by_x(x, r.window); hw && r.event == r.window) {
            hw->framed = r.parent != x.root;
            return;
        }
        if (r.event == x.root) {
            if (r.parent == x.root) {
                XWindowAttributes a;
                if (XGetWindowAttributes(x.dpy, r.window, &a))
                    track(x, r.window, a.x, a.y, a.width, a.height, a.border_width,
                          a.map_state != IsUnmapped, true);
                restack_all(x);
            } else if (x.tops.count(r.window)) {
                untrack(x, r.window); // into a frame: the frame stands for it now
            }
        } else if (x.tops.count(r.event)) {
            // A client came into this frame; the manager marks it with WM_STATE.
            if (!x.host_of.count(r.window)) XSelectInput(x.dpy, r.window, PropertyChangeMask);
            resolve(x, r.event);
            restack_all(x);
        }
        return;
    }
    case MapNotify:
    case UnmapNotify: {
        XWindow w = e.type == MapNotify ? e.xmap.window : e.xunmap.window;
        XWindow ev = e.type == MapNotify ? e.xmap.event : e.xunmap.event;
        if (ev == x.root) {
            auto t = x.tops.find(w);
            if (t == x.tops.end()) return;
            t->second.mapped = e.type == MapNotify;
            if (!t->second.hwnd) {
                resolve(x, w);
                restack_all(x);
            }
            report_geometry(x, t->second);
        } else if (x.tops.count(ev) && !x.tops[ev].hwnd) {
            resolve(x, ev);
            restack_all(x);
        }
        return;
    }
    case ConfigureNotify: {
        const XConfigureEvent& c = e.xconfigure;
        if (x.host_of.count(c.window) && c.event == c.window) {
            host_configured(x, c);
            return;
        }
        if (c.event == x.root) {
            auto t = x.tops.find(c.window);
            if (t == x.tops.end()) return;
            Top& top = t->second;
            top.x = c.x;
            top.y = c.y;
            top.width = c.width;
            top.height = c.height;
            top.border = c.border_width;
            report_geometry(x, top);
            place_in_stacking(x, c.window, c.above);
            restack_all(x);
        } else if (auto f = x.top_of_client.find(c.window); f != x.top_of_client.end()) {
            Top& top = x.tops[f->second]; // a client resized inside its frame
            top.client_width = c.width + 2 * c.border_width;
            top.client_height = c.height + 2 * c.border_width;
        }
        return;
    }
    case CirculateNotify:
        if (e.xcirculate.event == x.root && x.tops.count(e.xcirculate.window)) {
            auto& s = x.stacking;
            s.erase(std::remove(s.begin(), s.end(), e.xcirculate.window), s.end());
            if (e.xcirculate.place == PlaceOnTop)
                s.push_back(e.xcirculate.window);
            else
                s.insert(s.begin(), e.xcirculate.window);
            restack_all(x);
        }
        return;
    case PropertyNotify: {
        const XPropertyEvent& p = e.xproperty;
        if (p.atom == x.atoms.wm_state) {
            // A manager marked a client: the frame it is in mirrors now.
            if (x.top_of_client.count(p.window)) return;
            if (XWindow top = root_child_of(x, p.window); top && x.tops.count(top)) {
                resolve(x, top);
                restack_all(x);
            }
            return;
        }
        if (p.atom != x.atoms.wm_name && p.atom != x.atoms.net_wm_name) return;
        auto f = x.top_of_client.find(p.window);
        if (f == x.top_of_client.end()) return;
        Top& t = x.tops[f->second];
        Names has;
        if (p.atom == x.atoms.net_wm_name)
            has.net_name = p.state == PropertyNewValue;
        else if (t.net_name)
            return; // the title stands on _NET_WM_NAME
        else
            has = Names{false, p.state == PropertyNewValue, false};
        std::string title = title_of(x, p.window, has, &t.net_name);
        if (title != t.title && t.hwnd) {
            t.title = title;
            x.core->foreign_renamed(t.hwnd, t.title.c_str());
        }
        return;
    }
    }
}

// Everything the control connection has, without blocking.
int drain_events(X11& x) {
    int n = 0;
    while (XPending(x.dpy) > 0) {
        XEvent e;
        XNextEvent(x.dpy, &e);
        handle_event(x, e);
        ++n;
    }
    return n;
}

void drain_record(X11& x) {
    if (x.rec) XRecordProcessReplies(x.rec);
}

// ---- Watchdog: a grab is let go once the host has not retrieved input for a second.

void watch(X11* self) {
    X11& x = *self;
    std::unique_lock<std::mutex> guard(x.lock);
    while (!x.quitting) {
        if (!x.grabbed || x.in_wait) {
            x.changed.wait(guard);
            continue;
        }
        auto due = x.left_wait + kGrabLimit;
        if (Clock::now() < due) {
            x.changed.wait_until(guard, due);
            continue;
        }
        XLockDisplay(x.dpy);
        XUngrabPointer(x.dpy, CurrentTime);
        XFlush(x.dpy);
        XUnlockDisplay(x.dpy);
        x.grabbed = false;
    }
}

// ---- The operations.

bool open_display(Display** out, char* why, size_t size) {
    const char* name = XDisplayName(nullptr);
    *out = XOpenDisplay(nullptr);
    if (*out) return true;
    if (!name || !*name)
        std::snprintf(why, size, "no X display: DISPLAY is not set");
    else
        std::snprintf(why, size, "cannot open the X display \"%s\"", name);
    return false;
}

BOOL x11_available(char* why, size_t size) {
    Display* dpy = nullptr;
    if (!open_display(&dpy, why, size)) return FALSE;
    XCloseDisplay(dpy);
    return TRUE;
}

void x11_close(void* self);

bool start_record(X11& x) {
    int major = 0, minor = 0;
    if (!XRecordQueryVersion(x.dpy, &major, &minor)) return false;
    XRecordRange* range = XRecordAllocRange();
    if (!range) return false;
    // Pointer events only: presses, releases and motion.  Never key events.
    range->device_events.first = kButtonPress;
    range->device_events.last = kMotionNotify;
    XRecordClientSpec clients = XRecordAllClients;
    x.context = XRecordCreateContext(x.dpy, 0, &clients, 1, &range, 1);
    XFree(range);
    if (!x.context) return false;
    XSync(x.dpy, False);
    x.rec = XOpenDisplay(DisplayString(x.dpy));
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

void* x11_open(const WsDriverCore* core, WsDriverScreen* screen, char* error, size_t size) {
    if (!core || core->size < sizeof(WsDriverCore)) {
        std::snprintf(error, size, "winsys is too old for this driver");
        return nullptr;
    }
    XInitThreads(); // the grab's watchdog ungrabs from a thread of its own
    auto* x = new X11;
    x->core = core;
    if (!open_display(&x->dpy, error, size)) {
        delete x;
        return nullptr;
    }
    g_self = x;
    if (!g_previous_handler) g_previous_handler = XSetErrorHandler(on_error);
    x->screen = DefaultScreen(x->dpy);
    x->root = RootWindow(x->dpy, x->screen);
    x->visual = DefaultVisual(x->dpy, x->screen);
    if (DefaultDepth(x->dpy, x->screen) != 24 || x->visual->red_mask != 0xFF0000 ||
        x->visual->green_mask != 0xFF00 || x->visual->blue_mask != 0xFF) {
        std::snprintf(error, size, "the X screen of \"%s\" is not 24-bit true colour",
                      DisplayString(x->dpy));
        x11_close(x);
        return nullptr;
    }
    int event = 0, err = 0;
    int xi_major = 2, xi_minor = 2;
    if (!XQueryExtension(x->dpy, "XInputExtension", &x->xi_opcode, &event, &err) ||
        XIQueryVersion(x->dpy, &xi_major, &xi_minor) != Success ||
        (xi_major == 2 && xi_minor < 2)) {
        std::snprintf(error, size, "the X server of \"%s\" has no XInput 2.2",
                      DisplayString(x->dpy));
        x11_close(x);
        return nullptr;
    }
    const char* names[] = {"WM_STATE",         "WM_NAME",  "_NET_WM_NAME",
                           "UTF8_STRING",      "WM_CLASS", "WM_PROTOCOLS",
                           "WM_DELETE_WINDOW", "WM_S0",    "_NET_MOVERESIZE_WINDOW"};
    Atom atoms[9];
    XInternAtoms(x->dpy, const_cast<char**>(names), 9, False, atoms);
    x->atoms = Atoms{atoms[0], atoms[1], atoms[2], atoms[3], atoms[4],
                     atoms[5], atoms[6], atoms[7], atoms[8]};
    // A live manager owns WM_S0; its properties outlive it on the root.
    x->manager = XGetSelectionOwner(x->dpy, x->atoms.wm_s0) != None;
    if (XQueryExtension(x->dpy, "XWAYLAND", &event, &event, &err))
        std::fprintf(stderr, "winsys x11: this is XWayland: only the windows of X clients are "
                             "seen and measured\n");

    // Raw events only wake the loop; 2.1 or later also during other clients' grabs.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(x->dpy, x->root, &mask, 1);
    if (!start_record(*x))
        std::fprintf(stderr,
                     "winsys x11: the X server of \"%s\" has no RECORD extension: "
                     "pointer positions are queried after each event and are "
                     "approximate\n",
                     DisplayString(x->dpy));

    XGCValues gv{};
    gv.graphics_exposures = False;
    x->gc = XCreateGC(x->dpy, x->root, GCGraphicsExposures, &gv);
    x->wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    screen->width = clamp16(DisplayWidth(x->dpy, x->screen));
    screen->height = clamp16(DisplayHeight(x->dpy, x->screen));
    int mm = DisplayWidthMM(x->dpy, x->screen);
    screen->dpi = mm > 0 ? clamp16(std::lround(DisplayWidth(x->dpy, x->screen) * 25.4 / mm)) : 96;
    XFlush(x->dpy);
    // The host's signals are none of the watchdog's business.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    x->watchdog = std::thread(watch, x);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return x;
}

void x11_close(void* self) {
    auto* x = static_cast<X11*>(self);
    if (x->watchdog.joinable()) {
        {
            std::lock_guard<std::mutex> guard(x->lock);
            x->quitting = true;
        }
        x->changed.notify_all();
        x->watchdog.join();
    }
    if (x->rec) {
        XRecordDisableContext(x->dpy, x->context);
        XSync(x->dpy, False);
        XCloseDisplay(x->rec);
    }
    if (x->context) XRecordFreeContext(x->dpy, x->context);
    if (x->dpy) {
        if (x->grabbed) XUngrabPointer(x->dpy, CurrentTime);
        for (auto& [hwnd, hw] : x->hosts)
            if (hw.xw) XDestroyWindow(x->dpy, hw.xw);
        if (x->gc) XFreeGC(x->dpy, x->gc);
        XCloseDisplay(x->dpy);
    }
    if (x->wake_fd >= 0) close(x->wake_fd);
    if (g_self == x) g_self = nullptr;
    delete x;
}

void x11_present(void* self, const WsDriverFrame* f) {
    X11& x = *static_cast<X11*>(self);
    XImage* image = XCreateImage(
        x.dpy, x.visual, 24, ZPixmap, 0, reinterpret_cast<char*>(const_cast<uint32_t*>(f->pixels)),
        static_cast<unsigned>(f->width), static_cast<unsigned>(f->height), 32, f->stride * 4);
    if (!image) return;
    for (auto& [hwnd, hw] : x.hosts)
        if (hw.mapped && hw.xw) present_window(x, hw, *f, image);
    image->data = nullptr; // the core's pixels
    XDestroyImage(image);
    // Shown when present returns: a client on another connection (a screenshot,
    // a test) reads what was presented, and a host that paints faster than the
    // server draws waits for it instead of queueing frames.
    XSync(x.dpy, False);
}

// The host is in its wait, retrieving input, or has left it; the watchdog
// hears of it only while it has a grab to watch.
void set_waiting(X11& x, bool waiting) {
    std::lock_guard<std::mutex> guard(x.lock);
    x.in_wait = waiting;
    if (!waiting) x.left_wait = Clock::now();
    if (x.grabbed) x.changed.notify_all();
}

int x11_wait(void* self, int32_t timeout_ms) {
    X11& x = *static_cast<X11*>(self);
    set_waiting(x, true);
    if (!x.snapshot) take_snapshot(x);
    x.fed_record = false;
    x.fed = 0;
    int events = drain_events(x);
    drain_record(x);
    if (events == 0 && !x.fed_record) {
        pollfd fds[3] = {{ConnectionNumber(x.dpy), POLLIN, 0},
                         {x.wake_fd, POLLIN, 0},
                         {x.rec ? ConnectionNumber(x.rec) : -1, POLLIN, 0}};
        if (poll(fds, 3, timeout_ms) > 0) {
            if (fds[1].revents & POLLIN) {
                uint64_t count = 0;
                [[maybe_unused]] ssize_t got = read(x.wake_fd, &count, sizeof count);
            }
            drain_events(x);
            drain_record(x);
        }
    }
    // Woken by the pointer with no RECORD data yet.  It mostly follows at
    // once, flushed with the event that woke us; if not, one round trip makes
    // the server write, and with that it flushes what it recorded.
    if (x.rec && x.woken && !x.fed_record) {
        pollfd fd{ConnectionNumber(x.rec), POLLIN, 0};
        if (poll(&fd, 1, kFollowMs) > 0) drain_record(x);
        if (!x.fed_record) {
            XSync(x.dpy, False);
            if (poll(&fd, 1, kFlushWaitMs) > 0) drain_record(x);
        }
        drain_events(x);
    }
    if (x.fed_record) x.woken = false;
    set_waiting(x, false);
    return x.fed;
}

void x11_wake(void* self) {
    X11& x = *static_cast<X11*>(self);
    uint64_t one = 1;
    [[maybe_unused]] ssize_t put = write(x.wake_fd, &one, sizeof one);
}

void x11_resize(void* self, WsDriverScreen* screen) {
    X11& x = *static_cast<X11*>(self);
    screen->width = clamp16(DisplayWidth(x.dpy, x.screen));
    screen->height = clamp16(DisplayHeight(x.dpy, x.screen));
}

BOOL x11_grab(void* self, HWND /*hwnd*/) {
    X11& x = *static_cast<X11*>(self);
    std::lock_guard<std::mutex> guard(x.lock);
    if (x.grabbed) return TRUE;
    int status =
        XGrabPointer(x.dpy, x.root, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (status != GrabSuccess) {
        if (!x.refusal_told) {
            x.refusal_told = true;
            std::fprintf(stderr, "winsys x11: another client holds the pointer: the capture "
                                 "stays inside the host's windows\n");
        }
        return FALSE;
    }
    x.grabbed = true;
    x.left_wait = Clock::now();
    x.changed.notify_all();
    return TRUE;
}

void x11_release(void* self) {
    X11& x = *static_cast<X11*>(self);
    std::lock_guard<std::mutex> guard(x.lock);
    if (!x.grabbed) return;
    // Done when it returns: another client may grab the pointer at once.
    XUngrabPointer(x.dpy, CurrentTime);
    XSync(x.dpy, False);
    x.grabbed = false;
}

void x11_window_changed(void* self, const WsDriverWindow* w) {
    X11& x = *static_cast<X11*>(self);
    auto found = x.hosts.find(w->hwnd);
    if (found == x.hosts.end()) {
        HostWindow hw;
        hw.xw = create_host_window(x, *w);
        hw.rect = w->rect;
        hw.title = w->title ? w->title : "";
        set_title(x, hw.xw, hw.title);
        found = x.hosts.emplace(w->hwnd, hw).first;
        x.host_of[hw.xw] = w->hwnd;
    }
    HostWindow& hw = found->second;
    if (!hw.xw) return; // destroyed by another client; the host is being told
    if (!same_rect(hw.rect, w->rect)) {
        hw.rect = w->rect;
        remember_asked(hw.asked, w->rect);
        XMoveResizeWindow(x.dpy, hw.xw, w->rect.left, w->rect.top,
                          static_cast<unsigned>(std::max(1, w->rect.right - w->rect.left)),
                          static_cast<unsigned>(std::max(1, w->rect.bottom - w->rect.top)));
    }
    std::string title = w->title ? w->title : "";
    if (title != hw.title) {
        hw.title = title;
        set_title(x, hw.xw, title);
    }
    bool visible = w->visible != FALSE;
    if (visible != hw.mapped) {
        hw.mapped = visible;
        if (visible)
            XMapRaised(x.dpy, hw.xw);
        else
            XUnmapWindow(x.dpy, hw.xw);
    }
    XFlush(x.dpy);
}

void x11_window_destroyed(void* self, HWND hwnd) {
    X11& x = *static_cast<X11*>(self);
    auto found = x.hosts.find(hwnd);
    if (found == x.hosts.end()) return;
    if (found->second.xw) {
        x.host_of.erase(found->second.xw);
        XDestroyWindow(x.dpy, found->second.xw);
        XFlush(x.dpy);
    }
    x.hosts.erase(found);
}

BOOL x11_move_foreign(void* self, uint64_t id, const RECT* rect) {
    X11& x = *static_cast<X11*>(self);
    auto f = x.top_of_client.find(static_cast<XWindow>(id));
    if (f == x.top_of_client.end() || !rect) return FALSE;
    Top& t = x.tops[f->second];
    int width = rect->right - rect->left, height = rect->bottom - rect->top;
    if (!x.manager) {
        int inner_w = width - 2 * t.border, inner_h = height - 2 * t.border;
        if (inner_w < 1 || inner_h < 1) return FALSE;
        XMoveResizeWindow(x.dpy, t.client, rect->left, rect->top, static_cast<unsigned>(inner_w),
                          static_cast<unsigned>(inner_h));
    } else {
        // The frame's top-left corner to (left, top), the client sized so that
        // the frame covers the rest: through the manager, which owns the frame.
        int frame_w = t.width + 2 * t.border, frame_h = t.height + 2 * t.border;
        int client_w = width - (frame_w - t.client_width);
        int client_h = height - (frame_h - t.client_height);
        if (client_w < 1 || client_h < 1) return FALSE;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = t.client;
        e.xclient.message_type = x.atoms.net_moveresize;
        e.xclient.format = 32;
        // North-west gravity, x, y, width and height given, from a pager (2).
        e.xclient.data.l[0] = NorthWestGravity | (0xF << 8) | (2 << 12);
        e.xclient.data.l[1] = rect->left;
        e.xclient.data.l[2] = rect->top;
        e.xclient.data.l[3] = client_w;
        e.xclient.data.l[4] = client_h;
        XSendEvent(x.dpy, x.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    }
    remember_asked(t.asked, *rect);
    XFlush(x.dpy);
    return TRUE;
}

constexpr WsDriverOps kOps = {sizeof(WsDriverOps),
                              x11_open,
                              x11_close,
                              x11_present,
                              x11_wait,
                              x11_wake,
                              x11_resize,
                              x11_grab,
                              x11_release,
                              x11_window_changed,
                              x11_window_destroyed,
                              x11_move_foreign};

constexpr WsDriverBootstrap kBootstrap = {WINSYS_DRIVER_ABI, "x11",
                                          "the X screen as the desktop, other clients' windows "
                                          "mirrored",
                                          x11_available, &kOps};

} // namespace

WINSYS_DRIVER_EXPORT const WsDriverBootstrap* winsys_driver_bootstrap(void) {
    return &kBootstrap;
}
