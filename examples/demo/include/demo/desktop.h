// The desktop mode: the host on the real X desktop, measuring the real pointer
// everywhere and picking other applications' windows.
#pragma once

#include <demo/host.h>

#include <cstdio>

namespace demo {

struct DesktopOptions {
    PickMode pick = PickMode::Plain;
    bool json = false;            // the summary as one JSON object on the last line
    bool events = false;          // after ready, a JSON object a line as each thing happens
    const char* record = nullptr; // the session as a recording that --replay measures the same
    int seconds = 0;              // ends after this long; 0: only on a signal or a closed window
    double dpi = 0;               // the odometer's pixels an inch; 0: the display's
    FILE* out = stdout;
};

// 0 when it ran and ended as asked; 1 when the display or the host could not
// start, or the recording could not be written (refused before ready when its
// file cannot be started).
int run_desktop(const DesktopOptions& options);

} // namespace demo
