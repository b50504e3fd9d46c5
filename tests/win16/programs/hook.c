/* A mouse hook whose answers carry garbage in the upper half: the low 32 bits
 * decide, so a click still reaches the window.  The hook reads its
 * MOUSEHOOKSTRUCT through the LONG it is given.  The script clicks twice in
 * the window: the first time the hook answers 0 in its low half, the second
 * 1, which discards the click.  Prints what arrived; answers the number of
 * failures. */
#include <windows.h>

long FAR PASCAL _export ClickProc (HWND, UINT, UINT, LONG) ;
long FAR PASCAL _export MouseHook (int, WORD, LONG) ;

HHOOK hHook ;
HWND  hwndMain ;
int   nHookDowns, nHookSawWindow, nWindowDowns ;

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     WNDCLASS wc ;
     MSG      msg ;

     memset (&wc, 0, sizeof wc) ;
     wc.lpfnWndProc   = ClickProc ;
     wc.hInstance     = hInstance ;
     wc.hbrBackground = GetStockObject (WHITE_BRUSH) ;
     wc.lpszClassName = "Clicks" ;
     if (!RegisterClass (&wc))
          return 100 ;
     hwndMain = CreateWindow ("Clicks", "Clicks", WS_POPUP | WS_VISIBLE,
                              0, 0, 200, 200, NULL, NULL, hInstance, NULL) ;
     hHook = SetWindowsHookEx (WH_MOUSE, (HOOKPROC) MouseHook, hInstance, NULL) ;
     if (!hwndMain || !hHook)
          return 100 ;
     while (GetMessage (&msg, NULL, 0, 0))
          DispatchMessage (&msg) ;
     UnhookWindowsHookEx (hHook) ;
     printf ("hook downs %d, hook saw the window %d, window downs %d\n",
             nHookDowns, nHookSawWindow, nWindowDowns) ;
     return (nHookDowns == 2 && nHookSawWindow == 2 && nWindowDowns == 1) ? 0 : 1 ;
     }

long FAR PASCAL _export MouseHook (int nCode, WORD wParam, LONG lParam)
     {
     LPMOUSEHOOKSTRUCT lpmh = (LPMOUSEHOOKSTRUCT) lParam ;

     if (nCode >= 0 && wParam == WM_LBUTTONDOWN)
          {
          nHookDowns++ ;
          if (lpmh->hwnd == hwndMain)
               nHookSawWindow++ ;
          if (nHookDowns == 1)
               return 0x7fff000000000000L ;   /* 0: the message goes on */
          return 0x7fff000000000001L ;        /* 1: it is discarded */
          }
     return CallNextHookEx (hHook, nCode, wParam, lParam) ;
     }

long FAR PASCAL _export ClickProc (HWND hwnd, UINT message, UINT wParam,
                                   LONG lParam)
     {
     switch (message)
          {
          case WM_LBUTTONDOWN:
               nWindowDowns++ ;
               return 0 ;
          case WM_DESTROY:
               PostQuitMessage (0) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }
