#include "imports.h"

#include <cstdio>

namespace demo {
namespace {

template <class F> bool find(HINSTANCE module, const char* name, F& out) {
    // Through void (*)(): the one cast between function types the compiler accepts quietly.
    out = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    if (!out) std::fprintf(stderr, "demo_host: export %s not found\n", name);
    return out != nullptr;
}

HINSTANCE load(const char* file_name) {
    HINSTANCE module = LoadLibrary(file_name);
    if (!module) std::fprintf(stderr, "demo_host: cannot load %s\n", file_name);
    return module;
}

} // namespace

bool load_krovetal(Krovetal& lib) {
    lib = Krovetal{};
    lib.module = load(KROVETAL_FILE_NAME);
    if (!lib.module) return false;
    HINSTANCE m = lib.module;
    bool ok = find(m, "QZNEWPAR", lib.new_par) && find(m, "QZINITPAR", lib.init_par) &&
              find(m, "QZDELETEPAR", lib.delete_par) && find(m, "QZNEWCHILD", lib.new_child) &&
              find(m, "QZINITCHILD", lib.init_child) &&
              find(m, "QZDELETECHILD", lib.delete_child) && find(m, "QZADDCHILD", lib.add_child) &&
              find(m, "QZSETCHILDENABLEDISABLE", lib.set_enable) &&
              find(m, "QZBUTTONINITVARIABELS", lib.init_variables) &&
              find(m, "QZBROWSEBUTTONS", lib.browse) &&
              find(m, "QZBUTTONMANAGEMESSAGE", lib.manage_message) &&
              find(m, "QZBUTTONMULTIPLEWINDOW", lib.multiple_window);
    if (!ok) unload(lib);
    return ok;
}

bool load_holmvera(Holmvera& lib) {
    lib = Holmvera{};
    lib.module = load("HOLMVERA.DLL");
    if (!lib.module) return false;
    HINSTANCE m = lib.module;
    bool ok =
        find(m, "InstallMouseHook", lib.install) && find(m, "UninstallMouseHook", lib.uninstall) &&
        find(m, "SetHookVariables", lib.set_variables) && find(m, "SetChoose", lib.set_choose) &&
        find(m, "FetchTopParent", lib.fetch_top_parent);
    if (!ok) unload(lib);
    return ok;
}

void unload(Krovetal& lib) {
    if (lib.module) FreeLibrary(lib.module);
    lib = Krovetal{};
}

void unload(Holmvera& lib) {
    if (lib.module) FreeLibrary(lib.module);
    lib = Holmvera{};
}

} // namespace demo
