/* A board of four by four child windows, in the style of a program of the old
 * 16-bit system.  Each cell keeps whether it is marked in its window's extra
 * bytes; a click toggles it.  The board sizes its cells in WM_SIZE.  The arrow
 * keys walk the board, taking the pointer to the middle of the cell (a beep at
 * the edge), and Space or Enter toggles that cell as a click does. */
#include <windows.h>

/* Runs a board window whose SIDE by SIDE child windows do their own painting and hold their own
   state. BoardProc creates the cells in WM_CREATE, places them in WM_SIZE and keeps the keyboard
   position, while CellProc toggles and paints a single cell. The two meet in the child identifier,
   y * SIDE + x, by which the board finds a cell, and in WM_LBUTTONDOWN, which the board sends to
   make a key act like a click. */
#define SIDE 4

long FAR PASCAL _export BoardProc (HWND, UINT, UINT, LONG) ;
long FAR PASCAL _export CellProc (HWND, UINT, UINT, LONG) ;

char szBoard [] = "GridBoard" ;
char szCell [] = "GridCell" ;

int PASCAL WinMain (HANDLE hInstance, HANDLE hPrevInstance,
                    LPSTR lpszCmdLine, int nCmdShow)
     {
     WNDCLASS wc ;
     HWND     hwnd ;
     MSG      msg ;

     if (!hPrevInstance)
          {
          wc.style         = CS_HREDRAW | CS_VREDRAW ;
          wc.lpfnWndProc   = BoardProc ;
          wc.cbClsExtra    = 0 ;
          wc.cbWndExtra    = 0 ;
          wc.hInstance     = hInstance ;
          wc.hIcon         = NULL ;
          wc.hCursor       = NULL ;
          wc.hbrBackground = GetStockObject (LTGRAY_BRUSH) ;
          wc.lpszMenuName  = NULL ;
          wc.lpszClassName = szBoard ;
          if (!RegisterClass (&wc))
               return 1 ;

          /* The same structure is reused, so the cell class inherits the style, instance and other
             fields set above. */
          wc.lpfnWndProc   = CellProc ;
          /* Room for the mark. Windows clears extra bytes when it creates a window, so a cell
             starts unmarked. */
          wc.cbWndExtra    = sizeof (WORD) ;
          wc.hbrBackground = GetStockObject (WHITE_BRUSH) ;
          wc.lpszClassName = szCell ;
          if (!RegisterClass (&wc))
               return 1 ;
          }

     hwnd = CreateWindow (szBoard, "Marked cells",
                          WS_OVERLAPPEDWINDOW,
                          40, 30, 400, 300,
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

long FAR PASCAL _export BoardProc (HWND hwnd, UINT message, UINT wParam,
                                   LONG lParam)
     {
     /* Static because they must outlast one message: WM_SIZE sets the cell size that the key
        handling uses later. The position starts at column 0, row 0, and only the arrow keys change
        it; a mouse click does not. */
     static int cxCell, cyCell, xCursor, yCursor ;
     HANDLE     hInstance ;
     POINT      pt ;
     int        x, y ;

     switch (message)
          {
          case WM_CREATE:
               /* During WM_CREATE lParam points to the creation data, which carries the instance
                  given to CreateWindow. */
               hInstance = ((LPCREATESTRUCT) lParam)->hInstance ;
               /* Cells are created with no size, since WM_SIZE gives them their place. Column 2 of
                  row 1 gets identifier 1 * 4 + 2 = 6. */
               for (y = 0 ; y < SIDE ; y++)
                    for (x = 0 ; x < SIDE ; x++)
                         CreateWindow (szCell, NULL, WS_CHILD | WS_VISIBLE,
                                       0, 0, 0, 0, hwnd, y * SIDE + x,
                                       hInstance, NULL) ;
               return 0 ;

          case WM_SIZE:
               /* Whole-number division: a client width of 387 gives cells of 96 and leaves 3
                  pixels of the board's grey at the right. */
               cxCell = LOWORD (lParam) / SIDE ;
               cyCell = HIWORD (lParam) / SIDE ;
               for (y = 0 ; y < SIDE ; y++)
                    for (x = 0 ; x < SIDE ; x++)
                         MoveWindow (GetDlgItem (hwnd, y * SIDE + x),
                                     x * cxCell, y * cyCell,
                                     cxCell, cyCell, TRUE) ;
               return 0 ;

          case WM_KEYDOWN:
               /* The move is tried on copies, so a step over the edge leaves the stored position
                  as it was. */
               x = xCursor ;
               y = yCursor ;
               switch (wParam)
                    {
                    case VK_LEFT:  x-- ; break ;
                    case VK_RIGHT: x++ ; break ;
                    case VK_UP:    y-- ; break ;
                    case VK_DOWN:  y++ ; break ;
                    /* Other keys end here; Space and Enter arrive separately as WM_CHAR, made by
                       TranslateMessage in the message loop. */
                    default:       return 0 ;
                    }
               if (x < 0 || x >= SIDE || y < 0 || y >= SIDE)
                    {
                    MessageBeep (0) ;
                    return 0 ;
                    }
               xCursor = x ;
               yCursor = y ;
               /* The middle of the cell in client coordinates: column 2 with cells 96 wide gives 2
                  * 96 + 48 = 240. SetCursorPos expects screen coordinates, hence the conversion. */
               pt.x = x * cxCell + cxCell / 2 ;
               pt.y = y * cyCell + cyCell / 2 ;
               ClientToScreen (hwnd, &pt) ;
               SetCursorPos (pt.x, pt.y) ;
               return 0 ;

          case WM_CHAR:
               /* SendMessage returns only after CellProc has toggled the cell. The point passed is
                  relative to the cell, as in a real click, though CellProc does not read it. */
               if (wParam == ' ' || wParam == '\r')
                    SendMessage (GetDlgItem (hwnd, yCursor * SIDE + xCursor),
                                 WM_LBUTTONDOWN, 0,
                                 MAKELONG (cxCell / 2, cyCell / 2)) ;
               return 0 ;

          /* CellProc has no such case, so only the end of the board stops the message loop. */
          case WM_DESTROY:
               PostQuitMessage (0) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }

long FAR PASCAL _export CellProc (HWND hwnd, UINT message, UINT wParam,
                                  LONG lParam)
     {
     HDC         hdc ;
     PAINTSTRUCT ps ;
     RECT        rect ;

     switch (message)
          {
          case WM_LBUTTONDOWN:
               /* The logical not turns 0 into 1 and any other value into 0. */
               SetWindowWord (hwnd, 0, !GetWindowWord (hwnd, 0)) ;
               /* No erase is needed: painting redraws the frame and the inner square in full, and
                  the white ring between them does not change. */
               InvalidateRect (hwnd, NULL, FALSE) ;
               return 0 ;

          case WM_PAINT:
               hdc = BeginPaint (hwnd, &ps) ;
               GetClientRect (hwnd, &rect) ;
               FrameRect (hdc, &rect, GetStockObject (GRAY_BRUSH)) ;
               /* Keeps the mark 4 pixels inside the cell on each side; a cell 96 wide gets a
                  square of 88. */
               InflateRect (&rect, -4, -4) ;
               FillRect (hdc, &rect, GetStockObject (GetWindowWord (hwnd, 0)
                                                     ? BLACK_BRUSH : WHITE_BRUSH)) ;
               EndPaint (hwnd, &ps) ;
               return 0 ;
          }
     return DefWindowProc (hwnd, message, wParam, lParam) ;
     }
