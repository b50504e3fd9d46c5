/* A clock face drawn in MM_ISOTROPIC, in the style of a program of the old
 * 16-bit system: the logical square of 2000 units about the client area's
 * centre stays round whatever the window's shape.  It shows the time given
 * on the command line as HH:MM, or the time it started. */
#include <windows.h>
#include <time.h>

long FAR PASCAL _export ClockProc (HWND, UINT, UINT, LONG) ;

char szClass [] = "Clock" ;
int  nHour, nMinute ;

/* sin (6 degrees * n) * 1000, so no floating point is needed. */
static int nSin [60] = {
        0,  105,  208,  309,  407,  500,  588,  669,  743,  809,
      866,  914,  951,  978,  995, 1000,  995,  978,  951,  914,
      866,  809,  743,  669,  588,  500,  407,  309,  208,  105,
        0, -105, -208, -309, -407, -500, -588, -669, -743, -809,
     -866, -914, -951, -978, -995,-1000, -995, -978, -951, -914,
     -866, -809, -743, -669, -588, -500, -407, -309, -208, -105 } ;

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     WNDCLASS   wc ;
     HWND       hwnd ;
     MSG        msg ;
     time_t     lTime ;
     struct tm *t ;

     if (sscanf (lpszCmdLine, "%d:%d", &nHour, &nMinute) != 2)
          {
          time (&lTime) ;
          t = localtime (&lTime) ;
          nHour   = t->tm_hour ;
          nMinute = t->tm_min ;
          }

     if (!hPrevInstance)
          {
          wc.style         = CS_HREDRAW | CS_VREDRAW ;
          wc.lpfnWndProc   = ClockProc ;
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

     hwnd = CreateWindow (szClass, "Isotropic clock",
                          WS_OVERLAPPEDWINDOW,
                          40, 30, 400, 300,
                          NULL, NULL, hInstance, NULL) ;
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

void SetIsotropic (HDC hdc, int cxClient, int cyClient)
     {
     SetMapMode (hdc, MM_ISOTROPIC) ;
     SetWindowExt (hdc, 1000, 1000) ;
     SetViewportExt (hdc, cxClient / 2, -cyClient / 2) ;
     SetViewportOrg (hdc, cxClient / 2, cyClient / 2) ;
     }

/* Turns the points about the origin by n sixtieths of a turn, clockwise. */
void RotatePoint (POINT pt [], int iNum, int n)
     {
     int   i ;
     POINT ptTemp ;

     for (i = 0 ; i < iNum ; i++)
          {
          ptTemp.x = (int) (((long) pt [i].x * nSin [(n + 15) % 60] +
                             (long) pt [i].y * nSin [n % 60]) / 1000) ;
          ptTemp.y = (int) (((long) pt [i].y * nSin [(n + 15) % 60] -
                             (long) pt [i].x * nSin [n % 60]) / 1000) ;
          pt [i] = ptTemp ;
          }
     }

void DrawFace (HDC hdc)
     {
     int   n ;
     POINT pt [3] ;

     SelectObject (hdc, GetStockObject (BLACK_BRUSH)) ;
     for (n = 0 ; n < 60 ; n++)
          {
          pt [0].x = 0 ;
          pt [0].y = 900 ;
          RotatePoint (pt, 1, n) ;
          pt [2].x = pt [2].y = n % 5 ? 15 : 45 ;
          pt [0].x -= pt [2].x / 2 ;
          pt [0].y -= pt [2].y / 2 ;
          pt [1].x = pt [0].x + pt [2].x ;
          pt [1].y = pt [0].y + pt [2].y ;
          Ellipse (hdc, pt [0].x, pt [0].y, pt [1].x, pt [1].y) ;
          }
     }

void DrawHands (HDC hdc, int nHourHand, int nMinuteHand)
     {
     static POINT pt [2][5] = { {{0, -150}, {100, 0}, {0, 500}, {-100, 0}, {0, -150}},
                                {{0, -200}, { 50, 0}, {0, 800}, { -50, 0}, {0, -200}} } ;
     POINT        ptTemp [5] ;
     int          i, n [2] ;

     n [0] = (nHourHand * 5) % 60 + nMinuteHand / 12 ;
     n [1] = nMinuteHand ;
     SelectObject (hdc, GetStockObject (GRAY_BRUSH)) ;
     for (i = 0 ; i < 2 ; i++)
          {
          memcpy (ptTemp, pt [i], sizeof (ptTemp)) ;
          RotatePoint (ptTemp, 5, n [i]) ;
          Polygon (hdc, ptTemp, 5) ;
          }
     }

long FAR PASCAL _export ClockProc (HWND hwnd, UINT message, UINT wParam,
                                   LONG lParam)
     {
     static int  cxClient, cyClient ;
     HDC         hdc ;
     PAINTSTRUCT ps ;

     switch (message)
          {
          case WM_SIZE:
               cxClient = LOWORD (lParam) ;
               cyClient = HIWORD (lParam) ;
               return 0 ;

          case WM_PAINT:
               hdc = BeginPaint (hwnd, &ps) ;
               SetIsotropic (hdc, cxClient, cyClient) ;
               DrawFace (hdc) ;
               DrawHands (hdc, nHour, nMinute) ;
               EndPaint (hwnd, &ps) ;
               return 0 ;

          case WM_DESTROY:
               PostQuitMessage (0) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }
