/* Simulation control: what only a simulated window system has.  A fresh
 * desktop, injected input, virtual time, pixels, settings, faults, counters. */
#ifndef WINSYS_SIM_H
#define WINSYS_SIM_H

#include <winsys/types.h>

/* A fresh desktop of the given size: every window, class, hook, queued message,
 * global block, bitmap, brush and device context is dropped, input state and
 * settings return to their defaults and the clock to 0.  Loaded modules stay
 * loaded with their usage counts.  Sizes are 1..32767 (smaller ones count as 1);
 * the size costs nothing by itself: pixels are kept only for what draws or is
 * captured.
 * Handles kept from before name nothing afterwards: 16-bit handles go on
 * counting fresh values (freed ones are reused oldest first, once the fresh
 * ones run out), and hook handles carry a generation that each reset advances. */
WINSYS_API void wsim_reset(int16_t width, int16_t height);
/* wsim_reset, numbering handles from the start again, as on the first start:
 * the same calls then give the same handle values on every run, as a fuzzer or
 * a script comparing handles needs.  A handle kept from before may name a new
 * object afterwards. */
WINSYS_API void wsim_reset_numbered(int16_t width, int16_t height);
WINSYS_API void wsim_screen_size(int16_t* width, int16_t* height);

/* Injected input.  Each call queues exactly one input event that becomes one
 * message when retrieved; the pointer is clamped to the screen.  A button event
 * at a position other than the pointer's first queues one move there. */
enum { WSIM_LEFT = 0, WSIM_RIGHT = 1 };
WINSYS_API void wsim_mouse_move(int16_t x, int16_t y);
WINSYS_API void wsim_mouse_button(int button, BOOL down);
WINSYS_API void wsim_mouse_button_at(int button, BOOL down, int16_t x, int16_t y);
/* VK_SHIFT, VK_CONTROL, VK_MENU (and any other key, 1..254): changes the key
 * state as of the event; a key message reaches the focus window, or without
 * one the active window (docs/win16.md).  A key that is down already repeats.
 * Its scan code and character are the US layout's. */
WINSYS_API void wsim_key(int16_t virtual_key, BOOL down);
/* Number of input events queued and not yet retrieved. */
WINSYS_API int wsim_pending_input(void);

/* The cursor as a driver would show it.  `shape` is one of WSIM_CURSOR_*, the
 * stock cursor set (LoadCursor's IDC_*), WSIM_CURSOR_IMAGE for one of
 * CreateCursor's, or 0 for none (SetCursor(NULL)).  `shown`: a cursor is set
 * and ShowCursor's counter is 0 or more.  `clip` is the confinement
 * (ClipCursor), `clipped` whether there is one. */
enum {
    WSIM_CURSOR_ARROW = 1,
    WSIM_CURSOR_IBEAM,
    WSIM_CURSOR_WAIT,
    WSIM_CURSOR_CROSS,
    WSIM_CURSOR_UPARROW,
    WSIM_CURSOR_SIZE,
    WSIM_CURSOR_ICON,
    WSIM_CURSOR_SIZENWSE,
    WSIM_CURSOR_SIZENESW,
    WSIM_CURSOR_SIZEWE,
    WSIM_CURSOR_SIZENS,
    WSIM_CURSOR_IMAGE = 100
};
typedef struct WsimCursor {
    HCURSOR cursor;
    int16_t shape;
    int16_t count; /* ShowCursor's counter */
    BOOL shown;
    BOOL clipped;
    RECT clip;
} WsimCursor;
WINSYS_API WsimCursor wsim_cursor(void);

/* Virtual time in milliseconds: message times and double clicks use it. */
WINSYS_API DWORD wsim_time(void);
WINSYS_API void wsim_advance_time(DWORD milliseconds);
WINSYS_API void wsim_set_time(DWORD milliseconds);

/* Retrieves and dispatches every message until nothing is left (WM_QUIT
 * included, which it consumes).  Returns the number of messages dispatched. */
WINSYS_API int wsim_run_until_idle(void);
/* Called by GetMessage and PeekMessage when nothing is queued, so a frontend can
 * inject the next input; it returns FALSE when it has nothing to add.  Under a
 * real display driver it is called once what changed has been presented, before
 * GetMessage waits. */
typedef BOOL (*WsimIdleHandler)(void* context);
WINSYS_API void wsim_set_idle_handler(WsimIdleHandler handler, void* context);

/* Images: 0x00RRGGBB pixels, rows top down.  Freed with wsim_free_image. */
typedef struct WsimImage {
    int16_t width;
    int16_t height;
    uint32_t* pixels;
} WsimImage;
/* The composed screen: every visible window in z-order with frames and captions.
 * A frame is a one-pixel line; a caption bar carries the title in the system font,
 * four pixels in and vertically centred. */
