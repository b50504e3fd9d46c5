/*
 * Loads the two libraries and fills their tables of exports through one shared template. A failed
 * load prints the reason and leaves the struct reset.
 */
#include "imports.h"

#include <cstdio>

namespace demo {
namespace {

// Loads file_name into lib with `import`, the header's finder of its exports.
template <class Lib, class Import> bool load(Lib& lib, const char* file_name, Import import) {
    lib = Lib{};
    lib.module = LoadLibrary(file_name);
    if (!lib.module) {
        std::fprintf(stderr, "demo_host: cannot load %s\n", file_name);
        return false;
    }
    // The finder returns the name of an export it could not find, or null when the table is
    // complete.
    if (const char* missing = import(lib.module, &lib)) {
        std::fprintf(stderr, "demo_host: export %s not found in %s\n", missing, file_name);
        unload(lib);
        return false;
    }
    return true;
}

} // namespace

bool load_krovetal(Krovetal& lib) {
    return load(lib, KROVETAL_FILE_NAME, KrovetalImport);
}

bool load_holmvera(Holmvera& lib) {
    return load(lib, HOLMVERA_FILE_NAME, HolmveraImport);
}

// Resetting the table leaves no pointers into the unloaded module and makes a second unload
// harmless.
void unload(Krovetal& lib) {
    if (lib.module) FreeLibrary(lib.module);
    lib = Krovetal{};
}

void unload(Holmvera& lib) {
    if (lib.module) FreeLibrary(lib.module);
    lib = Holmvera{};
}

} // namespace demo
