/* WINSYS_SCRIPT: a headless run driven from a file, one command a line, run
 * from the idle handler (docs/win16.md has the format). */
#ifndef WINSYS_WIN16_SCRIPT_H
#define WINSYS_WIN16_SCRIPT_H

#include <stddef.h>

typedef struct WsimScript WsimScript;

/* The whole file read and checked; null with why ("line 3: ...") on a bad
 * line or a file that cannot be read. */
WsimScript* win16_script_load(const char* path, char* why, size_t why_size);
/* Installs the idle handler that runs it. */
void win16_script_start(WsimScript* script);
/* Non-zero when a command failed as it ran (a picture not written). */
int win16_script_failed(const WsimScript* script);

#endif
