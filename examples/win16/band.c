/* A rubber band: press the left button and drag, and an inverted frame
 * stretches from where the button went down (the anchor) to the mouse (the
 * far corner), with the cross for a cursor; let go, and that box is kept,
 * framed and hatched, until the next one. */
#include <windows.h>

typedef struct
     {
     BOOL  fStretching ;            /* the band is out */
     POINT ptAnchor ;               /* where the button went down */
     POINT ptFar ;                  /* the corner that follows the mouse */
     BOOL  fHaveBox ;
     RECT  rcBox ;                  /* the box kept by the last release */
     } BAND ;

static BAND band ;

long FAR PASCAL _export BandWndProc (HWND, UINT, UINT, LONG) ;

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     static char szBandClass [] = "StretchBand" ;
     WNDCLASS    cls ;
     HWND        hwnd ;
     MSG         msg ;

     if (!hPrevInstance)
          {
          cls.style         = CS_HREDRAW | CS_VREDRAW ;
          cls.lpfnWndProc   = BandWndProc ;
          cls.cbClsExtra    = 0 ;
          cls.cbWndExtra    = 0 ;
          cls.hInstance     = hInstance ;
          cls.hIcon         = NULL ;
          cls.hCursor       = LoadCursor (NULL, IDC_ARROW) ;
          cls.hbrBackground = GetStockObject (WHITE_BRUSH) ;
          cls.lpszMenuName  = NULL ;
          cls.lpszClassName = szBandClass ;
          if (!RegisterClass (&cls))
               return 1 ;
          }

     hwnd = CreateWindow (szBandClass, "Rubber band", WS_OVERLAPPEDWINDOW,
                          40, 30, 400, 300, NULL, NULL, hInstance, NULL) ;
     if (!hwnd)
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

static void PointFromLong (POINT FAR *ppt, LONG lParam)
     {
     ppt->x = (short) LOWORD (lParam) ;
     ppt->y = (short) HIWORD (lParam) ;
     }

/* The band inverts what lies under its frame, so drawing it a second time
   in the same place takes it away again. */
static void FlipBand (HDC hdc)
     {
     int    nOldRop ;
     HBRUSH hbrOld ;

     nOldRop = SetROP2 (hdc, R2_NOT) ;
     hbrOld  = SelectObject (hdc, GetStockObject (NULL_BRUSH)) ;
     Rectangle (hdc, band.ptAnchor.x, band.ptAnchor.y, band.ptFar.x, band.ptFar.y) ;
     SelectObject (hdc, hbrOld) ;
     SetROP2 (hdc, nOldRop) ;
     }

static void FlipBandNow (HWND hwnd)
     {
     HDC hdc = GetDC (hwnd) ;

     FlipBand (hdc) ;
     ReleaseDC (hwnd, hdc) ;
     }

static void KeepBox (void)
     {
     band.rcBox.left   = min (band.ptAnchor.x, band.ptFar.x) ;
     band.rcBox.right  = max (band.ptAnchor.x, band.ptFar.x) ;
     band.rcBox.top    = min (band.ptAnchor.y, band.ptFar.y) ;
     band.rcBox.bottom = max (band.ptAnchor.y, band.ptFar.y) ;
     band.fHaveBox = TRUE ;
     }

static void PaintBox (HDC hdc)
     {
     HBRUSH hbrHatch, hbrOld ;

     hbrHatch = CreateHatchBrush (HS_DIAGCROSS, RGB (0, 0, 255)) ;
     hbrOld   = SelectObject (hdc, hbrHatch) ;
     Rectangle (hdc, band.rcBox.left, band.rcBox.top, band.rcBox.right, band.rcBox.bottom) ;
     SelectObject (hdc, hbrOld) ;
     DeleteObject (hbrHatch) ;
     }

long FAR PASCAL _export BandWndProc (HWND hwnd, UINT message, UINT wParam,
                                     LONG lParam)
     {
     PAINTSTRUCT ps ;

     switch (message)
          {
          case WM_LBUTTONDOWN:
               PointFromLong (&band.ptAnchor, lParam) ;
               band.ptFar = band.ptAnchor ;
               band.fStretching = TRUE ;
               SetCapture (hwnd) ;
               SetCursor (LoadCursor (NULL, IDC_CROSS)) ;
               FlipBandNow (hwnd) ;
               return 0 ;

          case WM_MOUSEMOVE:
               if (band.fStretching)
                    {
                    FlipBandNow (hwnd) ;
                    PointFromLong (&band.ptFar, lParam) ;
                    FlipBandNow (hwnd) ;
                    }
               return 0 ;

          case WM_LBUTTONUP:
               if (band.fStretching)
                    {
                    FlipBandNow (hwnd) ;
                    PointFromLong (&band.ptFar, lParam) ;
                    band.fStretching = FALSE ;
                    ReleaseCapture () ;
                    SetCursor (LoadCursor (NULL, IDC_ARROW)) ;
                    KeepBox () ;
                    InvalidateRect (hwnd, NULL, TRUE) ;
                    }
               return 0 ;

          case WM_PAINT:
               BeginPaint (hwnd, &ps) ;
               if (band.fHaveBox)
                    PaintBox (ps.hdc) ;
               if (band.fStretching)
                    FlipBand (ps.hdc) ;
               EndPaint (hwnd, &ps) ;
               return 0 ;

          case WM_DESTROY:
               PostQuitMessage (0) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }
