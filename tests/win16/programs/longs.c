/* Addresses and answers that old code keeps in a LONG: records passed in
 * lParam, a static, a stack, a global and a malloc'd buffer, WM_CREATE's
 * CREATESTRUCT, subclassing through GWL_WNDPROC and CallWindowProc, the class's
 * procedure, a procedure of the window system's own, and answers whose upper
 * half is garbage.  One line a case, "ok" or what went wrong; the program
 * answers the number of failures. */
#include <windows.h>

#define WM_FILL    (WM_USER + 1)
#define WM_GARBAGE (WM_USER + 2)
/* Answered by NewProc alone; MainProc leaves it to DefWindowProc, which gives 0. The answer thus
   tells which procedure is in place. */
#define WM_OLDONLY (WM_USER + 3)

long FAR PASCAL _export MainProc (HWND, UINT, UINT, LONG) ;
long FAR PASCAL _export NewProc (HWND, UINT, UINT, LONG) ;
long FAR PASCAL _export RefuseProc (HWND, UINT, UINT, LONG) ;

char   szClass [] = "Longs" ;
char   szTitle [] = "Kept in a LONG" ;
char   szStatic [64] ;
/* Where NewProc forwards its messages, so it has to be set before NewProc receives one to pass on. */
FARPROC lpfnOldProc ;
int    nFailures ;
HANDLE hInst ;
int    nCreateSeen ;
/* Its address is what WM_CREATE compares; the value matters only in that its bytes do not spell
   "refuse". */
LONG   lCreateParam = 0x1234 ;
int    nNewCalls ;

void Check (char * szWhat, int bOk)
     {
     printf ("%s: %s\n", szWhat, bOk ? "ok" : "FAILED") ;
     if (!bOk)
          nFailures++ ;
     }

/* The buffer's address goes as a LONG; the procedure writes through it. */
void Fill (HWND hwnd, char * szWhat, LPSTR lpBuffer)
     {
     LONG lAnswer ;

     /* Overwrites what an earlier call left, as szStatic is used twice and an old "filled" would
        hide a write that went astray. */
     lstrcpy (lpBuffer, "unchanged") ;
     lAnswer = SendMessage (hwnd, WM_FILL, 0, (LONG) lpBuffer) ;
     Check (szWhat, lAnswer == 6 && lstrcmp (lpBuffer, "filled") == 0) ;
     }

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     WNDCLASS wc ;
     HWND     hwnd, hwndDesk, hwndNew ;
     char     szStack [64] ;
     char     szText [64] ;
     HANDLE   hGlobal ;
     LPSTR    lpGlobal ;
     char *   pHeap ;
     LONG     lOld, lDesk ;

     hInst = hInstance ;
     memset (&wc, 0, sizeof wc) ;
     wc.lpfnWndProc   = MainProc ;
     wc.hInstance     = hInstance ;
     wc.lpszClassName = szClass ;
     if (!RegisterClass (&wc))
          return 100 ;

     hwnd = CreateWindow (szClass, szTitle, WS_OVERLAPPEDWINDOW,
                          10, 10, 200, 100, NULL, NULL, hInstance,
                          (LPSTR) &lCreateParam) ;
     /* nCreateSeen rises only when every field matched, so 1 means the whole record was read
        correctly. */
     Check ("CREATESTRUCT read through a LONG", hwnd != NULL && nCreateSeen == 1) ;
     if (hwnd == NULL)
          return 100 ;

     Fill (hwnd, "static buffer", szStatic) ;
     Fill (hwnd, "stack buffer", szStack) ;
     hGlobal = GlobalAlloc (GMEM_MOVEABLE, 4096) ;
     lpGlobal = GlobalLock (hGlobal) ;
     Check ("global block locked", lpGlobal != NULL) ;
     if (lpGlobal)
          Fill (hwnd, "global block", lpGlobal) ;
     GlobalUnlock (hGlobal) ;
     GlobalFree (hGlobal) ;
     pHeap = malloc (256 * 1024) ;
     Check ("malloc'd buffer allocated", pHeap != NULL) ;
     if (pHeap)
          Fill (hwnd, "malloc'd buffer", pHeap) ;
     free (pHeap) ;

     SendMessage (hwnd, WM_GETTEXT, sizeof szText, (LONG)(LPSTR) szText) ;
     Check ("WM_GETTEXT into a buffer passed as a LONG",
            lstrcmp (szText, szTitle) == 0) ;

     /* MainProc answers 0x5a5a000000000005; only its low 32 bits, 5, may come back. */
     Check ("answer with garbage in the upper half",
            SendMessage (hwnd, WM_GARBAGE, 0, 0L) == 5) ;
     Check ("the class's procedure as a LONG",
            GetClassLong (hwnd, GCL_WNDPROC) == (LONG) MainProc) ;
     Check ("the window's procedure as a LONG",
            GetWindowLong (hwnd, GWL_WNDPROC) == (LONG) MainProc) ;

     lOld = SetWindowLong (hwnd, GWL_WNDPROC, (LONG) NewProc) ;
     /* Stored before the next SendMessage, since NewProc passes WM_FILL on through it. */
     lpfnOldProc = (FARPROC) lOld ;
     Check ("subclassing answers the old procedure", lOld == (LONG) MainProc) ;
     Check ("the new procedure is the window's",
            GetWindowLong (hwnd, GWL_WNDPROC) == (LONG) NewProc) ;
     Fill (hwnd, "a message the new procedure passes on", szStatic) ;
     Check ("the new procedure saw it", nNewCalls == 1) ;
     /* 77 comes from NewProc itself, and the count goes from 1 to 2. */
     Check ("a message the new procedure answers itself",
            SendMessage (hwnd, WM_OLDONLY, 0, 0L) == 77 && nNewCalls == 2) ;
     SetWindowLong (hwnd, GWL_WNDPROC, lOld) ;
     /* The default answer 0 and a count still at 2 show that NewProc is out of the path. */
     Check ("the old procedure back",
            SendMessage (hwnd, WM_OLDONLY, 0, 0L) == 0 && nNewCalls == 2) ;

     /* DefWindowProc as the program sees it: its own address for it. */
     SetWindowLong (hwnd, GWL_WNDPROC, (LONG) DefWindowProc) ;
     /* Emptied so that the title read earlier cannot satisfy the comparison below. */
     szText [0] = 0 ;
     SendMessage (hwnd, WM_GETTEXT, sizeof szText, (LONG)(LPSTR) szText) ;
     Check ("DefWindowProc set through a LONG", lstrcmp (szText, szTitle) == 0) ;
     SetWindowLong (hwnd, GWL_WNDPROC, lOld) ;

     /* The desktop's procedure lives in the window system, above 2 GB. */
     hwndDesk = GetDesktopWindow () ;
     lDesk = GetWindowLong (hwndDesk, GWL_WNDPROC) ;
     /* Below 0x80000000 the value is positive as a 32-bit number, so widening it cannot change it;
        asking twice must give the same one. */
     Check ("a procedure of the window system's own fits a LONG",
            lDesk != 0 && (DWORD) lDesk < 0x80000000UL &&
            lDesk == GetWindowLong (hwndDesk, GWL_WNDPROC)) ;
     SetWindowLong (hwnd, GWL_WNDPROC, lDesk) ;
     Check ("set as another window's, it is the same LONG",
            GetWindowLong (hwnd, GWL_WNDPROC) == lDesk) ;
     /* DefWindowProc would destroy the window on WM_CLOSE, so IsWindow shows that the desktop's
        own procedure answered. */
     Check ("called through CallWindowProc, it answers",
            CallWindowProc ((FARPROC) lDesk, hwnd, WM_CLOSE, 0, 0L) == 0 &&
            IsWindow (hwnd)) ;
     szText [0] = 0 ;
     ((WNDPROC) lDesk) (hwnd, WM_GETTEXT, sizeof szText, (LONG)(LPSTR) szText) ;
     Check ("called directly, it answers", lstrcmp (szText, szTitle) == 0) ;
     SetWindowLong (hwnd, GWL_WNDPROC, lOld) ;

     /* The class's procedure changed: a window made afterwards has it. */
     Check ("the class's procedure replaced through a LONG",
            SetClassLong (hwnd, GCL_WNDPROC, (LONG) NewProc) == (LONG) MainProc &&
            GetClassLong (hwnd, GCL_WNDPROC) == (LONG) NewProc &&
            GetWindowLong (hwnd, GWL_WNDPROC) == lOld) ;
     /* From zero, so the count below comes from the new window's creation messages. NewProc still
        forwards them to MainProc through lpfnOldProc. */
     nNewCalls = 0 ;
     hwndNew = CreateWindow (szClass, "later", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50,
                             NULL, NULL, hInstance, NULL) ;
     Check ("a window made afterwards has it",
            hwndNew != NULL && nNewCalls > 0 &&
            GetWindowLong (hwndNew, GWL_WNDPROC) == (LONG) NewProc) ;
     DestroyWindow (hwndNew) ;
     /* The next window has to start with MainProc as its procedure again, without the detour
        through NewProc. */
     SetClassLong (hwnd, GCL_WNDPROC, lOld) ;

     /* 0xFFFFFFFFL is 4294967295 in a 64-bit LONG, so the refusal works only if the answer is cut
        to 32 bits. */
     Check ("a window procedure answering -1 in 32 bits refuses WM_CREATE",
            CreateWindow (szClass, "refused", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50,
                          NULL, NULL, hInstance, (LPSTR) "refuse") == NULL) ;

     /* hwnd is kept until here because the class calls above reach the class through it. */
     DestroyWindow (hwnd) ;
     return nFailures ;
     }

