#pragma once
// A resource class for the fuzz targets, as a content class would be: it
// reads its bytes from its repository when it loads, and its array manager
// takes the arrays of loaded images.
#include "core/cluster/TClusterManager.h"
#include "engine/system/resources/TResource.h"

#include <cstdint>

class TFuzzResource : public TResource
{
public:
    static constexpr uint16_t TypeId = 1001;

    int OnResourceLoad() override;

    // A sum of the bytes read at the last load.
    uint32_t sum = 0;
};

class TFuzzResourceArray : public TClusterManager
{
public:
    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

    TFuzzResource* items = nullptr;
    int32_t count = 0;
};

extern TFuzzResourceArray g_FuzzResources;
