/* A screen magnifier in the style of a program of the old 16-bit system.
 * Press the left button in its window and drag: a box half the size of the
 * client area follows the pointer over the screen, other programs' windows
 * included, drawn by inverting the screen.  On release what the box covered
 * is copied and shown twice as large.  "magnify -target" also opens a small
 * window of coloured bars to look at (for a screen with nothing else on it). */
#include <windows.h>

long FAR PASCAL _export MagnifyProc (HWND, UINT, UINT, LONG) ;
long FAR PASCAL _export TargetProc (HWND, UINT, UINT, LONG) ;

char szClass [] = "Magnifier" ;
char szTarget [] = "MagnifierTarget" ;

#define ZOOM   2
#define EDGE   2

static HBITMAP hbmCopy ;          /* what the box last covered */
static int     cxCopy, cyCopy ;
static BOOL    fBand ;            /* the box is on the screen */
static RECT    rcBand ;

/* Inverts the four edges of the box on the screen: twice restores it. */
static void InvertBand (HDC hdcScreen, RECT *prc)
     {
     int cx = prc->right - prc->left, cy = prc->bottom - prc->top ;

     PatBlt (hdcScreen, prc->left, prc->top, cx, EDGE, DSTINVERT) ;
     PatBlt (hdcScreen, prc->left, prc->bottom - EDGE, cx, EDGE, DSTINVERT) ;
     PatBlt (hdcScreen, prc->left, prc->top + EDGE, EDGE, cy - 2 * EDGE, DSTINVERT) ;
     PatBlt (hdcScreen, prc->right - EDGE, prc->top + EDGE, EDGE, cy - 2 * EDGE,
             DSTINVERT) ;
     }

/* The box centred on a point of the client area, in screen coordinates. */
static void BandAt (HWND hwnd, LONG lParam, RECT *prc)
     {
     RECT  rect ;
     POINT pt ;

     GetClientRect (hwnd, &rect) ;
     pt.x = (short) LOWORD (lParam) ;
     pt.y = (short) HIWORD (lParam) ;
     ClientToScreen (hwnd, &pt) ;
     prc->left   = pt.x - rect.right / ZOOM / 2 ;
     prc->top    = pt.y - rect.bottom / ZOOM / 2 ;
     prc->right  = prc->left + rect.right / ZOOM ;
     prc->bottom = prc->top + rect.bottom / ZOOM ;
     }

static void MoveBand (HWND hwnd, LONG lParam)
     {
     HDC hdcScreen = GetDC (NULL) ;

     if (fBand)
          InvertBand (hdcScreen, &rcBand) ;
     BandAt (hwnd, lParam, &rcBand) ;
     InvertBand (hdcScreen, &rcBand) ;
     fBand = TRUE ;
     ReleaseDC (NULL, hdcScreen) ;
     }

