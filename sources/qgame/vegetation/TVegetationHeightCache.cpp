/*
 * Keeps value sets in a sorted array, so that lookups bisect and insertions shift entries; a hit
 * renews an entry's time, which decides what a full cache drops.
 */
#include "qgame/vegetation/TVegetationHeightCache.h"

#include <cstring>

int TVegetationHeightCache::_LowerBound(const TVector& key) const
{
    int low = 0;
    int high = count;
    while (low < high)
    {
        // Entries before low are below the key and those from high on are not. Bytes are compared,
        // not numbers, so 0.0 and -0.0 are different keys.
        const int middle = (low + high) / 2;
        if (memcmp(&entries[middle].key, &key, sizeof(TVector)) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

const float* TVegetationHeightCache::Find(const TVector& key, float now)
{
    const int index = _LowerBound(key);
    if (index >= count || memcmp(&entries[index].key, &key, sizeof(TVector)) != 0)
        return nullptr;
    entries[index].time = now;
    return entries[index].values;
}

void TVegetationHeightCache::Insert(const TVector& key, float now, const float* values)
{
    if (count > Capacity - 1)
    {
        int oldest = 0;
        for (int i = 1; i < count; ++i)
            if (entries[i].time < entries[oldest].time)
                oldest = i;
        memmove(&entries[oldest], &entries[oldest + 1], static_cast<size_t>(count - oldest - 1) * sizeof(TEntry));
        --count;
    }
    // Searched only after the eviction, which may have shifted the place. An equal key goes in
    // front of the old one, so Find meets the newer values.
    const int index = _LowerBound(key);
    memmove(&entries[index + 1], &entries[index], static_cast<size_t>(count - index) * sizeof(TEntry));
    TEntry& entry = entries[index];
    entry.key = key;
    entry.time = now;
    memset(entry.reserved, 0, sizeof(entry.reserved));
    memcpy(entry.values, values, sizeof(entry.values));
    ++count;
}
