#include "core/system/TrackedMemory.h"

#include "core/system/Abort.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<int32_t> bytesInUse{0};
std::atomic<int32_t> allocations{0};
std::atomic<int32_t> releases{0};

// Each block starts with a header that remembers the requested size, so a
// release subtracts exactly what its allocation added. The header keeps the
// block's alignment.
struct alignas(std::max_align_t) TBlockHeader
{
    size_t size;
};

} // namespace

void* TrackedMalloc(size_t size)
{
    auto* header = static_cast<TBlockHeader*>(malloc(sizeof(TBlockHeader) + size));
    if (!header)
        ABORT("TrackedMalloc", "out of memory (%zu bytes requested)", size);
    header->size = size;
    bytesInUse.fetch_add(static_cast<int32_t>(size), std::memory_order_relaxed);
    allocations.fetch_add(1, std::memory_order_relaxed);
    return header + 1;
}

void TrackedFree(void* block)
{
    if (!block)
        return;
    TBlockHeader* header = static_cast<TBlockHeader*>(block) - 1;
    releases.fetch_add(1, std::memory_order_relaxed);
    bytesInUse.fetch_sub(static_cast<int32_t>(header->size), std::memory_order_relaxed);
    free(header);
}

TTrackedMemoryCounters GetTrackedMemoryCounters()
{
    return {bytesInUse.load(std::memory_order_relaxed), allocations.load(std::memory_order_relaxed),
            releases.load(std::memory_order_relaxed)};
}
