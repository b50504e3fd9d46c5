// The one line on standard error that a call not provided yet prints at its
// first call in the process.
#pragma once

namespace ws {
void not_provided(const char* name);
}
