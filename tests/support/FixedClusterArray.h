#pragma once
// A fixed array of records offered to the cluster as the array of one class
// description's type, so that user ids can point into it. The description is
// the caller's and lives as long as the program (descriptions stay listed).
#include "core/cluster/TClassDescription.h"
#include "core/cluster/TClusterManager.h"

#include <cstdint>

template <class T, int Count>
class TFixedClusterArray : public TClusterManager
{
public:
    explicit TFixedClusterArray(TClassDescription& description) : description(description) {}

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** found) override
    {
        if (typeId != description.GetTypeId())
            return 1;
        *base = records;
        *count = Count;
        *found = &description;
        return 0;
    }

    TClassDescription& description;
    T records[Count];
};
