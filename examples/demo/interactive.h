// The interactive mode: the demo host's own message loop on the sdl driver,
// driven by the real pointer, buttons and Shift, Ctrl and Alt keys.
#pragma once

#include <demo/host.h>

namespace demo {

struct InteractiveOptions {
    PickMode pick = PickMode::Plain;
    const char* record = nullptr;  // recording of what the real pointer did
    bool events = false;           // after ready, a JSON object a line as each thing happens
    bool json = false;             // the summary as one JSON object on the last line
    double dpi = 0;                // the odometer's pixels an inch; 0: the display's
    const char* out_dir = nullptr; // the last desktop shown, as viewer.png
};

int run_interactive(const InteractiveOptions& options);

} // namespace demo
