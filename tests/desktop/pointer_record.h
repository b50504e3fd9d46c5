// The server's recording of the pointer as a test client of its own reads it,
// and motions driven at the pace the server records them: what the suites
// that make a host fall behind share.
#pragma once

#include "xserver.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>

#include <poll.h>

#include <chrono>
#include <string>

namespace xtest {

// Every motion and every press and release of the left and right buttons, as
// the driver has them, counted from start until finish, when the
// recording's end comes through after all it carried.
class Recording {
  public:
    Recording() = default;
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
    ~Recording() {
        if (context_) finish(); // the data connection answers nothing until its end
        if (data_) XCloseDisplay(data_);
        if (control_) XCloseDisplay(control_);
    }
    bool start(const std::string& name) {
        control_ = XOpenDisplay(name.c_str());
        data_ = XOpenDisplay(name.c_str());
        if (!control_ || !data_) return false;
        XRecordRange* range = XRecordAllocRange();
        range->device_events.first = ButtonPress;
        range->device_events.last = MotionNotify;
        XRecordClientSpec clients = XRecordAllClients;
        context_ = XRecordCreateContext(control_, 0, &clients, 1, &range, 1);
        XFree(range);
        XSync(control_, False);
        return context_ && XRecordEnableContextAsync(data_, context_, on_data,
                                                     reinterpret_cast<XPointer>(this));
    }
    // Reads the recording until it has carried `n` events; false after kWaitMs.
    bool wait_for(long n) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
        XRecordProcessReplies(data_);
        while (count_ < n && Clock::now() < deadline) {
            pollfd p{ConnectionNumber(data_), POLLIN, 0};
            poll(&p, 1, 100);
            XRecordProcessReplies(data_);
        }
        return count_ >= n;
    }
    long count() const { return count_; }
    // The count, once the recording's end has come (-1 if it did not).
    long finish() {
        XRecordDisableContext(control_, context_);
        XSync(control_, False);
        const auto deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
        while (!ended_ && Clock::now() < deadline) {
            pollfd p{ConnectionNumber(data_), POLLIN, 0};
            poll(&p, 1, 100);
            XRecordProcessReplies(data_);
        }
        XRecordFreeContext(control_, context_);
        context_ = 0;
        return ended_ ? count_ : -1;
    }

  private:
    using Clock = std::chrono::steady_clock;
    static void on_data(XPointer self, XRecordInterceptData* d) {
        auto& r = *reinterpret_cast<Recording*>(self);
        if (d->category == XRecordEndOfData) r.ended_ = true;
        if (d->category == XRecordFromServer && d->data_len * 4 >= 32) {
            const int type = d->data[0] & 0x7F, button = d->data[1];
            if (type == MotionNotify || button == Button1 || button == Button3) ++r.count_;
        }
        XRecordFreeData(d);
    }
    Display* control_ = nullptr;
    Display* data_ = nullptr;
    XRecordContext context_ = 0;
    long count_ = 0;
    bool ended_ = false;
};

// `count` motions through XTest, each a diagonal step from the one before
// and the one before that (which the hook's legacy formula measures, where it
// gives 0 along an axis).  In runs that the server's input queue holds, each
// recorded before the next: the server leaves out what a recording client is
// slow to read.  False when the recording did not carry them within kWaitMs.
inline bool drive_motions(Display* dpy, Recording& recording, int count) {
    const long before = recording.count();
    for (int i = 0; i < count; ++i) {
        XTestFakeMotionEvent(dpy, -1, 150 + i % 300, 150 + i % 3 + 3 * (i / 300 % 60), 0);
        if (i % 50 == 49 || i == count - 1) {
            XSync(dpy, False);
            if (!recording.wait_for(before + i + 1)) return false;
        }
    }
    return true;
}

} // namespace xtest
