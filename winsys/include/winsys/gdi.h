/* Graphics: bitmaps, brushes, device contexts and block transfers.
 * Pixels are 32-bit, 0x00RRGGBB in memory; COLORREF values are 0x00BBGGRR. */
#ifndef WINSYS_GDI_H
#define WINSYS_GDI_H

#include <winsys/types.h>

/* planes must be 1 and bits_per_pixel 32 or 1; bits may be null for a black
 * bitmap.  32 bits: width * height pixels, rows top down.  1 bit: rows of
 * whole 16-bit words, bit 7 of a byte the left pixel, 1 white.  At most
 * 16,777,216 pixels; 0 on failure. */
WINSYS_API HBITMAP CreateBitmap(int16_t width, int16_t height, UINT planes, UINT bits_per_pixel,
                                const void* bits);
WINSYS_API HBRUSH CreateSolidBrush(COLORREF color);
WINSYS_API HGDIOBJ GetStockObject(int16_t index);
WINSYS_API BOOL
DeleteObject(HGDIOBJ object); /* FALSE while selected; TRUE, a no-op, for a stock brush or pen */
/* Bitmaps only: a BITMAP (bmBits null) or its first size bytes; buffer null: the size needed. */
WINSYS_API int16_t GetObject(HGDIOBJ object, int16_t size,
                             LPVOID buffer); /* bytes written, 0 on failure */
WINSYS_API LONG GetBitmapBits(HBITMAP bitmap, LONG bytes, LPVOID buffer);
WINSYS_API LONG SetBitmapBits(HBITMAP bitmap, DWORD bytes, const void* buffer);

/* GetDC gives a context on the client area, clipped to it.  hwnd 0: the whole
 * screen, drawing over every window and reading what the screen shows (as
 * CreateDC("DISPLAY", ...)); GetDesktopWindow(): the desktop window's own. */
WINSYS_API HDC GetDC(HWND hwnd);
WINSYS_API int16_t ReleaseDC(HWND hwnd, HDC dc); /* 1 when released; same hwnd as GetDC */
/* A memory context starts with a shared 1x1 black monochrome bitmap selected,
 * which cannot be drawn on.  A bitmap is selected into one memory context at a time. */
WINSYS_API HDC CreateCompatibleDC(HDC dc);
WINSYS_API BOOL DeleteDC(HDC dc);
WINSYS_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object); /* previous object, 0 on failure */

/* Any raster operation (its table in bits 16-23: pattern 0xF0, source 0xCC,
 * destination 0xAA), the pattern the selected brush's colour; clipped to
 * destination and source.  Monochrome to colour: 0 bits the destination's text
 * colour, 1 bits its background; colour to monochrome: the source's background
 * colour 1, all else 0. */
WINSYS_API BOOL BitBlt(HDC dest, int16_t x, int16_t y, int16_t width, int16_t height, HDC source,
                       int16_t src_x, int16_t src_y, DWORD rop);
WINSYS_API COLORREF GetPixel(HDC dc, int16_t x, int16_t y); /* 0xFFFFFFFF outside the clip */
WINSYS_API COLORREF SetPixel(HDC dc, int16_t x, int16_t y,
                             COLORREF color); /* the color, or 0xFFFFFFFF */
WINSYS_API int16_t FillRect(HDC dc, const RECT* rect, HBRUSH brush);

/* Text in the selected font (the system font by default: code page 1252,
 * every character in an 8x16 cell). */
typedef struct TEXTMETRIC {
    int16_t tmHeight;
    int16_t tmAscent;
    int16_t tmDescent;
    int16_t tmInternalLeading;
    int16_t tmExternalLeading;
    int16_t tmAveCharWidth;
    int16_t tmMaxCharWidth;
    int16_t tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int16_t tmOverhang;
    int16_t tmDigitizedAspectX;
    int16_t tmDigitizedAspectY;
} TEXTMETRIC;

#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define OEM_CHARSET 255
/* tmPitchAndFamily: the family in the high four bits; the low bit set means variable pitch. */
#define TMPF_FIXED_PITCH 0x01
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

/* Text alignment: one of each group; TA_UPDATECP draws from the current
 * position and moves it past the text. */
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
/* ExtTextOut's options. */
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

/* Reads count bytes of text in the selected font, placed by the alignment
 * (by default the first cell's top left at (x, y)). */
WINSYS_API BOOL TextOut(HDC dc, int16_t x, int16_t y, LPCSTR text, int16_t count);
/* TextOut with a rectangle filled with the background colour (ETO_OPAQUE) or
 * clipping the text (ETO_CLIPPED), and dx, when not null, each character's
 * advance in pixels. */
WINSYS_API BOOL ExtTextOut(HDC dc, int16_t x, int16_t y, UINT options, const RECT* rect,
                           LPCSTR text, UINT count, const int* dx);
WINSYS_API UINT SetTextAlign(HDC dc, UINT align); /* the previous alignment */
WINSYS_API UINT GetTextAlign(HDC dc);
/* Pixels added after every character, in drawing and in extents; the previous. */
WINSYS_API int16_t SetTextCharacterExtra(HDC dc, int16_t extra);
WINSYS_API int16_t GetTextCharacterExtra(HDC dc);
/* The selected font's face name, at most count - 1 characters and a NUL; the
 * characters copied. */
WINSYS_API int16_t GetTextFace(HDC dc, int16_t count, LPSTR face);
WINSYS_API COLORREF SetTextColor(HDC dc, COLORREF color);
WINSYS_API COLORREF GetTextColor(HDC dc);
WINSYS_API COLORREF SetBkColor(HDC dc, COLORREF color);
WINSYS_API COLORREF GetBkColor(HDC dc);
WINSYS_API int16_t SetBkMode(HDC dc, int16_t mode); /* OPAQUE (the default) or TRANSPARENT */
WINSYS_API int16_t GetBkMode(HDC dc);               /* 0 for a bad context */
WINSYS_API BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
/* The width of count characters in the low word, the height in the high one; 0 on failure. */
WINSYS_API DWORD GetTextExtent(HDC dc, LPCSTR text, int16_t count);

#endif
