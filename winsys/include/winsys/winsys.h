/* Everything a host needs of the window system. */
#ifndef WINSYS_WINSYS_H
#define WINSYS_WINSYS_H

#include <winsys/display.h>
#include <winsys/gdi.h>
#include <winsys/kernel.h>
#include <winsys/types.h>
#include <winsys/user.h>

#endif
