#pragma once
// An array of records made anew over zeros: a cluster image holds each
// record's padding as it stands, which heap memory would otherwise fill with
// whatever it held before, so that the same source gave other bytes.
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

template <class T>
std::unique_ptr<T[]> ZeroedArray(size_t count)
{
    std::unique_ptr<T[]> array = std::make_unique<T[]>(count);
    for (size_t i = 0; i < count; ++i)
    {
        array[i].~T();
        std::memset(static_cast<void*>(&array[i]), 0, sizeof(T));
        new (&array[i]) T();
    }
    return array;
}
