/* PNG screenshots (libwinsys_png, the only part of winsys that needs libpng),
 * and the file writer that every file written goes through. */
#ifndef WINSYS_PNG_H
#define WINSYS_PNG_H

#include <winsys/sim.h>

#include <stddef.h>

/* A file written whole or not at all.  wsim_file_open starts a temporary file
 * beside the target (following symbolic links to where they point);
 * wsim_file_commit flushes it to disk and renames it over the target, with the
 * target's mode.  On any failure the target is as it was and no temporary is
 * left.  A target that exists and is not a regular file (a FIFO, a device) is
 * written in place: opened as it is, never truncated, removed or replaced.
 * Every failing call sets errno; after a failed write every later call fails
 * with the same errno.  Commit and discard free the writer. */
typedef struct WsimFile WsimFile;
WSAPI WsimFile* wsim_file_open(const char* path); /* null on failure */
WSAPI BOOL wsim_file_write(WsimFile* file, const void* data, size_t size);
WSAPI BOOL wsim_file_printf(WsimFile* file, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
WSAPI BOOL wsim_file_commit(WsimFile* file);
/* Writes out what is buffered, so that the temporary holds every byte written
 * so far (a file written as a session goes, kept up to its last flush). */
WSAPI BOOL wsim_file_flush(WsimFile* file);
/* For a program about to end at once, from any thread while no commit or
 * discard of this writer runs: puts the file as it stands (up to its last
 * flush) in place of the target, without syncing.  The writer stays open on
 * it.  FALSE with errno set when the rename fails. */
WSAPI BOOL wsim_file_publish(WsimFile* file);
/* Async-signal-safe, for a handler about to end the process: removes the
 * temporary of every writer not yet committed (at most 64 at once are
 * known), so that a signal leaves no half-written file behind. */
WSAPI void wsim_file_remove_temporaries(void);
/* Drops what was written; errno is that of the first failure, if any. */
WSAPI void wsim_file_discard(WsimFile* file);

/* hwnd 0: the whole composed screen; otherwise that window, frame included.
 * Returns TRUE when the file was written (through wsim_file_open), FALSE with
 * errno set otherwise. */
WSAPI BOOL wsim_save_screenshot(const char* path, HWND hwnd);
WSAPI BOOL wsim_save_image(const char* path, const WsimImage* image);
/* Reads an 8-bit RGB or RGBA PNG; width 0 on failure. */
WSAPI WsimImage wsim_load_image(const char* path);

#endif
