// What the live modes (--desktop, --interactive) share: what happens printed
// as it happens, the session kept as a recording, and the summary at the end.
#pragma once

#include <demo/host.h>
#include <demo/recording.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>

namespace demo {

struct LiveOptions {
    bool events = false;          // after ready, one JSON object a line per happening
    bool json = false;            // the summary as one JSON object on the last line
    const char* record = nullptr; // the session as a recording that --replay takes
    int seconds = 0;              // ends after this long; 0: no limit
    FILE* out = stdout;
};

// How often at least the recording reaches its file while the session goes.
constexpr std::chrono::milliseconds kRecordFlush{100};
// After a stop, how long what was delivered before it is still handled.
constexpr std::chrono::milliseconds kStopDrain{500};

class LiveSession {
  public:
    explicit LiveSession(const LiveOptions& options) : options_(options) {}
    ~LiveSession(); // stops taking signals
    LiveSession(const LiveSession&) = delete;
    LiveSession& operator=(const LiveSession&) = delete;

    // Takes SIGINT, SIGTERM, SIGHUP (and the time limit) on a thread of its
    // own, before the display's threads start, and starts the recording at
    // the session's density; false, saying why on standard error, when its
    // file cannot be written.  The first signal stops the session; a second
    // ends the process at once (see end_at_once).
    bool begin(double dpi);
    // Points the host's event and mouse sinks at the session.
    void connect(HostOptions& host);
    // Prints ready, then what happened before it (with negative times).
    void ready();
    // After each message dispatched: a capture taken or released is a
    // happening.  Each mouse message checks too, for a capture taken and held
    // in a loop of its own (a window moved by its caption).
    void check_capture();
    // The host's main loop: GetMessage and DispatchMessage until WM_QUIT, a
    // stop, or `go_on` answering false after a message (`filter` sees each
    // message first and may end the loop with PostQuitMessage); then what
    // was delivered is still handled, for at most kStopDrain.
    void run(const std::function<void(const MSG&)>& filter, const std::function<bool()>& go_on);
    // Completes the recording and prints the summary (before host_stop);
    // answers the status: 1 when the recording was not written whole, the
    // display went away (said on standard error) or standard output failed.
    int finish();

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
    void flush_recording();
    bool finish_recording();
    void print_summary();
    static BOOL on_idle(void* session);
    static void take_signals(LiveSession* session, int seconds);
    // From the signal thread, at a second signal: the recording as flushed put
    // in place, then the process ends, with the session's status once it has
    // been kept, else 128 + the signal.
    [[noreturn]] void end_at_once(int sig);

    LiveOptions options_;
    RecordingWriter recorder_;
    bool recording_ = false, record_failed_ = false;
    bool ready_ = false;
    DWORD ready_tick_ = 0;
    std::vector<Happening> before_ready_;
    std::vector<PickRecord> picked_;
    HWND captured_ = 0;
    PickRecord capture_; // the window holding the capture, as it was when it took it
    std::chrono::steady_clock::time_point flushed_{};
    // Between the main thread's keeping of the session and end_at_once.
    std::timed_mutex keep_lock_;
    bool kept_ = false;
    int status_ = 0;
};

} // namespace demo
