// What the live modes (--desktop, --interactive) share: what happens printed
// as it happens, the session kept as a trace, and the summary at the end.
#pragma once

#include <demo/host.h>
#include <demo/trace.h>

#include <cstdio>
#include <vector>

namespace demo {

struct LiveOptions {
    bool events = false;          // after ready, one JSON object a line per happening
    bool json = false;            // the summary as one JSON object on the last line
    const char* record = nullptr; // the session as a trace that --replay takes
    FILE* out = stdout;
};

class LiveSession {
  public:
    explicit LiveSession(const LiveOptions& options) : options_(options) {}
    LiveSession(const LiveSession&) = delete;
    LiveSession& operator=(const LiveSession&) = delete;

    // Starts the recording at the session's density; false, saying why on
    // standard error, when its file cannot be written.
    bool begin(double dpi);
    // Points the host's event and mouse sinks at the session.
    void connect(HostOptions& host);
    // Prints ready, then what happened before it (with negative times).
    void ready();
    // After each message dispatched: a capture taken or released is a
    // happening.  Each mouse message checks too, for a capture taken and held
    // in a loop of its own (a window moved by its caption).
    void check_capture();
    // Completes the recording; false, saying why, when it was not written whole.
    bool finish_recording();
    // The summary from the host's odometer, before host_stop.
    void print_summary();

    static void on_event(const HostEvent& event, void* session);
    static void on_mouse(UINT message, POINT pt, void* session);

  private:
    struct Happening {
        enum Kind { Step, Pick, Capture, Release } kind = Step;
        DWORD tick = 0; // the core's clock when the host learnt of it
        LONG length = 0;
        POINT point{};
        PickRecord window; // Pick: the whole report; Capture, Release: the window's
        size_t n = 0;      // Pick: its number
    };
    void happen(const Happening& h);
    void print(const Happening& h);
    void record(UINT message, POINT pt);
    void record_failed();

    LiveOptions options_;
    TraceWriter trace_;
    bool recording_ = false, record_failed_ = false;
    bool ready_ = false;
    DWORD ready_tick_ = 0;
    std::vector<Happening> before_ready_;
    std::vector<PickRecord> picked_;
    HWND captured_ = 0;
    PickRecord capture_; // the window holding the capture, as it was when it took it
};

} // namespace demo
