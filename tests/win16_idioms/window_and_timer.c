/* Old idioms word for word: the declarations, casts and NULLs of a program of
 * the 16-bit system.  Compiled, never run. */
#include <windows.h>

/* Opens one window that beeps each second, keeps a vertical scroll position and paints shapes
   stretched to its client area. WinMain registers the class, creates the window, starts the timer
   and pumps messages to WndProc and TimerProc. WndProc carries the client size and scroll position
   from one message to the next in statics. Destroying the window stops the timer and posts the
   quit message that ends the loop. */
long FAR PASCAL _export WndProc (HWND, UINT, UINT, LONG) ;
WORD FAR PASCAL _export TimerProc (HWND, WORD, int, DWORD) ;

static char szAppName [] = "Idioms" ;
static FARPROC lpfnTimerProc ;
static HANDLE  hInst ;

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     HWND        hwnd ;
     MSG         msg ;
     WNDCLASS    wndclass ;

     /* On the 16-bit system later instances share the class registered by the first, so they skip
        this. */
     if (!hPrevInstance)
          {
          wndclass.style         = CS_HREDRAW | CS_VREDRAW ;
          wndclass.lpfnWndProc   = WndProc ;
          wndclass.cbClsExtra    = 0 ;
          wndclass.cbWndExtra    = 0 ;
          wndclass.hInstance     = hInstance ;
          wndclass.hIcon         = LoadIcon (NULL, IDI_APPLICATION) ;
          wndclass.hCursor       = LoadCursor (NULL, IDC_ARROW) ;
          wndclass.hbrBackground = GetStockObject (WHITE_BRUSH) ;
          wndclass.lpszMenuName  = NULL ;
          wndclass.lpszClassName = szAppName ;

          RegisterClass (&wndclass) ;
          }
     hInst = hInstance ;

     hwnd = CreateWindow (szAppName, "Idioms",
                          WS_OVERLAPPEDWINDOW | WS_VSCROLL,
                          CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT,
                          NULL, NULL, hInstance, NULL) ;

     lpfnTimerProc = MakeProcInstance ((FARPROC) TimerProc, hInstance) ;
     /* SetTimer returns 0 when it gets no timer. Retry tries again, while Cancel leaves WinMain
        before the window is shown. */
     while (!SetTimer (hwnd, 1, 1000, lpfnTimerProc))
          if (IDCANCEL == MessageBox (hwnd, "Too many timers", szAppName,
                                      MB_ICONEXCLAMATION | MB_RETRYCANCEL))
               return FALSE ;

     ShowWindow (hwnd, nCmdShow) ;
     /* Sends WM_PAINT straight to WndProc, so the window is drawn before the loop starts. */
     UpdateWindow (hwnd) ;

     /* GetMessage returns 0 on WM_QUIT, whose wParam is the value given to PostQuitMessage. */
     while (GetMessage (&msg, NULL, 0, 0))
          {
          TranslateMessage (&msg) ;
          DispatchMessage (&msg) ;
          }
     return msg.wParam ;
     }

/* DispatchMessage calls this for the timer's WM_TIMER, so the message does not reach WndProc, and
   beeps depend on the loop running. */
WORD FAR PASCAL _export TimerProc (HWND hwnd, WORD wMsg, int nIDEvent, DWORD dwTime)
     {
     MessageBeep (0) ;
     return 0 ;
     }

