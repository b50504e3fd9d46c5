/* PNG screenshots (libwinsys_png, the only part of winsys that needs libpng),
 * and the file writer that every file written goes through. */
#ifndef WINSYS_PNG_H
#define WINSYS_PNG_H

#include <winsys/sim.h>

#include <stddef.h>

/* A file written whole or not at all.  winsys_file_open starts a temporary file
 * beside the target (following symbolic links to where they point);
 * winsys_file_commit flushes it to disk and renames it over the target, with the
 * target's mode.  On any failure the target is as it was and no temporary is
 * left.  A target that exists and is not a regular file (a FIFO, a device) is
 * written in place: opened as it is, never truncated, removed or replaced.
 * Every failing call sets errno; after a failed write every later call fails
 * with the same errno.  Commit and discard free the writer. */
typedef struct WinsysFile WinsysFile;
WINSYS_API WinsysFile* winsys_file_open(const char* path); /* null on failure */
WINSYS_API BOOL winsys_file_write(WinsysFile* file, const void* data, size_t size);
WINSYS_API BOOL winsys_file_printf(WinsysFile* file, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
WINSYS_API BOOL winsys_file_commit(WinsysFile* file);
/* Writes out what is buffered, so that the temporary holds every byte written
 * so far (a file written as a session goes, kept up to its last flush). */
WINSYS_API BOOL winsys_file_flush(WinsysFile* file);
/* For a program about to end at once, from any thread while no commit or
 * discard of this writer runs: puts the file as it stands (up to its last
 * flush) in place of the target, without syncing.  The writer stays open on
 * it.  FALSE with errno set when the rename fails. */
WINSYS_API BOOL winsys_file_publish(WinsysFile* file);
/* Async-signal-safe, for a handler about to end the process: removes the
 * temporary of every writer not yet committed (at most 64 at once are
 * known), so that a signal leaves no half-written file behind. */
WINSYS_API void winsys_file_remove_temporaries(void);
/* Drops what was written; errno is that of the first failure, if any. */
WINSYS_API void winsys_file_discard(WinsysFile* file);

/* hwnd 0: the whole composed screen; otherwise that window, frame included.
 * Returns TRUE when the file was written (through winsys_file_open), FALSE with
 * errno set otherwise. */
WINSYS_API BOOL wsim_save_screenshot(const char* path, HWND hwnd);
WINSYS_API BOOL wsim_save_image(const char* path, const WsimImage* image);
/* Reads an 8-bit RGB or RGBA PNG; width 0 on failure. */
WINSYS_API WsimImage wsim_load_image(const char* path);

/* Deprecated aliases: the names these had before, for code written against
 * them.  New code uses the names above; these go with the next major version. */
#define WsimFile WinsysFile
#define wsim_file_open winsys_file_open
#define wsim_file_write winsys_file_write
#define wsim_file_printf winsys_file_printf
#define wsim_file_commit winsys_file_commit
#define wsim_file_discard winsys_file_discard
/* End of the deprecated aliases. */

#endif
