// Bytes from outside made safe to print (<winsys/escape.h>): one escaping for
// the message trace and every host that prints other programs' text.
#pragma once

#include <cstddef>
#include <string>

namespace ws {

// Appends the bytes escaped as `style` (WINSYS_ESCAPE_*) says.
void escape_append(std::string& out, int style, const char* bytes, size_t length);

} // namespace ws
