#pragma once
// TVegetationHeightCache: the ground offsets of up to 256 object positions
// for the height-map plug-in (TVegetationHeightMap). Entries are kept sorted
// by their key's 16 bytes compared one by one in memory order and found by
// bisection; when the cache is full, the entry used longest ago goes.
// Main thread only.

#include "core/math/TVector.h"

#include <cstdint>

class TVegetationHeightCache
{
public:
    static constexpr int Capacity = 256;
    static constexpr int ValueCount = 64;

    struct TEntry
    {
        TVector key;
        float time;
        uint32_t reserved[4];
        float values[ValueCount];
    };

    // The entry's values with its time set to now, or null when the key is
    // not cached.
    const float* Find(const TVector& key, float now);
    // Inserts the key's values at its sorted place; when the cache holds
    // more than Capacity - 1 entries, the one with the smallest time goes
    // first.
    void Insert(const TVector& key, float now, const float* values);
    void Clear() { count = 0; }

    int GetCount() const { return count; }
    const TEntry& GetEntry(int index) const { return entries[index]; }

private:
    // The first index whose key is not below the key.
    int _LowerBound(const TVector& key) const;

    int count = 0;
    TEntry entries[Capacity];
};
