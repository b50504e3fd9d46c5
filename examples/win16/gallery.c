/* A page of what a program of the old 16-bit system draws with: every pen
 * style, the shapes, the six hatches and the sixteen binary raster
 * operations, each of these a square of the pen and brush colour drawn over
 * a band of another. */
#include <windows.h>

/* Paints one fixed page on each WM_PAINT: GalleryProc hands the same device context to PenStyles,
   Shapes, Hatches and RasterOps in turn, and they fill rows from top to bottom at fixed
   coordinates. That context is the state they share, so a routine puts back the pen, brush,
   background mode or raster operation it changed before the next one draws. WinMain registers the
   class, opens the window and pumps messages until WM_DESTROY posts the quit message. */
#define BAND_COLOR RGB (0x33, 0x99, 0xCC)
/* In each of red, green and blue, the bits of this colour and BAND_COLOR meet in all four
   combinations (0x33 against 0xF0, for instance), so the sixteen raster operations give sixteen
   different results. */
#define INK_COLOR  RGB (0xF0, 0x0F, 0xAA)

long FAR PASCAL _export GalleryProc (HWND, UINT, UINT, LONG) ;

char szClass [] = "Gallery" ;

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     WNDCLASS wc ;
     HWND     hwnd ;
     MSG      msg ;

     /* Under 16-bit Windows a running earlier instance has already registered the class, so only
        the first one does it. */
     if (!hPrevInstance)
          {
          wc.style         = CS_HREDRAW | CS_VREDRAW ;
          wc.lpfnWndProc   = GalleryProc ;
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

     hwnd = CreateWindow (szClass, "Pens, shapes and modes",
                          WS_OVERLAPPEDWINDOW,
                          40, 30, 600, 440,
                          NULL, NULL, hInstance, NULL) ;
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

void PenStyles (HDC hdc)
     {
     static char *szStyle [] = { "PS_SOLID", "PS_DASH", "PS_DOT", "PS_DASHDOT",
                                 "PS_DASHDOTDOT", "PS_NULL", "PS_INSIDEFRAME" } ;
     HPEN hPen ;
     int  i ;

     /* Leaves the gaps of the dashed and dotted lines unpainted instead of filling them with the
        background colour. */
     SetBkMode (hdc, TRANSPARENT) ;
     for (i = 0 ; i < 7 ; i++)
          {
          TextOut (hdc, 10, 8 + i * 18, szStyle [i], lstrlen (szStyle [i])) ;
          /* The loop index doubles as the pen style, PS_SOLID being 0 and PS_INSIDEFRAME 6, so
             szStyle must keep that order. hPen holds the previous pen, not the new one. */
          hPen = SelectObject (hdc, CreatePen (i, 1, RGB (0, 0, 0))) ;
          MoveTo (hdc, 130, 16 + i * 18) ;
          LineTo (hdc, 290, 16 + i * 18) ;
          /* Selecting the old pen back returns the created one, which may be deleted only once it
             is out of the device context. */
          DeleteObject (SelectObject (hdc, hPen)) ;
          }
     for (i = 1 ; i <= 6 ; i++)
          {
          hPen = SelectObject (hdc, CreatePen (PS_SOLID, i * 2, RGB (0, 0, 128))) ;
          MoveTo (hdc, 300 + i * 40, 12) ;
          LineTo (hdc, 320 + i * 40, 120) ;
          DeleteObject (SelectObject (hdc, hPen)) ;
          }
     SetBkMode (hdc, OPAQUE) ;
     }

void Shapes (HDC hdc)
     {
     /* The points are listed so that successive edges cross, which makes a five-pointed star. */
     static POINT star [5] = { {30, 0}, {48, 56}, {0, 20}, {60, 20}, {12, 56} } ;
     POINT        pt [5] ;
     int          i ;

     SelectObject (hdc, GetStockObject (LTGRAY_BRUSH)) ;
     Rectangle (hdc,  10, 140,  70, 196) ;
     RoundRect (hdc,  80, 140, 140, 196, 20, 20) ;
     Ellipse   (hdc, 150, 140, 210, 196) ;
     for (i = 0 ; i < 5 ; i++)
          {
          pt [i].x = star [i].x + 220 ;
          pt [i].y = star [i].y + 140 ;
          }
     /* WINDING also fills the pentagon in the middle of the star; the default ALTERNATE mode would
        leave it empty. */
     SetPolyFillMode (hdc, WINDING) ;
     Polygon   (hdc, pt, 5) ;
     /* The last two points give the start (right middle) and the end (top middle). Drawn
        counterclockwise, that is the upper right quarter of the ellipse; Pie and Chord use the
        same quarter. */
     Arc       (hdc, 290, 140, 350, 196, 350, 168, 320, 140) ;
     Pie       (hdc, 360, 140, 420, 196, 420, 168, 390, 140) ;
     Chord     (hdc, 430, 140, 490, 196, 490, 168, 460, 140) ;
     SelectObject (hdc, GetStockObject (WHITE_BRUSH)) ;
     }

void Hatches (HDC hdc)
     {
     HBRUSH hBrush ;
     int    i ;

     for (i = 0 ; i < 6 ; i++)
          {
          /* Hatch styles run from HS_HORIZONTAL, 0, to HS_DIAGCROSS, 5, so the index selects the
             style directly. */
          hBrush = SelectObject (hdc, CreateHatchBrush (i, RGB (0, 96, 0))) ;
          Rectangle (hdc, 10 + i * 70, 210, 70 + i * 70, 260) ;
          DeleteObject (SelectObject (hdc, hBrush)) ;
          }
     }

void RasterOps (HDC hdc)
     {
     HBRUSH hBand, hBrush ;
     HPEN   hPen ;
     RECT   rect ;
     int    i ;

     SetRect (&rect, 0, 280, 592, 330) ;
     hBand = CreateSolidBrush (BAND_COLOR) ;
     FillRect (hdc, &rect, hBand) ;
     DeleteObject (hBand) ;

     hPen   = SelectObject (hdc, CreatePen (PS_SOLID, 1, INK_COLOR)) ;
     hBrush = SelectObject (hdc, CreateSolidBrush (INK_COLOR)) ;
     /* R2_BLACK is 1 and R2_WHITE is 16, hence i - 1 in the positions. R2_XORPEN, 7, lands at x
        224 to 254 and on a true-colour screen turns the band into RGB (0xC3, 0x96, 0x66). */
     for (i = R2_BLACK ; i <= R2_WHITE ; i++)
          {
          SetROP2 (hdc, i) ;
          Rectangle (hdc, 8 + (i - 1) * 36, 290, 38 + (i - 1) * 36, 320) ;
          }
     /* Back to the default mode, in which pen and brush simply overwrite. */
     SetROP2 (hdc, R2_COPYPEN) ;
     DeleteObject (SelectObject (hdc, hPen)) ;
     DeleteObject (SelectObject (hdc, hBrush)) ;
     }

long FAR PASCAL _export GalleryProc (HWND hwnd, UINT message, UINT wParam,
                                     LONG lParam)
     {
     HDC         hdc ;
     PAINTSTRUCT ps ;

     switch (message)
          {
          case WM_PAINT:
               hdc = BeginPaint (hwnd, &ps) ;
               PenStyles (hdc) ;
               Shapes (hdc) ;
               Hatches (hdc) ;
               RasterOps (hdc) ;
               EndPaint (hwnd, &ps) ;
               return 0 ;

          case WM_DESTROY:
               PostQuitMessage (0) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }
