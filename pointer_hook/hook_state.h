// Private to the library: the one hook state every caller and every call of
// the hook shares, and what holmvera.cpp and filter.cpp need of each other.
#pragma once

#include <holmvera.h>
#include <winsys/winsys.h>

#include <cstdint>

HOLMVERA_API int16_t WEP(int16_t nParameter);

namespace holmvera {

// All zero when the library is loaded.
struct HookState {
    HWND ghWndControl;                // receives both reports
    HMODULE ghDll2;                   // our own module, from the self-load
    HOOKPROC gfpProcHook2;            // MouseHook as the lookup found it; null: no hook
    HHOOK ghHookThis2;                // the newest hook installed
    int16_t giCM;                     // measuring: exactly 1 is on
    int16_t giCRight;                 // right-click mode, 1..4; anything else is off
    int16_t gbChoosenBefore;          // non-zero: picking suppressed
    int16_t giMeasureFlag;            // 1 once gix1, giy1 hold a sample
    int16_t gix1, giy1;               // previous sample, screen coordinates
    int16_t gix2, giy2;               // current sample
    int32_t glDiagonal;               // length of the last measured step
    const MOUSEHOOKSTRUCT* gmhsThisp; // the message being filtered, during that call only
};

extern HookState g;

void set_choose(int16_t b);

// The window system answers only the thread that owns it: GetDesktopWindow
// gives 0 on any other, and never on that one.  A call from another thread
// leaves the hook's state alone as well.  (MouseHook itself is left out: the
// system calls it on its own thread, once per mouse message.)
inline bool on_window_system_thread() {
    return GetDesktopWindow() != 0;
}

// Between procedure address types, by way of the one type that any function
// pointer converts to without a warning.
template <class To, class From> To proc_cast(From* function) {
    return reinterpret_cast<To>(reinterpret_cast<void (*)()>(function));
}

} // namespace holmvera
