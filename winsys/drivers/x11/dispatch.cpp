// Every event to its one handler, through one table: core events by type,
// XInput 2 events by evtype, and the pointer events RECORD delivers, parsed
// from its bytes into the XEvent Xlib would have made.  A handler says whose
// the event is (the host's own window, another client's, the pointer) and
// hands it to that room.
#include "x11.h"

#include <array>

namespace x11 {
namespace {

using Handler = void (*)(X11& x, XEvent& e);

// The table's slots: core events, then XInput 2 events, then recorded ones.
constexpr int kXiBase = LASTEvent;
constexpr int kRecordedBase = kXiBase + XI_LASTEVENT + 1;
constexpr int kSlots = kRecordedBase + LASTEvent;

// ---- The pointer.

PointerAt at_of(const XMotionEvent& e) {
    return PointerAt{e.x_root, e.y_root, e.state, e.time};
}

PointerAt at_of(const XButtonEvent& e) {
    return PointerAt{e.x_root, e.y_root, e.state, e.time};
}

void on_recorded_motion(X11& x, XEvent& e) {
    pointer_moved(x, at_of(e.xmotion));
}

void on_recorded_press(X11& x, XEvent& e) {
    pointer_button(x, e.xbutton.button, true, at_of(e.xbutton));
}

void on_recorded_release(X11& x, XEvent& e) {
    pointer_button(x, e.xbutton.button, false, at_of(e.xbutton));
}

const XIRawEvent& raw(const XEvent& e) {
    return *static_cast<const XIRawEvent*>(e.xcookie.data);
}

void on_raw_motion(X11& x, XEvent& e) {
    pointer_raw_moved(x, raw(e).time);
}

void on_raw_press(X11& x, XEvent& e) {
    pointer_raw_button(x, static_cast<unsigned>(raw(e).detail), true, raw(e).time);
}

void on_raw_release(X11& x, XEvent& e) {
    pointer_raw_button(x, static_cast<unsigned>(raw(e).detail), false, raw(e).time);
}

// Core motion on the root only wakes the wait: RECORD tells where.
void on_root_motion(X11& x, XEvent&) {
    pointer_woken(x);
}

// ---- The host's own windows.

void on_key_press(X11& x, XEvent& e) {
    keyboard_key(x, e.xkey, true);
}

void on_key_release(X11& x, XEvent& e) {
    keyboard_key(x, e.xkey, false);
}

void on_focus_out(X11& x, XEvent& e) {
    keyboard_focus_left(x, e.xfocus);
}

void on_mapping(X11& x, XEvent& e) {
    keyboard_mapping(x, e.xmapping);
}

void on_expose(X11& x, XEvent& e) {
    host_exposed(x, e.xexpose);
}

void on_client_message(X11& x, XEvent& e) {
    host_close_asked(x, e.xclient);
}

// ---- Structure: the host's windows, other clients' windows, or both.

void on_create(X11& x, XEvent& e) {
    mirror_created(x, e.xcreatewindow);
}

void on_destroy(X11& x, XEvent& e) {
    mirror_destroyed(x, e.xdestroywindow);
    if (e.xdestroywindow.event == x.root) host_destroyed_by_other(x, e.xdestroywindow.window);
}

void on_reparent(X11& x, XEvent& e) {
    const XReparentEvent& r = e.xreparent;
    if (HostWindow* hw = host_by_x(x, r.window); hw && r.event == r.window)
        host_reparented(x, *hw, r);
    else
        mirror_reparented(x, r);
}

void on_map(X11& x, XEvent& e) {
    if (HostWindow* hw = host_by_x(x, e.xmap.window); hw && e.xmap.event == e.xmap.window)
        host_mapped(x, *hw, true);
    else
        mirror_mapped(x, e.xany.serial, e.xmap.window, e.xmap.event, true);
}

void on_unmap(X11& x, XEvent& e) {
    if (HostWindow* hw = host_by_x(x, e.xunmap.window); hw && e.xunmap.event == e.xunmap.window)
        host_mapped(x, *hw, false);
    else
        mirror_mapped(x, e.xany.serial, e.xunmap.window, e.xunmap.event, false);
}

void on_configure(X11& x, XEvent& e) {
    const XConfigureEvent& c = e.xconfigure;
    if (c.event == c.window && host_by_x(x, c.window))
        host_configured(x, c);
    else
        mirror_configured(x, c);
}

void on_circulate(X11& x, XEvent& e) {
    mirror_circulated(x, e.xcirculate);
}

void on_property(X11& x, XEvent& e) {
    const XPropertyEvent& p = e.xproperty;
    if (auto h = x.host_of.find(p.window); h != x.host_of.end()) {
        if (p.atom == x.atoms.wm_state) host_state_changed(x, x.hosts[h->second], h->second);
        return;
    }
    mirror_property(x, p);
}

constexpr std::array<Handler, kSlots> table() {
    std::array<Handler, kSlots> t{};
    t[MotionNotify] = on_root_motion;
    t[KeyPress] = on_key_press;
    t[KeyRelease] = on_key_release;
    t[MappingNotify] = on_mapping;
    t[FocusOut] = on_focus_out;
    t[Expose] = on_expose;
    t[ClientMessage] = on_client_message;
    t[CreateNotify] = on_create;
    t[DestroyNotify] = on_destroy;
    t[ReparentNotify] = on_reparent;
    t[MapNotify] = on_map;
    t[UnmapNotify] = on_unmap;
    t[ConfigureNotify] = on_configure;
    t[CirculateNotify] = on_circulate;
    t[PropertyNotify] = on_property;
    t[kXiBase + XI_RawMotion] = on_raw_motion;
    t[kXiBase + XI_RawButtonPress] = on_raw_press;
    t[kXiBase + XI_RawButtonRelease] = on_raw_release;
    t[kRecordedBase + MotionNotify] = on_recorded_motion;
    t[kRecordedBase + ButtonPress] = on_recorded_press;
    t[kRecordedBase + ButtonRelease] = on_recorded_release;
    return t;
}
constexpr std::array<Handler, kSlots> kTable = table();

// The event's slot in the table; 0, which stays empty, for none.
int slot_of(const X11& x, const XEvent& e, bool recorded) {
    if (e.type <= 0 || e.type >= LASTEvent) return 0;
    if (recorded) return kRecordedBase + e.type;
    if (e.type != GenericEvent) return e.type;
    const XGenericEventCookie& c = e.xcookie;
    if (c.extension != x.xi_opcode || c.evtype <= 0 || c.evtype > XI_LASTEVENT) return 0;
    return kXiBase + c.evtype;
}

} // namespace

void dispatch(X11& x, XEvent& e, bool recorded) {
    const Handler handler = kTable[slot_of(x, e, recorded)];
    if (!handler) return;
    // An XInput 2 event's data comes apart from it, fetched only for a handler.
    const bool cookie = !recorded && e.type == GenericEvent;
    if (cookie && !XGetEventData(x.dpy, &e.xcookie)) return;
    handler(x, e);
    if (cookie) XFreeEventData(x.dpy, &e.xcookie);
}

int drain_events(X11& x) {
    int n = 0;
    // The events at hand when it starts, no more: a client that floods the
    // server with events (a window renamed without pause) cannot keep the
    // wait from returning, nor the recorded pointer from being taken in.
    // Those that came meanwhile are the next drain's, before any sleep.
    for (int left = XEventsQueued(x.dpy, QueuedAfterFlush); left > 0; --left) {
        XEvent e;
        XNextEvent(x.dpy, &e);
        dispatch(x, e);
        ++n;
    }
    if (!x.renamed.empty()) mirror_fetch_renamed(x);
    return n;
}

} // namespace x11
