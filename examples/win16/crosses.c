/* A grid of five by five cells drawn with lines, in the style of a program of
 * the old 16-bit system.  A click in a cell crosses it out; a second click
 * clears it.  The cells' state lives in the window procedure. */
#include <windows.h>

#define DIVISIONS 5

long FAR PASCAL _export CrossProc (HWND, UINT, UINT, LONG) ;

char szClass [] = "Crosses" ;

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     WNDCLASS wc ;
     HWND     hwnd ;
     MSG      msg ;

     if (!hPrevInstance)
          {
          wc.style         = CS_HREDRAW | CS_VREDRAW ;
          wc.lpfnWndProc   = CrossProc ;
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

     hwnd = CreateWindow (szClass, "Crossed cells",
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

long FAR PASCAL _export CrossProc (HWND hwnd, UINT message, UINT wParam,
                                   LONG lParam)
     {
     static BOOL fState [DIVISIONS][DIVISIONS] ;
     static int  cxBlock, cyBlock ;
     HDC         hdc ;
     PAINTSTRUCT ps ;
     RECT        rect ;
     int         x, y ;

     switch (message)
          {
          case WM_SIZE:
               cxBlock = LOWORD (lParam) / DIVISIONS ;
               cyBlock = HIWORD (lParam) / DIVISIONS ;
               return 0 ;

          case WM_LBUTTONDOWN:
               if (cxBlock == 0 || cyBlock == 0)
                    return 0 ;
               x = LOWORD (lParam) / cxBlock ;
               y = HIWORD (lParam) / cyBlock ;
               if (x < DIVISIONS && y < DIVISIONS)
                    {
                    fState [x][y] ^= 1 ;
                    rect.left   = x * cxBlock ;
                    rect.top    = y * cyBlock ;
                    rect.right  = (x + 1) * cxBlock ;
                    rect.bottom = (y + 1) * cyBlock ;
                    InvalidateRect (hwnd, &rect, TRUE) ;
                    }
               else
                    MessageBeep (0) ;
               return 0 ;

          case WM_PAINT:
               hdc = BeginPaint (hwnd, &ps) ;

               for (x = 0 ; x <= DIVISIONS ; x++)
                    {
                    MoveTo (hdc, x * cxBlock, 0) ;
                    LineTo (hdc, x * cxBlock, DIVISIONS * cyBlock + 1) ;
                    }
               for (y = 0 ; y <= DIVISIONS ; y++)
                    {
                    MoveTo (hdc, 0, y * cyBlock) ;
                    LineTo (hdc, DIVISIONS * cxBlock + 1, y * cyBlock) ;
                    }

               for (x = 0 ; x < DIVISIONS ; x++)
                    for (y = 0 ; y < DIVISIONS ; y++)
                         if (fState [x][y])
                              {
                              MoveTo (hdc,  x      * cxBlock,  y      * cyBlock) ;
                              LineTo (hdc, (x + 1) * cxBlock, (y + 1) * cyBlock) ;
                              MoveTo (hdc,  x      * cxBlock, (y + 1) * cyBlock) ;
                              LineTo (hdc, (x + 1) * cxBlock,  y      * cyBlock) ;
                              }
               EndPaint (hwnd, &ps) ;
               return 0 ;

          case WM_DESTROY:
               PostQuitMessage (0) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }
