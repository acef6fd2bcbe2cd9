/*
 * Checks the allocation counters, the alignment of blocks and the object helpers built on them.
 * The counters cover the whole program, so the tests compare readings taken before and after
 * instead of absolute values.
 */
#include "core/system/TrackedMemory.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(TrackedMemory, CountsRequestedBytesAllocationsAndReleases)
{
    const TTrackedMemoryCounters before = GetTrackedMemoryCounters();
    void* a = TrackedMalloc(13);
    void* b = TrackedMalloc(1000);
    TTrackedMemoryCounters during = GetTrackedMemoryCounters();
    // 13 + 1000: the sizes asked for, without any bookkeeping or padding.
    EXPECT_EQ(during.bytesInUse - before.bytesInUse, 1013);
    EXPECT_EQ(during.allocations - before.allocations, 2);

    TrackedFree(a);
    TrackedFree(b);
    TrackedFree(nullptr); // not a release
    const TTrackedMemoryCounters after = GetTrackedMemoryCounters();
    EXPECT_EQ(after.bytesInUse, before.bytesInUse);
    EXPECT_EQ(after.releases - before.releases, 2);
}

TEST(TrackedMemory, BlocksAreAlignedForAnyType)
{
    // An odd size, so that the alignment cannot come from the request itself.
    void* block = TrackedMalloc(3);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
    TrackedFree(block);
}

TEST(TrackedMemory, ObjectsAreConstructedAndDestroyed)
{
    struct TCounted
    {
        explicit TCounted(int* alive) : alive(alive) { ++*alive; }
        ~TCounted() { --*alive; }
        // Points outside the object, so the count can still be read after the object is deleted.
        int* alive;
    };
    int alive = 0;
    TCounted* object = TrackedNew<TCounted>(&alive);
    EXPECT_EQ(alive, 1);
    TrackedDelete(object);
    EXPECT_EQ(alive, 0);
}

} // namespace
