#pragma once
// TClusterDynManager: the array manager the cluster registry provides for a
// class that has no manager of its own (TCluster::AddDynManager). It owns no
// objects of its own: a loaded image's array is used in place until the next
// unload.

#include "core/cluster/TClusterManager.h"
#include "core/system/templates/DArray.h"

#include <cstdint>

class TClusterDynManager : public TClusterManager
{
public:
    TClusterDynManager() = default;

    void Setup(TClassDescription* description, int32_t initialCapacity);

    // Answers only the type of its description.
    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

    TClassDescription* GetDescription() const { return description; }
    int32_t GetInitialCapacity() const { return initialCapacity; }

private:
    // The objects' bytes, referring to the loaded image.
    DArray<uint8_t, 0> objects;
    int32_t initialCapacity = 0;
    TClassDescription* description = nullptr;
};
