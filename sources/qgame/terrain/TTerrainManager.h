#pragma once
// TTerrainManager: the level's terrain settings ("Terrain", "Terrain") in
// g_TerrainManager: one block of VectorCount four-float vectors that the
// level's cluster image carries (memory key 43) and that the plug-in
// "TTerrainSettingsShd" hands to every shader parameter bound to it. The
// program does not read the vectors: the terrain shaders give them their
// meaning. The block is zero until a cluster supplies it; a block of another
// size is refused and the old one stays.

#include "core/math/TVector.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TTerrainManager : public TManager
{
public:
    static constexpr int32_t MemoryKey = 43;
    static constexpr int VectorCount = 48;
    static constexpr int32_t BlockSize = VectorCount * static_cast<int32_t>(sizeof(TVector));

    TTerrainManager();
    ~TTerrainManager() override;

    int GetBlockCount() override { return 1; }
    int GetDataSize() override { return BlockSize; }
    int GetBlock(int index, const void** data, int32_t* size) override;
    int SetBlock(int index, const void* data, int32_t size) override;

    const TVector* GetSettings() const { return settings; }

private:
    TVector settings[VectorCount] = {};
};

static_assert(TTerrainManager::BlockSize == 768, "the block is 48 vectors of four floats");

extern TTerrainManager* g_TerrainManager;
