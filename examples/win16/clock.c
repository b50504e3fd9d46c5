/* A clock face that stays round: in MM_ISOTROPIC a logical square 2000 units
 * wide, its origin at the client area's centre and y upwards, fits the
 * smaller side of the window whatever its shape.  The clock shows the time
 * given on the command line as H:MM (0 to 23 hours), else the time it was
 * started at. */
/* Before <windows.h>, which makes NULL the 0 that handles take. */
#include <time.h>
#include <windows.h>

#define DIAL_RADIUS 900

typedef struct
     {
     int nHour, nMinute ;
     } CLOCKTIME ;

/* A hand's outline, in hundredths of its length along it and of its
   half-width across it: a point at the tip, broadest at the hub, a short
   blunt tail behind. */
typedef struct
     {
     int nAlong, nAcross ;
     } OUTLINE ;

static const OUTLINE aoHand [] =
     { { 100, 0 }, { 0, 100 }, { -12, 50 }, { -12, -50 }, { 0, -100 } } ;

#define HAND_POINTS ((int) (sizeof aoHand / sizeof aoHand [0]))

static CLOCKTIME shown ;

long FAR PASCAL _export DialWndProc (HWND, UINT, UINT, LONG) ;

static BOOL ReadTime (LPSTR lpsz, CLOCKTIME *pct)
     {
     int nHour, nMinute ;

     if (sscanf (lpsz, "%d:%d", &nHour, &nMinute) != 2 ||
         nHour < 0 || nHour > 23 || nMinute < 0 || nMinute > 59)
          return FALSE ;
     pct->nHour   = nHour ;
     pct->nMinute = nMinute ;
     return TRUE ;
     }

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     static char szDialClass [] = "RoundDial" ;
     WNDCLASS    cls ;
     HWND        hwnd ;
     MSG         msg ;
     time_t      tNow ;
     struct tm  *ptm ;

     if (!ReadTime (lpszCmdLine, &shown))
          {
          time (&tNow) ;
          ptm = localtime (&tNow) ;
          shown.nHour   = ptm->tm_hour ;
          shown.nMinute = ptm->tm_min ;
          }

     if (!hPrevInstance)
          {
          cls.style         = CS_HREDRAW | CS_VREDRAW ;
          cls.lpfnWndProc   = DialWndProc ;
          cls.cbClsExtra    = 0 ;
          cls.cbWndExtra    = 0 ;
          cls.hInstance     = hInstance ;
          cls.hIcon         = NULL ;
          cls.hCursor       = LoadCursor (NULL, IDC_ARROW) ;
          cls.hbrBackground = GetStockObject (WHITE_BRUSH) ;
          cls.lpszMenuName  = NULL ;
          cls.lpszClassName = szDialClass ;
          if (!RegisterClass (&cls))
               return 1 ;
          }

     hwnd = CreateWindow (szDialClass, "Isotropic clock", WS_OVERLAPPEDWINDOW,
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

/* Thousandths of the sine of n sixtieths of a turn (6 degrees each), from
   a quarter turn's table: no floating point is needed. */
static int Sine (int n)
     {
     static const int anQuarter [16] =
          { 0, 105, 208, 309, 407, 500, 588, 669, 743, 809, 866, 914, 951, 978, 995, 1000 } ;

     n = (n % 60 + 60) % 60 ;
     if (n <= 15)
          return anQuarter [n] ;
     if (n <= 30)
          return anQuarter [30 - n] ;
     if (n <= 45)
          return -anQuarter [n - 30] ;
     return -anQuarter [60 - n] ;
     }

static int Cosine (int n)
     {
     return Sine (n + 15) ;
     }

/* The point nAlong units out from the centre towards n sixtieths past
   twelve, moved nAcross units to the right of that line (clockwise). */
static POINT DialPoint (int n, long nAlong, long nAcross)
     {
     POINT pt ;

     pt.x = (int) ((nAlong * Sine (n) + nAcross * Cosine (n)) / 1000) ;
     pt.y = (int) ((nAlong * Cosine (n) - nAcross * Sine (n)) / 1000) ;
     return pt ;
     }

static void ScaleToClient (HDC hdc, HWND hwnd)
     {
     RECT rc ;

     GetClientRect (hwnd, &rc) ;
     SetMapMode (hdc, MM_ISOTROPIC) ;
     SetWindowExt (hdc, 2 * 1000, 2 * 1000) ;
     SetViewportExt (hdc, rc.right, -rc.bottom) ;
     SetViewportOrg (hdc, rc.right / 2, rc.bottom / 2) ;
     }

static void Blob (HDC hdc, POINT pt, int nRadius, BOOL fRound)
     {
     if (fRound)
          Ellipse (hdc, pt.x - nRadius, pt.y - nRadius, pt.x + nRadius, pt.y + nRadius) ;
     else
          Rectangle (hdc, pt.x - nRadius, pt.y - nRadius, pt.x + nRadius, pt.y + nRadius) ;
     }

/* Round marks for the hours, small squares for the minutes between. */
static void DrawDial (HDC hdc)
     {
     int n ;

     SelectObject (hdc, GetStockObject (BLACK_BRUSH)) ;
     for (n = 0 ; n < 60 ; n++)
          Blob (hdc, DialPoint (n, DIAL_RADIUS, 0), n % 5 ? 8 : 24, n % 5 == 0) ;
     }

static void DrawHand (HDC hdc, int n, int nLength, int nHalfWidth)
     {
     POINT apt [HAND_POINTS] ;
     int   i ;

     for (i = 0 ; i < HAND_POINTS ; i++)
          apt [i] = DialPoint (n, (long) aoHand [i].nAlong * nLength / 100,
                               (long) aoHand [i].nAcross * nHalfWidth / 100) ;
     Polygon (hdc, apt, HAND_POINTS) ;
     }

static void DrawTime (HDC hdc, const CLOCKTIME *pct)
     {
     POINT ptHub ;

     SelectObject (hdc, GetStockObject (GRAY_BRUSH)) ;
     DrawHand (hdc, pct->nHour % 12 * 5 + pct->nMinute / 12, 520, 70) ;
     DrawHand (hdc, pct->nMinute, 820, 45) ;
     SelectObject (hdc, GetStockObject (BLACK_BRUSH)) ;
     ptHub.x = ptHub.y = 0 ;
     Blob (hdc, ptHub, 30, TRUE) ;
     }

long FAR PASCAL _export DialWndProc (HWND hwnd, UINT message, UINT wParam,
                                     LONG lParam)
     {
     PAINTSTRUCT ps ;

     switch (message)
          {
          case WM_PAINT:
               BeginPaint (hwnd, &ps) ;
               ScaleToClient (ps.hdc, hwnd) ;
               DrawDial (ps.hdc) ;
               DrawTime (ps.hdc, &shown) ;
               EndPaint (hwnd, &ps) ;
               return 0 ;

          case WM_DESTROY:
               PostQuitMessage (0) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }
