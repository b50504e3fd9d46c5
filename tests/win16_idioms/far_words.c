/* The lowercase words of old C, near and far pointers, a huge array, an old
 * dialog procedure and a FARPROC called with arguments. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

/* Runs a modal about box, then prints some strings and a scroll limit, mostly to put the old
   pointer and handle types to use. ShowAbout passes AboutDlgProc to DialogBox through a procedure
   instance and then calls it once more by hand through the same pointer. CountChars supplies the
   length printed at the end. */
BOOL FAR PASCAL AboutDlgProc (HWND, UINT, UINT, LONG) ;

static char near szNear [] = "near" ;
static char huge hugeBuffer [16] ;

/* Counts the bytes before the terminator, so "near" gives 4 and an empty string 0. lpsz must point
   to a terminated string, as NULL is not checked. */
int pascal CountChars (char far *lpsz)
     {
     int n = 0 ;
     while (*lpsz++)
          n++ ;
     return n ;
     }

BOOL FAR PASCAL AboutDlgProc (HWND hDlg, UINT message, UINT wParam, LONG lParam)
     {
     switch (message)
          {
          case WM_INITDIALOG:
               return TRUE ;
          case WM_COMMAND:
               if (wParam == IDOK || wParam == IDCANCEL)
                    {
                    /* EndDialog only marks the box for closing; DialogBox returns after this
                       message is handled. */
                    EndDialog (hDlg, 0) ;
                    return TRUE ;
                    }
               break ;
          }
     return FALSE ;
     }

void ShowAbout (HANDLE hInstance, HWND hwnd)
     {
     FARPROC lpfnAboutDlgProc ;
     LPSTR   lpsz  = szNear ;
     NPSTR   npsz  = szNear ;
     PSTR    psz   = szNear ;
     LPINT   lpn ;
     LPWORD  lpw ;
     LPDWORD lpdw ;
     BOOL FAR *lpb ;
     int     nMin, nMax ;
     LOCALHANDLE  hLocal  = NULL ;
     GLOBALHANDLE hGlobal = GlobalAlloc (GHND, 64L) ;
     ATOM    atom = 0 ;
     HFONT   hFont = NULL ;
     HRGN    hRgn = NULL ;
     HPALETTE hPal = NULL ;
     LPRECT  lprc = NULL ;
     NPRECT  nprc = NULL ;
     LPPOINT lppt = NULL ;
     LPMSG   lpmsg = NULL ;
     LPWNDCLASS lpwc = NULL ;
     PAINTSTRUCT FAR *lpps = NULL ;

     /* The instance has to outlive both DialogBox and the direct call, so it is freed after them. */
     lpfnAboutDlgProc = MakeProcInstance (AboutDlgProc, hInstance) ;
     DialogBox (hInstance, "AboutBox", hwnd, lpfnAboutDlgProc) ;
     (*lpfnAboutDlgProc) (hwnd, WM_INITDIALOG, 0, 0L) ;
     FreeProcInstance (lpfnAboutDlgProc) ;

     GetScrollRange (hwnd, SB_HORZ, &nMin, &nMax) ;
     lpn = &nMin ; lpw = NULL ; lpdw = NULL ; lpb = NULL ;
     if (hwnd == NULL || hInstance == NULL)
          return ;
     strcpy (hugeBuffer, "x") ;
     /* lpn points at nMin, so the last number is the lower scroll limit. */
     printf ("%d %s %s %s %d\n", CountChars (lpsz), npsz, psz, hugeBuffer, *lpn) ;
     (void) lpw ; (void) lpdw ; (void) lpb ; (void) hLocal ; (void) atom ;
     (void) hFont ; (void) hRgn ; (void) hPal ; (void) lprc ; (void) nprc ;
     (void) lppt ; (void) lpmsg ; (void) lpwc ; (void) lpps ;
     GlobalFree (hGlobal) ;
     }
