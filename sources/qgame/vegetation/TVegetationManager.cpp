/*
 * Connects level images to the ground vegetation: it takes the arrays and the parameter block from
 * the cluster registry, puts the block's texture into the listed materials and turns a range in
 * units into a grid of cells. Start-up, a level load and a change of the console variable all end
 * in ApplyRange, which enables vegetation only once areas are attached. The statics near the top
 * create and register the manager and the variable that feeds it. Counts that are too large and
 * handles of the wrong class are cut or dropped, with a log line the first time.
 */
#include "qgame/vegetation/TVegetationManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/system/TSystemLog.h"
#include "engine/render/imposters/TImposterManager.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/variables/TVariable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

TVegetationManager* g_VegetationManager = nullptr;
std::atomic<int32_t> TVegetationManager::s_Disabled{1};

namespace {

constexpr const char* BlockError = "TVegetationManager::SetBlock(): error: ";
constexpr const char* VegetationLoadError = "TVegetationManager::OnClusterLoad(): error: ";

// Applies every change as the vegetation range.
class Tvegetation_rangeVariable : public TVariable
{
public:
    Tvegetation_rangeVariable()
        : TVariable("vegetation_range", "vegetation range", 0,
                    TVariableValue::Int(static_cast<int>(TVegetationManager::DefaultRange)))
    {
    }
    void OnValueChanged() override
    {
        if (g_VegetationManager)
            g_VegetationManager->ApplyRange(value.ToFloat());
    }
};

Tvegetation_rangeVariable s_Range;

// The program's manager, registered as ("Vegetation", "Vegetation").
struct TVegetationManagerInstance
{
    TVegetationManager manager;
    TVegetationManagerInstance()
    {
        g_ManagerManager->RegisterManager("Vegetation", "Vegetation", &g_VegetationManager, &manager);
    }
    ~TVegetationManagerInstance()
    {
        // This body runs before the member is destroyed, so the global no longer names the manager
        // while it is torn down.
        if (g_VegetationManager == &manager)
            g_VegetationManager = nullptr;
    }
};

TVegetationManagerInstance s_VegetationManager;

// The object of a handle when it is of the class; a handle of another class
// resolves to nothing (logged once).
void* ResolveHandle(TClusterHandle handle, uint32_t typeId, const char* what, TVegetationManager::TFault fault)
{
    // A null handle is a normal case and is not logged. The class test has to come before Get,
    // because the callers cast the untyped result straight to the class they asked for.
    if (handle.IsNull())
        return nullptr;
    if (handle.TypeId() != typeId)
    {
        if (TVegetationManager::FirstReport(fault))
            LOG_ERROR("TVegetationManager: error: ", "the block's %s handle 0x%08x names class %u, not %u", what,
                      handle.Value(), handle.TypeId(), typeId);
        return nullptr;
    }
    return handle.Get();
}

} // namespace

TVegetationManager::TVegetationManager()
{
    tier = TierEveryFrame;
    workerPreference = 1;
    flags &= ~FlagSkipIdle;
    if (g_Cluster)
    {
        g_Cluster->AddManager(this, &TVegetationArea::GetDescription());
        g_Cluster->AddManager(this, &TVegetationCluster::GetDescription());
        g_Cluster->AddManager(this, &TVegetationClusterProxy::GetDescription());
        g_Cluster->AddManager(this, &TPropDataRender::GetDescription());
        g_Cluster->AddMemoryManager(this, MemoryKey);
    }
}

TVegetationManager::~TVegetationManager()
{
    if (g_Cluster)
        g_Cluster->RemoveMemoryManager(this);
}

bool TVegetationManager::FirstReport(TFault fault)
{
    if (!g_VegetationManager)
        return true;
    const uint32_t bit = 1u << fault;
    // fetch_or returns the bits from before, so of several threads meeting one fault just one gets
    // true. FaultInstanceCount is 2, so its bit is 4: the first call sees 0 there, later ones see
    // 4.
    return (g_VegetationManager->reported.fetch_or(bit) & bit) == 0;
}

TVariable& TVegetationManager::GetRangeVariable()
{
    return s_Range;
}

void TVegetationManager::BeginManager()
{
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
    else
        TManagerManager::CheckUnlocked("TVegetationManager::BeginManager");
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    ApplyRange(StartRange);
}

int TVegetationManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TVegetationArea::TypeId, areas, TVegetationArea::GetDescription()),
        ClusterArray(TVegetationCluster::TypeId, clusters, TVegetationCluster::GetDescription()),
        ClusterArray(TVegetationClusterProxy::TypeId, proxies, TVegetationClusterProxy::GetDescription()),
        ClusterArray(TPropDataRender::TypeId, propData, TPropDataRender::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TVegetationManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    if (!data || count < 0)
        count = 0;
    switch (typeId)
    {
    case TVegetationArea::TypeId:
        areas.Attach(static_cast<TVegetationArea*>(data), count);
        // Cells computed for the previous array must not be applied to the new one.
        computedCells = 0;
        return 0;
    case TVegetationCluster::TypeId:
        // The quad copies belong to the old array's clusters, so they are freed before that array
        // is replaced. Setting the same array again keeps the copies of loaded clusters.
        if (clusters.Data() != data)
            for (int i = 0; i < clusters.Count(); ++i)
                clusters[i].OnResourceUnload();
        clusters.Attach(static_cast<TVegetationCluster*>(data), count);
        // An image's record names no instance copy of this run; a cluster
        // that is loaded already keeps its own.
        for (int i = 0; i < clusters.Count(); ++i)
            if (clusters[i].state != TResource::StateLoaded)
                clusters[i].__ResetRuntime();
        return 0;
    case TVegetationClusterProxy::TypeId:
        proxies.Attach(static_cast<TVegetationClusterProxy*>(data), count);
        return 0;
    case TPropDataRender::TypeId:
        propData.Attach(static_cast<TPropDataRender*>(data), count);
        return 0;
    default:
        return 0;
    }
}

