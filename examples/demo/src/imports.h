// The exports the demo host takes from each library, found by name with
// GetProcAddress after LoadLibrary, as the legacy host found them; their types
// come from the libraries' headers (decltype names no symbol, so nothing links).
#pragma once

#include <holmvera.h>
#include <krovetal.h>
#include <winsys/winsys.h>

namespace demo {

struct Krovetal {
    HINSTANCE module = 0;
    decltype(&QZNEWPAR) new_par = nullptr;
    decltype(&QZINITPAR) init_par = nullptr;
    decltype(&QZDELETEPAR) delete_par = nullptr;
    decltype(&QZNEWCHILD) new_child = nullptr;
    decltype(&QZINITCHILD) init_child = nullptr;
    decltype(&QZDELETECHILD) delete_child = nullptr;
    decltype(&QZADDCHILD) add_child = nullptr;
    decltype(&QZSETCHILDENABLEDISABLE) set_enable = nullptr;
    decltype(&QZBUTTONINITVARIABELS) init_variables = nullptr;
    decltype(&QZBROWSEBUTTONS) browse = nullptr;
    decltype(&QZBUTTONMANAGEMESSAGE) manage_message = nullptr;
    decltype(&QZBUTTONMULTIPLEWINDOW) multiple_window = nullptr;
};

struct Holmvera {
    HINSTANCE module = 0;
    HOLMVERA_INSTALLMOUSEHOOK_PROC install = nullptr;
    HOLMVERA_UNINSTALLMOUSEHOOK_PROC uninstall = nullptr;
    HOLMVERA_SETHOOKVARIABLES_PROC set_variables = nullptr;
    HOLMVERA_SETCHOOSE_PROC set_choose = nullptr;
    HOLMVERA_FETCHTOPPARENT_PROC fetch_top_parent = nullptr;
};

// Load the library and find every export; false (and nothing held) on failure.
bool load_krovetal(Krovetal& lib);
bool load_holmvera(Holmvera& lib);
void unload(Krovetal& lib);
void unload(Holmvera& lib);

} // namespace demo
