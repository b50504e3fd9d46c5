// Placeholder until the PNG part is written.
#include <winsys/png.h>
BOOL wsim_save_screenshot(const char*, HWND) { return FALSE; }
BOOL wsim_save_image(const char*, const WsimImage*) { return FALSE; }
WsimImage wsim_load_image(const char*) { return WsimImage{}; }
