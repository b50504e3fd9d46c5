/* The driver seam: what a display driver gives the window system, and what the
 * window system gives a driver.  For driver authors; hosts choose a driver
 * with winsys_use_driver (<winsys/display.h>) and never see this header.
 *
 * A driver other than the built-in "headless" one is a shared library of its
 * own, libwinsys_driver_NAME.so, found in libwinsys's private folder
 * (winsys-MAJOR/drivers/ beside libwinsys.so.MAJOR), then beside libwinsys
 * (a build tree), then on the loader's path.  It exports one C function, and
 * nothing else, winsys_driver_bootstrap, that
 * answers its bootstrap record: its name, an availability check and its table
 * of operations.  The core never names a driver; a driver never includes the
 * core's private headers and needs no link with libwinsys.so: everything it
 * may call on the core comes in the WinsysDriverCore table handed to its open.
 *
 * Threads: every operation is called, and every WinsysDriverCore entry must be
 * called, on the thread that chose the driver (the owning thread), with
 * exceptions made for a driver's own threads: the driver's `wake` and the
 * core's `post_input` and `trace_grab` may be called from any thread.  A driver thread hands
 * input over with post_input, which queues it and wakes the owning thread's
 * wait; the core feeds it in on the owning thread, in order.
 *
 * Coordinates are the desktop's (screen coordinates of the window system),
 * signed 16-bit.  Pixels are 0x00RRGGBB, rows top down. */
#ifndef WINSYS_DRIVER_H
#define WINSYS_DRIVER_H

#include <winsys/types.h>

WINSYS_BEGIN_DECLS

/* Raised whenever a record below changes incompatibly.  A driver built for
 * another value is refused by name. */
#define WINSYS_DRIVER_ABI 4
#define WINSYS_DRIVER_BOOTSTRAP "winsys_driver_bootstrap"

/* ---- Input, as a driver reports it.  It enters through the same injection
 * path as the simulation's wsim_mouse_* and wsim_key: hit-tested on arrival,
 * routed to the capture, passed through the hooks on retrieval, double clicks
 * timed on the core's clock.  Each event carries all that is known of it: the
 * core keeps nothing of one event for the next. */
enum {
    WINSYS_DRIVER_INPUT_MOVE = 1, /* the pointer is at (x, y) */
    WINSYS_DRIVER_INPUT_BUTTON =
        2,                      /* `button` (WSIM_LEFT, WSIM_RIGHT) went `down` or up at (x, y) */
    WINSYS_DRIVER_INPUT_KEY = 3 /* virtual key `key` went `down` or up: a key message to the focus;
                                 * a press of a key already down is the keyboard's repeat */
};
/* Modifier bits of WinsysDriverInput.modifiers. */
#define WINSYS_DRIVER_MOD_SHIFT 0x0001u
#define WINSYS_DRIVER_MOD_CONTROL 0x0002u
#define WINSYS_DRIVER_MOD_ALT 0x0004u
/* Flags: which of the optional fields hold.
 * HAS_MODIFIERS: `modifiers` is the Shift, Ctrl and Alt state as of this
 *   pointer event.  It changes the key state GetKeyState answers (as of this
 *   event) and posts no key message.  Without it the key state is left as the
 *   key events made it.
 * HAS_OVER: `over` is the top-level window under the pointer, 0 the desktop
 *   itself, for a pointer event whose window the driver knows better than the
 *   rectangles do (a shaped window, say); it is hit-tested within that window.
 * HAS_TIME: `time` is when the event happened, on the core's clock (see
 *   WinsysDriverCore.time); without it the event happened as it is fed in.  The
 *   core takes no time later than its clock's now, nor earlier than the event
 *   fed in before it. */
#define WINSYS_DRIVER_INPUT_HAS_MODIFIERS 0x0001u
#define WINSYS_DRIVER_INPUT_HAS_OVER 0x0002u
#define WINSYS_DRIVER_INPUT_HAS_TIME 0x0004u
/* HAS_CHAR: `character` is what a KEY press made, 1..255 in Latin-1 (0: it
 *   made none, as a cursor key), which TranslateMessage posts.  Without it the
 *   core makes it from the virtual key and the key state with a US layout.
 * HAS_SCAN: `scan` is the key's scan code (the PC keyboard's set 1, as the
 *   old lParam carries it) in bits 0-7, with WINSYS_DRIVER_SCAN_EXTENDED for the
 *   enhanced keyboard's extra keys.  Without it the core takes the US
 *   layout's code of the virtual key. */
