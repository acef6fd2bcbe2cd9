#pragma once
// The tracked allocator. Every engine allocation goes through TrackedMalloc
// and TrackedFree, which keep process-wide counters of the bytes in use and of
// the allocations and releases made. The counters are statistics (the debug
// overlay shows them): they are updated without a lock and need not be exact
// while several threads allocate at once.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

void* TrackedMalloc(size_t size);
void TrackedFree(void* block);

struct TTrackedMemoryCounters
{
    int32_t bytesInUse;
    int32_t allocations;
    int32_t releases;
};

TTrackedMemoryCounters GetTrackedMemoryCounters();

// Allocation of one engine object through the tracked allocator.
template <class T, class... Arguments>
T* TrackedNew(Arguments&&... arguments)
{
    static_assert(alignof(T) <= alignof(std::max_align_t), "tracked blocks are max_align_t aligned");
    void* block = TrackedMalloc(sizeof(T));
    return new (block) T(std::forward<Arguments>(arguments)...);
}

template <class T>
void TrackedDelete(T* object)
{
    if (object)
    {
        object->~T();
        TrackedFree(object);
    }
}
