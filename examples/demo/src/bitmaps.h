// Button bitmaps drawn by the program: a bevelled face with the button's type.
#pragma once

#include <winsys/winsys.h>

namespace demo {

constexpr int16_t kButtonSize = 48;

// A new bitmap of kButtonSize square: the released (pressed == false) or the
// pressed look of a button of that type.  0 on failure.
HBITMAP make_button_bitmap(int type, bool pressed);

} // namespace demo
