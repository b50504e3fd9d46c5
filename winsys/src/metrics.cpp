// The system's metrics: the screen and the sizes of the parts it draws.
//
// | real system                                  | here                                         |
// |----------------------------------------------|----------------------------------------------|
// | the display driver's screen                  | the desktop's size                           |
// | caption, borders and frames of several widths | winsys's: a border 1, a sizing frame 4,   |
// |                                              | the caption bar 18 and its boxes 18 x 18     |
// | the caption's height counted with its border | the same: bar and one frame line, 19         |
// | the cascade of default positions             | steps SM_CYCAPTION + SM_CYFRAME (23) right   |
// |                                              | and down                                     |
// | double-click rectangle, 4 x 4 by default     | winsys's tolerance, 4 on each side: 8 x 8    |
// | scroll bars, icons, cursors, menus           | the old VGA sizes; winsys draws none of them |
// | an unknown index                             | 0                                            |
#include "internal.h"
#include "seam.h"

using namespace ws;

int16_t GetSystemMetrics(int16_t index) {
    WS_OWNER_ONLY(0);
    const Box screen = desktop()->rect;
    const auto cx_screen = static_cast<int16_t>(screen.right - screen.left);
    const auto cy_screen = static_cast<int16_t>(screen.bottom - screen.top);
    constexpr int16_t caption = kCaptionHeight + kFrameWidth;
    constexpr int16_t scroll = kScrollSize;
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return cx_screen;
    case SM_CYSCREEN:
        return cy_screen;
    case SM_CYFULLSCREEN:
        return static_cast<int16_t>(cy_screen - caption);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return scroll;
    case SM_CYCAPTION:
        return caption;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return kFrameWidth;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return kThickFrameWidth;
    case SM_CXICON:
    case SM_CYICON:
        return kIconSize;
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CYMENU:
        return 18;
    case SM_MOUSEPRESENT:
        return 1;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return kCaptionHeight;
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return 100;
    case SM_CYMIN:
    case SM_CYMINTRACK:
        return static_cast<int16_t>(kCaptionHeight + 2 * kThickFrameWidth);
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 2 * kDoubleClickDistance;
    default:
        return 0; // SM_DEBUG and SM_SWAPBUTTON among them
    }
}
