// HOLMVERA: the hook state, installation and removal of the system-wide mouse
// hook, its settings, and the module descriptor.  The filter is filter.cpp.
//
// Installation loads the library by its own file name, so that the module
// holding MouseHook stays loaded from installation to removal even when the
// host lets go of it, and installs the export the lookup finds.
#include "hook_state.h"

#include <winsys/module.h>

#include <new>
#include <vector>

namespace holmvera {

HookState g{};

namespace {

// What one installation took and its removal gives back.  The shared state
// keeps only the newest hook handle; this stack lets each removal undo exactly
// its own installation, newest first, and lets a removal without one do
// nothing at all.  It grows as far as memory allows; an installation for which
// it cannot grow ends as a failed self-load (no reference, no hook) and is
// only counted, so that its removal, which comes first, gives nothing back.
struct Installation {
    HMODULE module; // the self-load's reference; 0 when the self-load failed
    HOOKPROC proc;  // what the lookup found; null: no hook was installed
    HHOOK hook;
};
std::vector<Installation> installations;
int untracked_count = 0; // installations without room on the stack, not yet removed

// Room for one more entry, so that recording an installation cannot fail
// once it holds a reference.
bool make_room() {
    if (untracked_count > 0) return false; // removals run newest first
    try {
        installations.reserve(installations.size() + 1);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void install(HWND control) {
    g.giMeasureFlag = 0;
    g.giCM = 0;
    g.giCRight = 0;
    set_choose(0);
    g.ghWndControl = control;

    const bool recorded = make_room();
    g.ghDll2 = recorded ? LoadLibrary(HOLMVERA_FILE_NAME) : 0;
    // A failed self-load took no reference, so it must install no hook that
    // could outlive the module.
    g.gfpProcHook2 =
        g.ghDll2 ? proc_cast<HOOKPROC>(GetProcAddress(g.ghDll2, "MouseHook")) : nullptr;
    if (g.gfpProcHook2) g.ghHookThis2 = SetWindowsHookEx(WH_MOUSE, g.gfpProcHook2, g.ghDll2, 0);
    if (recorded)
        installations.push_back({g.ghDll2, g.gfpProcHook2, g.gfpProcHook2 ? g.ghHookThis2 : 0});
    else
        ++untracked_count;
}

void uninstall() {
    if (untracked_count > 0) {
        --untracked_count;
        return;
    }
    if (installations.empty()) return;
    const Installation undo = installations.back();
    installations.pop_back();
    if (undo.proc) {
        UnhookWindowsHookEx(undo.hook);
        FreeProcInstance(proc_cast<FARPROC>(undo.proc));
    }
    // Last: this may be the reference that keeps the library loaded.
    if (undo.module) FreeLibrary(undo.module);
}

// A host that keeps the object mapped (it linked the library) and loads it
// again after its usage reached 0 gets the state of a fresh load too; the
// installations of before went with their hooks.
int16_t lib_main(HINSTANCE, WORD, WORD, LPSTR) {
    g = HookState{};
    std::vector<Installation>().swap(installations); // its memory too
    untracked_count = 0;
    return 1;
}

} // namespace

void set_choose(int16_t b) {
    g.gbChoosenBefore = b;
}

} // namespace holmvera

using namespace holmvera;

int16_t WEP(int16_t) {
    return 1;
}

void INSTALLMOUSEHOOK(HWND hWnd) {
    if (on_window_system_thread()) install(hWnd);
}

void UNINSTALLMOUSEHOOK(void) {
    if (on_window_system_thread()) uninstall();
}

// lDistance is accepted and ignored; the modes are not validated.
void SETHOOKVARIABLES(int16_t iCRight, int16_t iCMeasure, LONG) {
    if (!on_window_system_thread()) return;
    g.giCRight = iCRight;
    g.giCM = iCMeasure;
}

void SETCHOOSE(int16_t b) {
    if (on_window_system_thread()) set_choose(b);
}

namespace {

#define HOLMVERA_ENTRY(NAME, Name) {HOLMVERA_ORD_##NAME, #NAME, proc_cast<FARPROC>(NAME)},
const WinsysExport kExports[] = {HOLMVERA_EXPORTS(HOLMVERA_ENTRY)};
#undef HOLMVERA_ENTRY

const WinsysModuleDescriptor kModule = {
    "HOLMVERA", HOLMVERA_FILE_NAME, kExports, sizeof kExports / sizeof kExports[0], lib_main, WEP,
};

struct Registration {
    Registration() { winsys_register_module(&kModule); }
    ~Registration() { winsys_unregister_module(&kModule); }
} registration;

} // namespace
