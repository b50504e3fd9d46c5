// Placeholders until the gdi part is written; every entry fails safely.
#include "internal.h"

namespace ws {
bool brush_color(HBRUSH, uint32_t*) { return false; }
void gdi_reset() {}
void gdi_counters(WsimCounters&) {}
void draw_text(Surface&, int, int, const char*, size_t, uint32_t) {}
}

HBITMAP CreateBitmap(int16_t /*width*/, int16_t /*height*/, UINT /*planes*/, UINT /*bits_per_pixel*/, const void* /*bits*/) { return 0; }
HBRUSH CreateSolidBrush(COLORREF /*color*/) { return 0; }
HGDIOBJ GetStockObject(int16_t /*index*/) { return 0; }
BOOL DeleteObject(HGDIOBJ /*object*/) { return 0; }
int16_t GetObject(HGDIOBJ /*object*/, int16_t /*size*/, LPVOID /*buffer*/) { return 0; }
LONG GetBitmapBits(HBITMAP /*bitmap*/, LONG /*bytes*/, LPVOID /*buffer*/) { return 0; }
LONG SetBitmapBits(HBITMAP /*bitmap*/, DWORD /*bytes*/, const void* /*buffer*/) { return 0; }
HDC GetDC(HWND /*hwnd*/) { return 0; }
int16_t ReleaseDC(HWND /*hwnd*/, HDC /*dc*/) { return 0; }
HDC CreateCompatibleDC(HDC /*dc*/) { return 0; }
BOOL DeleteDC(HDC /*dc*/) { return 0; }
HGDIOBJ SelectObject(HDC /*dc*/, HGDIOBJ /*object*/) { return 0; }
BOOL BitBlt(HDC /*dest*/, int16_t /*x*/, int16_t /*y*/, int16_t /*width*/, int16_t /*height*/, HDC /*source*/, int16_t /*src_x*/, int16_t /*src_y*/, DWORD /*rop*/) { return 0; }
COLORREF GetPixel(HDC /*dc*/, int16_t /*x*/, int16_t /*y*/) { return 0; }
COLORREF SetPixel(HDC /*dc*/, int16_t /*x*/, int16_t /*y*/, COLORREF /*color*/) { return 0; }
int16_t FillRect(HDC /*dc*/, const RECT* /*rect*/, HBRUSH /*brush*/) { return 0; }
BOOL TextOut(HDC /*dc*/, int16_t /*x*/, int16_t /*y*/, LPCSTR /*text*/, int16_t /*count*/) { return 0; }
COLORREF SetTextColor(HDC /*dc*/, COLORREF /*color*/) { return 0; }
COLORREF SetBkColor(HDC /*dc*/, COLORREF /*color*/) { return 0; }
int16_t SetBkMode(HDC /*dc*/, int16_t /*mode*/) { return 0; }
WsimImage wsim_capture_screen(void) { return WsimImage{}; }
WsimImage wsim_capture_window(HWND /*hwnd*/) { return WsimImage{}; }
void wsim_free_image(WsimImage* /*image*/) {}
uint32_t wsim_client_pixel(HWND /*hwnd*/, int16_t /*x*/, int16_t /*y*/) { return 0; }
uint32_t wsim_screen_pixel(int16_t /*x*/, int16_t /*y*/) { return 0; }
void wsim_set_dc_limit(int /*contexts*/) {}