#define WINSYS_DRIVER_INPUT_HAS_CHAR 0x0008u
#define WINSYS_DRIVER_INPUT_HAS_SCAN 0x0010u
#define WINSYS_DRIVER_SCAN_EXTENDED 0x0100u

typedef struct WinsysDriverInput {
    uint16_t kind;      /* WINSYS_DRIVER_INPUT_* */
    uint16_t flags;     /* WINSYS_DRIVER_INPUT_HAS_* */
    int16_t x, y;       /* MOVE, BUTTON: desktop position, clamped to the desktop */
    int16_t button;     /* BUTTON: WSIM_LEFT or WSIM_RIGHT */
    int16_t down;       /* BUTTON, KEY: nonzero for a press */
    int16_t key;        /* KEY: virtual key, 1..255 */
    uint16_t modifiers; /* WINSYS_DRIVER_MOD_* when flags has WINSYS_DRIVER_INPUT_HAS_MODIFIERS */
    HWND over;          /* MOVE, BUTTON, when flags has WINSYS_DRIVER_INPUT_HAS_OVER */
    uint16_t reserved;  /* 0 */
    DWORD time; /* milliseconds on the core's clock, when flags has WINSYS_DRIVER_INPUT_HAS_TIME */
    uint16_t character; /* KEY, when flags has WINSYS_DRIVER_INPUT_HAS_CHAR */
    uint16_t scan;      /* KEY, when flags has WINSYS_DRIVER_INPUT_HAS_SCAN */
} WinsysDriverInput;

/* ---- Windows of other applications, for a driver that shows a real desktop.
 * Each becomes a window of ours that the host can find, measure and move but
 * not paint, destroy or retitle.  `id` is the driver's own name for it (an X
 * window id, say): the core hands it back to move_foreign. */
typedef struct WinsysDriverForeignWindow {
    uint64_t id;
    const char* class_name; /* UTF-8; copied */
    const char* title;      /* UTF-8; copied */
    RECT rect;              /* screen rectangle, frame included */
    BOOL visible;
    HWND above; /* the top-level window it sits directly above; 0: the bottom */
} WinsysDriverForeignWindow;

/* ---- The host's own top-level windows, for a driver that gives each a real
 * window (the x11 desktop); the sdl driver shows them all in one. */
/* Bits of WinsysDriverWindow.state. */
#define WINSYS_DRIVER_WINDOW_FOCUSED 0x0001u /* the keyboard focus is in it (or in a child of it)  \
                                              */
#define WINSYS_DRIVER_WINDOW_ICONIC 0x0002u  /* minimized: its rectangle is its icon's */

typedef struct WinsysDriverWindow {
    HWND hwnd;
    RECT rect; /* screen rectangle, frame included */
    BOOL visible;
    HWND above;        /* the top-level window it sits directly above; 0: the bottom */
    const char* title; /* valid during the call */
    DWORD style;
    uint16_t state; /* WINSYS_DRIVER_WINDOW_* */
    HWND owner;     /* the top-level window that owns it; 0: none */
    /* Its class's icon, rows of 0xAARRGGBB (alpha 0 or 255), valid during
     * the call; given the first time the window is told of, null after. */
    const uint32_t* icon;
    int16_t icon_width, icon_height;
} WinsysDriverWindow;

/* ---- The cursor over the host's windows: a shape of the driver's own, or an
 * image the host made, or none at all. */
enum {
    WINSYS_DRIVER_CURSOR_ARROW = 1,
    WINSYS_DRIVER_CURSOR_IBEAM = 2,
    WINSYS_DRIVER_CURSOR_WAIT = 3,
    WINSYS_DRIVER_CURSOR_CROSS = 4,
    WINSYS_DRIVER_CURSOR_UPARROW = 5,
    WINSYS_DRIVER_CURSOR_SIZE = 6, /* four arrows */
    WINSYS_DRIVER_CURSOR_ICON = 7,
    WINSYS_DRIVER_CURSOR_SIZENWSE = 8,
    WINSYS_DRIVER_CURSOR_SIZENESW = 9,
    WINSYS_DRIVER_CURSOR_SIZEWE = 10,
    WINSYS_DRIVER_CURSOR_SIZENS = 11,
    WINSYS_DRIVER_CURSOR_IMAGE = 100 /* `pixels` */
};
typedef struct WinsysDriverCursor {
    uint16_t shape;  /* WINSYS_DRIVER_CURSOR_*; meaningless when hidden */
    uint16_t hidden; /* nonzero: no cursor shows over the host's windows */
    int16_t hot_x, hot_y;
    int16_t width, height;  /* IMAGE */
    const uint32_t* pixels; /* IMAGE: 0xAARRGGBB, alpha 0 or 255, rows top down; valid
                               during the call */
} WinsysDriverCursor;

/* ---- What the core offers a driver: handed to open, valid until close. */
typedef struct WinsysDriverCore {
    uint32_t abi;  /* WINSYS_DRIVER_ABI */
    uint32_t size; /* sizeof(WinsysDriverCore) as the core was built */

    /* Feeds one real event in.  Owning thread only (from the driver's wait). */
    void (*input)(const WinsysDriverInput* event);
    /* Any thread: queues the event for the owning thread and calls the driver's
     * wake.  Events keep their order; the core feeds them in before it next
     * retrieves a message. */
    void (*post_input)(const WinsysDriverInput* event);
    /* The display was closed by its user: posts WM_QUIT with that code. */
    void (*quit)(int16_t exit_code);
    /* The user closed one of the host's top-level windows: posts it WM_CLOSE. */
    void (*close_window)(HWND hwnd);
    /* Pixels of that screen rectangle were lost (exposed): present them again. */
    void (*damage)(const RECT* rect);
    /* Milliseconds on the core's clock, the time it stamps input with. */
    DWORD (*time)(void);

    /* A window manager moved or resized one of the host's top-level windows:
     * the window takes that screen rectangle (no WM_... beyond what MoveWindow
     * sends). */
    void (*window_placed)(HWND hwnd, const RECT* rect);

    /* Other applications' windows.  foreign_created answers the new window's
     * handle, 0 when the handle space is full; every later report names it by
     * that handle.  A destroyed one is invalid at once. */
    HWND (*foreign_created)(const WinsysDriverForeignWindow* window);
    void (*foreign_destroyed)(HWND hwnd);
    void (*foreign_moved)(HWND hwnd, const RECT* rect);
    void (*foreign_renamed)(HWND hwnd, const char* title);
    void (*foreign_shown)(HWND hwnd, BOOL visible);
    void (*foreign_restacked)(HWND hwnd, HWND above);

    /* The user asked the desktop (a window manager's iconify, its task list)
     * to minimize or restore one of the host's top-level windows: posts it
     * WM_SYSCOMMAND with `command` (SC_MINIMIZE, SC_RESTORE), which
     * DefWindowProc carries out as it would a click on the caption's boxes. */
    void (*system_command)(HWND hwnd, uint16_t command);

    /* Any thread: the driver's pointer grab for the capture of `hwnd`
     * changed.  `event` is "grab" (asked at SetCapture), "regrab" (taken
     * later, once refused) or "ungrab"; `reason` says why or how it went
     * ("granted", "refused: ...", "the capture ended", ...).  Writes the
     * capture channel's line of WINSYS_TRACE; nothing else.  (Appended in
     * WINSYS_DRIVER_ABI 4: a driver reads it only when core->size covers it.) */
    void (*trace_grab)(HWND hwnd, const char* event, const char* reason);
    /* The display went away under the driver (its server died, the connection
     * broke): posts WM_QUIT with code 1 and keeps `why` (a sentence naming the
     * display) for winsys_display_lost.  The first call counts.  Owning thread
     * only; a driver whose display went away keeps answering its operations
     * without touching it, and its wait still honours the timeout.  Present
     * when `size` reaches past it. */
    void (*lost)(const char* why);
} WinsysDriverCore;

/* What open learns and answers: the screen the desktop covers. */
typedef struct WinsysDriverScreen {
    int16_t width; /* in: the desktop size asked for; out: the size given */
    int16_t height;
    int16_t dpi; /* out: pixels per inch (96 when unknown) */
} WinsysDriverScreen;

/* A present: the composed desktop and the rectangles of it that changed. */
typedef struct WinsysDriverFrame {
    const uint32_t* pixels; /* the whole desktop, rows `stride` pixels apart */
    int32_t stride;
    int16_t width, height; /* the desktop's */
    const RECT* rects;     /* damaged rectangles, inside the desktop, disjoint */
    int32_t count;
} WinsysDriverFrame;

/* ---- What a driver offers the core.  Entries a driver does not need may be
 * null: the core then does without (no grab, a fixed size, no foreign windows). */
