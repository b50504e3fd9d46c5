// This program's allocator, which the library's allocations reach too, told
// to fail by fail_allocations (hook_fixture.h).
#include "hook_fixture.h"

#include <cstdlib>
#include <new>

namespace {

int failing_allocations = 0;

void* allocate(std::size_t bytes) {
    if (failing_allocations > 0) {
        --failing_allocations;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
}

void* allocate_or_null(std::size_t bytes) noexcept {
    try {
        return allocate(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

int hooktest::fail_allocations(int count) {
    const int left = failing_allocations;
    failing_allocations = count;
    return left;
}

// Every form that allocates or frees through malloc, so that a sanitizer sees
// each block given back the way it was taken.
void* operator new(std::size_t bytes) {
    return allocate(bytes);
}
void* operator new[](std::size_t bytes) {
    return allocate(bytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    return allocate_or_null(bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
    return allocate_or_null(bytes);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
