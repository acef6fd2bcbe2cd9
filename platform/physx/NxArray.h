/*
 * Wraps std::vector behind 32-bit sizes and indexes. Indexes are not checked, and pushBack may
 * move the items, so pointers, references and iterators taken earlier must not be used after it.
 */
#pragma once
// The growable array of the SDK's descriptions.

#include "platform/physx/NxFoundation.h"

#include <vector>

template <class T>
class NxArray
{
public:
    void pushBack(const T& value) { items.push_back(value); }
    NxU32 size() const { return NxU32(items.size()); }
    bool isEmpty() const { return items.empty(); }
    void clear() { items.clear(); }
    T& operator[](NxU32 index) { return items[index]; }
    const T& operator[](NxU32 index) const { return items[index]; }
    // Together with end() this allows range-based for loops; an empty array gives an empty range.
    T* begin() { return items.data(); }
    T* end() { return items.data() + items.size(); }
    const T* begin() const { return items.data(); }
    const T* end() const { return items.data() + items.size(); }

private:
    std::vector<T> items;
};
