/*
 * Keeps a running total of the heap bytes held through operator new, and the highest that total
 * has been. The new operators allocate through take(), which adds each block with count(); the
 * delete operators end in give(), which subtracts the block and frees it. A test calls
 * reset_peak() to set the starting mark, runs the code it measures, then reads the growth from
 * peak().
 */
#include "tests/posix/heap_meter.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so blocks taken by static constructors before main() are counted too.
std::atomic<std::size_t> held{0}, most{0}, base{0};

}  // namespace

namespace heap_meter {

void reset_peak()
{
    base = held.load();
    most = held.load();
}

std::size_t peak()
{
    // With 1000 bytes held at the reset, taking 300 and freeing them again still gives 300, since
    // a free lowers held but not most.
    return most - base;
}

}  // namespace heap_meter

// Every form of new and delete is replaced, so that none is left to the runtime's own allocator (a sanitizer's
// would see its block freed by ours); what malloc really gave is counted, so that new and delete count the same.
namespace {

void count(void* block)
{
    const std::size_t now = held += malloc_usable_size(block);
    // A failed exchange reloads seen, so the loop ends once most is at least now, and a smaller
    // total never replaces a larger one.
    for (std::size_t seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
    }
}

void* take(std::size_t size, std::size_t alignment = 0) noexcept
{
    // malloc(0) may return null, which the callers would take for a failure.
    if (size == 0)
        size = 1;
    // The size is rounded up to a multiple of the alignment, as aligned_alloc asks: 100 bytes at
    // 64 become 128.
    void* block = alignment > alignof(std::max_align_t)
                      ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                      : std::malloc(size);
    if (block)
        count(block);
    return block;
}

void* take_or_throw(std::size_t size, std::size_t alignment = 0)
{
    void* block = take(size, alignment);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void give(void* block) noexcept
{
    if (!block)
        return;
    // Must come before the free, while the block can still be asked its size.
    held -= malloc_usable_size(block);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return take_or_throw(size); }
void* operator new[](std::size_t size) { return take_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return take(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return take(size); }
void* operator new(std::size_t size, std::align_val_t align) { return take_or_throw(size, std::size_t(align)); }
void* operator new[](std::size_t size, std::align_val_t align) { return take_or_throw(size, std::size_t(align)); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return take(size, std::size_t(align));
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return take(size, std::size_t(align));
}

void operator delete(void* block) noexcept { give(block); }
void operator delete[](void* block) noexcept { give(block); }
// The size and alignment passed to delete go unused: free() takes blocks from malloc and
// aligned_alloc alike.
void operator delete(void* block, std::size_t) noexcept { give(block); }
void operator delete[](void* block, std::size_t) noexcept { give(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { give(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { give(block); }
void operator delete(void* block, std::align_val_t) noexcept { give(block); }
void operator delete[](void* block, std::align_val_t) noexcept { give(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { give(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { give(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { give(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { give(block); }
