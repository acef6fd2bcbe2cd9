#pragma once
// An array of records made anew over zeros (ZeroedRecords.h): the same
// source gives the same bytes.
#include "tools/content/ZeroedRecords.h"

#include <memory>

template <class T>
std::unique_ptr<T[]> ZeroedArray(size_t count)
{
    std::unique_ptr<T[]> array = std::make_unique<T[]>(count);
    RemakeOverZeros(array.get(), count);
    return array;
}
