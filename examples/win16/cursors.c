/* The cursor a program of the old 16-bit system chooses: a cross over the
 * client area (the class cursor), the hourglass while a right click fills the
 * cells one by one (a message is let through between cells), and the
 * pointer held inside the window while the left button is down.  It prints
 * what it does, one line each. */
#include <windows.h>

#define CELLS 8

long FAR PASCAL _export CursorProc (HWND, UINT, UINT, LONG) ;

char szClass [] = "CursorDemo" ;

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     WNDCLASS wc ;
     HWND     hwnd ;
     MSG      msg ;

     if (!hPrevInstance)
          {
          wc.style         = 0 ;
          wc.lpfnWndProc   = CursorProc ;
          wc.cbClsExtra    = 0 ;
          wc.cbWndExtra    = 0 ;
          wc.hInstance     = hInstance ;
          wc.hIcon         = LoadIcon (NULL, IDI_APPLICATION) ;
          wc.hCursor       = LoadCursor (NULL, IDC_CROSS) ;
          wc.hbrBackground = GetStockObject (WHITE_BRUSH) ;
          wc.lpszMenuName  = NULL ;
          wc.lpszClassName = szClass ;
          if (!RegisterClass (&wc))
               return 1 ;
          }

     hwnd = CreateWindow (szClass, "Cross and hourglass",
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

/* Fills the cells left to right, letting a message through between them,
 * with the hourglass showing all along. */
static BOOL bBusy ;

void FillCells (HWND hwnd)
     {
     HCURSOR hOld ;
     HBRUSH  hBrush ;
     HDC     hdc ;
     RECT    rect, cell ;
     MSG     msg ;
     int     i ;

     bBusy = TRUE ;
     hOld = SetCursor (LoadCursor (NULL, IDC_WAIT)) ;
     ShowCursor (TRUE) ;
     hBrush = CreateSolidBrush (RGB (0, 0, 128)) ;
     GetClientRect (hwnd, &rect) ;
     for (i = 0 ; i < CELLS ; i++)
          {
          SetRect (&cell, rect.right * i / CELLS + 2, 2,
                   rect.right * (i + 1) / CELLS - 2, rect.bottom - 2) ;
          hdc = GetDC (hwnd) ;
          FillRect (hdc, &cell, hBrush) ;
          ReleaseDC (hwnd, hdc) ;
          if (PeekMessage (&msg, NULL, 0, 0, PM_REMOVE))
               {
               if (msg.message == WM_QUIT)
                    {
                    PostQuitMessage (msg.wParam) ;
                    break ;
                    }
               TranslateMessage (&msg) ;
               DispatchMessage (&msg) ;
               }
          }
     DeleteObject (hBrush) ;
     ShowCursor (FALSE) ;
     SetCursor (hOld) ;
     bBusy = FALSE ;
     printf ("filled %d cells\n", CELLS) ;
     fflush (stdout) ;
     }

long FAR PASCAL _export CursorProc (HWND hwnd, UINT message, UINT wParam,
                                    LONG lParam)
     {
     RECT  rect ;
     POINT pt ;

     switch (message)
          {
          case WM_SETCURSOR:
               /* Busy: the hourglass wherever the pointer is in the window. */
               if (bBusy)
                    {
                    SetCursor (LoadCursor (NULL, IDC_WAIT)) ;
                    return TRUE ;
                    }
               break ;

          case WM_LBUTTONDOWN:
               SetCapture (hwnd) ;
               GetWindowRect (hwnd, &rect) ;
               ClipCursor (&rect) ;
               printf ("held inside (%d, %d)-(%d, %d)\n",
                       rect.left, rect.top, rect.right, rect.bottom) ;
               fflush (stdout) ;
               return 0 ;

          case WM_LBUTTONUP:
               GetCursorPos (&pt) ;
               ClipCursor (NULL) ;
               ReleaseCapture () ;
               printf ("released at (%d, %d), free again\n", pt.x, pt.y) ;
               fflush (stdout) ;
               return 0 ;

          case WM_RBUTTONDOWN:
               if (!bBusy)
                    FillCells (hwnd) ;
               return 0 ;

          case WM_DESTROY:
               PostQuitMessage (0) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }
