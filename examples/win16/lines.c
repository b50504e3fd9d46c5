/* Fifty numbered lines in a window with a vertical scroll bar, in the style of
 * a program of the old 16-bit system.  Each line carries a bar as long as
 * three pixels times its number.  The window sizes its page in WM_SIZE. */
#include <windows.h>

/* Scrolls a list by whole lines, with nTop, the number of the line at the top of the window, as
   the central state. WM_CREATE measures the font, WM_SIZE derives the page and the scroll range
   from it, WM_VSCROLL moves nTop within that range, and WM_PAINT draws just the lines that touch
   the invalid area. Lines are numbered from 0 to LINES - 1. */
#define LINES 50

long FAR PASCAL _export LinesProc (HWND, UINT, UINT, LONG) ;

char szClass [] = "NumberedLines" ;

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     WNDCLASS wc ;
     HWND     hwnd ;
     MSG      msg ;

     if (!hPrevInstance)
          {
          wc.style         = CS_HREDRAW | CS_VREDRAW ;
          wc.lpfnWndProc   = LinesProc ;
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

     hwnd = CreateWindow (szClass, "Numbered lines",
                          WS_OVERLAPPEDWINDOW | WS_VSCROLL,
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

long FAR PASCAL _export LinesProc (HWND hwnd, UINT message, UINT wParam,
                                   LONG lParam)
     {
     /* Kept between messages. After WM_SIZE, nTop lies between 0 and nTopMax, and the scroll bar
        shows the same value. */
     static int  cxChar, cyChar, nPage, nTop, nTopMax ;
     char        szText [16] ;
     HDC         hdc ;
     PAINTSTRUCT ps ;
     RECT        rect ;
     TEXTMETRIC  tm ;
     int         i, nFirst, nLast, nNew ;

     switch (message)
          {
          /* This must come before the first WM_SIZE, which divides by cyChar. */
          case WM_CREATE:
               hdc = GetDC (hwnd) ;
               GetTextMetrics (hdc, &tm) ;
               cxChar = tm.tmAveCharWidth ;
               cyChar = tm.tmHeight + tm.tmExternalLeading ;
               ReleaseDC (hwnd, hdc) ;
               return 0 ;

          case WM_SIZE:
               nPage = HIWORD (lParam) / cyChar ;
               nTopMax = max (0, LINES - nPage) ;
               /* A taller window lowers nTopMax, and a list scrolled to its end has to move back
                  with it. */
               nTop = min (nTop, nTopMax) ;
               /* If all lines fit, the range is 0 to 0, which hides the bar. FALSE leaves the
                  redrawing to SetScrollPos. */
               SetScrollRange (hwnd, SB_VERT, 0, nTopMax, FALSE) ;
               SetScrollPos (hwnd, SB_VERT, nTop, TRUE) ;
               return 0 ;

          case WM_VSCROLL:
               switch (wParam)
                    {
                    case SB_LINEUP:        nNew = nTop - 1 ;      break ;
                    case SB_LINEDOWN:      nNew = nTop + 1 ;      break ;
                    case SB_PAGEUP:        nNew = nTop - nPage ;  break ;
                    case SB_PAGEDOWN:      nNew = nTop + nPage ;  break ;
                    case SB_THUMBPOSITION: nNew = LOWORD (lParam) ; break ;
                    /* Covers SB_THUMBTRACK too, so the text stays still during a drag and moves
                       when the thumb is released. */
                    default:               nNew = nTop ;          break ;
                    }
               /* Clamps page steps that overshoot either end; a step that changes nothing then
                  skips the scrolling below. */
               nNew = max (0, min (nNew, nTopMax)) ;
               if (nNew != nTop)
                    {
                    ScrollWindow (hwnd, 0, cyChar * (nTop - nNew), NULL, NULL) ;
                    /* Must be set before UpdateWindow, which paints the strip at once from nTop. */
                    nTop = nNew ;
                    SetScrollPos (hwnd, SB_VERT, nTop, TRUE) ;
                    UpdateWindow (hwnd) ;
                    }
               return 0 ;

          case WM_PAINT:
               hdc = BeginPaint (hwnd, &ps) ;
               nFirst = max (0, nTop + ps.rcPaint.top / cyChar) ;
               nLast = min (LINES - 1, nTop + ps.rcPaint.bottom / cyChar) ;
               for (i = nFirst ; i <= nLast ; i++)
                    {
                    wsprintf (szText, "Line %2d", i) ;
                    TextOut (hdc, cxChar, cyChar * (i - nTop), szText,
                             lstrlen (szText)) ;
                    SetRect (&rect, 10 * cxChar, cyChar * (i - nTop) + 4,
                             10 * cxChar + 3 * i, cyChar * (i - nTop + 1) - 4) ;
                    FillRect (hdc, &rect, GetStockObject (BLACK_BRUSH)) ;
                    }
               EndPaint (hwnd, &ps) ;
               return 0 ;

          case WM_DESTROY:
               PostQuitMessage (0) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }
