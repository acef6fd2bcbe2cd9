/*
 * Ties the level's skies to the engine: a static instance registers the manager, console variables
 * reach it through the global pointer, and the cluster hands it its arrays. The constructor
 * registers five class types, SetArray attaches their records in place, and OnClusterLoad then
 * corrects the counts and requests what the first frames need. Later drawing relies on those
 * corrected counts.
 */
#include "qgame/atmosphere/TAtmosphereManager.h"

#include "core/cluster/TClusterArray.h"
#include "core/cluster/ClassNames.h"
#include "core/cluster/TCluster.h"
#include "core/system/TSystemLog.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/scene/TLight.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/variables/TVariable.h"

#include <algorithm>

TAtmosphereManager* g_AtmosphereManager = nullptr;

namespace {

constexpr const char* AtmosphereLoadError = "TAtmosphereManager::OnClusterLoad(): error: ";

// The program's manager, registered as ("Atmosphere", "Atmosphere").
struct TAtmosphereManagerInstance
{
    // A member is constructed before the constructor's body runs, so the registration below
    // receives a complete manager.
    TAtmosphereManager manager;
    TAtmosphereManagerInstance()
    {
        g_ManagerManager->RegisterManager("Atmosphere", "Atmosphere", &g_AtmosphereManager, &manager);
    }
    ~TAtmosphereManagerInstance()
    {
        // Clears the pointer only if it still names this manager, so another one installed in its
        // place stays reachable.
        if (g_AtmosphereManager == &manager)
            g_AtmosphereManager = nullptr;
    }
};

TAtmosphereManagerInstance s_AtmosphereManager;

class Tatmosphere_enableVariable : public TVariable
{
public:
    Tatmosphere_enableVariable()
        : TVariable("atmosphere_enable", "Enable atmosphere rendering.", 0, TVariableValue::Int(1))
    {
    }
    void OnValueChanged() override
    {
        if (g_AtmosphereManager)
            g_AtmosphereManager->SetEnabled(value.ToInt());
    }
};

class Tatmosphere_transitionVariable : public TVariable
{
public:
    Tatmosphere_transitionVariable()
        : TVariable("atmosphere_transition", "Atmosphere transition.", 0, TVariableValue::Float(0.0f))
    {
    }
    void OnValueChanged() override
    {
        // StartTransition fails only when the level has no atmosphere change. The order of the
        // tests matters: the transition starts even without a command manager, and only the
        // message is then lost.
        if (g_AtmosphereManager && g_AtmosphereManager->StartTransition(value.ToFloat()) != 0 && g_CommandManager)
            g_CommandManager->PrintError("no atmosphere transition exists");
    }
};

class Tatmosphere_cloudsVariable : public TVariable
{
public:
    Tatmosphere_cloudsVariable()
        : TVariable("atmosphere_clouds", "Atmosphere clouds density.", 0, TVariableValue::Float(0.0f))
    {
    }
    void OnValueChanged() override
    {
        // Holds until the next write to the density, which the effects manager makes every update;
        // a lasting value needs atmosphere_overrideclouds.
        if (g_AtmosphereManager)
            g_AtmosphereManager->cloudDensity = value.ToFloat();
    }
};

class Tatmosphere_overridecloudsVariable : public TVariable
{
public:
    Tatmosphere_overridecloudsVariable()
        : TVariable("atmosphere_overrideclouds", "Atmosphere override clouds density.", 0,
                    TVariableValue::Float(-1.0f))
    {
    }
    void OnValueChanged() override
    {
        if (g_AtmosphereManager)
            g_AtmosphereManager->overrideCloudDensity = value.ToFloat();
    }
};

// Defined after the manager instance: objects of one file are destroyed in reverse order, so the
// variables go before the manager they act on.
Tatmosphere_enableVariable s_EnableVariable;
Tatmosphere_transitionVariable s_TransitionVariable;
Tatmosphere_cloudsVariable s_CloudsVariable;
Tatmosphere_overridecloudsVariable s_OverrideCloudsVariable;

// Cuts an image's count to the list's room, with one log line.
template <class List>
void LimitCount(List& list, const char* record, int index, const char* field)
{
    // The record has room for MaxCount pointers, so a larger count would lead a loop into the
    // fields behind them. With 600 sky elements the line logs 600 and the count becomes 512;
    // logging comes first to show the original number.
    if (list.count > List::MaxCount)
    {
        LOG_ERROR(AtmosphereLoadError, "%s %d: %s count %d cut to %d", record, index, field, static_cast<int>(list.count),
                  List::MaxCount);
        list.count = List::MaxCount;
    }
    else if (list.count < 0)
    {
        LOG_ERROR(AtmosphereLoadError, "%s %d: %s count %d taken as 0", record, index, field, static_cast<int>(list.count));
        list.count = 0;
    }
}

} // namespace

