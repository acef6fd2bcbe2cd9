#pragma once
// TStableArray: a growable array {capacity, count, elements} whose elements
// never move. Owned elements live in one address range reserved for
// MaxElements at the first append (pages are only backed when touched), so
// growing to capacity x 2 + 1 keeps every element where it is: nodes, SDK
// tags and other records keep pointers to them.
//
// Attach makes the array refer to records of a loaded cluster image
// (capacity -1): those records are not the array's, and an append then
// would have to move them, so it is refused with a log line (null).

#include "core/system/TSystemLog.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>

template <class T, int32_t MaxElements>
class TStableArray
{
public:
    TStableArray() = default;
    TStableArray(const TStableArray&) = delete;
    TStableArray& operator=(const TStableArray&) = delete;
    ~TStableArray()
    {
        _DestroyOwned();
        if (region)
            munmap(region, RegionBytes());
    }

    int32_t Count() const { return count; }
    int32_t Capacity() const { return capacity; }
    bool IsAttached() const { return capacity == -1; }
    T* Data() { return data; }
    T& operator[](int index) { return data[index]; }

    // A default element at the end, or null (logged under the caller's
    // name) when the array refers to a loaded image or is full.
    T* Add(const char* function)
    {
        if (capacity == -1)
        {
            LOG_ERROR(function, "the array refers to a loaded cluster image; nothing is appended");
            return nullptr;
        }
        if (count >= MaxElements)
        {
            LOG_ERROR(function, "the array holds its maximum of %d elements; nothing is appended", MaxElements);
            return nullptr;
        }
        if (!region)
        {
            void* reserved = mmap(nullptr, RegionBytes(), PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (reserved == MAP_FAILED)
            {
                LOG_ERROR(function, "no address range for %d elements; nothing is appended", MaxElements);
                return nullptr;
            }
            region = static_cast<T*>(reserved);
            data = region;
        }
        if (count >= capacity)
        {
            const int64_t grown = int64_t(capacity) * 2 + 1;
            capacity = static_cast<int32_t>(grown < MaxElements ? grown : MaxElements);
        }
        T* element = new (&data[count]) T();
        ++count;
        return element;
    }

    // Refers to outside records (null and 0 empty the array); owned
    // elements are destroyed first.
    void Attach(T* outside, int32_t outsideCount)
    {
        _DestroyOwned();
        if (!outside || outsideCount <= 0)
        {
            data = region, count = 0, capacity = 0;
            return;
        }
        data = outside, count = outsideCount, capacity = -1;
    }

private:
    static constexpr size_t RegionBytes() { return sizeof(T) * size_t(MaxElements); }

    void _DestroyOwned()
    {
        if (capacity > 0)
        {
            for (int32_t i = 0; i < count; ++i)
                data[i].~T();
        }
        count = 0;
        capacity = 0;
        data = region;
    }

    int32_t capacity = 0;
    int32_t count = 0;
    T* data = nullptr;
    T* region = nullptr;
};