long FAR PASCAL _export WndProc (HWND hwnd, UINT message, UINT wParam, LONG lParam)
     {
     /* Static because WM_SIZE and WM_VSCROLL set values that later messages read; windows sharing
        this procedure in one instance would share them too. */
     static int  cxClient, cyClient, nVscrollPos ;
     static HANDLE hInstance ;
     HDC         hdc ;
     HPEN        hPen ;
     PAINTSTRUCT ps ;
     POINT       pt [3] ;
     RECT        rect ;
     TEXTMETRIC  tm ;
     char        szBuffer [40] ;

     switch (message)
          {
          case WM_CREATE:
               /* lParam points to the creation data only while WM_CREATE is handled, so the handle
                  is copied out. */
               hInstance = ((LPCREATESTRUCT) lParam)->hInstance ;
               /* FALSE skips a redraw here, since SetScrollPos redraws the bar next. */
               SetScrollRange (hwnd, SB_VERT, 0, 100, FALSE) ;
               SetScrollPos   (hwnd, SB_VERT, nVscrollPos, TRUE) ;
               return 0 ;

          case WM_SIZE:
               cxClient = LOWORD (lParam) ;
               cyClient = HIWORD (lParam) ;
               return 0 ;

          case WM_VSCROLL:
               switch (wParam)
                    {
                    case SB_LINEUP:        nVscrollPos -= 1 ;  break ;
                    case SB_LINEDOWN:      nVscrollPos += 1 ;  break ;
                    /* In the 16-bit message layout wParam is just the scroll code and the thumb
                       position is the low word of lParam. */
                    case SB_THUMBPOSITION: nVscrollPos = LOWORD (lParam) ; break ;
                    }
               /* The bar still holds the old position, so this detects a change; codes not listed
                  above leave nVscrollPos as it was. */
               if (nVscrollPos != GetScrollPos (hwnd, SB_VERT))
                    {
                    SetScrollPos (hwnd, SB_VERT, nVscrollPos, TRUE) ;
                    InvalidateRect (hwnd, NULL, TRUE) ;
                    }
               return 0 ;

          case WM_KEYDOWN:
               if (wParam == VK_HOME)
                    SendMessage (hwnd, WM_VSCROLL, SB_TOP, 0L) ;
               return 0 ;

          case WM_CHAR:
               return 0 ;

          case WM_PAINT:
               hdc = BeginPaint (hwnd, &ps) ;
               /* The extents below take effect only in a scalable mode, so this comes first. The
                  client area then spans 1000 by 1000 units: in a client 640 pixels wide, x = 500
                  lands at pixel 320. */
               SetMapMode (hdc, MM_ANISOTROPIC) ;
               SetWindowExt (hdc, 1000, 1000) ;
               SetViewportExt (hdc, cxClient, cyClient) ;
               hPen = CreatePen (PS_SOLID, 1, RGB (255, 0, 0)) ;
               SelectObject (hdc, hPen) ;
               MoveTo (hdc, 0, 0) ;
               LineTo (hdc, 1000, 1000) ;
               Rectangle (hdc, 100, 100, 900, 900) ;
               Ellipse (hdc, 100, 100, 900, 900) ;
               pt[0].x = 0 ; pt[0].y = 0 ; pt[1].x = 500 ; pt[1].y = 900 ;
               pt[2].x = 1000 ; pt[2].y = 0 ;
               Polygon (hdc, pt, 3) ;
               DPtoLP (hdc, pt, 3) ;
               /* A pen must not be deleted while selected, so a stock pen, which needs no
                  deleting, takes its place first. */
               SelectObject (hdc, GetStockObject (BLACK_PEN)) ;
               DeleteObject (hPen) ;
               GetClientRect (hwnd, &rect) ;
               GetTextMetrics (hdc, &tm) ;
               /* wsprintf runs before TextOut is entered, so szBuffer is filled by then, and its
                  return value is the text length. */
               TextOut (hdc, tm.tmAveCharWidth, tm.tmHeight, szBuffer,
                        wsprintf (szBuffer, "%d x %d", cxClient, cyClient)) ;
               DrawText (hdc, szAppName, lstrlen (szAppName), &rect,
                         DT_SINGLELINE | DT_CENTER | DT_VCENTER) ;
               EndPaint (hwnd, &ps) ;
               return 0 ;

          case WM_DESTROY:
               KillTimer (hwnd, 1) ;
               PostQuitMessage (0) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }
