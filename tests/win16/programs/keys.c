/* Prints every key and character message its window gets, one a line, with
 * GetKeyState of Shift as of it, and the number of mouse hook calls at the
 * end.  A 'q' typed ends it. */
#include <windows.h>

long FAR PASCAL _export KeysProc (HWND, UINT, UINT, LONG) ;
long FAR PASCAL _export MouseHook (int, WORD, LONG) ;

HHOOK hHook ;
int   nHookCalls ;

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     WNDCLASS wc ;
     HWND     hwnd ;
     MSG      msg ;

     memset (&wc, 0, sizeof wc) ;
     wc.lpfnWndProc   = KeysProc ;
     wc.hInstance     = hInstance ;
     wc.hbrBackground = GetStockObject (WHITE_BRUSH) ;
     wc.lpszClassName = "Keys" ;
     if (!RegisterClass (&wc))
          return 100 ;
     hwnd = CreateWindow ("Keys", "Keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          20, 20, 200, 120, NULL, NULL, hInstance, NULL) ;
     hHook = SetWindowsHookEx (WH_MOUSE, (HOOKPROC) MouseHook, hInstance, NULL) ;
     if (!hwnd || !hHook)
          return 100 ;
     while (GetMessage (&msg, NULL, 0, 0))
          {
          /* Makes the character messages out of the key messages; without it no WM_CHAR would
             arrive and a typed q could not end the loop. */
          TranslateMessage (&msg) ;
          DispatchMessage (&msg) ;
          }
     UnhookWindowsHookEx (hHook) ;
     printf ("hook calls %d\n", nHookCalls) ;
     fflush (stdout) ;
     return 0 ;
     }

long FAR PASCAL _export MouseHook (int nCode, WORD wParam, LONG lParam)
     {
     nHookCalls++ ;
     /* The hook only counts, and passes the event on so that mouse input still takes its normal
        course. */
     return CallNextHookEx (hHook, nCode, wParam, lParam) ;
     }

long FAR PASCAL _export KeysProc (HWND hwnd, UINT message, UINT wParam,
                                  LONG lParam)
     {
     /* In the order of the message numbers, because the message minus WM_KEYDOWN is the index:
        WM_CHAR, 0x102, less 0x100 gives entry 2. */
     static char *names [] = { "WM_KEYDOWN", "WM_KEYUP", "WM_CHAR", "WM_DEADCHAR",
                               "WM_SYSKEYDOWN", "WM_SYSKEYUP", "WM_SYSCHAR" } ;

     if (message >= WM_KEYDOWN && message <= WM_SYSCHAR)
          {
          /* The cast through DWORD drops the upper half of a wider LONG, so a key release with bit
             31 set prints as C0230001, in eight digits. */
          printf ("%s %02X %08lX shift %d\n", names [message - WM_KEYDOWN],
                  wParam, (unsigned long) (DWORD) lParam,
                  (GetKeyState (VK_SHIFT) & 0x8000) != 0) ;
          /* Flushed line by line, so a reader on a pipe sees each message while the program still
             runs. */
          fflush (stdout) ;
          /* DestroyWindow sends WM_DESTROY back into this procedure, which posts the quit message
             that ends WinMain's loop. */
          if (message == WM_CHAR && wParam == 'q')
               DestroyWindow (hwnd) ;
          }
     switch (message)
          {
          case WM_DESTROY:
               PostQuitMessage (0) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }
