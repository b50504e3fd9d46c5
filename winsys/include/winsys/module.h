/* The module descriptor a library hands to winsys when its shared object is
 * loaded (from a constructor), whether the host linked it or LoadLibrary
 * opened it.  Hosts do not need this header. */
#ifndef WINSYS_MODULE_H
#define WINSYS_MODULE_H

#include <winsys/types.h>

typedef struct WinsysExport {
    WORD ordinal;
    const char* name; /* upper case, as in the export table */
    FARPROC address;
} WinsysExport;

typedef struct WinsysModuleDescriptor {
    const char* module_name; /* "KROVETAL" */
    const char* file_name;   /* "KROVETAL.DLL" */
    const WinsysExport* exports;
    WORD export_count;
    /* Load entry: instance, data segment, heap size, command line; 0 refuses the load. */
    int16_t (*lib_main)(HINSTANCE instance, WORD data_segment, WORD heap_size, LPSTR cmd_line);
    /* Exit entry, run when the usage count reaches 0. */
    int16_t (*wep)(int16_t parameter);
} WinsysModuleDescriptor;

/* The descriptor must outlive the registration (a static object). */
WINSYS_API void winsys_register_module(const WinsysModuleDescriptor* descriptor);
WINSYS_API void winsys_unregister_module(const WinsysModuleDescriptor* descriptor);

/* Deprecated aliases: the names these had before, for code written against
 * them.  New code uses the names above; these go with the next major version. */
#define WsExport WinsysExport
#define WsModuleDescriptor WinsysModuleDescriptor
#define WsRegisterModule winsys_register_module
#define WsUnregisterModule winsys_unregister_module
/* End of the deprecated aliases. */

#endif
