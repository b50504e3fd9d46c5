// The message trace: which channels WINSYS_TRACE turns on, and the lines.
#include "trace.h"
#include "internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ws {

constinit uint8_t trace_channels = kTraceUnread;

namespace {

struct ChannelName {
    const char* name;
    uint8_t bits;
};
constexpr uint8_t kAll = static_cast<uint8_t>(Channel::Msg) | static_cast<uint8_t>(Channel::Hook) |
                         static_cast<uint8_t>(Channel::Input) |
                         static_cast<uint8_t>(Channel::Capture);
constexpr ChannelName kChannels[] = {
    {"msg", static_cast<uint8_t>(Channel::Msg)},
    {"hook", static_cast<uint8_t>(Channel::Hook)},
    {"input", static_cast<uint8_t>(Channel::Input)},
    {"capture", static_cast<uint8_t>(Channel::Capture)},
    // Other applications' windows and their titles: never part of `all`.
    {"foreign", static_cast<uint8_t>(Channel::Foreign)},
    {"all", kAll},
};

const char* channel_name(Channel channel) {
    for (const ChannelName& c : kChannels)
        if (c.bits == static_cast<uint8_t>(channel)) return c.name;
    return "?";
}

constinit bool reported = false; // the first setting with a wrong name says so, once

uint8_t parse(const char* value) {
    uint8_t bits = 0;
    std::string unknown;
    for (const char* p = value; *p;) {
        const size_t n = std::strcspn(p, ", ");
        bool known = n == 0;
        for (const ChannelName& c : kChannels)
            if (n == std::strlen(c.name) && std::strncmp(p, c.name, n) == 0) {
                bits |= c.bits;
                known = true;
            }
        if (!known) unknown += (unknown.empty() ? "" : ", ") + std::string(p, n);
        p += n;
        if (*p) ++p;
    }
    if (!unknown.empty() && !reported) {
        reported = true;
        std::fprintf(stderr,
                     "winsys: WINSYS_TRACE names no channel %s; the channels are msg, hook, "
                     "input, capture, foreign and all (every one but foreign)\n",
                     unknown.c_str());
    }
    return bits;
}

// Reads WINSYS_TRACE: at the first event, and again at every reset.
void read_settings() {
    const char* value = std::getenv("WINSYS_TRACE");
    trace_channels = failing_with<uint8_t>(0, [&] { return parse(value ? value : ""); });
}
const ResetStep registered{Part::Trace, read_settings};

struct Named {
    UINT code;
    const char* name;
};
constexpr Named kMessages[] = {
    {WM_NULL, "WM_NULL"},
    {WM_CREATE, "WM_CREATE"},
    {WM_DESTROY, "WM_DESTROY"},
    {WM_MOVE, "WM_MOVE"},
    {WM_SIZE, "WM_SIZE"},
    {WM_ACTIVATE, "WM_ACTIVATE"},
    {WM_SETFOCUS, "WM_SETFOCUS"},
    {WM_KILLFOCUS, "WM_KILLFOCUS"},
    {WM_ENABLE, "WM_ENABLE"},
    {WM_SETTEXT, "WM_SETTEXT"},
    {WM_GETTEXT, "WM_GETTEXT"},
    {WM_PAINT, "WM_PAINT"},
    {WM_CLOSE, "WM_CLOSE"},
    {WM_QUIT, "WM_QUIT"},
    {WM_ERASEBKGND, "WM_ERASEBKGND"},
    {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
    {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
    {WM_NCCREATE, "WM_NCCREATE"},
    {WM_NCDESTROY, "WM_NCDESTROY"},
    {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
    {WM_NCHITTEST, "WM_NCHITTEST"},
    {WM_SETCURSOR, "WM_SETCURSOR"},
    {WM_NCACTIVATE, "WM_NCACTIVATE"},
    {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
    {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
    {WM_NCLBUTTONUP, "WM_NCLBUTTONUP"},
    {WM_NCLBUTTONDBLCLK, "WM_NCLBUTTONDBLCLK"},
    {WM_NCRBUTTONDOWN, "WM_NCRBUTTONDOWN"},
    {WM_NCRBUTTONUP, "WM_NCRBUTTONUP"},
    {WM_NCRBUTTONDBLCLK, "WM_NCRBUTTONDBLCLK"},
    {WM_KEYDOWN, "WM_KEYDOWN"},
    {WM_KEYUP, "WM_KEYUP"},
    {WM_COMMAND, "WM_COMMAND"},
    {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
    {WM_HSCROLL, "WM_HSCROLL"},
    {WM_VSCROLL, "WM_VSCROLL"},
    {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
    {WM_LBUTTONUP, "WM_LBUTTONUP"},
    {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
    {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
    {WM_RBUTTONUP, "WM_RBUTTONUP"},
    {WM_RBUTTONDBLCLK, "WM_RBUTTONDBLCLK"},
    {kCaptureChanged, "WM_CAPTURECHANGED"},
};

} // namespace

bool trace_wanted(Channel channel) {
    if (trace_channels & kTraceUnread) read_settings();
    return (trace_channels & static_cast<uint8_t>(channel)) != 0;
}

const char* message_name(UINT message, char (&buffer)[16]) {
    for (const Named& m : kMessages)
        if (m.code == message) return m.name;
    if (message == WM_USER) return "WM_USER";
    if (message > WM_USER && message <= 0x7FFF)
        std::snprintf(buffer, sizeof buffer, "WM_USER+%u", message - WM_USER);
    else
        std::snprintf(buffer, sizeof buffer, "0x%04X", message);
    return buffer;
}

void trace_line(Channel channel, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                const char* result) {
    char name[16];
    char line[256];
    const int n = std::snprintf(
        line, sizeof line, "%lu %s 0x%04X %s 0x%llX 0x%llX%s%s\n",
        static_cast<unsigned long>(now()), channel_name(channel), hwnd, message_name(message, name),
        static_cast<unsigned long long>(wParam), static_cast<unsigned long long>(lParam),
        result ? " " : "", result ? result : "");
    // One write a line, so that lines of two processes sharing the stream never mix.
    if (n > 0) std::fwrite(line, 1, std::min(static_cast<size_t>(n), sizeof line - 1), stderr);
}

void trace_line(Channel channel, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                LRESULT result) {
    char number[24];
    std::snprintf(number, sizeof number, "%lld", static_cast<long long>(result));
    trace_line(channel, hwnd, message, wParam, lParam, number);
}

} // namespace ws
