/* The region below 2 GB where everything that old code may keep in a LONG
 * lives: the program's heap (malloc and friends are defined here, in the
 * executable, over it), global blocks and the records winsys passes in
 * lParam (handed to winsys as its low allocator), WinMain's stack, and the
 * thunks that stand for procedures above 2 GB.
 *
 * The region is reserved at a chosen address with MAP_FIXED_NOREPLACE (the
 * first free place from 1 GiB up, at most 512 MiB at first) and grows by
 * further reservations right after it, never past 2 GB.  Pages are touched
 * only when used (MAP_NORESERVE).
 *
 * Blocks are powers of two from 16 bytes, each aligned to its own size up to
 * the page; small ones are cut from pages of their size class.  A table of
 * the region's pages tells free() a block's class.  Free lists are first in,
 * first out, so a freed block is reused as late as possible.  Under
 * AddressSanitizer its own malloc stays the program's (its heap is high) and
 * the region serves winsys only, with freed blocks poisoned. */
#define _GNU_SOURCE
#include "low.h"

#include <dlfcn.h>
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define LOW_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LOW_ASAN 1
#endif
#endif
#ifndef LOW_ASAN
#define LOW_ASAN 0
#endif
#if LOW_ASAN
#include <sanitizer/asan_interface.h>
#define POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POISON(p, n) ((void)(p), (void)(n))
#define UNPOISON(p, n) ((void)(p), (void)(n))
#endif

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

enum {
    kPageShift = 12,
    kPage = 1 << kPageShift,
    kMinShift = 4,  /* 16 bytes */
    kMaxShift = 30, /* the largest block, 1 GiB */
    kClasses = kMaxShift + 1
};
#define LOW_FLOOR ((uintptr_t)1 << 30)  /* where the search for room starts */
#define LOW_LIMIT ((uintptr_t)1 << 31)  /* nothing of the region at or above */
#define LOW_FIRST ((size_t)512 << 20)   /* reserved at first */
#define LOW_SMALLEST ((size_t)64 << 20) /* the least worth reserving */
#define LOW_STEP ((uintptr_t)64 << 20)  /* between places tried */
#define LOW_GROWTH ((size_t)256 << 20)  /* each later reservation */

struct free_block {
    struct free_block* next;
};

static struct {
    uintptr_t base, end, top; /* reserved [base, end); [base, top) handed out */
    struct free_block *head[kClasses], *tail[kClasses];
    unsigned char page_class[(LOW_LIMIT - LOW_FLOOR) >> kPageShift];
    volatile int lock;
    int started, failed;
    char* thunk_page;
    size_t thunk_used;
} low;

static void lock(void) {
    while (__atomic_exchange_n(&low.lock, 1, __ATOMIC_ACQUIRE)) {
    }
}
static void unlock(void) {
    __atomic_store_n(&low.lock, 0, __ATOMIC_RELEASE);
}

