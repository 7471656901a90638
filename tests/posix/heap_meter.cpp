#include "tests/posix/heap_meter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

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
    return most - base;
}

}  // namespace heap_meter

// What malloc really gave, so that new and delete count the same bytes.
void* operator new(std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block)
        throw std::bad_alloc();
    const std::size_t now = held += malloc_usable_size(block);
    for (std::size_t seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
    }
    return block;
}

void operator delete(void* block) noexcept
{
    if (!block)
        return;
    held -= malloc_usable_size(block);
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}
