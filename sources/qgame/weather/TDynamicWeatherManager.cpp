/*
 * Sets up the rain manager and ties it to the level data and the rain shader. A static instance
 * registers the manager, whose constructor scatters the layers and signs up with the cluster
 * registry. The registry then hands over roofed areas through SetArray and the settings through
 * SetBlock, while SetCurrentSettings replaces only the current record. The shader plug-in reaches
 * the manager's vectors through the global pointer.
 */
#include "qgame/weather/TDynamicWeatherManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/math/TRandom.h"
#include "core/system/TSystemLog.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/system/variables/TDeferredVariable.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/variables/TVariable.h"

#include <cstring>

TDynamicWeatherManager* g_DynamicWeatherManager = nullptr;

namespace {

TVariable s_DynamicWeatherEnable("effect_dynamicweather", "Dynamic weather effect.", 0, TVariableValue::Int(1));
TDeferredVariable s_DetailLevel("device_detaillevel");

// The program's manager, registered as ("DynamicWeather", "DynamicWeather").
struct TDynamicWeatherManagerInstance
{
    // Declared as a member, so the manager is fully constructed before the constructor body
    // registers it.
    TDynamicWeatherManager manager;
    TDynamicWeatherManagerInstance()
    {
        g_ManagerManager->RegisterManager("DynamicWeather", "DynamicWeather", &g_DynamicWeatherManager, &manager);
    }
    ~TDynamicWeatherManagerInstance()
    {
        // Clears the global pointer only if it still names this manager, so that another one
        // registered in its place is left alone.
        if (g_DynamicWeatherManager == &manager)
            g_DynamicWeatherManager = nullptr;
    }
};

TDynamicWeatherManagerInstance s_DynamicWeatherManager;

// The rain shader's frame values, as the last frame left them.
class TShaderWeatherSettings : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        // Zero vectors stand in while there is no manager, so the shader still gets an array of
        // the full size.
        static const TVector none[TDynamicWeatherManager::ConstantCount] = {};
        const TVector* values = g_DynamicWeatherManager ? g_DynamicWeatherManager->Constants() : none;
        parameter->SetVectorArray(TDynamicWeatherManager::ConstantCount, &values[0].x);
    }
};

QUELLARY_PLUGIN(TShaderWeatherSettings, TShaderParameterPlugin);

} // namespace

TDynamicWeatherManager::TDynamicWeatherManager() : shader(TName("Shader_dynamicweather", 1))
{
    TName("TLight", 1);
    TName("DynamicWeather", 1);
    for (TLayer& layer : layers)
    {
        // Spreads the factor over [0.75, 1.25), so a random value of 0.5 gives 1. Layers that
        // share one mesh thus fall at different rates.
        layer.fallFactor = 0.75f + 0.5f * g_Random.GetFloat();
        const float x = g_Random.GetFloat() * boxSize;
        const float y = g_Random.GetFloat() * boxSize;
        const float z = g_Random.GetFloat() * boxSize;
        layer.baseOffset = TVector(x, y, z, 1.0f);
        layer.windVelocity = TVector(0.0f, 0.0f, 0.0f, 1.0f);
        layer.drift = TVector(0.0f, 0.0f, 0.0f, 1.0f);
    }
    occlusion = TMatrix(1.0f);
    previousViewProjection = TMatrix(1.0f);
    // Marks that there is no previous frame yet.
    previousViewProjection.m[15] = -1.0f;
    if (g_Cluster)
    {
        g_Cluster->AddManager(this, &TWeatherOcclusionBox::GetDescription());
        g_Cluster->AddMemoryManager(this, MemoryKey);
    }
}

TDynamicWeatherManager::~TDynamicWeatherManager()
{
    if (g_Cluster)
        g_Cluster->RemoveMemoryManager(this);
}

TVariable& TDynamicWeatherManager::GetEnableVariable()
{
    return s_DynamicWeatherEnable;
}

TDeferredVariable& TDynamicWeatherManager::GetDetailLevelVariable()
{
    return s_DetailLevel;
}

int TDynamicWeatherManager::DetailLevel()
{
    // The variable is looked up by name and may not exist; its value then has no type and the
    // default level is used.
    const TVariableValue& level = s_DetailLevel.GetValue();
    if (level.type == TVariableValue::TypeNone)
        return TWeatherDropMesh::DefaultDetailLevel;
    return level.ToInt();
}

bool TDynamicWeatherManager::_IsActive() const
{
    // Both the manager's own flag and the user's variable must be non-zero.
    return enabled != 0 && s_DynamicWeatherEnable.value.ToInt() != 0;
}

void TDynamicWeatherManager::BeginManager()
{
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
    else
        TManagerManager::CheckUnlocked("TDynamicWeatherManager::BeginManager");
}

int TDynamicWeatherManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TWeatherOcclusionBox::TypeId, boxes, TWeatherOcclusionBox::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TDynamicWeatherManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    if (typeId != TWeatherOcclusionBox::TypeId)
        return 1;
    // Missing data or a negative count becomes an empty array, so the areas held before are still
    // replaced.
    if (!data || count < 0)
        count = 0;
    boxes.Attach(static_cast<TWeatherOcclusionBox*>(data), count);
    return 0;
}

int TDynamicWeatherManager::GetBlock(int index, const void** data, int32_t* size)
{
    (void)index;
    *data = &block;
    *size = TWeatherBlock::Size;
    return 0;
}

int TDynamicWeatherManager::SetBlock(int index, const void* data, int32_t size)
{
    (void)index;
    // The copy below takes a whole block, so any other size is refused before block is touched.
    if (!data || size != TWeatherBlock::Size)
    {
        LOG_ERROR("TDynamicWeatherManager::SetBlock(): error: ", "block size %d (128 expected)",
                  static_cast<int>(size));
        return 1;
    }
    // A raw byte copy, which ties the layout of TWeatherBlock to the stored data.
    memcpy(static_cast<void*>(&block), data, sizeof(block));
    // The word is no pointer of this program.
    block.from.reserved = block.to.reserved = block.current.reserved = 0;
    return 0;
}

void TDynamicWeatherManager::SetCurrentSettings(const TWeatherSettings& settings)
{
    block.current = settings;
    // Keeps the same rule as SetBlock: the reserved word is 0 whatever the caller's record held.
    block.current.reserved = 0;
}

void TDynamicWeatherManager::OnClusterUnload()
{
    dropMesh.Delete();
    texture.Release();
}
