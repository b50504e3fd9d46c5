// The exports the demo host takes from each library, found by name with
// GetProcAddress after LoadLibrary, as the legacy host found them.
#pragma once

#include <holmvera.h>
#include <winsys/winsys.h>

namespace demo {

struct Krovetal {
    HINSTANCE module = 0;
    HGLOBAL (*new_par)() = nullptr;
    int16_t (*init_par)(HGLOBAL, WORD, WORD, WORD, HGLOBAL) = nullptr;
    int16_t (*delete_par)(HGLOBAL) = nullptr;
    HGLOBAL (*new_child)() = nullptr;
    WORD(*init_child)
    (HGLOBAL, WORD, WORD, WORD, HBITMAP, HBITMAP, int16_t, int16_t, int16_t, int16_t,
     HGLOBAL) = nullptr;
    int16_t (*delete_child)(HGLOBAL) = nullptr;
    int16_t (*add_child)(HGLOBAL, HGLOBAL) = nullptr;
    void (*set_enable)(HGLOBAL, WORD, WORD) = nullptr;
    void (*init_variables)() = nullptr;
    void (*browse)(HWND, HGLOBAL) = nullptr;
    int16_t (*manage_message)(HWND, UINT, WPARAM, LPARAM, HGLOBAL) = nullptr;
    void (*multiple_window)(const HWND*) = nullptr;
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
