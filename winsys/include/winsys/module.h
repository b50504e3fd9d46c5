/* The module descriptor a library hands to winsys when its shared object is
 * loaded (from a constructor), whether the host linked it or LoadLibrary
 * opened it.  Hosts do not need this header. */
#ifndef WINSYS_MODULE_H
#define WINSYS_MODULE_H

#include <winsys/types.h>

typedef struct WsExport {
    WORD ordinal;
    const char* name; /* upper case, as in the export table */
    FARPROC address;
} WsExport;

typedef struct WsModuleDescriptor {
    const char* module_name; /* "KROVETAL" */
    const char* file_name;   /* "KROVETAL.DLL" */
    const WsExport* exports;
    WORD export_count;
    /* Load entry: instance, data segment, heap size, command line; 0 refuses the load. */
    int16_t (*lib_main)(HINSTANCE instance, WORD data_segment, WORD heap_size, LPSTR cmd_line);
    /* Exit entry, run when the usage count reaches 0. */
    int16_t (*wep)(int16_t parameter);
} WsModuleDescriptor;

/* The descriptor must outlive the registration (a static object). */
WSAPI void WsRegisterModule(const WsModuleDescriptor* descriptor);
WSAPI void WsUnregisterModule(const WsModuleDescriptor* descriptor);

#endif
