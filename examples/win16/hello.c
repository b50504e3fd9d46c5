/* A window that centres one line of text in its client area, in the style
 * of a program of the old 16-bit system. */
#include <windows.h>

/* Opens a single window and draws its text afresh on each WM_PAINT, keeping no state between
   messages. WinMain registers the class, creates the window and dispatches messages to HelloProc,
   whose WM_DESTROY case ends the loop. */
long FAR PASCAL _export HelloProc (HWND, UINT, UINT, LONG) ;

char szClass [] = "HelloClass" ;

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     WNDCLASS wc ;
     HWND     hwnd ;
     MSG      msg ;

     /* With an earlier 16-bit instance running, the class already exists and registration is
        skipped. */
     if (!hPrevInstance)
          {
          /* A change of width or height invalidates the whole client area; otherwise old text
             could stay behind off centre. */
          wc.style         = CS_HREDRAW | CS_VREDRAW ;
          wc.lpfnWndProc   = HelloProc ;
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

     hwnd = CreateWindow (szClass, "Hello, old world",
                          WS_OVERLAPPEDWINDOW,
                          40, 30, 400, 200,
                          NULL, NULL, hInstance, NULL) ;
     if (hwnd == NULL)
          return 1 ;

     ShowWindow (hwnd, nCmdShow) ;
     UpdateWindow (hwnd) ;

     /* GetMessage returns 0 for WM_QUIT, whose wParam is the value given to PostQuitMessage and
        becomes the exit code. */
     while (GetMessage (&msg, NULL, 0, 0))
          {
          TranslateMessage (&msg) ;
          DispatchMessage (&msg) ;
          }
     return msg.wParam ;
     }

long FAR PASCAL _export HelloProc (HWND hwnd, UINT message, UINT wParam,
                                   LONG lParam)
     {
     HDC         hdc ;
     PAINTSTRUCT ps ;
     RECT        rect ;

     switch (message)
          {
          case WM_PAINT:
               hdc = BeginPaint (hwnd, &ps) ;
               GetClientRect (hwnd, &rect) ;
               /* The length -1 means the string ends at its null. DT_VCENTER takes effect only
                  together with DT_SINGLELINE. */
               DrawText (hdc, "Centred in the window", -1, &rect,
                         DT_SINGLELINE | DT_CENTER | DT_VCENTER) ;
               EndPaint (hwnd, &ps) ;
               return 0 ;

          case WM_DESTROY:
               PostQuitMessage (0) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }
