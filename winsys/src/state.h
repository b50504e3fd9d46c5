// Module-wide state, and the fresh desktop that resets it.
//
// Every part keeps its state in one Immortal record at namespace scope and
// registers its reset with a ResetStep, so wsim_reset reaches every part
// through one list.
#pragma once

#include <array>
#include <cstdint>

namespace ws {

// Never destroyed, since libraries call in from their own destructors at exit.
// Constant-initialized when T allows (declare those constinit: reaching them
// needs no guard); otherwise built as the library loads, before any call.
template <class T> union Immortal {
    T value;
    constexpr Immortal() : value() {}
    ~Immortal() {}
};

// The parts, in the order a fresh desktop resets them: what refers to
// something resets before it.
enum class Part : uint8_t {
    Messages,
    Timers,
    Caret,
    Paint,
    Input,
    Beep,
    Cursors,
    Hooks,
    Windows,
    Classes,
    Contexts,
    Objects,
    Memory,
    Sim,
    Handles,
    Modules,
    Trace,
    Count
};

// A part's reset, registered in its own file.
struct ResetStep {
    ResetStep(Part part, void (*reset)());
};
// Runs every registered reset in order; a part that registered none stops
// the process, since its state would silently outlive the desktop.
void reset_parts();

} // namespace ws
