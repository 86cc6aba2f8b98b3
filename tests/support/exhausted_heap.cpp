/*
 * Replaces the global operator new and delete so that a test can make allocation fail on demand.
 * Constructing exhausted_heap with N lets the next N allocations through. Every later allocation
 * returns null, or std::bad_alloc from the throwing forms, and refused() records that this
 * happened. The counters are plain globals shared by every guard, so any guard's destructor
 * disarms refusal for all of them.
 */
#include "support/exhausted_heap.h"

#include <cstdlib>
#include <new>

namespace {

bool armed = false;
long remaining = 0;
bool any_refused = false;

void* allocate(std::size_t size) noexcept {
    if (armed) {
        if (remaining == 0) {
            any_refused = true;
            return nullptr;
        }
        --remaining;
    }
    // malloc(0) may return null, so a zero-size request asks for one byte, keeping null a sign of
    // refusal only.
    return std::malloc(size == 0 ? 1 : size);
}

void* allocate_or_throw(std::size_t size) {
    void* p = allocate(size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

} // namespace

namespace testsupport {

exhausted_heap::exhausted_heap(long allowed) {
    remaining = allowed;
    any_refused = false;
    armed = true;
}

exhausted_heap::~exhausted_heap() {
    armed = false;
}

bool exhausted_heap::refused() const {
    return any_refused;
}

} // namespace testsupport

void* operator new(std::size_t size) {
    return allocate_or_throw(size);
}
void* operator new[](std::size_t size) {
    return allocate_or_throw(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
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
