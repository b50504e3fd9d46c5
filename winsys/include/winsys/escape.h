/* Bytes from outside (other clients' titles and classes, a file's text) made
 * safe to print, so that none of them drives a terminal or spoils a JSON line.
 * One escaping for every printer of the window system and its hosts. */
#ifndef WINSYS_ESCAPE_H
#define WINSYS_ESCAPE_H

#include <winsys/types.h>

#include <stddef.h>

enum {
    /* Text: valid UTF-8 as it is; control characters (0x00-0x1F, 0x7F and the
     * UTF-8 of U+0080-U+009F) and each byte of what is not UTF-8 as \xNN;
     * a quote as \" and a backslash as \\. */
    WINSYS_ESCAPE_TEXT = 0,
    /* Text as above, every byte from 0x80 on as \xNN too: ASCII only. */
    WINSYS_ESCAPE_ASCII = 1,
    /* The inside of a JSON string, valid UTF-8 whatever came in: quote and
     * backslash escaped, control characters as \u00NN, each byte of what is
     * not UTF-8 as U+FFFD. */
    WINSYS_ESCAPE_JSON = 2
};

/* Writes the `length` bytes at `bytes`, escaped as `style` says, into `out`
 * (`size` bytes; always terminated when size is above 0) and answers the
 * length of the whole escaped text, as snprintf does: it fits when the answer
 * is below size.  An escaped text is at most 6 times as long as its bytes. */
WINSYS_API size_t winsys_escape(int style, const char* bytes, size_t length, char* out,
                                size_t size);

#endif
