/* A message box of each kind, one after another, in the style of a program
 * of the old 16-bit system: each set of buttons with one of the icons, one
 * with a default of its own and one without a caption.  Each answer is
 * printed; then the window closes. */
#include <windows.h>

/* Walks through a table of message boxes and prints the answer to each. WinMain shows the main
   window and posts WM_USER to it; AskProc handles that message by running the whole series, then
   destroys the window, which ends the message loop through WM_DESTROY. */
long FAR PASCAL _export AskProc (HWND, UINT, UINT, LONG) ;

char szClass [] = "MessageBoxes" ;

static struct
     {
     char *szText ;
     /* With NULL here, MessageBox shows its default caption, "Error". */
     char *szCaption ;
     /* Combines one set of buttons with one icon and, if wanted, a default button. MB_DEFBUTTON2
        on the Yes, No and Cancel box makes Enter choose No. */
     UINT  wType ;
     }
     /* Boxes appear in the order of the rows, and the loop takes its count from the array's size,
        so a new row needs no other change. */
     kinds [] =
     {
     { "The file was saved.", "Saved", MB_OK | MB_ICONASTERISK },
     { "Print all 12 pages?", "Print", MB_OKCANCEL | MB_ICONQUESTION },
     { "The drive is not ready. Insert a disk and choose Retry, or Cancel "
       "to give up on the copy.", "Drive", MB_RETRYCANCEL | MB_ICONEXCLAMATION },
     { "Replace the old file?", "Replace", MB_YESNO | MB_ICONQUESTION },
     { "Save the changes to NOTES.TXT?", "Notes",
       MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2 },
     { "A sector could not be read.", NULL, MB_ABORTRETRYIGNORE | MB_ICONHAND },
     } ;

static char *Answer (int n)
     {
     switch (n)
          {
          case IDOK:     return "OK" ;
          case IDCANCEL: return "Cancel" ;
          case IDABORT:  return "Abort" ;
          case IDRETRY:  return "Retry" ;
          case IDIGNORE: return "Ignore" ;
          case IDYES:    return "Yes" ;
          case IDNO:     return "No" ;
          }
     /* Reached for 0, which MessageBox returns when it fails to show a box. */
     return "none" ;
     }

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     WNDCLASS wc ;
     HWND     hwnd ;
     MSG      msg ;

     if (!hPrevInstance)
          {
          wc.style         = 0 ;
          wc.lpfnWndProc   = AskProc ;
          wc.cbClsExtra    = 0 ;
          wc.cbWndExtra    = 0 ;
          wc.hInstance     = hInstance ;
          wc.hIcon         = LoadIcon (NULL, IDI_APPLICATION) ;
          wc.hCursor       = LoadCursor (NULL, IDC_ARROW) ;
          wc.hbrBackground = GetStockObject (WHITE_BRUSH) ;
          wc.lpszMenuName  = NULL ;
          wc.lpszClassName = szClass ;
          if (!RegisterClass (&wc))
               return 1 ;
          }

     hwnd = CreateWindow (szClass, "Questions", WS_OVERLAPPEDWINDOW,
                          20, 20, 300, 200, NULL, NULL, hInstance, NULL) ;
     if (hwnd == NULL)
          return 1 ;
     ShowWindow (hwnd, nCmdShow) ;
     UpdateWindow (hwnd) ;
     /* Posting returns at once, so the series starts only when the loop below fetches the message,
        after the window has been shown. */
     PostMessage (hwnd, WM_USER, 0, 0L) ;

     while (GetMessage (&msg, NULL, 0, 0))
          {
          TranslateMessage (&msg) ;
          DispatchMessage (&msg) ;
          }
     return msg.wParam ;
     }

long FAR PASCAL _export AskProc (HWND hwnd, UINT message, UINT wParam,
                                 LONG lParam)
     {
     int i, n ;

     switch (message)
          {
          case WM_USER:
               for (i = 0 ; i < sizeof kinds / sizeof kinds [0] ; i++)
                    {
                    /* MessageBox runs a message loop of its own and returns only when the user has
                       answered, so one box is open at a time. */
                    n = MessageBox (hwnd, kinds [i].szText, kinds [i].szCaption,
                                    kinds [i].wType) ;
                    printf ("box %d: %s\n", i + 1, Answer (n)) ;
                    /* Sends each answer out immediately, even if the output goes to a pipe or file
                       and is buffered. */
                    fflush (stdout) ;
                    }
               /* Calls back into this procedure with WM_DESTROY before it returns. */
               DestroyWindow (hwnd) ;
               return 0 ;

          case WM_DESTROY:
               PostQuitMessage (0) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }
