/* The commands of WINSYS_SCRIPT, parsed whole before the program starts and
 * run one input event at a time from the idle handler. */
#include "script.h"

#include <winsys/png.h>
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

/* MOVE to CHAR each end a run_script call so the program can take the input; SCREENSHOT and CURSOR
   let it go straight on, and WAIT does so unless a timer has come due. */
typedef enum { MOVE, PRESS, RELEASE, CLICK, KEY, CHAR, WAIT, SCREENSHOT, CURSOR } Op;

typedef struct Command {
    Op op;
    int line;
    /* For the mouse commands a and b are the point and c the button; KEY keeps the key in a and 1
       for down or 0 for up in b. */
    int a, b, c; /* x, y / button / key, down / character / milliseconds */
    /* Tells a press given at 0 0 from one given without a point, since both leave a and b zero. */
    int has_point;
    /* Owned copy of the SCREENSHOT file name; null for the other commands, so the cleanup can free
       it for every command. */
    char* path;
} Command;

struct WsimScript {
    Command* commands;
    int count;
    /* Index of the next command to run; it carries the position from one idle call to the next. */
    int next;
    /* Set once the WM_CLOSE messages have been posted, so they go out a single time. */
    int closed;
    int failed;
};

static const struct {
    const char* name;
    int vk;
} kKeys[] = {{"shift", VK_SHIFT},   {"ctrl", VK_CONTROL},  {"alt", VK_MENU},
             {"escape", VK_ESCAPE}, {"return", VK_RETURN}, {"space", VK_SPACE},
             {"tab", VK_TAB},       {"back", VK_BACK},     {"left", VK_LEFT},
             {"right", VK_RIGHT},   {"up", VK_UP},         {"down", VK_DOWN},
             {"home", VK_HOME},     {"end", VK_END},       {"prior", VK_PRIOR},
             {"next", VK_NEXT},     {"insert", VK_INSERT}, {"delete", VK_DELETE}};

/* Accepts the word only if strtol uses all of it. Base 0 allows 0x20 (32) and also reads a leading
   zero as octal, so 010 is 8. On failure out is left alone. */
static int number(const char* text, long low, long high, int* out) {
    char* end = NULL;
    errno = 0;
    long v = strtol(text, &end, 0);
    if (errno || end == text || *end || v < low || v > high) return 0;
    *out = (int)v;
    return 1;
}

/* The order of the tests decides: "7" is the digit key (0x37), not code 7, and "f" alone is the
   letter. Code 7 has to be written another way, such as 0x7. */
static int key_code(const char* text, int* vk) {
    for (size_t i = 0; i < sizeof kKeys / sizeof kKeys[0]; ++i)
        if (strcasecmp(text, kKeys[i].name) == 0) return *vk = kKeys[i].vk, 1;
    if (strlen(text) == 1 && isalnum((unsigned char)text[0]))
        return *vk = toupper((unsigned char)text[0]), 1;
    /* number leaves 1 to 16 in vk, which is then rebased: f5 gives VK_F1 + 4. f17 is out of range,
       falls through to the last test and fails there. */
    if (strlen(text) >= 2 && (text[0] == 'f' || text[0] == 'F') && number(text + 1, 1, 16, vk))
        return *vk = VK_F1 + *vk - 1, 1;
    return number(text, 1, 254, vk); /* 0 and 255 name no key */
}

/* Fills c from the words of one line; 0 with why otherwise. */
static int parse(char** w, int n, Command* c, char* why, size_t size) {
    const char* op = w[0];
    if (!strcmp(op, "move")) {
        c->op = MOVE;
        /* The bounds are those of int16_t, to which run_script casts the coordinates. */
        if (n != 3 || !number(w[1], -32768, 32767, &c->a) || !number(w[2], -32768, 32767, &c->b))
            return snprintf(why, size, "move takes X Y, two whole numbers"), 0;
        return 1;
    }
    if (!strcmp(op, "press") || !strcmp(op, "release") || !strcmp(op, "click")) {
        c->op = !strcmp(op, "press") ? PRESS : !strcmp(op, "release") ? RELEASE : CLICK;
        /* Three words would be half a point, so they are refused. Each later step runs only while
           ok holds, which keeps w[1] to w[3] from being read when absent. */
        int ok = n == 2 || n == 4;
        if (ok) ok = !strcmp(w[1], "left") || !strcmp(w[1], "right");
        if (ok) c->c = !strcmp(w[1], "left") ? WSIM_LEFT : WSIM_RIGHT;
        if (ok && n == 4) {
            ok = number(w[2], -32768, 32767, &c->a) && number(w[3], -32768, 32767, &c->b);
            c->has_point = 1;
        }
        if (!ok) return snprintf(why, size, "%s takes left or right, then X Y if given", op), 0;
        return 1;
    }
    if (!strcmp(op, "key")) {
        c->op = KEY;
        if (n != 3 || !key_code(w[1], &c->a) || (strcmp(w[2], "down") && strcmp(w[2], "up")))
            return snprintf(why, size,
                            "key takes a key (a letter, a digit, f1..f16, a name such as "
                            "shift or return, or a number) and down or up"),
                   0;
        c->b = !strcmp(w[2], "down");
        return 1;
    }
    if (!strcmp(op, "char")) {
        c->op = CHAR;
        /* Tested before the numeric form, so "char 7" sends the character 7 (0x37). A space or #
           cannot stand here, as the loader splits and cuts at them; 0x20 and 0x23 can. */
        if (n == 2 && strlen(w[1]) == 1 && isgraph((unsigned char)w[1][0])) {
            c->a = (unsigned char)w[1][0];
            return 1;
        }
        if (n != 2 || !number(w[1], 1, 255, &c->a))
            return snprintf(why, size, "char takes one printable character or a code (0x20)"), 0;
        return 1;
    }
    if (!strcmp(op, "wait")) {
        c->op = WAIT;
        if (n != 2 || !number(w[1], 0, 0x7FFFFFFF, &c->a))
            return snprintf(why, size, "wait takes milliseconds, a whole number"), 0;
        return 1;
    }
    if (!strcmp(op, "screenshot")) {
        c->op = SCREENSHOT;
        if (n != 2) return snprintf(why, size, "screenshot takes one file name"), 0;
        /* The word lies in the loader's line buffer, which the next fgets overwrites. */
        c->path = strdup(w[1]);
        return c->path != NULL || (snprintf(why, size, "no memory"), 0);
    }
    if (!strcmp(op, "cursor")) {
        c->op = CURSOR;
        if (n != 1) return snprintf(why, size, "cursor takes nothing"), 0;
        return 1;
    }
    snprintf(why, size, "unknown command \"%s\"", op);
    return 0;
}

/* All or nothing: the first bad line ends the load, frees what was gathered and returns null with
   the reason in why. */
WsimScript* win16_script_load(const char* path, char* why, size_t why_size) {
    FILE* f = fopen(path, "r");
    if (!f) {
        snprintf(why, why_size, "%s", strerror(errno));
        return NULL;
    }
    WsimScript* s = calloc(1, sizeof *s);
    char text[1024];
    int line = 0, capacity = 0, ok = s != NULL;
    if (!ok) snprintf(why, why_size, "no memory");
    while (ok && fgets(text, sizeof text, f)) {
        ++line;
        char* hash = strchr(text, '#');
        /* A # cuts the line wherever it stands, even inside a word. */
        if (hash) *hash = 0;
        char* words[6];
        int n = 0;
        /* Up to six words are kept; a seventh sets n to 7, where it stays, and the line is refused
           below. No command takes more than four, so five or six still reach parse and get its own
           message. */
        for (char* t = strtok(text, " \t\r\n"); t; t = strtok(NULL, " \t\r\n"))
            if (n < 6)
                words[n++] = t;
            else
                n = 7;
        if (n == 0) continue;
        char reason[256];
        Command c;
        memset(&c, 0, sizeof c);
        c.line = line;
        if (n > 6 || !parse(words, n, &c, reason, sizeof reason)) {
            snprintf(why, why_size, "line %d: %s", line, n > 6 ? "too many words" : reason);
            ok = 0;
            break;
        }
        if (s->count == capacity) {
            capacity = capacity ? capacity * 2 : 16;
            /* Kept apart from s->commands, because on failure the old array is still valid and the
               cleanup must free it. */
            Command* more = realloc(s->commands, (size_t)capacity * sizeof *more);
            if (!more) {
                snprintf(why, why_size, "no memory");
                /* This command is not in the array yet, so the cleanup below would miss its path. */
                free(c.path);
                ok = 0;
                break;
            }
            s->commands = more;
        }
        s->commands[s->count++] = c;
    }
    /* fgets returns null both at the end of the file and on a read error; only this check tells a
       complete script from a truncated one. */
    if (ok && ferror(f)) {
        snprintf(why, why_size, "%s", strerror(errno));
        ok = 0;
    }
    fclose(f);
    if (ok) return s;
    if (s) {
        for (int i = 0; i < s->count; ++i) free(s->commands[i].path);
        free(s->commands);
        free(s);
    }
    return NULL;
}

