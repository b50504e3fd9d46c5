// The module descriptor: what winsys learns of the library when its shared
// object is loaded, whether a host linked it or LoadLibrary opened it.
#include "state.h"

#include <winsys/module.h>

namespace krovetal {
namespace {

// Through void (*)(), the generic function pointer that casts without warning.
template <class F> FARPROC proc(F* f) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

#define KROVETAL_ENTRY(name) {KROVETAL_ORD_##name, #name, proc(&name)},
const WinsysExport kExports[] = {KROVETAL_EXPORTS(KROVETAL_ENTRY)};
#undef KROVETAL_ENTRY

// The state starts at 0 on every load, also when a host that linked the
// library keeps it mapped after its usage dropped to 0.
int16_t lib_main(HINSTANCE /*instance*/, WORD /*data_segment*/, WORD /*heap_size*/,
                 LPSTR /*cmd_line*/) {
    lib = LibraryState{};
    return 1;
}

const WinsysModuleDescriptor kDescriptor = {
    "KROVETAL", KROVETAL_FILE_NAME, kExports, sizeof kExports / sizeof kExports[0], lib_main, WEP,
};

__attribute__((constructor)) void register_module() {
    winsys_register_module(&kDescriptor);
}
__attribute__((destructor)) void unregister_module() {
    winsys_unregister_module(&kDescriptor);
}

} // namespace
} // namespace krovetal

KROVETAL_EXPORT int16_t WEP(int16_t /*parameter*/) {
    return 1;
}
