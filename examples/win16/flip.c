/* A window whose colour flips between red and blue on a one-second timer; it
 * says so in a message box when no timer is left, and prints the tick count
 * when it set the timer and at each flip. */
#include <windows.h>

#define ID_FLIP 1

long FAR PASCAL _export FlipProc (HWND, UINT, UINT, LONG) ;

char szClass [] = "FlipClass" ;
int  nFlips = 0 ;

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     WNDCLASS wc ;
     HWND     hwnd ;
     MSG      msg ;

     if (!hPrevInstance)
          {
          memset (&wc, 0, sizeof wc) ;
          wc.style         = CS_HREDRAW | CS_VREDRAW ;
          wc.lpfnWndProc   = FlipProc ;
          wc.hInstance     = hInstance ;
          /* No class brush: WM_PAINT covers the whole client area itself, and an erase before it
             would only flicker. */
          wc.hbrBackground = NULL ;
          wc.lpszClassName = szClass ;
          if (!RegisterClass (&wc))
               return 1 ;
          }

     hwnd = CreateWindow (szClass, "Flipping colours", WS_OVERLAPPEDWINDOW,
                          40, 30, 300, 200, NULL, NULL, hInstance, NULL) ;
     if (hwnd == NULL)
          return 1 ;

     /* The timer is asked for before the window is shown, so a failure ends the program without
        the window having appeared. SetTimer returns 0 when it can give none. */
     if (!SetTimer (hwnd, ID_FLIP, 1000, NULL))
          {
          MessageBox (hwnd, "No timer is left for the flipping colours.",
                      "Flipping colours", MB_ICONEXCLAMATION | MB_OK) ;
          printf ("no timer\n") ;
          fflush (stdout) ;
          DestroyWindow (hwnd) ;
          /* Exit code 2 sets a missing timer apart from the 1 of a failed class or window. */
          return 2 ;
          }

     /* The starting point for the times printed at each flip; the first should come about 1000 ms
        later. WM_TIMER waits until the queue has nothing else, so a flip can be late. */
     printf ("timer set at %lu\n", (unsigned long) GetTickCount ()) ;
     fflush (stdout) ;
     ShowWindow (hwnd, nCmdShow) ;
     UpdateWindow (hwnd) ;

     while (GetMessage (&msg, NULL, 0, 0))
          {
          TranslateMessage (&msg) ;
          DispatchMessage (&msg) ;
          }
     return msg.wParam ;
     }

long FAR PASCAL _export FlipProc (HWND hwnd, UINT message, UINT wParam,
                                  LONG lParam)
     {
     HDC         hdc ;
     HBRUSH      hBrush ;
     PAINTSTRUCT ps ;
     RECT        rect ;

     switch (message)
          {
          case WM_TIMER:
               /* The count is the only state behind the colour. It changes here and not in
                  WM_PAINT, so uncovering or resizing the window repaints the same colour. */
               nFlips++ ;
               printf ("flip %d at %lu\n", nFlips, (unsigned long) GetTickCount ()) ;
               fflush (stdout) ;
               InvalidateRect (hwnd, NULL, FALSE) ;
               return 0 ;

          case WM_PAINT:
               hdc = BeginPaint (hwnd, &ps) ;
               GetClientRect (hwnd, &rect) ;
               /* Even counts give red, odd ones blue: red at the start (0), blue after the first
                  flip, red again after the second. */
               hBrush = CreateSolidBrush (nFlips % 2 ? RGB (0, 0, 255)
                                                     : RGB (255, 0, 0)) ;
               FillRect (hdc, &rect, hBrush) ;
               /* A brush is made for every paint, so each must be deleted or the GDI heap would
                  slowly fill. FillRect takes the handle directly, so it is not selected in the DC
                  at this point. */
               DeleteObject (hBrush) ;
               EndPaint (hwnd, &ps) ;
               return 0 ;

          case WM_DESTROY:
               /* The timer is given back while the window handle is still valid. */
               KillTimer (hwnd, ID_FLIP) ;
               PostQuitMessage (0) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }
