/*
 * Keeps one block of terrain vectors and passes it on to shader parameters. A static instance
 * registers the manager under its global pointer, the manager adds itself to the cluster as a
 * memory manager, and SetBlock fills the vectors that the plug-in reads through the global each
 * time a parameter is set.
 */
#include "qgame/terrain/TTerrainManager.h"

#include "core/cluster/TCluster.h"
#include "core/system/TSystemLog.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/system/managers/TManagerManager.h"

#include <cstring>

TTerrainManager* g_TerrainManager = nullptr;

namespace {

// The program's manager, registered during static initialisation.
struct TTerrainManagerInstance
{
    TTerrainManager manager;
    TTerrainManagerInstance()
    {
        // The manager member is already constructed when this body runs, so a complete object is
        // registered.
        g_ManagerManager->RegisterManager("Terrain", "Terrain", &g_TerrainManager, &manager);
    }
    ~TTerrainManagerInstance()
    {
        // The body runs before the member is destroyed, so the global is cleared while the manager
        // still exists; a pointer to some other manager is left alone.
        if (g_TerrainManager == &manager)
            g_TerrainManager = nullptr;
    }
};

TTerrainManagerInstance s_TerrainManager;

// Hands the terrain settings to the parameter it is bound to; zeros while
// no terrain manager exists.
class TTerrainSettingsShd : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject* object, TShader* shader, TShaderParameter* parameter, TMaterial* material,
                      void* context) override
    {
        (void)object, (void)shader, (void)material, (void)context;
        static const TVector zeros[TTerrainManager::VectorCount] = {};
        const TVector* settings = g_TerrainManager ? g_TerrainManager->GetSettings() : zeros;
        // Passes the vectors as one run of floats starting at the first x, which relies on TVector
        // being four packed floats.
        parameter->SetVectorArray(TTerrainManager::VectorCount, &settings[0].x);
    }
};

QUELLARY_PLUGIN(TTerrainSettingsShd, TShaderParameterPlugin);

} // namespace

TTerrainManager::TTerrainManager()
{
    // Happens only if the cluster exists at construction; the constructor does not try again
    // later.
    if (g_Cluster)
        g_Cluster->AddMemoryManager(this, MemoryKey);
}

TTerrainManager::~TTerrainManager()
{
    if (g_Cluster)
        g_Cluster->RemoveMemoryManager(this);
}

int TTerrainManager::GetBlock(int index, const void** data, int32_t* size)
{
    if (index != 0)
        return 1;
    *data = settings;
    *size = BlockSize;
    return 0;
}

int TTerrainManager::SetBlock(int index, const void* data, int32_t size)
{
    if (index != 0 || size != BlockSize || !data)
    {
        LOG_ERROR("TTerrainManager::SetBlock(): error: ", "block size %d (768 expected)", static_cast<int>(size));
        return 1;
    }
    memcpy(settings, data, BlockSize);
    return 0;
}
