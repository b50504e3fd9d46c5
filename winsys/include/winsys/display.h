/* Choosing the display driver: where the desktop shows and where real input
 * comes from.  The same host code runs on every driver.
 *
 *   headless  built in: no display, virtual time (wsim_time), GetMessage never
 *             waits.  Tests and scripted runs.
 *   sdl       the whole desktop in one window of its own (libwinsys_driver_sdl.so)
 *   NAME      libwinsys_driver_NAME.so, from libwinsys's private folder (see
 *             <winsys/driver.h>) or the loader's path
 *
 * Under any driver but headless, time is the monotonic clock, GetMessage waits
 * for the next message, changed pixels are presented when the queue runs dry
 * (and every 16 ms during uninterrupted input), and closing the display posts
 * WM_QUIT.  A host that never calls winsys_use_driver gets the driver named by
 * the environment variable WINSYS_DRIVER, or headless when it is unset or
 * empty; if that driver cannot be opened, the first window-system call that
 * needs the desktop prints why on standard error and exits with status 1. */
#ifndef WINSYS_DISPLAY_H
#define WINSYS_DISPLAY_H

#include <winsys/types.h>

/* Closes the driver in use and opens `name` (null: the default described
 * above) with a fresh desktop: the driver's screen, or for a driver that shows
 * the desktop in a window of its own, the current desktop size.  Naming the
 * driver already in use changes nothing.  TRUE when it opened; FALSE when the
 * name is unknown or its library or display is missing, and then
 * winsys_driver_error tells why and headless is in use. */
WINSYS_API BOOL winsys_use_driver(LPCSTR name);
/* The name of the driver in use. */
WINSYS_API LPCSTR winsys_driver_name(void);
/* Why the last winsys_use_driver failed, naming the driver; "" after success. */
WINSYS_API LPCSTR winsys_driver_error(void);
/* Another application's window, mirrored by a driver that shows a real desktop
 * (x11): the driver's own name for it, an X window id; 0 for any other handle.
 * Such a window answers IsWindow, IsWindowVisible, GetWindowText,
 * GetClassName, GetWindowRect, GetParent and the hit tests; MoveWindow and
 * SetWindowPos move the real window; every other call fails as for no window. */
WINSYS_API uint64_t winsys_foreign_id(HWND hwnd);
/* Input events received and not yet retrieved: those the driver still holds
 * (a host slower than its input, on x11) and those queued in the window
 * system.  What a host that stops now leaves unmeasured. */
WINSYS_API DWORD winsys_input_pending(void);
/* Why the display of the driver in use went away (its server died), as the
 * driver said it; null while it is there, and under headless.  The loss
 * posts WM_QUIT with code 1; the windows live on, shown nowhere. */
WINSYS_API LPCSTR winsys_display_lost(void);
/* Any thread, also a thread that takes signals: makes the owning thread's
 * wait for input (GetMessage, WaitMessage) return at once, or the next one,
 * so that it runs its idle handler.  Nothing under headless, which never
 * waits. */
WINSYS_API void winsys_wake(void);

#endif
