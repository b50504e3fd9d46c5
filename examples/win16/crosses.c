/* Five by five cells ruled with lines: a click marks a cell with an X, a
 * second click takes the X away.  The marks are bits of one DWORD, cell
 * number row * SIDE + column. */
#include <windows.h>

#define SIDE  5
#define CELLS (SIDE * SIDE)

typedef struct
     {
     int   cxCell, cyCell ;         /* a cell's size, from the client area */
     DWORD dwMarks ;                /* bit n set: cell n has its X */
     } BOARD ;

static BOARD board ;

long FAR PASCAL _export BoardWndProc (HWND, UINT, UINT, LONG) ;

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     static char szBoardClass [] = "XBoard" ;
     WNDCLASS    cls ;
     HWND        hwnd ;
     MSG         msg ;

     if (!hPrevInstance)
          {
          cls.style         = CS_HREDRAW | CS_VREDRAW ;
          cls.lpfnWndProc   = BoardWndProc ;
          cls.cbClsExtra    = 0 ;
          cls.cbWndExtra    = 0 ;
          cls.hInstance     = hInstance ;
          cls.hIcon         = NULL ;
          cls.hCursor       = LoadCursor (NULL, IDC_ARROW) ;
          cls.hbrBackground = GetStockObject (WHITE_BRUSH) ;
          cls.lpszMenuName  = NULL ;
          cls.lpszClassName = szBoardClass ;
          if (!RegisterClass (&cls))
               return 1 ;
          }

     hwnd = CreateWindow (szBoardClass, "Crossed cells", WS_OVERLAPPEDWINDOW,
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

static void Stroke (HDC hdc, int x0, int y0, int x1, int y1)
     {
     MoveTo (hdc, x0, y0) ;
     LineTo (hdc, x1, y1) ;
     }

/* The cell under a client point, or -1 off the board (or before the
   first WM_SIZE, while the cells have no size). */
static int HitCell (int x, int y)
     {
     int nCol, nRow ;

     if (board.cxCell <= 0 || board.cyCell <= 0 || x < 0 || y < 0)
          return -1 ;
     nCol = x / board.cxCell ;
     nRow = y / board.cyCell ;
     if (nCol >= SIDE || nRow >= SIDE)
          return -1 ;
     return nRow * SIDE + nCol ;
     }

static void GetCellRect (int nCell, RECT FAR *prc)
     {
     int xLeft = (nCell % SIDE) * board.cxCell ;
     int yTop  = (nCell / SIDE) * board.cyCell ;

     SetRect (prc, xLeft, yTop, xLeft + board.cxCell, yTop + board.cyCell) ;
     }

/* The rules end one pixel past the last line, so that LineTo, which
   stops short of its end, still draws the far corner. */
static void RuleBoard (HDC hdc)
     {
     int xEnd = SIDE * board.cxCell + 1 ;
     int yEnd = SIDE * board.cyCell + 1 ;
     int i ;

     for (i = 0 ; i <= SIDE ; i++)
          {
          Stroke (hdc, i * board.cxCell, 0, i * board.cxCell, yEnd) ;
          Stroke (hdc, 0, i * board.cyCell, xEnd, i * board.cyCell) ;
          }
     }

static void MarkCell (HDC hdc, int nCell)
     {
     RECT rc ;

     GetCellRect (nCell, &rc) ;
     Stroke (hdc, rc.left, rc.top,    rc.right, rc.bottom) ;
     Stroke (hdc, rc.left, rc.bottom, rc.right, rc.top) ;
     }

long FAR PASCAL _export BoardWndProc (HWND hwnd, UINT message, UINT wParam,
                                      LONG lParam)
     {
     PAINTSTRUCT ps ;
     RECT        rc ;
     int         nCell ;

     switch (message)
          {
          case WM_SIZE:
               board.cxCell = LOWORD (lParam) / SIDE ;
               board.cyCell = HIWORD (lParam) / SIDE ;
               return 0 ;

          case WM_LBUTTONDOWN:
               nCell = HitCell ((short) LOWORD (lParam), (short) HIWORD (lParam)) ;
               if (nCell < 0)
                    {
                    MessageBeep (0) ;
                    return 0 ;
                    }
               board.dwMarks ^= 1UL << nCell ;
               GetCellRect (nCell, &rc) ;
               InvalidateRect (hwnd, &rc, TRUE) ;
               return 0 ;

          case WM_PAINT:
               BeginPaint (hwnd, &ps) ;
               RuleBoard (ps.hdc) ;
               for (nCell = 0 ; nCell < CELLS ; nCell++)
                    if (board.dwMarks & (1UL << nCell))
                         MarkCell (ps.hdc, nCell) ;
               EndPaint (hwnd, &ps) ;
               return 0 ;

          case WM_DESTROY:
               PostQuitMessage (0) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }
