// The version this libwinsys was built as, which a host compiled against an
// older header may not share.
#include "thread.h"

#include <winsys/version.h>

LPCSTR winsys_version(void) {
    WS_ANY_THREAD("a constant");
    return WINSYS_VERSION_STRING;
}
