/* Everything a host needs of the window system.
 *
 * The window system belongs to one thread: the one that last called wsim_reset
 * (or wsim_reset_numbered) or, before any reset, made the first call.  A call
 * from another thread answers that call's failure value (what a bad handle
 * gives: 0, FALSE, null; GlobalFree the handle) and changes nothing; the first
 * such call of the process is reported on standard error.  A library's
 * registration (winsys_register_module, winsys_unregister_module) may come from any thread.
 *
 * WINSYS_TRACE=msg,hook,input,capture (any of them, or all) writes one line per
 * event on standard error; see docs/api.md. */
#ifndef WINSYS_WINSYS_H
#define WINSYS_WINSYS_H

#include <winsys/classic.h>
#include <winsys/display.h>
#include <winsys/gdi.h>
#include <winsys/kernel.h>
#include <winsys/types.h>
#include <winsys/user.h>
#include <winsys/version.h>

#endif
