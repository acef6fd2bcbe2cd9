#pragma once
// Records made anew over zeros: a cluster image holds each record's padding
// as it stands, which heap memory would otherwise fill with whatever it held
// before, so that the same source gave other bytes.
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

template <class T>
void RemakeOverZeros(T* records, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        records[i].~T();
        std::memset(static_cast<void*>(&records[i]), 0, sizeof(T));
        // The optimiser takes stores before a constructor for dead (the
        // object's bytes are undefined until it is made) and drops the
        // zeros, unless it must assume they are read in between.
        __asm__ __volatile__("" : : "r"(&records[i]) : "memory");
        new (&records[i]) T();
    }
}

// An array of records made over zeros: what records that go into an image
// are made in.
template <class T>
std::unique_ptr<T[]> ZeroedArray(size_t count)
{
    std::unique_ptr<T[]> array = std::make_unique<T[]>(count);
    RemakeOverZeros(array.get(), count);
    return array;
}
