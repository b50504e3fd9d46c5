/* Graphics: bitmaps, brushes, device contexts and block transfers.
 * Pixels are 32-bit, 0x00RRGGBB in memory; COLORREF values are 0x00BBGGRR. */
#ifndef WINSYS_GDI_H
#define WINSYS_GDI_H

#include <winsys/types.h>

/* planes must be 1 and bits_per_pixel 32; bits (width * height pixels, rows top
 * down) may be null for a black bitmap.  0 on failure. */
WSAPI HBITMAP CreateBitmap(int16_t width, int16_t height, UINT planes, UINT bits_per_pixel,
                           const void* bits);
WSAPI HBRUSH CreateSolidBrush(COLORREF color);
WSAPI HGDIOBJ GetStockObject(int16_t index);
WSAPI BOOL DeleteObject(HGDIOBJ object); /* FALSE while selected or stock */
/* Bitmaps only: a BITMAP (bmBits null) or its first size bytes; buffer null: the size needed. */
WSAPI int16_t GetObject(HGDIOBJ object, int16_t size,
                        LPVOID buffer); /* bytes written, 0 on failure */
WSAPI LONG GetBitmapBits(HBITMAP bitmap, LONG bytes, LPVOID buffer);
WSAPI LONG SetBitmapBits(HBITMAP bitmap, DWORD bytes, const void* buffer);

/* GetDC gives a context on the client area, clipped to it; hwnd 0 means the desktop. */
WSAPI HDC GetDC(HWND hwnd);
WSAPI int16_t ReleaseDC(HWND hwnd, HDC dc); /* 1 when released; same hwnd as GetDC */
/* A memory context starts with a shared 1x1 black bitmap selected, which cannot be
 * drawn on.  A bitmap is selected into one memory context at a time. */
WSAPI HDC CreateCompatibleDC(HDC dc);
WSAPI BOOL DeleteDC(HDC dc);
WSAPI HGDIOBJ SelectObject(HDC dc, HGDIOBJ object); /* previous object, 0 on failure */

/* SRCCOPY, DSTINVERT, BLACKNESS, WHITENESS; clipped to destination and source. */
WSAPI BOOL BitBlt(HDC dest, int16_t x, int16_t y, int16_t width, int16_t height, HDC source,
                  int16_t src_x, int16_t src_y, DWORD rop);
WSAPI COLORREF GetPixel(HDC dc, int16_t x, int16_t y); /* 0xFFFFFFFF outside the clip */
WSAPI COLORREF SetPixel(HDC dc, int16_t x, int16_t y,
                        COLORREF color); /* the color, or 0xFFFFFFFF */
WSAPI int16_t FillRect(HDC dc, const RECT* rect, HBRUSH brush);

/* Text in the built-in 8x8 fixed font. */
WSAPI BOOL TextOut(HDC dc, int16_t x, int16_t y, LPCSTR text, int16_t count);
WSAPI COLORREF SetTextColor(HDC dc, COLORREF color);
WSAPI COLORREF SetBkColor(HDC dc, COLORREF color);
WSAPI int16_t SetBkMode(HDC dc, int16_t mode);

#endif