static int reserve_at(uintptr_t at, size_t bytes) {
    void* p = mmap((void*)at, bytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
    if (p == MAP_FAILED) return 0;
    if ((uintptr_t)p != at) { /* a kernel that took the flag as a hint */
        munmap(p, bytes);
        return 0;
    }
    return 1;
}

static int start_locked(void) {
    if (low.started) return !low.failed;
    low.started = 1;
    for (size_t size = LOW_FIRST; size >= LOW_SMALLEST; size /= 2)
        for (uintptr_t at = LOW_FLOOR; at + size <= LOW_LIMIT; at += LOW_STEP)
            if (reserve_at(at, size)) {
                low.base = low.top = at;
                low.end = at + size;
                return 1;
            }
    low.failed = 1;
    return 0;
}

/* Room for `bytes` more at the top, reserving further if need be. */
static int room(size_t bytes) {
    if (low.end - low.top >= bytes) return 1;
    size_t more = bytes - (low.end - low.top);
    more = more < LOW_GROWTH ? LOW_GROWTH : (more + kPage - 1) & ~(size_t)(kPage - 1);
    if (low.end + more > LOW_LIMIT) more = LOW_LIMIT - low.end;
    if (more == 0 || !reserve_at(low.end, more)) return 0;
    low.end += more;
    return low.end - low.top >= bytes;
}

static int class_of_size(size_t bytes) {
    int k = kMinShift;
    while (k < kClasses && ((size_t)1 << k) < bytes) ++k;
    return k;
}

/* A free block stays poisoned but for the moment its link is read or written. */
static void push(int k, struct free_block* b) {
    UNPOISON(b, sizeof *b);
    b->next = NULL;
    POISON(b, sizeof *b);
    struct free_block* last = low.tail[k];
    if (last) {
        UNPOISON(last, sizeof *last);
        last->next = b;
        POISON(last, sizeof *last);
    } else {
        low.head[k] = b;
    }
    low.tail[k] = b;
}

static void* pop(int k) {
    struct free_block* b = low.head[k];
    if (!b) return NULL;
    UNPOISON(b, sizeof *b);
    low.head[k] = b->next;
    if (!low.head[k]) low.tail[k] = NULL;
    return b;
}

/* Fresh space of 2^k bytes from the top, aligned to its size up to a page. */
static void* carve(int k) {
    size_t size = (size_t)1 << k;
    size_t align = size < kPage ? kPage : size;
    size_t span = size < kPage ? kPage : size;
    uintptr_t at = (low.top + align - 1) & ~(uintptr_t)(align - 1);
    if (at < low.top || !room(at - low.top + span)) return NULL;
    low.top = at + span;
    for (uintptr_t p = at; p < at + span; p += kPage)
        low.page_class[(p - LOW_FLOOR) >> kPageShift] = (unsigned char)k;
    if (size < kPage) /* the rest of the page joins the list */
        for (uintptr_t p = at + size; p < at + kPage; p += size) {
            POISON((void*)p, size);
            push(k, (struct free_block*)p);
        }
    return (void*)at;
}

static void* alloc_locked(size_t bytes) {
    if (!start_locked() || bytes > ((size_t)1 << kMaxShift)) return NULL;
    int k = class_of_size(bytes ? bytes : 1);
    void* b = pop(k);
    if (!b) b = carve(k);
    if (b) UNPOISON(b, (size_t)1 << k);
    return b;
}

static int in_region(const void* p) {
    return low.base && (uintptr_t)p >= low.base && (uintptr_t)p < low.top;
}

static size_t size_of(const void* p) {
    return (size_t)1 << low.page_class[((uintptr_t)p - LOW_FLOOR) >> kPageShift];
}

static void free_locked(void* p) {
    POISON(p, size_of(p));
    push(low.page_class[((uintptr_t)p - LOW_FLOOR) >> kPageShift], p);
}

int low_start(void) {
    lock();
    int ok = start_locked();
    unlock();
    return ok;
}

void* low_alloc(size_t bytes) {
    lock();
    void* p = alloc_locked(bytes);
    unlock();
    return p;
}

void low_free(void* block) {
    if (!block) return;
    lock();
    if (in_region(block)) free_locked(block);
    unlock();
}

void* low_stack(size_t bytes) {
    char* p = low_alloc(bytes + kPage);
    if (!p) return NULL;
    UNPOISON(p, kPage);
    mprotect(p, kPage, PROT_NONE);
    return p + kPage;
}

/* movabs $target, %rax; jmp *%rax (x86-64), or ldr x16, 8; br x16; .quad
 * target (AArch64): written while the page is writable, then read-execute. */
enum { kThunkBytes = 16 };
void* low_thunk(void (*target)(void)) {
#if defined(__x86_64__) || defined(__aarch64__)
    lock();
    if (!low.thunk_page || low.thunk_used + kThunkBytes > kPage) {
        low.thunk_page = alloc_locked(kPage);
        low.thunk_used = 0;
    }
    char* page = low.thunk_page;
    char* at = page + low.thunk_used;
    uint64_t to = (uint64_t)(uintptr_t)target;
    if (!page || mprotect(page, kPage, PROT_READ | PROT_WRITE) != 0) {
        unlock();
        return NULL;
    }
#if defined(__x86_64__)
    static const unsigned char code[12] = {0x48, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xE0};
    memcpy(at, code, sizeof code);
    memcpy(at + 2, &to, sizeof to);
#else
    static const uint32_t code[2] = {0x58000050u, 0xD61F0200u};
    memcpy(at, code, sizeof code);
    memcpy(at + 8, &to, sizeof to);
#endif
    int done = mprotect(page, kPage, PROT_READ | PROT_EXEC) == 0;
    __builtin___clear_cache(at, at + kThunkBytes);
    if (done) low.thunk_used += kThunkBytes;
    unlock();
    return done ? at : NULL;
#else
    (void)target;
    return NULL;
#endif
}

#if LOW_ASAN
int low_heap_interposed(void) {
    return 0;
}
#else
int low_heap_interposed(void) {
    return 1;
}

/* The program's heap.  When the region is full the C library's own heap
 * serves, above 2 GB; that is said once on standard error. */
extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void __libc_free(void*);
extern void* __libc_memalign(size_t, size_t);

static void high(void* p, size_t bytes) {
    static int said;
    if (!p || (uintptr_t)p < LOW_LIMIT || __atomic_exchange_n(&said, 1, __ATOMIC_RELAXED)) return;
    char line[160];
    int n = snprintf(line, sizeof line,
                     "winsys: %zu bytes allocated at %p, above 2 GB: the low region is full, and "
                     "old code that keeps this address in a LONG will fail\n",
                     bytes, p);
    if (n > 0 && write(2, line, (size_t)n) < 0) return;
}

void* malloc(size_t bytes) {
    void* p = low_alloc(bytes);
    if (p) return p;
    p = __libc_malloc(bytes);
    high(p, bytes);
    return p;
}

void free(void* p) {
    if (!p) return;
    if (in_region(p))
        low_free(p);
    else
        __libc_free(p);
}

void* calloc(size_t count, size_t size) {
    size_t bytes;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return NULL;
    }
    void* p = low_alloc(bytes);
    if (p) return memset(p, 0, bytes);
    p = __libc_calloc(count, size);
    high(p, bytes);
    return p;
}

