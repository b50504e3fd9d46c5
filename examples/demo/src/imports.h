// The two libraries as the demo host holds them: loaded by file name with
// LoadLibrary and every export found by name with GetProcAddress, as the
// legacy host found them, into the import tables of the libraries' headers.
#pragma once

#include <holmvera.h>
#include <krovetal.h>
#include <winsys/winsys.h>

namespace demo {

struct Krovetal : KrovetalImports {
    HINSTANCE module = 0;
};
struct Holmvera : HolmveraImports {
    HINSTANCE module = 0;
};

// Load the library and find every export; false (and nothing held) on failure.
bool load_krovetal(Krovetal& lib);
bool load_holmvera(Holmvera& lib);
void unload(Krovetal& lib);
void unload(Holmvera& lib);

} // namespace demo
