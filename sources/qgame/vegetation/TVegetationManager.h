#pragma once
// TVegetationManager: the manager "Vegetation" (g_VegetationManager), the
// level's ground vegetation. Two mechanisms share it:
// - Clusters (TVegetationCluster): fields of packed imposter instances drawn
//   through their proxies. Near the camera an instance is also drawn as its
//   prop-data record's meshes while its quad fades out; far away only the
//   quads remain (the imposter manager draws them); beyond 3,000 units the
//   cluster is skipped.
// - Areas (TVegetationArea): a square grid of 20-unit ground cells around
//   the main camera, R cells each way. A worker casts one ray down per cell;
//   the main thread moves one area onto each cell and enables it there.
// The level's image brings the block (memory key 122) and the four arrays
// (class types 122 to 125). The console variable vegetation_range sets R.
//
// Rules:
// - Vegetation stays disabled while no level with areas is loaded or the
//   range is 0 or less; nothing is drawn and no grid is built then.
// - Only as many cells as the level has areas are computed and applied,
//   in grid order; a shortfall is logged when the range is applied.
// - A frame's full-detail entries come from one pool of PoolSize entries;
//   an instance beyond it is still drawn where it is evaluated, but a later
//   proxy of the frame does not replay it.
// - Counts and indices from the image are cut or skipped, handles of the
//   wrong class resolve to nothing; each is logged once.
//
// Threads: ThreadUpdateManager runs on a worker while the main thread
// renders; it writes the ground records and the computed cell count, which
// UpdateManager reads after the workers are joined. The distance factor and
// the full-detail counter are written by both and are atomic.

#include "core/cluster/TClusterMethods.h"
#include "core/math/TVector.h"
#include "core/system/templates/DArray.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/resources/TResourceMethods.h"
#include "qgame/vegetation/TPropDataRender.h"
#include "qgame/vegetation/TVegetationArea.h"
#include "qgame/vegetation/TVegetationBlock.h"
#include "qgame/vegetation/TVegetationCluster.h"
#include "qgame/vegetation/TVegetationClusterProxy.h"

#include <atomic>
#include <cstdint>

class TMaterial;
class TShader;
class TTexture;
class TVariable;
struct TRenderQueue;

class TVegetationManager : public TManager, public TResourceMethods, public TClusterMethods
{
public:
    static constexpr int32_t MemoryKey = 122;
    static constexpr int MaxRange = 7;
    static constexpr float CellSize = 20.0f;
    static constexpr float DefaultRange = 40.0f;
    static constexpr float StartRange = 60.0f;
    // The grid is asked for again when the main camera moved this far.
    static constexpr float RebuildDistance = 10.0f;
    // Cell rays run from RayAbove over to RayBelow under the camera's height.
    static constexpr float RayAbove = 20.0f;
    static constexpr float RayBelow = 200.0f;
    static constexpr uint32_t GroundFilter = 128;
    static constexpr float CullDistance = 3000.0f;
    static constexpr float CullFactor = 0.9f;
    static constexpr float MeshFadeShare = 0.75f;
    static constexpr float WorkerDistanceFactor = 0.5f;
    static constexpr int PoolSize = 4000;
    static constexpr int TextureSlot = 9;

    // One instance drawn in full detail in this frame.
    struct TEntry
    {
        uint32_t color;
        int32_t instance;
        int32_t next;
    };
    static_assert(sizeof(TEntry) == 12, "a full-detail entry is 12 bytes");

    // Registers the classes and the block with the cluster registry.
    TVegetationManager();
    ~TVegetationManager() override;

    // Listens to the resource manager and the cluster registry, then applies
    // the range 60.
    void BeginManager() override;
    int InitializeManager() override { return 0; }
    // Requests the block's texture while vegetation is enabled.
    void RenderManager() override;
    // Builds the ground grid (worker).
    void ThreadUpdateManager(float dt) override;
    // Empties the full-detail pool and applies a computed grid.
    void UpdateManager(float dt) override;

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;
    int GetBlockCount() override { return 1; }
    int GetDataSize() override { return TVegetationBlock::Size; }
    int GetBlock(int index, const void** data, int32_t* size) override;
    // Takes a 152-byte block and hands its position scale to the imposter
    // manager; another size is refused with a log line.
    int SetBlock(int index, const void* data, int32_t size) override;

    // Puts the block's texture into slot 9 of the listed materials and
    // applies the range from vegetation_range again.
    void OnClusterLoad() override;
    void OnClusterUnload() override {}

    // Steps 1-7 of a range change: enables or disables vegetation, sets R,
    // rewrites vegetation_range (without its handler), parameter vector 0,
    // disables every area and asks for a new grid.
    void ApplyRange(float value);
    // Draws a cluster for a proxy of the queue in the current render pass.
    void DrawCluster(TVegetationCluster* cluster, TRenderQueue* queue, bool noImposters, TShader* shader);

    // Faults of the image's data, each logged once in the manager's life.
    enum TFault : uint32_t
    {
        FaultAreaMeshes,
        FaultPropMeshes,
        FaultInstanceCount,
        FaultMaterialCount,
        FaultTextureClass,
        FaultMaterialClass,
        FaultPropIndex,
        FaultPool,
        FaultNoCollision,
        FaultNoManager,
    };
    // True the first time the program's manager meets the fault (always
    // without a manager).
    static bool FirstReport(TFault fault);

    static bool IsDisabled() { return s_Disabled.load(std::memory_order_relaxed) != 0; }
    static TVariable& GetRangeVariable();

    int GetRange() const { return range; }
    const TVegetationBlock& GetBlock() const { return block; }
    const TVector& GetParameter0() const { return parameter0; }
    int GetComputedCells() const { return computedCells; }
    int GetAreaCount() const { return areas.Count(); }
    TVegetationArea& GetArea(int index) { return areas[index]; }
    int GetClusterCount() const { return clusters.Count(); }
    int GetPoolUsed() const { return poolUsed; }
    const TEntry& GetEntry(int index) const { return pool[index]; }
    int GetFullDetailCount() const { return fullDetailCount.load(); }
    float GetDistanceFactor() const { return distanceFactor.load(); }
    // The block's texture, or null when its handle names none.
    TTexture* ResolveTexture();

private:
    // The grid's cells: (2R + 1)² but no more than the areas.
    int _CellCount() const;
    void _BuildGrid(const TVector& camera);
    void _ApplyGrid();
    // Step 8 of a cluster draw: the instance's prop-data meshes of the queue.
    void _DrawInstance(TVegetationCluster* cluster, int instance, uint32_t color, float alpha, TRenderQueue* queue,
                       TShader* shader);
    // Steps 6 and 7: evaluates every instance of the cluster.
    void _Evaluate(TVegetationCluster* cluster, float distance, TRenderQueue* queue, TShader* shader);
    TMaterial* _ResolveMaterial(int index);

    static std::atomic<int32_t> s_Disabled;

    DArray<TVegetationArea, 1> areas;
    int32_t range = 1;
    TVegetationBlock block;
    TVector cameraPosition{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t computedCells = 0;
    DArray<TVegetationCluster, 1> clusters;
    DArray<TVegetationClusterProxy, 1> proxies;
    DArray<TPropDataRender, 1> propData;
    std::atomic<int32_t> fullDetailCount{0};
    std::atomic<float> distanceFactor{1.0f};

    TVector parameter0{0.0f, 0.0f, 0.0f, 1.0f};
    std::atomic<uint32_t> reported{0};
    int32_t poolUsed = 0;
    TEntry pool[PoolSize] = {};
};

// The program's vegetation manager.
extern TVegetationManager* g_VegetationManager;