/* Takes the band off the screen and copies what lies under it. */
static void TakeCopy (void)
     {
     HDC hdcScreen = GetDC (NULL) ;
     HDC hdcMem ;

     InvertBand (hdcScreen, &rcBand) ;
     fBand = FALSE ;
     cxCopy = rcBand.right - rcBand.left ;
     cyCopy = rcBand.bottom - rcBand.top ;
     if (hbmCopy)
          DeleteObject (hbmCopy) ;
     hbmCopy = CreateCompatibleBitmap (hdcScreen, cxCopy, cyCopy) ;
     hdcMem = CreateCompatibleDC (hdcScreen) ;
     SelectObject (hdcMem, hbmCopy) ;
     BitBlt (hdcMem, 0, 0, cxCopy, cyCopy, hdcScreen, rcBand.left, rcBand.top, SRCCOPY) ;
     DeleteDC (hdcMem) ;
     ReleaseDC (NULL, hdcScreen) ;
     printf ("magnified %d %d %d %d\n", rcBand.left, rcBand.top, cxCopy, cyCopy) ;
     fflush (stdout) ;
     }

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     WNDCLASS wc ;
     HWND     hwnd ;
     MSG      msg ;

     if (!hPrevInstance)
          {
          wc.style         = CS_HREDRAW | CS_VREDRAW ;
          wc.lpfnWndProc   = MagnifyProc ;
          wc.cbClsExtra    = 0 ;
          wc.cbWndExtra    = 0 ;
          wc.hInstance     = hInstance ;
          wc.hIcon         = NULL ;
          wc.hCursor       = NULL ;
          wc.hbrBackground = GetStockObject (GRAY_BRUSH) ;
          wc.lpszMenuName  = NULL ;
          wc.lpszClassName = szClass ;
          if (!RegisterClass (&wc))
               return 1 ;
          wc.lpfnWndProc   = TargetProc ;
          wc.hbrBackground = GetStockObject (WHITE_BRUSH) ;
          wc.lpszClassName = szTarget ;
          if (!RegisterClass (&wc))
               return 1 ;
          }

     hwnd = CreateWindow (szClass, "Magnifier", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                          20, 20, 258, 212, NULL, NULL, hInstance, NULL) ;
     if (hwnd == NULL)
          return 1 ;
     ShowWindow (hwnd, nCmdShow) ;
     UpdateWindow (hwnd) ;

     if (lpszCmdLine && strcmp (lpszCmdLine, "-target") == 0)
          {
          HWND hwndTarget = CreateWindow (szTarget, "Bars", WS_POPUP | WS_BORDER,
                                          360, 240, 130, 100, NULL, NULL, hInstance, NULL) ;
          ShowWindow (hwndTarget, SW_SHOWNORMAL) ;
          UpdateWindow (hwndTarget) ;
          }

     while (GetMessage (&msg, NULL, 0, 0))
          {
          TranslateMessage (&msg) ;
          DispatchMessage (&msg) ;
          }
     if (hbmCopy)
          DeleteObject (hbmCopy) ;
     return msg.wParam ;
     }

long FAR PASCAL _export MagnifyProc (HWND hwnd, UINT message, UINT wParam,
                                     LONG lParam)
     {
     HDC         hdc, hdcMem ;
     PAINTSTRUCT ps ;
     RECT        rect ;

     switch (message)
          {
          case WM_LBUTTONDOWN:
               SetCapture (hwnd) ;
               MoveBand (hwnd, lParam) ;
               return 0 ;

          case WM_MOUSEMOVE:
               if (fBand)
                    MoveBand (hwnd, lParam) ;
               return 0 ;

          case WM_LBUTTONUP:
               if (!fBand)
                    return 0 ;
               ReleaseCapture () ;
               TakeCopy () ;
               InvalidateRect (hwnd, NULL, FALSE) ;
               return 0 ;

          case WM_PAINT:
               hdc = BeginPaint (hwnd, &ps) ;
               if (hbmCopy)
                    {
                    GetClientRect (hwnd, &rect) ;
                    hdcMem = CreateCompatibleDC (hdc) ;
                    SelectObject (hdcMem, hbmCopy) ;
                    SetStretchBltMode (hdc, COLORONCOLOR) ;
                    StretchBlt (hdc, 0, 0, rect.right, rect.bottom,
                                hdcMem, 0, 0, cxCopy, cyCopy, SRCCOPY) ;
                    DeleteDC (hdcMem) ;
                    }
               EndPaint (hwnd, &ps) ;
               return 0 ;

          case WM_DESTROY:
               PostQuitMessage (0) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }

/* Four bars of colour and a black diagonal, something to magnify. */
long FAR PASCAL _export TargetProc (HWND hwnd, UINT message, UINT wParam,
                                    LONG lParam)
     {
     static COLORREF crBars [4] = { RGB (255, 0, 0), RGB (0, 160, 0),
                                    RGB (0, 0, 255), RGB (255, 200, 0) } ;
     HDC         hdc ;
     PAINTSTRUCT ps ;
     RECT        rect, bar ;
     HBRUSH      hbr ;
     int         i ;

     switch (message)
          {
          case WM_PAINT:
               hdc = BeginPaint (hwnd, &ps) ;
               GetClientRect (hwnd, &rect) ;
               for (i = 0 ; i < 4 ; i++)
                    {
                    SetRect (&bar, rect.right * i / 4, 0, rect.right * (i + 1) / 4,
                             rect.bottom) ;
                    hbr = CreateSolidBrush (crBars [i]) ;
                    FillRect (hdc, &bar, hbr) ;
                    DeleteObject (hbr) ;
                    }
               for (i = 0 ; i < rect.bottom && i < rect.right ; i++)
                    SetPixel (hdc, i, i, RGB (0, 0, 0)) ;
               EndPaint (hwnd, &ps) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }
