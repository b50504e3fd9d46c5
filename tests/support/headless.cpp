// Every test binary runs on the headless driver, whatever WINSYS_DRIVER says:
// an exported variable never moves the suite onto a display.
#include <winsys/display.h>

namespace {
const bool chosen = winsys_use_driver("headless");
} // namespace
