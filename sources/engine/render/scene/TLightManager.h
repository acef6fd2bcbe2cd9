#pragma once
// TLightManager: the manager "Light". It owns the cluster arrays of light sets
// (class type 49) and lights (type 50) and keeps, for each of the six counted
// light kinds, the number of enabled lights in the active sets. The totals
// travel in cluster images as the memory block of key 50 (exactly 24 bytes;
// a block of any other size is refused). The first set of each array handed
// over becomes the default set. The renderers and the shadows read the
// arrays through the accessors.

#include "core/system/templates/DArray.h"
#include "engine/render/scene/TLight.h"
#include "engine/render/scene/TLightSet.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TLightManager : public TManager
{
public:
    static constexpr int32_t MemoryKey = 50;
    static constexpr int32_t TotalsSize = TLightSet::KindCount * sizeof(int32_t);

    // Registers the arrays of types 49 and 50 and the memory block of key 50.
    TLightManager();
    ~TLightManager() override;

    int InitializeManager() override { return 0; }

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;
    int GetBlockCount() override { return 1; }
    int GetDataSize() override { return TotalsSize; }
    int GetBlock(int index, const void** data, int32_t* size) override;
    int SetBlock(int index, const void* data, int32_t size) override;

    TLightSet* GetDefaultLightSet() const { return defaultLightSet; }
    int GetLightSetCount() const { return lightSets.Count(); }
    TLightSet* GetLightSet(int index) { return &lightSets[index]; }
    int GetLightCount() const { return lights.Count(); }
    TLight* GetLight(int index) { return &lights[index]; }
    // Enabled lights of a kind (0 to 5) in the active sets.
    int32_t GetTotal(int kind) const { return totals[kind]; }

    // Adds delta to one kind's total / sign x a set's counts to every total.
    void __AddToTotal(int kind, int32_t delta) { totals[kind] += delta; }
    void __AddToTotals(const int32_t* counts, int32_t sign);

private:
    TLightSet* defaultLightSet = nullptr;
    DArray<TLightSet, 0> lightSets;
    DArray<TLight, 1> lights;
    int32_t totals[TLightSet::KindCount] = {};
};

// The program's light manager.
extern TLightManager* g_LightManager;