#define WSIM_FRAME_RGB 0x00303030u
#define WSIM_CAPTION_RGB 0x00304878u
#define WSIM_CAPTION_TEXT_RGB 0x00FFFFFFu
/* The caption's boxes (system menu, minimize, maximize) and the marks on them. */
#define WSIM_CAPTION_BOX_RGB 0x00C0C0C0u
#define WSIM_CAPTION_MARK_RGB 0x00000000u
/* A scroll bar's track; its arrows and thumb are drawn as the caption's boxes. */
#define WSIM_SCROLL_TRACK_RGB 0x00E0E0E0u
WINSYS_API WsimImage wsim_capture_screen(void);
/* One window as it shows on the screen, frame included (its rectangle of the screen
 * composed with it and its children on top, nothing that covers it). */
WINSYS_API WsimImage wsim_capture_window(HWND hwnd);
WINSYS_API void wsim_free_image(WsimImage* image);
/* Options of a capture, or-ed together. */
#define WSIM_CAPTURE_POINTER 0x1u /* the pointer on top: an arrow whose tip is its position */
#define WSIM_POINTER_INK_RGB 0x00000000u
#define WSIM_POINTER_FILL_RGB 0x00FFFFFFu
/* hwnd 0: the whole screen, as wsim_capture_screen; otherwise as wsim_capture_window. */
WINSYS_API WsimImage wsim_capture(HWND hwnd, unsigned options);
/* The whole screen shrunk to width x height (each side at most the screen's): the
 * pixel at the centre of each cell, composed one source row at a time, so the cost
 * follows the picture and not the screen. */
WINSYS_API WsimImage wsim_capture_scaled(int16_t width, int16_t height, unsigned options);
/* A window's own client pixel, 0x00RRGGBB, or 0xFFFFFFFF outside its client area. */
WINSYS_API uint32_t wsim_client_pixel(HWND hwnd, int16_t x, int16_t y);
/* The pixels a context draws on (a window's client area, a memory context's bitmap),
 * 0x00RRGGBB, rows top down and *stride pixels apart, or null: for benchmarks whose
 * baselines must work on the same memory.  Valid until the surface changes size or goes. */
WINSYS_API uint32_t* wsim_dc_bits(HDC dc, int* stride);
/* A pixel of the composed screen, 0x00RRGGBB, or 0xFFFFFFFF outside it; composes
 * that pixel only.  Captures allocate the captured area: an empty image (null
 * pixels) when memory runs out. */
WINSYS_API uint32_t wsim_screen_pixel(int16_t x, int16_t y);

/* Settings. */
WINSYS_API void wsim_set_handle_limit(int limit);    /* global blocks; default 8192 */
WINSYS_API void wsim_set_memory_budget(DWORD bytes); /* default 16 MiB */
/* Relocating mode: a block moves to a new address whenever its lock count drops to 0. */
WINSYS_API void wsim_set_relocating(BOOL on);
WINSYS_API void wsim_set_queue_limit(int messages); /* posted messages; default 4096 */
WINSYS_API void wsim_set_dc_limit(int contexts);    /* display contexts; default 5 */
/* Timers SetTimer may hold at once; default 16, as on the old system. */
WINSYS_API void wsim_set_timer_limit(int timers);
/* Timer periods in whole milliseconds (at least 1) instead of the old
 * system's ticks of 54.925 ms; off by default. */
WINSYS_API void wsim_set_timer_milliseconds(BOOL on);
/* Timers whose time has come, on any window or none. */
WINSYS_API int wsim_timers_due(void);

/* Faults: the operation succeeds `skip` more times, then fails `count` times. */
typedef enum WsimFault {
    WSIM_FAULT_GLOBAL_ALLOC,
    WSIM_FAULT_GLOBAL_LOCK,
    WSIM_FAULT_GLOBAL_FREE,
    WSIM_FAULT_POST_MESSAGE,
    WSIM_FAULT_LOAD_LIBRARY,
    WSIM_FAULT_GET_DC,
    WSIM_FAULT_CREATE_DC,
    WSIM_FAULT_COUNT
} WsimFault;
WINSYS_API void wsim_fail(WsimFault fault, int skip, int count);
WINSYS_API void wsim_clear_faults(void);

typedef struct WsimCounters {
    int global_blocks;   /* live global blocks */
    DWORD global_bytes;  /* bytes in live global blocks */
    int global_locks;    /* sum of the lock counts of all live blocks */
    int windows;         /* live windows, the desktop included */
    int display_dcs;     /* GetDC/BeginPaint contexts not yet released */
    int memory_dcs;      /* CreateCompatibleDC contexts not yet deleted */
    int bitmaps;         /* live bitmaps */
    int brushes;         /* live brushes, stock ones excluded */
    int pens;            /* live pens, stock ones excluded */
    int hooks;           /* installed hooks */
    int queued_messages; /* posted messages waiting */
    int dropped_posts;   /* PostMessage calls refused because the queue was full */
    int modules;         /* loaded modules */
    int beeps;           /* MessageBeep calls (every driver; headless has no bell) */
} WsimCounters;
WINSYS_API WsimCounters wsim_counters(void);

#endif
