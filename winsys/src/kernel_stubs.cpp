// Placeholders until the kernel part is written; every entry fails safely.
#include "internal.h"

namespace ws {
bool module_valid(HMODULE) {
    return false;
}
void modules_collect() {}
void module_counters(WsimCounters&) {}
} // namespace ws

HINSTANCE LoadLibrary(LPCSTR /*file_name*/) {
    return 0;
}
void FreeLibrary(HINSTANCE /*module*/) {}
int16_t GetModuleUsage(HINSTANCE /*module*/) {
    return 0;
}
HMODULE GetModuleHandle(LPCSTR /*name*/) {
    return 0;
}
int16_t GetModuleFileName(HINSTANCE /*module*/, LPSTR /*buffer*/, int16_t /*size*/) {
    return 0;
}
FARPROC GetProcAddress(HMODULE /*module*/, LPCSTR /*name*/) {
    return 0;
}
FARPROC MakeProcInstance(FARPROC /*proc*/, HINSTANCE /*instance*/) {
    return 0;
}
void FreeProcInstance(FARPROC /*proc*/) {}
void WsRegisterModule(const WsModuleDescriptor* /*descriptor*/) {}
void WsUnregisterModule(const WsModuleDescriptor* /*descriptor*/) {}
