// The demo host: a main window with a bar of six bitmap buttons and two
// satellites that its drag handle moves with it, a control window with the
// odometer, and two windows of another application to pick from.  It loads
// KROVETAL.DLL and HOLMVERA.DLL by file name, as a legacy host did.
#pragma once

#include <demo/odometer.h>

#include <winsys/winsys.h>

#include <cstdint>

namespace demo {

// Right-click modes of the pointer hook, by the keys they want held.
enum class PickMode : int16_t { None = 0, Plain = 1, Shift = 2, Ctrl = 3, Alt = 4 };
const char* pick_mode_name(PickMode mode);
bool parse_pick_mode(const char* text, PickMode* mode);

// A pick report as the host saw it.
struct PickRecord {
    DWORD time = 0; // message time of the report
    HWND window = 0;
    char title[64] = {};
    char class_name[32] = {};
    RECT rect{};           // the picked window's rectangle on the screen
    POINT point{};         // where the right button was released
    uint64_t x_window = 0; // another application's window on the real desktop: its X id
};

// What the host's windows received, in the order they received it.
struct HostEvent {
    enum Kind { Command, DragEnd, Step, Pick } kind;
    WPARAM id = 0;                    // Command: button id
    WORD code = 0;                    // Command: notification code
    LONG length = 0;                  // Step: reported length
    POINT point{};                    // Step: the position the pointer was reported at
    HWND window = 0;                  // Pick: the picked top-level window
    const char* title = "";           // Pick: its title
    const PickRecord* pick = nullptr; // Pick: the whole report
};
using HostEventSink = void (*)(const HostEvent& event, void* context);

constexpr int kButtonCount = 6;
constexpr WORD kFirstButtonId = 101; // type t has id 100 + t

struct HostWindows {
    HWND main = 0;
    HWND satellite[2] = {};
    HWND control = 0;
    HWND popup = 0;            // the other application's pop-up ...
    HWND popup_child = 0;      // ... and its child
    HWND overlapped = 0;       // its overlapped window ...
    HWND overlapped_child = 0; // ... and its child
};

// The smallest desktop the layout fits on.
constexpr int16_t kLayoutWidth = 800;
constexpr int16_t kLayoutHeight = 600;

// Every mouse message as it is retrieved, anywhere: its code and screen position.
using HostMouseSink = void (*)(UINT message, POINT pt, void* context);

struct HostOptions {
    HostEventSink sink = nullptr;
    HostMouseSink mouse = nullptr; // called with `context` too
    void* context = nullptr;
    // Repaint the odometer panel at every report; a replay repaints it when asked.
    bool live_panel = true;
    double dpi = 0; // the odometer's pixels an inch; 0: the display's (display_dpi)
    // The pop-up and overlapped windows standing in for another application;
    // on a real desktop the other applications are real.
    bool other_application = true;
};

// Loads both libraries, creates the windows and the buttons on the current
// desktop (reset it first), installs the hook and switches measuring on with
// picking off.  A hook of the host's own, installed after it, follows every
// position for the odometer's exact length and the point of each pick.  False, with a message on
// stderr, when a library is missing.
bool host_start(const HostOptions& options);
// Removes the hook, frees the records, bitmaps, windows and libraries.
void host_stop();

const HostWindows& host_windows();
const Odometer& host_odometer();
// Sets the right-click mode, keeping measuring on.
void host_set_pick_mode(PickMode mode);
// Whether the host re-arms picking after each pick report (it does by default).
void host_set_rearm(bool rearm);
void host_rearm_now();
// Enables (1) or disables (0) the button with that id and repaints the bar.
void host_enable_button(WORD id, WORD enable);
// Adds a window to the type-6 handle's group (at most QZ_GROUP_SIZE in all);
// false when the group is full or has it already.
bool host_join_group(HWND hwnd);
// Screen rectangle of a button.
RECT host_button_rect(int type);
// Marks the odometer panel for repainting.
void host_refresh_panel();

} // namespace demo
