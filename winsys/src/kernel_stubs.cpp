// Placeholders until the kernel part is written; every entry fails safely.
#include "internal.h"

namespace ws {
void memory_reset() {}
void memory_counters(WsimCounters&) {}
bool module_valid(HMODULE) { return false; }
void modules_collect() {}
void module_counters(WsimCounters&) {}
}

HGLOBAL GlobalAlloc(UINT /*flags*/, DWORD /*bytes*/) { return 0; }
LPVOID GlobalLock(HGLOBAL /*mem*/) { return 0; }
BOOL GlobalUnlock(HGLOBAL /*mem*/) { return 0; }
HGLOBAL GlobalFree(HGLOBAL /*mem*/) { return 0; }
UINT GlobalFlags(HGLOBAL /*mem*/) { return 0; }
DWORD GlobalSize(HGLOBAL /*mem*/) { return 0; }
HINSTANCE LoadLibrary(LPCSTR /*file_name*/) { return 0; }
void FreeLibrary(HINSTANCE /*module*/) {}
int16_t GetModuleUsage(HINSTANCE /*module*/) { return 0; }
HMODULE GetModuleHandle(LPCSTR /*name*/) { return 0; }
int16_t GetModuleFileName(HINSTANCE /*module*/, LPSTR /*buffer*/, int16_t /*size*/) { return 0; }
FARPROC GetProcAddress(HMODULE /*module*/, LPCSTR /*name*/) { return 0; }
FARPROC MakeProcInstance(FARPROC /*proc*/, HINSTANCE /*instance*/) { return 0; }
void FreeProcInstance(FARPROC /*proc*/) {}
void WsRegisterModule(const WsModuleDescriptor* /*descriptor*/) {}
void WsUnregisterModule(const WsModuleDescriptor* /*descriptor*/) {}
void wsim_set_handle_limit(int /*limit*/) {}
void wsim_set_memory_budget(DWORD /*bytes*/) {}
void wsim_set_relocating(BOOL /*on*/) {}
