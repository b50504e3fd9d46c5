/* The version of winsys and of the libraries built with it.  One major number
 * names the ABI of every library (libwinsys.so.MAJOR, libkrovetal.so.MAJOR,
 * ...); 0 while that ABI may still change.  The macros tell what a host was
 * compiled against, winsys_version what it runs on. */
#ifndef WINSYS_VERSION_H
#define WINSYS_VERSION_H

#include <winsys/types.h>

#define WINSYS_VERSION_MAJOR 0
#define WINSYS_VERSION_MINOR 1
#define WINSYS_VERSION_PATCH 0
#define WINSYS_VERSION_STRING "0.1.0"
/* Comparable as a number: WINSYS_VERSION >= WINSYS_VERSION_OF(0, 1, 0). */
#define WINSYS_VERSION_OF(major, minor, patch) ((major)*10000 + (minor)*100 + (patch))
#define WINSYS_VERSION                                                                             \
    WINSYS_VERSION_OF(WINSYS_VERSION_MAJOR, WINSYS_VERSION_MINOR, WINSYS_VERSION_PATCH)

/* The version of the libwinsys in use, "MAJOR.MINOR.PATCH". */
WINSYS_API LPCSTR winsys_version(void);

#endif
