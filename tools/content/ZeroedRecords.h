#pragma once
// Records made anew over zeros: a cluster image holds each record's padding
// as it stands, which heap memory would otherwise fill with whatever it held
// before, so that the same source gave other bytes.
#include <cstddef>
#include <cstring>
#include <new>

template <class T>
void RemakeOverZeros(T* records, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        records[i].~T();
        std::memset(static_cast<void*>(&records[i]), 0, sizeof(T));
        new (&records[i]) T();
    }
}