typedef struct WinsysDriverOps {
    uint32_t size; /* sizeof(WinsysDriverOps) as the driver was built */

    /* Opens the display for a desktop of screen->width x screen->height and
     * answers the driver's state, or null with the reason in `error`
     * (NUL-terminated, at most error_size bytes).  Never falls back to an
     * invisible display. */
    void* (*open)(const WinsysDriverCore* core, WinsysDriverScreen* screen, char* error,
                  size_t error_size);
    void (*close)(void* self);
    /* Shows the damaged rectangles of the frame.  The pixels are valid during
     * the call only. */
    void (*present)(void* self, const WinsysDriverFrame* frame);
    /* Waits at most timeout_ms (-1: until something happens; 0: only what is
     * already there) for real events, feeds each one in through core->input,
     * and answers how many it fed.  It returns early, perhaps with 0, after a
     * wake. */
    int (*wait)(void* self, int32_t timeout_ms);
    /* Any thread: makes a wait in progress, or the next one, return at once. */
    void (*wake)(void* self);
    /* The desktop was reset to another size: answers the size given (a driver
     * of a fixed screen leaves it as it is).  Null: the size is fixed. */
    void (*resize)(void* self, WinsysDriverScreen* screen);

    /* The capture: SetCapture on a window grabs the pointer so that a drag
     * goes on outside it; answers FALSE when the grab was refused (the capture
     * is then the host's own, and the driver may take the grab later, while
     * the capture lasts).  release_pointer undoes it. */
    BOOL (*grab_pointer)(void* self, HWND hwnd);
    void (*release_pointer)(void* self);

    /* The host's own top-level windows: created, moved, shown or hidden,
     * restacked or renamed (one call with the whole state), and destroyed. */
    void (*window_changed)(void* self, const WinsysDriverWindow* window);
    void (*window_destroyed)(void* self, HWND hwnd);

    /* MoveWindow or SetWindowPos on another application's window: moves the
     * real one to exactly that screen rectangle.  FALSE when it could not. */
    BOOL (*move_foreign)(void* self, uint64_t id, const RECT* rect);

    /* A press on a host window's caption (`edge` 0) or sizing border at
     * screen (x, y), the button still down: hands the move or the size to the
     * window manager, whose result comes back through window_placed.  The
     * border's `edge`, as the low bits of SC_SIZE carry it: 1 left, 2 right,
     * 3 top, 4 top-left, 5 top-right, 6 bottom, 7 bottom-left, 8 bottom-right.
     * FALSE when there is no manager to take it: the core then moves or sizes
     * the window itself. */
    BOOL (*move_resize)(void* self, HWND hwnd, uint16_t edge, int16_t x, int16_t y);

    /* SetCursorPos: puts the real pointer at that desktop position.  TRUE when
     * the driver will report the move itself, as input (the core then queues
     * none); FALSE when the core is to queue it (and the driver reports no
     * echo of it).  Null: the pointer is the core's alone. */
    BOOL (*warp_pointer)(void* self, int16_t x, int16_t y);
    /* MessageBeep: the bell, `type` as the host gave it (MB_ICON*, 0xFFFF). */
    void (*bell)(void* self, UINT type);
    /* The cursor that shows over the host's windows, during the
     * capture's grab too; told whenever it changes, and once after open. */
    void (*set_cursor)(void* self, const WinsysDriverCursor* cursor);
    /* Confines the real pointer to that screen rectangle (right and bottom
     * outside), moving it in first if it is elsewhere; null: free again.
     * Where the display cannot hold it (absolute devices), the core still
     * clamps what it sets itself. */
    void (*clip_cursor)(void* self, const RECT* rect);
    /* The screen as a device, for a driver whose screen holds other
     * applications' windows.  read_screen fills `pixels` (rows `stride` pixels
     * apart) with what the screen shows in `rect`, every window included;
     * draw_screen puts pixels there over every window, where they last until
     * a window repaints.  `rect` lies inside the desktop.  FALSE when it could
     * not.  Null: the core reads its composed desktop and draws over it. */
    BOOL (*read_screen)(void* self, const RECT* rect, uint32_t* pixels, int32_t stride);
    BOOL (*draw_screen)(void* self, const RECT* rect, const uint32_t* pixels, int32_t stride);
    /* Input events the driver has received and not yet fed in through
     * core->input (a host behind its input): what winsys_input_pending adds
     * to the core's own queue.  Null: the driver holds none back. */
    uint32_t (*pending_input)(void* self);
} WinsysDriverOps;

