/* A page of text in the style of a program of the old 16-bit system: a line
 * in each stock font, laid out by its metrics, the OEM font's box drawing,
 * and one word in each of the nine alignments around a marked point. */
#include <windows.h>

long FAR PASCAL _export FontsProc (HWND, UINT, UINT, LONG) ;

char szClass [] = "FontPage" ;

/* Each row pairs a stock font's index with the label printed for it. The paint loop takes its
   count from the table, so a new row needs no other change, but a longer label must still fit
   szLine. */
static struct { int index ; char *name ; } fonts [] = {
     { SYSTEM_FONT,         "SYSTEM_FONT" },
     { SYSTEM_FIXED_FONT,   "SYSTEM_FIXED_FONT" },
     { ANSI_FIXED_FONT,     "ANSI_FIXED_FONT" },
     { ANSI_VAR_FONT,       "ANSI_VAR_FONT" },
     { OEM_FIXED_FONT,      "OEM_FIXED_FONT" },
     { DEVICE_DEFAULT_FONT, "DEVICE_DEFAULT_FONT" } } ;

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     WNDCLASS wc ;
     HWND     hwnd ;
     MSG      msg ;

     if (!hPrevInstance)
          {
          wc.style         = CS_HREDRAW | CS_VREDRAW ;
          wc.lpfnWndProc   = FontsProc ;
          wc.cbClsExtra    = 0 ;
          wc.cbWndExtra    = 0 ;
          wc.hInstance     = hInstance ;
          wc.hIcon         = NULL ;
          wc.hCursor       = NULL ;
          wc.hbrBackground = GetStockObject (WHITE_BRUSH) ;
          wc.lpszMenuName  = NULL ;
          wc.lpszClassName = szClass ;
          if (!RegisterClass (&wc))
               return 1 ;
          }

     hwnd = CreateWindow (szClass, "Stock fonts", WS_OVERLAPPEDWINDOW,
                          10, 10, 560, 420, NULL, NULL, hInstance, NULL) ;
     if (hwnd == NULL)
          return 1 ;
     ShowWindow (hwnd, nCmdShow) ;
     UpdateWindow (hwnd) ;

     while (GetMessage (&msg, NULL, 0, 0))
          {
          TranslateMessage (&msg) ;
          DispatchMessage (&msg) ;
          }
     return msg.wParam ;
     }

/* One word in each alignment around (x, y), the point marked by a cross. */
static void Alignments (HDC hdc, int x, int y)
     {
     static UINT horz [3] = { TA_LEFT, TA_CENTER, TA_RIGHT } ;
     static UINT vert [3] = { TA_TOP, TA_BASELINE, TA_BOTTOM } ;
     /* Indexed [v][h] to match vert and horz, with a small b for the bottom row to tell it from
        the baseline row. Each name must stay two characters long, the count given to TextOut. */
     static char *names [3][3] = { { "LT", "CT", "RT" },
                                   { "LB", "CB", "RB" },
                                   { "Lb", "Cb", "Rb" } } ;
     int h, v, px, py ;

     for (v = 0 ; v < 3 ; v++)
          for (h = 0 ; h < 3 ; h++)
               {
               /* The points are 80 pixels apart across and 40 down: from x = 100, the right-hand
                  column stands at 260. */
               px = x + h * 80 ;
               py = y + v * 40 ;
               /* Nine pixels from px - 4 to px + 4 put the point in the middle; the second bar
                  does the same vertically. */
               PatBlt (hdc, px - 4, py, 9, 1, BLACKNESS) ;
               PatBlt (hdc, px, py - 4, 1, 9, BLACKNESS) ;
               /* The alignment decides which part of the word's box lies on (px, py), so the same
                  coordinates place it nine different ways. */
               SetTextAlign (hdc, horz [h] | vert [v]) ;
               TextOut (hdc, px, py, names [v][h], 2) ;
               }
     /* Back to the default, so that later text in this DC is again placed by its top left corner. */
     SetTextAlign (hdc, TA_LEFT | TA_TOP) ;
     }

long FAR PASCAL _export FontsProc (HWND hwnd, UINT message, UINT wParam,
                                   LONG lParam)
     {
     static char  szSample [] = "The quick brown fox: 0123456789" ;
     static char  szBoxes [] = "\xC9\xCD\xCD\xCB\xCD\xCD\xBB \xDA\xC4\xC2\xC4\xBF \xB0\xB1\xB2\xDB" ;
     HDC          hdc ;
     PAINTSTRUCT  ps ;
     TEXTMETRIC   tm ;
     char         szLine [96], szFace [32] ;
     int          i, y ;

     switch (message)
          {
          case WM_PAINT:
               hdc = BeginPaint (hwnd, &ps) ;
               /* The words in Alignments are drawn after their crosses; an opaque background would
                  wipe out the parts of the cross under them. */
               SetBkMode (hdc, TRANSPARENT) ;
               y = 4 ;
               for (i = 0 ; i < sizeof fonts / sizeof fonts [0] ; i++)
                    {
                    SelectObject (hdc, GetStockObject (fonts [i].index)) ;
                    /* The metrics are those of the font now selected, so this has to follow
                       SelectObject. */
                    GetTextMetrics (hdc, &tm) ;
                    GetTextFace (hdc, sizeof szFace, szFace) ;
                    /* The longest line fits the 96 bytes: label 19, face 31, sample 31,
                       punctuation 7 and terminator make 89, leaving 7 for the height. */
                    sprintf (szLine, "%s (%s, %d): %s", fonts [i].name, szFace,
                             tm.tmHeight, szSample) ;
                    TextOut (hdc, 4, y, szLine, strlen (szLine)) ;
                    /* Each line moves y by its own font's height: a height of 16 with no external
                       leading gives 18. */
                    y += tm.tmHeight + tm.tmExternalLeading + 2 ;
                    }
               SelectObject (hdc, GetStockObject (OEM_FIXED_FONT)) ;
               TextOut (hdc, 4, y, szBoxes, strlen (szBoxes)) ;
               /* Measured again, because tm still describes the last font of the loop. */
               GetTextMetrics (hdc, &tm) ;
               y += tm.tmHeight + 8 ;
               SelectObject (hdc, GetStockObject (SYSTEM_FONT)) ;
               SetTextCharacterExtra (hdc, 4) ;
               TextOut (hdc, 4, y, "spaced out", 10) ;
               /* The extra spacing stays with the DC, and would otherwise spread the two-letter
                  words below as well. */
               SetTextCharacterExtra (hdc, 0) ;
               y += 40 ;
               Alignments (hdc, 100, y) ;
               EndPaint (hwnd, &ps) ;
               return 0 ;

          case WM_DESTROY:
               PostQuitMessage (0) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }
