// The interactive mode: the demo host's own message loop on the sdl driver,
// driven by the real pointer, buttons and Shift, Ctrl and Alt keys.
#pragma once

#include <demo/host.h>

namespace demo {

struct InteractiveOptions {
    PickMode pick = PickMode::Plain;
    const char* record = nullptr;  // trace of what the real pointer did
    const char* out_dir = nullptr; // the last desktop shown, as viewer.png
};

int run_interactive(const InteractiveOptions& options);

} // namespace demo