/* One line on standard output: the shape, whether it shows, the counter and the confinement. */
static void print_cursor(void) {
    /* Indexed by shape value, so the order must follow the WSIM_CURSOR_ values up to
       WSIM_CURSOR_SIZENS. */
    static const char* const kShapes[] = {"none",     "arrow",    "ibeam",  "wait",
                                          "cross",    "uparrow",  "size",   "icon",
                                          "sizenwse", "sizenesw", "sizewe", "sizens"};
    WsimCursor c = wsim_cursor();
    const char* shape = c.shape == WSIM_CURSOR_IMAGE                    ? "image"
                        : c.shape >= 0 && c.shape <= WSIM_CURSOR_SIZENS ? kShapes[c.shape]
                                                                        : "?";
    if (c.clipped)
        printf("cursor %s %s count %d clip (%d,%d)-(%d,%d)\n", shape, c.shown ? "shown" : "hidden",
               c.count, c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
    else
        printf("cursor %s %s count %d free\n", shape, c.shown ? "shown" : "hidden", c.count);
    fflush(stdout);
}

static BOOL post_close(HWND hwnd, LPARAM lParam) {
    (void)lParam;
    /* Posted rather than sent, so no window handles its close while the enumeration is still going
       on. */
    PostMessage(hwnd, WM_CLOSE, 0, 0);
    return TRUE;
}

/* Runs commands until one queues input; at the end, WM_CLOSE to each
 * top-level window, once. */
static BOOL run_script(void* context) {
    WsimScript* s = context;
    while (s->next < s->count) {
        /* Advanced before the command runs, so a return from any case resumes at the following
           command. */
        const Command* c = &s->commands[s->next++];
        switch (c->op) {
        case MOVE:
            wsim_mouse_move((int16_t)c->a, (int16_t)c->b);
            return TRUE;
        case PRESS:
        case RELEASE:
            if (c->has_point)
                wsim_mouse_button_at(c->c, c->op == PRESS, (int16_t)c->a, (int16_t)c->b);
            else
                wsim_mouse_button(c->c, c->op == PRESS);
            return TRUE;
        case CLICK:
            if (c->has_point)
                wsim_mouse_button_at(c->c, TRUE, (int16_t)c->a, (int16_t)c->b);
            else
                wsim_mouse_button(c->c, TRUE);
            /* Press and release are both issued in the same call; only the press carries the
               point. */
            wsim_mouse_button(c->c, FALSE);
            return TRUE;
        case KEY:
            wsim_key((int16_t)c->a, c->b);
            return TRUE;
        case CHAR:
            /* A character as TranslateMessage makes it of a key, to the focus. */
            if (GetFocus()) PostMessage(GetFocus(), WM_CHAR, (WPARAM)c->a, 1);
            return TRUE;
        case WAIT:
            wsim_advance_time((DWORD)c->a);
            /* Going on here would let a following screenshot show the window before its timer was
               handled. */
            if (wsim_timers_due()) return TRUE; /* the program takes its WM_TIMER first */
            break;
        case CURSOR:
            print_cursor();
            break;
        case SCREENSHOT:
            if (!wsim_save_screenshot(c->path, 0)) {
                fprintf(stderr, "winsys: WINSYS_SCRIPT line %d: cannot write %s: %s\n", c->line,
                        c->path, strerror(errno));
                /* A failed picture does not stop the script; the flag stays set for
                   win16_script_failed. */
                s->failed = 1;
            }
            break;
        }
    }
    /* The first call past the last command posts the closes and returns TRUE; later calls return
       FALSE. */
    if (s->closed) return FALSE;
    s->closed = 1;
    EnumWindows(post_close, 0);
    return TRUE;
}

void win16_script_start(WsimScript* script) {
    /* The handler gets this same pointer on each call and changes next, closed and failed through
       it, so the script must outlive the run. */
    wsim_set_idle_handler(run_script, script);
}

int win16_script_failed(const WsimScript* script) {
    return script->failed;
}