long FAR PASCAL _export MainProc (HWND hwnd, UINT message, UINT wParam,
                                  LONG lParam)
     {
     LPCREATESTRUCT lpcs ;

     switch (message)
          {
          case WM_CREATE:
               lpcs = (LPCREATESTRUCT) lParam ;
               /* The null test covers the window titled "later", which passes no parameter. For
                  the first window the parameter is lCreateParam, whose bytes 34 12 00 read as a
                  short string unlike "refuse". */
               if (lpcs->lpCreateParams && lstrcmp (lpcs->lpCreateParams, "refuse") == 0)
                    return 0xFFFFFFFFL ;      /* -1 in the low 32 bits */
               /* A mismatch still answers 0: the window is made, and the fault shows as
                  nCreateSeen staying 0. */
               if (lpcs->hInstance == hInst && lpcs->cx == 200 && lpcs->cy == 100 &&
                   lpcs->lpCreateParams == (LPSTR) &lCreateParam &&
                   lstrcmp (lpcs->lpszName, szTitle) == 0 &&
                   lstrcmp (lpcs->lpszClass, szClass) == 0)
                    nCreateSeen++ ;
               return 0 ;
          case WM_FILL:
               /* Writes 7 bytes with the terminator, so the sender's buffer must hold at least
                  that. */
               lstrcpy ((LPSTR) lParam, "filled") ;
               return 6 ;
          case WM_GARBAGE:
               return 0x5a5a000000000005L ;   /* what a LONG function leaves */
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }

long FAR PASCAL _export NewProc (HWND hwnd, UINT message, UINT wParam,
                                 LONG lParam)
     {
     /* Counted before the test, so messages it answers itself count as well as those it forwards. */
     nNewCalls++ ;
     if (message == WM_OLDONLY)
          return 77 ;
     /* CallWindowProc takes the LONG that SetWindowLong returned, and its answer goes back
        unchanged, so the sender of WM_FILL still gets 6. */
     return CallWindowProc (lpfnOldProc, hwnd, message, wParam, lParam) ;
     }
