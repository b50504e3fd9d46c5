/* A one-line editor with a caret: typed characters go in where the caret
 * stands, Backspace takes the one before it, the arrows, Home and End move it,
 * and Enter prints the line and starts a new one.  The last line is printed
 * when the window closes. */
#include <windows.h>

#define MAXCHARS 60
#define MARGIN   8

long FAR PASCAL _export EditorProc (HWND, UINT, UINT, LONG) ;

char szClass [] = "EditorClass" ;
/* The one byte past MAXCHARS is for the terminator. WM_CHAR keeps szLine ended at index nLength,
   and 0 <= nCaret <= nLength <= MAXCHARS holds throughout, since the moves below rely on it. */
char szLine [MAXCHARS + 1] ;
int  nLength = 0, nCaret = 0, cxChar, cyChar ;

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     WNDCLASS wc ;
     HWND     hwnd ;
     MSG      msg ;

     /* Only the first running instance registers the class; later ones find it already there
        through hPrevInstance. */
     if (!hPrevInstance)
          {
          memset (&wc, 0, sizeof wc) ;
          wc.lpfnWndProc   = EditorProc ;
          wc.hInstance     = hInstance ;
          wc.hbrBackground = GetStockObject (WHITE_BRUSH) ;
          wc.lpszClassName = szClass ;
          if (!RegisterClass (&wc))
               return 1 ;
          }

     hwnd = CreateWindow (szClass, "Line editor", WS_OVERLAPPEDWINDOW,
                          40, 30, 400, 120, NULL, NULL, hInstance, NULL) ;
     if (hwnd == NULL)
          return 1 ;
     ShowWindow (hwnd, nCmdShow) ;
     UpdateWindow (hwnd) ;
     SetFocus (hwnd) ;

     while (GetMessage (&msg, NULL, 0, 0))
          {
          TranslateMessage (&msg) ;
          DispatchMessage (&msg) ;
          }
     return msg.wParam ;
     }

static void PlaceCaret (void)
     {
     /* The caret stands before character nCaret, on the same margin TextOut starts from: with
        cxChar 8 and nCaret 3, x is 8 + 3 * 8 = 32. */
     SetCaretPos (MARGIN + nCaret * cxChar, MARGIN) ;
     }

long FAR PASCAL _export EditorProc (HWND hwnd, UINT message, UINT wParam,
                                    LONG lParam)
     {
     HDC         hdc ;
     PAINTSTRUCT ps ;
     TEXTMETRIC  tm ;

     switch (message)
          {
          case WM_CREATE:
               hdc = GetDC (hwnd) ;
               GetTextMetrics (hdc, &tm) ;
               /* WM_CREATE arrives inside CreateWindow, so both sizes are ready before the first
                  WM_SETFOCUS makes a caret cyChar high. */
               cxChar = tm.tmAveCharWidth ;
               cyChar = tm.tmHeight ;
               ReleaseDC (hwnd, hdc) ;
               return 0 ;

          case WM_SETFOCUS:
               /* The system has a single caret for all windows, so it is made on gaining the focus
                  and destroyed on losing it. A new caret is hidden, which lets PlaceCaret set its
                  position before it is shown. */
               CreateCaret (hwnd, NULL, 2, cyChar) ;
               PlaceCaret () ;
               ShowCaret (hwnd) ;
               return 0 ;

          case WM_KILLFOCUS:
               HideCaret (hwnd) ;
               DestroyCaret () ;
               return 0 ;

          case WM_KEYDOWN:
               switch (wParam)
                    {
                    case VK_LEFT:  if (nCaret > 0) nCaret-- ;       break ;
                    case VK_RIGHT: if (nCaret < nLength) nCaret++ ; break ;
                    case VK_HOME:  nCaret = 0 ;                     break ;
                    case VK_END:   nCaret = nLength ;               break ;
                    }
               /* Moving the caret changes no text, so nothing is repainted. Other keys get here
                  too and leave it where it was. */
               PlaceCaret () ;
               return 0 ;

          case WM_CHAR:
               if (wParam == '\r')
                    {
                    printf ("line: [%s]\n", szLine) ;
                    fflush (stdout) ;
                    nLength = nCaret = 0 ;
                    /* The terminator must go back to the start along with the counts, as printf
                       goes by it while TextOut goes by nLength. */
                    szLine [0] = '\0' ;
                    }
               else if (wParam == '\b')
                    {
                    if (nCaret == 0)
                         return 0 ;
                    /* Closes the gap, terminator included: in "abcd" with nCaret 2, the 4 - 2 + 1
                       = 3 bytes from index 2 move to index 1, giving "acd". The ranges overlap,
                       hence memmove. */
                    memmove (szLine + nCaret - 1, szLine + nCaret,
                             nLength - nCaret + 1) ;
                    nCaret-- ;
                    nLength-- ;
                    }
               else if (wParam >= ' ' && wParam < 127 && nLength < MAXCHARS)
                    {
                    /* Opens a gap at the caret: for a b typed into "acd" at nCaret 1, three bytes
                       move up to index 2 and b lands at index 1. As nLength was below MAXCHARS,
                       the terminator reaches index 60 at most. */
                    memmove (szLine + nCaret + 1, szLine + nCaret,
                             nLength - nCaret + 1) ;
                    szLine [nCaret++] = (char) wParam ;
                    nLength++ ;
                    }
               else
                    return 0 ;
               /* The background is erased too, or a shortened line would leave its old last
                  character on the screen. */
               InvalidateRect (hwnd, NULL, TRUE) ;
               PlaceCaret () ;
               return 0 ;

          case WM_PAINT:
               hdc = BeginPaint (hwnd, &ps) ;
               TextOut (hdc, MARGIN, MARGIN, szLine, nLength) ;
               EndPaint (hwnd, &ps) ;
               return 0 ;

          case WM_DESTROY:
               printf ("text: [%s]\n", szLine) ;
               fflush (stdout) ;
               PostQuitMessage (0) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }
