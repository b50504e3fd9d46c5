/* A rubber band, in the style of a program of the old 16-bit system: press
 * the left button and drag, and a frame drawn with R2_NOT follows the mouse;
 * release it, and the box is kept, hatched. */
#include <windows.h>

long FAR PASCAL _export BandProc (HWND, UINT, UINT, LONG) ;

char szClass [] = "Band" ;

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     WNDCLASS wc ;
     HWND     hwnd ;
     MSG      msg ;

     if (!hPrevInstance)
          {
          wc.style         = CS_HREDRAW | CS_VREDRAW ;
          wc.lpfnWndProc   = BandProc ;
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

     hwnd = CreateWindow (szClass, "Rubber band",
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

void DrawBoxOutline (HWND hwnd, POINT ptBeg, POINT ptEnd)
     {
     HDC hdc ;

     hdc = GetDC (hwnd) ;
     SetROP2 (hdc, R2_NOT) ;
     SelectObject (hdc, GetStockObject (NULL_BRUSH)) ;
     Rectangle (hdc, ptBeg.x, ptBeg.y, ptEnd.x, ptEnd.y) ;
     ReleaseDC (hwnd, hdc) ;
     }

long FAR PASCAL _export BandProc (HWND hwnd, UINT message, UINT wParam,
                                  LONG lParam)
     {
     static BOOL  fBlocking, fValidBox ;
     static POINT ptBeg, ptEnd, ptBoxBeg, ptBoxEnd ;
     HDC          hdc ;
     HBRUSH       hBrush ;
     PAINTSTRUCT  ps ;

     switch (message)
          {
          case WM_LBUTTONDOWN:
               ptBeg.x = ptEnd.x = (short) LOWORD (lParam) ;
               ptBeg.y = ptEnd.y = (short) HIWORD (lParam) ;
               DrawBoxOutline (hwnd, ptBeg, ptEnd) ;
               SetCapture (hwnd) ;
               /* The cross while the band is out:
                  SetCursor (LoadCursor (NULL, IDC_CROSS)) ; */
               fBlocking = TRUE ;
               return 0 ;

          case WM_MOUSEMOVE:
               if (fBlocking)
                    {
                    DrawBoxOutline (hwnd, ptBeg, ptEnd) ;
                    ptEnd.x = (short) LOWORD (lParam) ;
                    ptEnd.y = (short) HIWORD (lParam) ;
                    DrawBoxOutline (hwnd, ptBeg, ptEnd) ;
                    }
               return 0 ;

          case WM_LBUTTONUP:
               if (fBlocking)
                    {
                    DrawBoxOutline (hwnd, ptBeg, ptEnd) ;
                    ptBoxBeg = ptBeg ;
                    ptBoxEnd.x = (short) LOWORD (lParam) ;
                    ptBoxEnd.y = (short) HIWORD (lParam) ;
                    ReleaseCapture () ;
                    /* The arrow again: SetCursor (LoadCursor (NULL, IDC_ARROW)) ; */
                    fBlocking = FALSE ;
                    fValidBox = TRUE ;
                    InvalidateRect (hwnd, NULL, TRUE) ;
                    }
               return 0 ;

          case WM_PAINT:
               hdc = BeginPaint (hwnd, &ps) ;
               if (fValidBox)
                    {
                    hBrush = CreateHatchBrush (HS_DIAGCROSS, RGB (0, 0, 255)) ;
                    SelectObject (hdc, hBrush) ;
                    Rectangle (hdc, ptBoxBeg.x, ptBoxBeg.y, ptBoxEnd.x, ptBoxEnd.y) ;
                    SelectObject (hdc, GetStockObject (WHITE_BRUSH)) ;
                    DeleteObject (hBrush) ;
                    }
               if (fBlocking)
                    {
                    SetROP2 (hdc, R2_NOT) ;
                    SelectObject (hdc, GetStockObject (NULL_BRUSH)) ;
                    Rectangle (hdc, ptBeg.x, ptBeg.y, ptEnd.x, ptEnd.y) ;
                    }
               EndPaint (hwnd, &ps) ;
               return 0 ;

          case WM_DESTROY:
               PostQuitMessage (0) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }
