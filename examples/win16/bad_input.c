/* What the old system answered to a class never registered, a window already
 * destroyed, timers and a caret misused, cursors asked for what cannot be,
 * and a call not provided yet; prints one line a case. */
#include <windows.h>

long FAR PASCAL _export PlainProc (HWND, UINT, UINT, LONG) ;
void FAR PASCAL _export TickProc (HWND, UINT, UINT, DWORD) ;

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     WNDCLASS wc ;
     HWND     hwnd ;
     char     szText [32] ;
     MSG      msg ;
     UINT     idFirst, idSecond ;
     POINT    pt ;
     RECT     rect, empty, away ;
     int      count [4] ;

     hwnd = CreateWindow ("NeverRegistered", "x", WS_OVERLAPPEDWINDOW,
                          0, 0, 100, 100, NULL, NULL, hInstance, NULL) ;
     printf ("unregistered class: %d\n", (int) hwnd) ;

     /* Everything not set below stays zero: no style, icon, cursor, brush or menu. */
     memset (&wc, 0, sizeof wc) ;
     wc.lpfnWndProc   = PlainProc ;
     wc.hInstance     = hInstance ;
     wc.lpszClassName = "Plain" ;
     RegisterClass (&wc) ;
     hwnd = CreateWindow ("Plain", "Plain", WS_OVERLAPPEDWINDOW,
                          0, 0, 100, 100, NULL, NULL, hInstance, NULL) ;
     DestroyWindow (hwnd) ;
     /* hwnd still holds the old handle, which no longer names a window; each call here is given
        it, and so is MessageBox further down. */
     printf ("destroyed: IsWindow %d, ShowWindow %d, SendMessage %ld, "
             "GetWindowText %d\n",
             IsWindow (hwnd), ShowWindow (hwnd, SW_SHOW),
             (long) SendMessage (hwnd, WM_USER, 0, 0L),
             GetWindowText (hwnd, szText, sizeof szText)) ;
     /* Without a window SetTimer ignores the id asked for and makes up its own, so two requests
        for 1 should come back as two different ids. */
     idFirst  = SetTimer (NULL, 1, 100, TickProc) ;
     idSecond = SetTimer (NULL, 1, 100, TickProc) ;
     printf ("KillTimer of an unknown id %d, ", KillTimer (NULL, 999)) ;
     printf ("SetTimer without a window: two ids %s, ",
             idFirst && idSecond && idFirst != idSecond ? "differ" : "SAME") ;
     /* Separate printf calls fix the order: as arguments of a single call, the second kill of
        idFirst could be evaluated before the first. */
     printf ("each killed %d ", KillTimer (NULL, idFirst)) ;
     printf ("%d, ", KillTimer (NULL, idSecond)) ;
     printf ("again %d\n", KillTimer (NULL, idFirst)) ;
     /* 7 differs from the 10 asked for below, so the output tells whether GetCaretPos left pt
        alone or wrote a position. */
     pt.x = pt.y = 7 ;
     SetCaretPos (10, 10) ;
     GetCaretPos (&pt) ;
     printf ("SetCaretPos without a caret: at %d,%d\n", (int) pt.x, (int) pt.y) ;
     printf ("OpenClipboard %d, MessageBox of a destroyed owner %d\n", OpenClipboard (NULL),
             MessageBox (hwnd, "text", "caption", MB_OK)) ;
     /* Unbalanced: down twice, then up twice. */
     count [0] = ShowCursor (FALSE) ;
     /* Stored one at a time because each call changes the counter that the next one returns; from
        a start of 0 they give -1, -2, -1, 0. */
     count [1] = ShowCursor (FALSE) ;
     count [2] = ShowCursor (TRUE) ;
     count [3] = ShowCursor (TRUE) ;
     printf ("LoadCursor of an unknown id %d, ShowCursor %d %d %d %d\n",
             (int) LoadCursor (NULL, MAKEINTRESOURCE (1)), count [0], count [1],
             count [2], count [3]) ;
     /* Left equals right, so the rectangle is 0 wide though 40 high. */
     SetRect (&empty, 50, 50, 50, 90) ;
     ClipCursor (&empty) ;
     GetClipCursor (&rect) ;
     printf ("ClipCursor of an empty rectangle: (%d, %d)-(%d, %d)", rect.left,
             rect.top, rect.right, rect.bottom) ;
     /* Both corners are negative, so it shares no point with a screen that begins at 0, 0. */
     SetRect (&away, -300, -300, -100, -100) ;
     ClipCursor (&away) ;
     GetClipCursor (&rect) ;
     printf (", of one off the screen: (%d, %d)-(%d, %d)\n", rect.left,
             rect.top, rect.right, rect.bottom) ;
     printf ("command line: [%s] previous %d show %d\n", lpszCmdLine,
             (int) hPrevInstance, nCmdShow) ;
     while (GetMessage (&msg, NULL, 0, 0))
          DispatchMessage (&msg) ;
     return 3 ;
     }

long FAR PASCAL _export PlainProc (HWND hwnd, UINT message, UINT wParam,
                                   LONG lParam)
     {
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }

/* Needed only as an address for SetTimer: both timers are killed before the message loop starts,
   so there is no work for it to do. */
void FAR PASCAL _export TickProc (HWND hwnd, UINT message, UINT idTimer,
                                  DWORD dwTime)
     {
     }
