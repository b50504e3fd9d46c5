// The bare listener: what the x11 driver asks of the server for the pointer
// (RECORD for every pointer event, XInput raw events to wake it), and nothing
// more.  The floor a host's step report is measured against.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/record.h>

#include <poll.h>

#include <chrono>
#include <cstring>

namespace bench {

// Opens two connections to one X server: one sets up the recording and takes raw input events, the
// other carries the recorded stream. Xlib calls bare_record while bare_until_at processes replies,
// and the callback leaves the newest pointer position in the shared struct, which the wait loop
// compares with its target. close_bare also cleans up after an open that failed halfway.
struct BareRecord {
    Display* control = nullptr;
    Display* data = nullptr;
    XRecordContext context = 0;
    int xi = 0;
    int last_x = -1, last_y = -1;
};

inline void bare_record(XPointer closure, XRecordInterceptData* d) {
    auto* b = reinterpret_cast<BareRecord*>(closure);
    // data_len counts 4-byte units, so 8 of them make one 32-byte core event. The mask drops the
    // sent-event bit, and 6 is MotionNotify, with root x and y at bytes 20 and 22.
    if (d->category == XRecordFromServer && d->data_len * 4 >= 32 && (d->data[0] & 0x7F) == 6) {
        int16_t x = 0, y = 0;
        std::memcpy(&x, d->data + 20, 2);
        std::memcpy(&y, d->data + 22, 2);
        b->last_x = x;
        b->last_y = y;
    }
    // The callback owns the data, whatever its category, so this stays outside the test.
    XRecordFreeData(d);
}

inline bool open_bare(BareRecord& b, const char* name) {
    b.control = XOpenDisplay(name);
    b.data = XOpenDisplay(name);
    if (!b.control || !b.data) return false;
    int event = 0, error = 0, major = 2, minor = 2;
    if (!XQueryExtension(b.control, "XInputExtension", &b.xi, &event, &error) ||
        XIQueryVersion(b.control, &major, &minor) != Success)
        return false;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(b.control, DefaultRootWindow(b.control), &mask, 1);
    XSelectInput(b.control, DefaultRootWindow(b.control), PointerMotionMask);
    XRecordRange* range = XRecordAllocRange();
    range->device_events.first = ButtonPress;
    range->device_events.last = MotionNotify;
    XRecordClientSpec clients = XRecordAllClients;
    b.context = XRecordCreateContext(b.control, 0, &clients, 1, &range, 1);
    XFree(range);
    // Requests on separate connections have no mutual order: the server must know the context
    // before the data connection enables it.
    XSync(b.control, False);
    // The address of b is kept as the closure, so b must not move until it is closed.
    return b.context && XRecordEnableContextAsync(b.data, b.context, bare_record,
                                                  reinterpret_cast<XPointer>(&b));
}

inline void close_bare(BareRecord& b) {
    if (b.context) {
        XRecordDisableContext(b.control, b.context);
        XRecordFreeContext(b.control, b.context);
        XSync(b.control, False);
    }
    if (b.data) XCloseDisplay(b.data);
    if (b.control) XCloseDisplay(b.control);
    // Null handles make a second close harmless.
    b = BareRecord{};
}

// Takes in what comes until RECORD tells the pointer at (x, y); false when it
// has not by the deadline.
inline bool bare_until_at(BareRecord& b, int x, int y,
                          std::chrono::steady_clock::time_point deadline) {
    // A position already recorded returns at once, so successive targets must differ.
    while (b.last_x != x || b.last_y != y) {
        pollfd fds[2] = {{ConnectionNumber(b.control), POLLIN, 0},
                         {ConnectionNumber(b.data), POLLIN, 0}};
        // The timeout lets the deadline be checked even when nothing arrives.
        poll(fds, 2, 100);
        while (XPending(b.control)) {
            XEvent e;
            XNextEvent(b.control, &e);
            if (e.type == GenericEvent && XGetEventData(b.control, &e.xcookie))
                XFreeEventData(b.control, &e.xcookie);
        }
        XRecordProcessReplies(b.data);
        if (std::chrono::steady_clock::now() > deadline) return false;
    }
    return true;
}

} // namespace bench
