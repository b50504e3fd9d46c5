/* A file named as old tools named them; GCC takes .C for C++ unless told -x c. */
#include <windows.h>

int FAR PASCAL ShortName (HWND hwnd)
     {
     char far * lpszText = "old" ;
     if (hwnd == NULL)
          return 0 ;
     return lpszText [0] ;
     }
