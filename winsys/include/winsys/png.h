/* PNG screenshots (libwinsys_png, the only part of winsys that needs libpng). */
#ifndef WINSYS_PNG_H
#define WINSYS_PNG_H

#include <winsys/sim.h>

/* hwnd 0: the whole composed screen; otherwise that window, frame included.
 * Returns TRUE when the file was written. */
WSAPI BOOL wsim_save_screenshot(const char* path, HWND hwnd);
WSAPI BOOL wsim_save_image(const char* path, const WsimImage* image);
/* Reads an 8-bit RGB or RGBA PNG; width 0 on failure. */
WSAPI WsimImage wsim_load_image(const char* path);

#endif
