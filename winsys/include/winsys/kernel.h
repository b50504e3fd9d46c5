/* Kernel services: movable global memory and modules. */
#ifndef WINSYS_KERNEL_H
#define WINSYS_KERNEL_H

#include <winsys/types.h>

/* Global memory.  A handle names a movable block; GlobalLock gives its address
 * and counts the lock, GlobalUnlock undoes one lock.  Handle 0, a freed handle,
 * one never issued and a handle of another kind (a window, a bitmap) fail alike. */
WINSYS_API HGLOBAL GlobalAlloc(UINT flags, DWORD bytes); /* 0 on failure */
WINSYS_API LPVOID GlobalLock(HGLOBAL mem);               /* null on failure */
WINSYS_API BOOL GlobalUnlock(HGLOBAL mem);               /* nonzero while still locked */
WINSYS_API HGLOBAL GlobalFree(HGLOBAL mem);              /* 0 when freed, else mem */
WINSYS_API UINT GlobalFlags(HGLOBAL mem);                /* lock count in GMEM_LOCKCOUNT */
WINSYS_API DWORD GlobalSize(HGLOBAL mem);                /* 0 for an invalid handle */

/* Modules.  LoadLibrary finds a loaded module by file name ("KROVETAL.DLL"),
 * case-insensitively, and raises its usage; otherwise it loads the matching
 * shared object beside libwinsys.so or on the loader's path: the runtime file
 * of the ABI (libkrovetal.so.0), else the plain name (libkrovetal.so).
 * Returns 0 on failure. */
WINSYS_API HINSTANCE LoadLibrary(LPCSTR file_name);
WINSYS_API void FreeLibrary(HINSTANCE module);
WINSYS_API int16_t GetModuleUsage(HINSTANCE module); /* 0 for an invalid handle */
WINSYS_API HMODULE GetModuleHandle(LPCSTR name);     /* module or file name */
WINSYS_API int16_t GetModuleFileName(HINSTANCE module, LPSTR buffer, int16_t size);
/* name is an export name (any case) or, when its value is at most 0xFFFF, an ordinal. */
WINSYS_API FARPROC GetProcAddress(HMODULE module, LPCSTR name);
WINSYS_API FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
WINSYS_API void FreeProcInstance(FARPROC proc);

#endif