/* The bootstrap record a driver library answers. */
typedef struct WinsysDriverBootstrap {
    uint32_t abi;            /* WINSYS_DRIVER_ABI */
    const char* name;        /* as given to winsys_use_driver: "sdl" */
    const char* description; /* one line, for error messages and listings */
    /* Whether the driver can run here and now (a display to open); when not,
     * the reason in `why`.  Cheap, opens nothing that stays open. */
    BOOL (*available)(char* why, size_t why_size);
    const WinsysDriverOps* ops;
} WinsysDriverBootstrap;

typedef const WinsysDriverBootstrap* (*WinsysDriverBootstrapFn)(void);

/* In a driver library: its one export. */
#define WINSYS_DRIVER_EXPORT WINSYS_EXTERN_C __attribute__((visibility("default")))

WINSYS_END_DECLS

/* Deprecated aliases: the names these had before, for code written against
 * them.  New code uses the names above; these go with the next major version. */
#define WSDRV_CURSOR_ARROW WINSYS_DRIVER_CURSOR_ARROW
#define WSDRV_CURSOR_CROSS WINSYS_DRIVER_CURSOR_CROSS
#define WSDRV_CURSOR_IBEAM WINSYS_DRIVER_CURSOR_IBEAM
#define WSDRV_CURSOR_ICON WINSYS_DRIVER_CURSOR_ICON
#define WSDRV_CURSOR_IMAGE WINSYS_DRIVER_CURSOR_IMAGE
#define WSDRV_CURSOR_SIZE WINSYS_DRIVER_CURSOR_SIZE
#define WSDRV_CURSOR_SIZENESW WINSYS_DRIVER_CURSOR_SIZENESW
#define WSDRV_CURSOR_SIZENS WINSYS_DRIVER_CURSOR_SIZENS
#define WSDRV_CURSOR_SIZENWSE WINSYS_DRIVER_CURSOR_SIZENWSE
#define WSDRV_CURSOR_SIZEWE WINSYS_DRIVER_CURSOR_SIZEWE
#define WSDRV_CURSOR_UPARROW WINSYS_DRIVER_CURSOR_UPARROW
#define WSDRV_CURSOR_WAIT WINSYS_DRIVER_CURSOR_WAIT
#define WSDRV_INPUT_BUTTON WINSYS_DRIVER_INPUT_BUTTON
#define WSDRV_INPUT_HAS_CHAR WINSYS_DRIVER_INPUT_HAS_CHAR
#define WSDRV_INPUT_HAS_MODIFIERS WINSYS_DRIVER_INPUT_HAS_MODIFIERS
#define WSDRV_INPUT_HAS_OVER WINSYS_DRIVER_INPUT_HAS_OVER
#define WSDRV_INPUT_HAS_SCAN WINSYS_DRIVER_INPUT_HAS_SCAN
#define WSDRV_INPUT_HAS_TIME WINSYS_DRIVER_INPUT_HAS_TIME
#define WSDRV_INPUT_KEY WINSYS_DRIVER_INPUT_KEY
#define WSDRV_INPUT_MOVE WINSYS_DRIVER_INPUT_MOVE
#define WSDRV_MOD_ALT WINSYS_DRIVER_MOD_ALT
#define WSDRV_MOD_CONTROL WINSYS_DRIVER_MOD_CONTROL
#define WSDRV_MOD_SHIFT WINSYS_DRIVER_MOD_SHIFT
#define WSDRV_SCAN_EXTENDED WINSYS_DRIVER_SCAN_EXTENDED
#define WSDRV_WINDOW_FOCUSED WINSYS_DRIVER_WINDOW_FOCUSED
#define WSDRV_WINDOW_ICONIC WINSYS_DRIVER_WINDOW_ICONIC
#define WsDriverBootstrap WinsysDriverBootstrap
#define WsDriverBootstrapFn WinsysDriverBootstrapFn
#define WsDriverCore WinsysDriverCore
#define WsDriverCursor WinsysDriverCursor
#define WsDriverFrame WinsysDriverFrame
#define WsDriverInput WinsysDriverInput
#define WsDriverOps WinsysDriverOps
#define WsDriverScreen WinsysDriverScreen
#define WsDriverWindow WinsysDriverWindow
#define WsForeignWindow WinsysDriverForeignWindow
/* End of the deprecated aliases. */

#endif
