/* What the old system answered to a class never registered, a window already
 * destroyed and a call not provided yet; prints one line a case. */
#include <windows.h>

long FAR PASCAL _export PlainProc (HWND, UINT, UINT, LONG) ;

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     WNDCLASS wc ;
     HWND     hwnd ;
     char     szText [32] ;
     MSG      msg ;

     hwnd = CreateWindow ("NeverRegistered", "x", WS_OVERLAPPEDWINDOW,
                          0, 0, 100, 100, NULL, NULL, hInstance, NULL) ;
     printf ("unregistered class: %d\n", (int) hwnd) ;

     memset (&wc, 0, sizeof wc) ;
     wc.lpfnWndProc   = PlainProc ;
     wc.hInstance     = hInstance ;
     wc.lpszClassName = "Plain" ;
     RegisterClass (&wc) ;
     hwnd = CreateWindow ("Plain", "Plain", WS_OVERLAPPEDWINDOW,
                          0, 0, 100, 100, NULL, NULL, hInstance, NULL) ;
     DestroyWindow (hwnd) ;
     printf ("destroyed: IsWindow %d, ShowWindow %d, SendMessage %ld, "
             "GetWindowText %d\n",
             IsWindow (hwnd), ShowWindow (hwnd, SW_SHOW),
             (long) SendMessage (hwnd, WM_USER, 0, 0L),
             GetWindowText (hwnd, szText, sizeof szText)) ;
     printf ("SetTimer %u, SetTimer again %u, MessageBox %d\n",
             SetTimer (NULL, 1, 100, NULL), SetTimer (NULL, 2, 100, NULL),
             MessageBox (NULL, "text", "caption", MB_OK)) ;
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