int TVegetationManager::GetBlock(int index, const void** data, int32_t* size)
{
    (void)index;
    *data = &block;
    *size = TVegetationBlock::Size;
    return 0;
}

int TVegetationManager::SetBlock(int index, const void* data, int32_t size)
{
    (void)index;
    if (!data || size != TVegetationBlock::Size)
    {
        LOG_ERROR(BlockError, "block size %d (152 expected)", static_cast<int>(size));
        return 1;
    }
    memcpy(static_cast<void*>(&block), data, sizeof(block));
    if (g_ImposterManager)
        g_ImposterManager->positionScale = block.positionScale;
    return 0;
}

TTexture* TVegetationManager::ResolveTexture()
{
    return static_cast<TTexture*>(ResolveHandle(block.texture, TTexture::TypeId, "texture", FaultTextureClass));
}

TMaterial* TVegetationManager::_ResolveMaterial(int index)
{
    return static_cast<TMaterial*>(
        ResolveHandle(block.aMaterial[index], TMaterial::TypeId, "material", FaultMaterialClass));
}

int TVegetationBlock::GetMaterialCount() const
{
    if (materialCount > MaxMaterials && TVegetationManager::FirstReport(TVegetationManager::FaultMaterialCount))
        LOG_ERROR(VegetationLoadError, "%d materials in the block; the first %d are used", static_cast<int>(materialCount),
                  MaxMaterials);
    // A count of 12 becomes 8 and is logged above; -3 becomes 0 without a log line.
    return std::clamp(materialCount, 0, static_cast<int32_t>(MaxMaterials));
}

void TVegetationManager::OnClusterLoad()
{
    if (TTexture* texture = ResolveTexture())
    {
        const int count = block.GetMaterialCount();
        for (int i = 0; i < count; ++i)
        {
            TMaterial* material = _ResolveMaterial(i);
            if (!material || material->aTexture[TextureSlot] == texture)
                continue;
            material->aTexture[TextureSlot] = texture;
            material->UpdateTextureMask();
        }
    }
    // Applied again because parameter vector 0 takes vectorZ from the block and the grid depends
    // on the number of areas, and a level can change both.
    ApplyRange(s_Range.value.ToFloat());
}

int TVegetationManager::_CellCount() const
{
    const int side = 2 * range + 1;
    // With R = 2 the side is 5 and the grid has 25 cells; a level with 10 areas cuts that to 10.
    return std::min(side * side, areas.Count());
}

void TVegetationManager::ApplyRange(float value)
{
    s_Disabled = value <= 0.0f ? 1 : 0;
    if (areas.Count() == 0)
    {
        // R, the variable and the grid state stay as they were, so a vegetation_range set before a
        // level brings areas survives until OnClusterLoad applies it.
        s_Disabled = 1;
        return;
    }
    // One cell is 20 units and the cast cuts downwards: 50 gives 2.5, so R = 2 and the variable is
    // set back to 40; 1000 ends at R = 7 and 140. A value of 0 gives R = 1, but 0 is written back.
    range = std::clamp(static_cast<int>(value * 0.05f), 1, MaxRange);
    // Written in place: the setter would run this handler again.
    s_Range.value = TVariableValue::Float(value <= 0.0f ? 0.0f : static_cast<float>(range) * CellSize);
    // Half the grid's reach and its full reach in units: R = 3 gives 30 and 60.
    parameter0 = TVector(static_cast<float>(range) * 10.0f, static_cast<float>(range) * 20.0f, block.vectorZ, 1.0f);
    // An area that a smaller grid no longer uses would otherwise stay visible at its old cell.
    for (int i = 0; i < areas.Count(); ++i)
        if (TNode* node = areas[i].pNode)
            node->Enable(TNode::Off, TNode::Own);
    const int side = 2 * range + 1;
    if (areas.Count() < side * side)
        LOG_WARNING("TVegetationManager::ApplyRange(): warning: ",
                    "%d vegetation areas for %d grid cells; the first %d cells are filled", areas.Count(),
                    side * side, areas.Count());
    // A position this far off makes the camera count as moved, so a new grid is asked for even
    // when it stands still. Zeroing the count drops a grid computed for the old R. The worker
    // writes that count too and it is not atomic, so this must not overlap ThreadUpdateManager.
    cameraPosition = TVector(-10000.0f, -10000.0f, -10000.0f, -10000.0f);
    computedCells = 0;
}

void TVegetationManager::RenderManager()
{
    if (IsDisabled())
        return;
    if (TTexture* texture = ResolveTexture())
        texture->Request();
}
