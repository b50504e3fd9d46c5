/* The Win16 entry's region below 2 GB (low.c). */
#ifndef WINSYS_WIN16_LOW_H
#define WINSYS_WIN16_LOW_H

#include <stddef.h>

/* Reserves the region; 0 when no room below 2 GB could be had. */
int low_start(void);
void* low_alloc(size_t bytes); /* NULL when the region is full */
void low_free(void* block);
/* A stack with an inaccessible guard page below it; NULL when full. */
void* low_stack(size_t bytes);
void* low_thunk(void (*target)(void));
/* 1 when the program's malloc is the region's own. */
int low_heap_interposed(void);

#endif
