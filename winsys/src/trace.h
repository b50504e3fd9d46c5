// The message trace: WINSYS_TRACE names the channels that write one line per
// event on standard error,
//   <ms> <channel> <hwnd> <class> <message> [label=value ...] [[status]] [-> answer]
// the parameters decoded by trace.cpp's table of messages.  Off, an event
// costs one branch: WS_TRACE tests one byte.
#pragma once

#include <winsys/types.h>

#include <cstdint>
#include <string>

namespace ws {

enum class Channel : uint8_t {
    Msg = 1,      // messages sent (with the answer) and posted (posted or refused)
    Hook = 2,     // each hook procedure called, with its answer
    Input = 4,    // input messages as retrieved
    Capture = 8,  // capture changes
    Foreign = 16, // other applications' windows, mirrored by a desktop driver: only when named
};

// A real system sends this to the window losing the capture; the trace
// names every capture change so (the window losing it, the one gaining it in lParam).
constexpr UINT kCaptureChanged = 0x0215;

// The channels on; kUnread until WINSYS_TRACE has been read, so that the first
// event reads it.
constexpr uint8_t kTraceUnread = 0x80;
extern uint8_t trace_channels;
// Reads WINSYS_TRACE if not yet read; true when the channel is on.
bool trace_wanted(Channel channel);
#ifndef WINSYS_BARE_ENTRIES
inline bool tracing(Channel channel) {
    return (trace_channels & (static_cast<uint8_t>(channel) | kTraceUnread)) != 0 &&
           trace_wanted(channel);
}
#else
// The benchmarks' baseline traces nothing.
constexpr bool tracing(Channel) {
    return false;
}
#endif

// One line.  `result` null: none; the overload taking a number writes it.
void trace_line(Channel channel, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                const char* result);
void trace_line(Channel channel, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                LRESULT result);

// A line for something that is no message (a driver's pointer grab), from any
// thread: `<ms> <channel> <hwnd> <class> <event> [status]`, the class as
// given (null: none known, written "-").
void trace_note(Channel channel, HWND hwnd, const std::string* class_name, const char* event,
                const char* status);

// "WM_PAINT", "WM_USER+3", or null for a code without a name.
const char* message_name(UINT message, char (&buffer)[16]);

} // namespace ws

// Writes a trace line when the channel is on: WS_TRACE(Channel::Msg, hwnd, ...).
#define WS_TRACE(channel, ...)                                                                     \
    do {                                                                                           \
        if (::ws::tracing(channel)) [[unlikely]]                                                   \
            ::ws::trace_line(channel, __VA_ARGS__);                                                \
    } while (0)
