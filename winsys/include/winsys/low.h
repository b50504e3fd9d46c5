/* Memory below 2 GB for what old code keeps in a 32-bit LONG.
 *
 * The Win16 entry hands winsys an allocator over its low region when it
 * starts.  Once one is set, the records winsys passes in lParam (a
 * CREATESTRUCT, a hook's MOUSEHOOKSTRUCT) and global memory blocks come from
 * it, and a procedure that lives above 2 GB is handed out as a LONG through a
 * thunk it makes.  Without one, winsys allocates from the ordinary heap. */
#ifndef WINSYS_LOW_H
#define WINSYS_LOW_H

#include <winsys/types.h>

WINSYS_BEGIN_DECLS

typedef struct WinsysLowAllocator {
    void* (*allocate)(size_t bytes); /* 16-byte aligned, below 2 GB; NULL when full */
    void (*release)(void* block);
    /* A low address whose code jumps to `target`; NULL when none can be made. */
    void* (*thunk)(void (*target)(void));
} WinsysLowAllocator;

/* Copied; NULL goes back to the ordinary heap.  Blocks already handed out stay
 * with the allocator that gave them, so set it before the first window. */
WINSYS_API void winsys_set_low_allocator(const WinsysLowAllocator* allocator);

WINSYS_END_DECLS

/* Deprecated aliases: the names these had before, for code written against
 * them.  New code uses the names above; these go with the next major version. */
#define WsLowAllocator WinsysLowAllocator
/* End of the deprecated aliases. */

#endif