void* realloc(void* p, size_t bytes) {
    if (!p) return malloc(bytes);
    if (!in_region(p)) return __libc_realloc(p, bytes);
    if (bytes == 0) {
        free(p);
        return NULL;
    }
    size_t have = size_of(p);
    if (bytes <= have && bytes > have / 2) return p;
    void* q = malloc(bytes);
    if (!q) return NULL;
    memcpy(q, p, have < bytes ? have : bytes);
    free(p);
    return q;
}

void* reallocarray(void* p, size_t count, size_t size) {
    size_t bytes;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return NULL;
    }
    return realloc(p, bytes);
}

/* A block is aligned to its size up to a page: asking for the alignment as
 * size gives it, and larger alignments come from a larger block. */
void* memalign(size_t align, size_t bytes) {
    if (align == 0 || (align & (align - 1))) {
        errno = EINVAL;
        return NULL;
    }
    if (align > kPage) {
        void* p = low_alloc(bytes > align ? bytes : align);
        if (p && ((uintptr_t)p & (align - 1)) == 0) return p;
        low_free(p);
        p = __libc_memalign(align, bytes);
        high(p, bytes);
        return p;
    }
    return malloc(bytes > align ? bytes : align);
}

void* aligned_alloc(size_t align, size_t bytes) {
    return memalign(align, bytes);
}

int posix_memalign(void** out, size_t align, size_t bytes) {
    if (align < sizeof(void*) || (align & (align - 1))) return EINVAL;
    void* p = memalign(align, bytes);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(size_t bytes) {
    return memalign(kPage, bytes);
}

void* pvalloc(size_t bytes) {
    return memalign(kPage, (bytes + kPage - 1) & ~(size_t)(kPage - 1));
}

size_t malloc_usable_size(void* p) {
    if (!p) return 0;
    if (in_region(p)) return size_of(p);
    static size_t (*theirs)(void*);
    if (!theirs) {
        void* found = dlsym(RTLD_NEXT, "malloc_usable_size");
        memcpy(&theirs, &found, sizeof found);
    }
    return theirs ? theirs(p) : 0;
}
#endif