TAtmosphereManager::TAtmosphereManager()
{
    tier = TierEveryFrame;
    if (g_Cluster)
    {
        // These are the same five types that GetArray and SetArray answer for, so a new type has
        // to be added in all three places.
        g_Cluster->AddManager(this, &TAtmosphere::GetDescription());
        g_Cluster->AddManager(this, &TAtmosphereChange::GetDescription());
        g_Cluster->AddManager(this, &TSkyElementTemplate::GetDescription());
        g_Cluster->AddManager(this, &TSkyElement::GetDescription());
        g_Cluster->AddManager(this, &TAtmosphereVertexPool::GetDescription());
    }
}

TAtmosphereManager::~TAtmosphereManager() = default;

TLight* TAtmosphereManager::FindSkyLight()
{
    TAtmosphere* sky = atmospheres.Count() > 0 ? &atmospheres[0] : nullptr;
    if (!sky || !sky->pLight)
        return nullptr;
    // Looked up by name on each call and not kept, so no pointer outlives its level. The cast has
    // no run-time check: it relies on the object found under this name being a TLight.
    return static_cast<TLight*>(sky->pLight->FindObject(ClassNames::TLight));
}

void TAtmosphereManager::BeginManager()
{
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
    else
        TManagerManager::CheckUnlocked("TAtmosphereManager::BeginManager");
    if (g_Cluster)
        g_Cluster->AddMethods(this);
}

int TAtmosphereManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    // Built anew on each call, so the entries describe the arrays attached now and not those of an
    // earlier level.
    const TClusterArray arrays[] = {
        ClusterArray(TAtmosphere::TypeId, atmospheres, TAtmosphere::GetDescription()),
        ClusterArray(TAtmosphereChange::TypeId, changes, TAtmosphereChange::GetDescription()),
        ClusterArray(TSkyElement::TypeId, elements, TSkyElement::GetDescription()),
        ClusterArray(TSkyElementTemplate::TypeId, templates, TSkyElementTemplate::GetDescription()),
        ClusterArray(TAtmosphereVertexPool::TypeId, pools, TAtmosphereVertexPool::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TAtmosphereManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    // Null data or a negative count attaches an empty array, so the loops over Count() do nothing.
    if (!data || count < 0)
        count = 0;
    switch (typeId)
    {
    case TAtmosphere::TypeId:
        atmospheres.Attach(static_cast<TAtmosphere*>(data), count);
        return 0;
    case TAtmosphereChange::TypeId:
        changes.Attach(static_cast<TAtmosphereChange*>(data), count);
        return 0;
    case TSkyElement::TypeId:
        elements.Attach(static_cast<TSkyElement*>(data), count);
        return 0;
    case TSkyElementTemplate::TypeId:
        templates.Attach(static_cast<TSkyElementTemplate*>(data), count);
        return 0;
    case TAtmosphereVertexPool::TypeId:
        pools.Attach(static_cast<TAtmosphereVertexPool*>(data), count);
        // An image's record names no copies of this run.
        for (int i = 0; i < pools.Count(); ++i)
            if (pools[i].state != TResource::StateLoaded)
                pools[i].__ResetRuntime();
        return 0;
    default:
        // Tells the caller that this manager does not hold the type; 0 means the array was taken.
        return 1;
    }
}

// Corrects the counts in the cluster's own records. _DrawSprites walks the sky lists by their
// count without a check of its own, so this has to run before the first draw.
void TAtmosphereManager::_LimitCounts()
{
    for (int i = 0; i < atmospheres.Count(); ++i)
    {
        TAtmosphere& sky = atmospheres[i];
        if (sky.colorKeyCount > TAtmosphere::MaxColorKeys || sky.colorKeyCount < 0)
        {
            LOG_ERROR(AtmosphereLoadError, "atmosphere %d: colour key count %d cut to %d", i,
                      static_cast<int>(sky.colorKeyCount), TAtmosphere::MaxColorKeys);
            sky.colorKeyCount = std::clamp(static_cast<int>(sky.colorKeyCount), 0, TAtmosphere::MaxColorKeys);
        }
        LimitCount(sky.aSkyElement, "atmosphere", i, "sky element");
        LimitCount(sky.aAmbientCloud, "atmosphere", i, "ambient cloud");
        LimitCount(sky.aRainCloud, "atmosphere", i, "rain cloud");
        LimitCount(sky.aStars, "atmosphere", i, "star");
    }
    for (int i = 0; i < changes.Count(); ++i)
    {
        TAtmosphereChange& change = changes[i];
        LimitCount(change.aNightLight, "atmosphere change", i, "night light");
        LimitCount(change.aDayLight, "atmosphere change", i, "day light");
        LimitCount(change.aDayMeshBlend, "atmosphere change", i, "day mesh");
        LimitCount(change.aNightMeshBlend, "atmosphere change", i, "night mesh");
    }
}

void TAtmosphereManager::OnClusterLoad()
{
    // Comes first, as the steps below and all later drawing work on the corrected records.
    _LimitCounts();
    batch.SetUp();
    // Brings skies, lights and meshes in line with each stored blend at once; Update would not do
    // it, since it returns early for an idle change.
    for (int i = 0; i < changes.Count(); ++i)
        changes[i].Apply();
    if (TAtmosphereVertexPool* pool = GetPool())
        pool->Request();
    // The pictures load with the level: requested at the first draw, their
    // reads could still be on their way at the first frames, which would
    // show the dome black.
    for (int i = 0; i < atmospheres.Count(); ++i)
        _RequestTextures(atmospheres[i]);
}

void TAtmosphereManager::_RequestTextures(const TAtmosphere& sky)
{
    // The three textures DrawAtmosphere binds for a dynamic sky; a texture added there belongs
    // here too, or its read would not start with the level.
    TTexture* const dynamic[] = {sky.pMainBackgroundTexture, sky.pSunGlowTexture, sky.pSkyElementsTexture};
    // A hidden sky requests nothing at load. If its mode changes later, DrawAtmosphere calls this
    // method again and the textures are requested then.
    if (sky.mode == TAtmosphere::ModeHidden)
        return;
    if (sky.mode != TAtmosphere::ModeDynamic)
    {
        if (sky.pTexture)
            sky.pTexture->Request();
        return;
    }
    for (TTexture* texture : dynamic)
    {
        if (texture)
            texture->Request();
    }
}

void TAtmosphereManager::SetEnabled(int value)
{
    if (value == enabled)
        return;
    // Any nonzero value is stored as 1, so a value of 2 on an enabled sky passes the test above
    // but changes nothing.
    enabled = value != 0 ? 1 : 0;
    // The two values differ only in the lowest bit, the colour clear: without a sky to fill the
    // background, the frame has to clear it.
    if (g_RenderManager)
        g_RenderManager->clearFlags = enabled ? 6 : 7;
    // Cancels the one-time change to 6 in RenderManager, since the flags have been chosen here.
    resetClearFlags = 0;
}

int TAtmosphereManager::StartTransition(float blend)
{
    if (changes.Count() == 0)
        return 1;
    // Only the first change is driven, and SetTarget holds the blend to 0..1, so a request for 3
    // fades to 1.
    changes[0].SetTarget(blend);
    return 0;
}

void TAtmosphereManager::_ApplyOverride()
{
    // Every value but exactly -1 overrides, 0 included. It replaces cloudDensity itself, so after
    // the override ends the density stays until someone writes it again. DrawAtmosphere calls this
    // before reading the density, so the override wins over earlier writes.
    if (overrideCloudDensity != NoOverride)
        cloudDensity = overrideCloudDensity;
}
