// The live viewer (mode 3): an SDL2 window that shows the virtual desktop 1:1
// and feeds it the real pointer, buttons and Shift, Ctrl and Alt keys.
#pragma once

#include <demo/host.h>

namespace demo {

struct ViewerOptions {
    PickMode pick = PickMode::Plain;
    const char* record = nullptr;  // trace of what the real pointer did
    const char* out_dir = nullptr; // the last frame shown, as viewer.png
};

int run_viewer(const ViewerOptions& options);

} // namespace demo
