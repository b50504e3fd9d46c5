/* Connect the dots, in the style of a program of the old 16-bit system:
 * dragging with the left button leaves a dot at every position the mouse
 * reports; releasing it joins every dot to every other. */
#include <windows.h>

#define MAXPOINTS 1000

long FAR PASCAL _export DotsProc (HWND, UINT, UINT, LONG) ;

char szClass [] = "Dots" ;

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     WNDCLASS wc ;
     HWND     hwnd ;
     MSG      msg ;

     if (!hPrevInstance)
          {
          wc.style         = CS_HREDRAW | CS_VREDRAW ;
          wc.lpfnWndProc   = DotsProc ;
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

     hwnd = CreateWindow (szClass, "Connect the dots",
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

long FAR PASCAL _export DotsProc (HWND hwnd, UINT message, UINT wParam,
                                  LONG lParam)
     {
     static POINT points [MAXPOINTS] ;
     static int   iCount ;
     HDC          hdc ;
     PAINTSTRUCT  ps ;
     int          i, j ;

     switch (message)
          {
          case WM_LBUTTONDOWN:
               iCount = 0 ;
               InvalidateRect (hwnd, NULL, TRUE) ;
               UpdateWindow (hwnd) ;
               return 0 ;

          case WM_MOUSEMOVE:
               if (wParam & MK_LBUTTON && iCount < MAXPOINTS)
                    {
                    points [iCount].x = (short) LOWORD (lParam) ;
                    points [iCount].y = (short) HIWORD (lParam) ;
                    hdc = GetDC (hwnd) ;
                    SetPixel (hdc, points [iCount].x, points [iCount].y, 0L) ;
                    ReleaseDC (hwnd, hdc) ;
                    iCount++ ;
                    }
               return 0 ;

          case WM_LBUTTONUP:
               InvalidateRect (hwnd, NULL, FALSE) ;
               return 0 ;

          case WM_PAINT:
               hdc = BeginPaint (hwnd, &ps) ;

               /* The hourglass while the lines are drawn:
                  SetCursor (LoadCursor (NULL, IDC_WAIT)) ; ShowCursor (TRUE) ; */

               for (i = 0 ; i < iCount - 1 ; i++)
                    for (j = i + 1 ; j < iCount ; j++)
                         {
                         MoveTo (hdc, points [i].x, points [i].y) ;
                         LineTo (hdc, points [j].x, points [j].y) ;
                         }

               /* And the arrow back:
                  ShowCursor (FALSE) ; SetCursor (LoadCursor (NULL, IDC_ARROW)) ; */

               EndPaint (hwnd, &ps) ;
               return 0 ;

          case WM_DESTROY:
               PostQuitMessage (0) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }
