/* A page of block transfers in the style of a program of the old 16-bit
 * system: a monochrome bitmap shown in colour, a colour picture turned
 * monochrome and back, and a cell for each named raster operation.  Each cell
 * starts as 0xAAAAAA and takes a source of 0xCCCCCC through a brush of
 * 0xF0F0F0, so that every byte of its pixels reads as the operation's table. */
#include <windows.h>

long FAR PASCAL _export BlitsProc (HWND, UINT, UINT, LONG) ;

char szClass [] = "BlitPage" ;

static struct { DWORD rop ; char *name ; } rops [] = {
     { SRCCOPY, "SRCCOPY" },       { SRCPAINT, "SRCPAINT" },
     { SRCAND, "SRCAND" },         { SRCINVERT, "SRCINVERT" },
     { SRCERASE, "SRCERASE" },     { NOTSRCCOPY, "NOTSRCCOPY" },
     { NOTSRCERASE, "NOTSRCERASE" }, { MERGECOPY, "MERGECOPY" },
     { MERGEPAINT, "MERGEPAINT" }, { PATCOPY, "PATCOPY" },
     { PATPAINT, "PATPAINT" },     { PATINVERT, "PATINVERT" },
     { DSTINVERT, "DSTINVERT" },   { BLACKNESS, "BLACKNESS" },
     { WHITENESS, "WHITENESS" } } ;

/* An 8 x 8 arrow, one bit a pixel, rows of one 16-bit word. */
static BYTE bArrow [16] = { 0x00, 0, 0x10, 0, 0x30, 0, 0x7E, 0,
                            0x7E, 0, 0x30, 0, 0x10, 0, 0x00, 0 } ;

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     WNDCLASS wc ;
     HWND     hwnd ;
     MSG      msg ;

     if (!hPrevInstance)
          {
          wc.style         = CS_HREDRAW | CS_VREDRAW ;
          wc.lpfnWndProc   = BlitsProc ;
          wc.cbClsExtra    = 0 ;
          wc.cbWndExtra    = 0 ;
          wc.hInstance     = hInstance ;
          wc.hIcon         = NULL ;
          wc.hCursor       = NULL ;
          wc.hbrBackground = GetStockObject (WHITE_BRUSH) ;
          wc.lpszMenuName  = NULL ;
          wc.lpszClassName = szClass ;
          if (!RegisterClass (&wc))
               return 1 ;
          }

     hwnd = CreateWindow (szClass, "Block transfers", WS_OVERLAPPEDWINDOW,
                          10, 10, 600, 440, NULL, NULL, hInstance, NULL) ;
     if (hwnd == NULL)
          return 1 ;
     ShowWindow (hwnd, nCmdShow) ;
     UpdateWindow (hwnd) ;

     while (GetMessage (&msg, NULL, 0, 0))
          {
          TranslateMessage (&msg) ;
          DispatchMessage (&msg) ;
          }
     return msg.wParam ;
     }

static void Fill (HDC hdc, int x, int y, int cx, int cy, COLORREF cr)
     {
     RECT   rect ;
     HBRUSH hbr = CreateSolidBrush (cr) ;

     SetRect (&rect, x, y, x + cx, y + cy) ;
     FillRect (hdc, &rect, hbr) ;
     DeleteObject (hbr) ;
     }

static void Monochrome (HDC hdc)
     {
     HBITMAP hbmMono, hbmColour, hbmBack ;
     HDC     hdcMono, hdcColour ;

     /* The arrow in colour: 0 bits take the text colour, 1 bits the background. */
     hbmMono = CreateBitmap (8, 8, 1, 1, bArrow) ;
     hdcMono = CreateCompatibleDC (hdc) ;
     SelectObject (hdcMono, hbmMono) ;
     SetTextColor (hdc, RGB (0, 0, 160)) ;
     SetBkColor (hdc, RGB (255, 255, 160)) ;
     StretchBlt (hdc, 8, 8, 64, 64, hdcMono, 0, 0, 8, 8, SRCCOPY) ;

     /* A colour picture to monochrome: its background colour becomes white. */
     hbmColour = CreateCompatibleBitmap (hdc, 64, 64) ;
     hdcColour = CreateCompatibleDC (hdc) ;
     SelectObject (hdcColour, hbmColour) ;
     Fill (hdcColour, 0, 0, 64, 64, RGB (0, 128, 0)) ;
     Fill (hdcColour, 16, 16, 32, 32, RGB (200, 0, 0)) ;
     BitBlt (hdc, 88, 8, 64, 64, hdcColour, 0, 0, SRCCOPY) ;
     hbmBack = CreateBitmap (64, 64, 1, 1, NULL) ;
     SelectObject (hdcMono, hbmBack) ;
     SetBkColor (hdcColour, RGB (0, 128, 0)) ;
     BitBlt (hdcMono, 0, 0, 64, 64, hdcColour, 0, 0, SRCCOPY) ;
     /* ... and back to colour, black and white again. */
     SetTextColor (hdc, RGB (0, 0, 0)) ;
     SetBkColor (hdc, RGB (255, 255, 255)) ;
     BitBlt (hdc, 168, 8, 64, 64, hdcMono, 0, 0, SRCCOPY) ;

     DeleteDC (hdcMono) ;
     DeleteDC (hdcColour) ;
     DeleteObject (hbmMono) ;
     DeleteObject (hbmBack) ;
     DeleteObject (hbmColour) ;
     }

static void Operations (HDC hdc)
     {
     HBITMAP hbmSource ;
     HDC     hdcSource ;
     HBRUSH  hbr, hbrOld ;
     int     i, x, y ;

     hbmSource = CreateCompatibleBitmap (hdc, 40, 24) ;
     hdcSource = CreateCompatibleDC (hdc) ;
     SelectObject (hdcSource, hbmSource) ;
     Fill (hdcSource, 0, 0, 40, 24, RGB (0xCC, 0xCC, 0xCC)) ;
     hbr = CreateSolidBrush (RGB (0xF0, 0xF0, 0xF0)) ;
     hbrOld = SelectObject (hdc, hbr) ;
     SetBkMode (hdc, TRANSPARENT) ;
     for (i = 0 ; i < sizeof rops / sizeof rops [0] ; i++)
          {
          x = 8 + (i % 5) * 112 ;
          y = 96 + (i / 5) * 80 ;
          Fill (hdc, x, y, 40, 24, RGB (0xAA, 0xAA, 0xAA)) ;
          BitBlt (hdc, x, y, 40, 24, hdcSource, 0, 0, rops [i].rop) ;
          TextOut (hdc, x, y + 28, rops [i].name, strlen (rops [i].name)) ;
          }
     SelectObject (hdc, hbrOld) ;
     DeleteObject (hbr) ;
     DeleteDC (hdcSource) ;
     DeleteObject (hbmSource) ;
     }

long FAR PASCAL _export BlitsProc (HWND hwnd, UINT message, UINT wParam,
                                   LONG lParam)
     {
     HDC         hdc ;
     PAINTSTRUCT ps ;

     switch (message)
          {
          case WM_PAINT:
               hdc = BeginPaint (hwnd, &ps) ;
               Monochrome (hdc) ;
               Operations (hdc) ;
               EndPaint (hwnd, &ps) ;
               return 0 ;

          case WM_DESTROY:
               PostQuitMessage (0) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }
