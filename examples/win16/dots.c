/* Connect the dots: hold the left button down and move, and every position
 * the mouse reports is left as a dot; let go, and each dot is joined to
 * every other.  Joining many dots takes a while, so the hourglass shows
 * meanwhile. */
#include <windows.h>

#define MOST_DOTS 1000

typedef struct
     {
     BOOL  fTracing ;               /* the button is down: dots are being laid */
     BOOL  fJoined ;                /* released: the dots are joined */
     int   nDots ;
     POINT aptDot [MOST_DOTS] ;
     } TRAIL ;

static TRAIL trail ;

long FAR PASCAL _export TrailWndProc (HWND, UINT, UINT, LONG) ;

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     static char szTrailClass [] = "DotTrail" ;
     WNDCLASS    cls ;
     HWND        hwnd ;
     MSG         msg ;

     if (!hPrevInstance)
          {
          cls.style         = CS_HREDRAW | CS_VREDRAW ;
          cls.lpfnWndProc   = TrailWndProc ;
          cls.cbClsExtra    = 0 ;
          cls.cbWndExtra    = 0 ;
          cls.hInstance     = hInstance ;
          cls.hIcon         = NULL ;
          cls.hCursor       = LoadCursor (NULL, IDC_ARROW) ;
          cls.hbrBackground = GetStockObject (WHITE_BRUSH) ;
          cls.lpszMenuName  = NULL ;
          cls.lpszClassName = szTrailClass ;
          if (!RegisterClass (&cls))
               return 1 ;
          }

     hwnd = CreateWindow (szTrailClass, "Connect the dots", WS_OVERLAPPEDWINDOW,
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

/* A fresh trail: the old dots and lines wiped at once, before any new dot
   is drawn over them. */
static void BeginTrail (HWND hwnd)
     {
     trail.nDots    = 0 ;
     trail.fJoined  = FALSE ;
     trail.fTracing = TRUE ;
     InvalidateRect (hwnd, NULL, TRUE) ;
     UpdateWindow (hwnd) ;
     SetCapture (hwnd) ;
     }

static void LayDot (HWND hwnd, LONG lParam)
     {
     POINT FAR *ppt ;
     HDC        hdc ;

     if (trail.nDots == MOST_DOTS)
          return ;
     ppt = &trail.aptDot [trail.nDots++] ;
     ppt->x = (short) LOWORD (lParam) ;
     ppt->y = (short) HIWORD (lParam) ;
     hdc = GetDC (hwnd) ;
     SetPixel (hdc, ppt->x, ppt->y, RGB (0, 0, 0)) ;
     ReleaseDC (hwnd, hdc) ;
     }

static void ShowDots (HDC hdc)
     {
     int i ;

     for (i = 0 ; i < trail.nDots ; i++)
          SetPixel (hdc, trail.aptDot [i].x, trail.aptDot [i].y, RGB (0, 0, 0)) ;
     }

/* Each dot in turn, joined back to all the dots laid before it. */
static void JoinDots (HDC hdc)
     {
     HCURSOR hcurWas ;
     int     nNew, nOld ;

     hcurWas = SetCursor (LoadCursor (NULL, IDC_WAIT)) ;
     ShowCursor (TRUE) ;
     for (nNew = 1 ; nNew < trail.nDots ; nNew++)
          for (nOld = 0 ; nOld < nNew ; nOld++)
               {
               MoveTo (hdc, trail.aptDot [nOld].x, trail.aptDot [nOld].y) ;
               LineTo (hdc, trail.aptDot [nNew].x, trail.aptDot [nNew].y) ;
               }
     ShowCursor (FALSE) ;
     SetCursor (hcurWas) ;
     }

long FAR PASCAL _export TrailWndProc (HWND hwnd, UINT message, UINT wParam,
                                      LONG lParam)
     {
     PAINTSTRUCT ps ;

     switch (message)
          {
          case WM_LBUTTONDOWN:
               BeginTrail (hwnd) ;
               return 0 ;

          case WM_MOUSEMOVE:
               if (trail.fTracing)
                    LayDot (hwnd, lParam) ;
               return 0 ;

          case WM_LBUTTONUP:
               if (trail.fTracing)
                    {
                    ReleaseCapture () ;
                    trail.fTracing = FALSE ;
                    trail.fJoined  = TRUE ;
                    /* The dots stay: the lines are drawn over them. */
                    InvalidateRect (hwnd, NULL, FALSE) ;
                    }
               return 0 ;

          case WM_PAINT:
               BeginPaint (hwnd, &ps) ;
               ShowDots (ps.hdc) ;
               if (trail.fJoined)
                    JoinDots (ps.hdc) ;
               EndPaint (hwnd, &ps) ;
               return 0 ;

          case WM_DESTROY:
               PostQuitMessage (0) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }
