/*
 * Holds the effect areas, presets and motion-blur objects of the loaded clusters, and the single
 * transition whose current preset drives the effects. A static instance registers the manager; its
 * constructor announces the classes it stores, and BeginManager later hooks it up to the other
 * managers. The effect_transition command finds a preset by name and starts the transition, which
 * UpdateManager advances before handing the result to the atmosphere and the weather. The block
 * and state methods move the same transition data as raw bytes.
 */
#include "qgame/effects/TEffectsManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/stream/TStream.h"
#include "core/system/TSystemLog.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/scene/TLight.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/state/TStateManager.h"
#include "qgame/atmosphere/TAtmosphereManager.h"
#include "qgame/weather/TDynamicWeatherManager.h"

#include <cstring>

TEffectsManager* g_EffectsManager = nullptr;

namespace {

// The program's manager, registered as ("Effects", "Effects").
struct TEffectsManagerInstance
{
    TEffectsManager manager;
    // The manager member is fully constructed before this body runs, so what gets registered is a
    // complete object.
    TEffectsManagerInstance()
    {
        g_ManagerManager->RegisterManager("Effects", "Effects", &g_EffectsManager, &manager);
    }
    // Runs before the member itself is destroyed, so the global pointer is cleared while the
    // manager still exists. A pointer that names another manager is left alone.
    ~TEffectsManagerInstance()
    {
        if (g_EffectsManager == &manager)
            g_EffectsManager = nullptr;
    }
};

TEffectsManagerInstance s_EffectsManager;

class TCommandeffect_transition : public TCommand
{
public:
    TCommandeffect_transition() : TCommand("effect_transition", "effect transition", "Effects settings transition.", 0)
    {
    }
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve || !g_EffectsManager)
            return;
        if (instruction.count != 1)
        {
            g_CommandManager->PrintError("command does not take %d parameter (%d expected)", instruction.count, 1);
            return;
        }
        TEffectSettings* found = g_EffectsManager->FindSettings(instruction.parameters[0]);
        if (!found)
        {
            g_CommandManager->PrintError("effects not found");
            return;
        }
        // The preset's own duration applies.
        g_EffectsManager->transition.Start(*found, -1.0f);
    }
};

TCommandeffect_transition s_TransitionCommand;

} // namespace

TEffectsManager::TEffectsManager()
{
    // These temporaries are made only for their side effect: constructing a name with 1 interns
    // its text.
    TName("TLight", 1);
    TName("TRenderObject", 1);
    // The edge smoothing's switches, spelt out in the shader's variant key.
    TName("DHaze", 1);
    TName("DMotion", 1);
    if (g_Cluster)
    {
        g_Cluster->AddManager(this, &TEffectArea::GetDescription());
        g_Cluster->AddManager(this, &TEffectSettings::GetDescription());
        g_Cluster->AddManager(this, &TMotionBlurObject::GetDescription());
        g_Cluster->AddMemoryManager(this, MemoryKey);
    }
}

TEffectsManager::~TEffectsManager()
{
    if (g_Cluster)
        g_Cluster->RemoveMemoryManager(this);
}

// Each manager that is absent is skipped, so the order in which they come into being decides which
// hooks are made here.
void TEffectsManager::BeginManager()
{
    if (g_StateManager)
        g_StateManager->AddMethod(this);
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
    else
        TManagerManager::CheckUnlocked("TEffectsManager::BeginManager");
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_DeviceManager)
        g_DeviceManager->AddMethod(this);
}

// The table must list the same classes as the switch in SetArray and the AddManager calls in the
// constructor; a new stored class needs all three.
int TEffectsManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TEffectArea::TypeId, areas, TEffectArea::GetDescription()),
        ClusterArray(TEffectSettings::TypeId, settings, TEffectSettings::GetDescription()),
        ClusterArray(TMotionBlurObject::TypeId, motionBlurObjects, TMotionBlurObject::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TEffectsManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    // Null data or a negative count becomes an empty array: a null pointer with a count of 5
    // attaches 0 elements.
    if (!data || count < 0)
        count = 0;
    switch (typeId)
    {
    case TEffectArea::TypeId:
        areas.Attach(static_cast<TEffectArea*>(data), count);
        return 0;
    case TEffectSettings::TypeId:
        settings.Attach(static_cast<TEffectSettings*>(data), count);
        return 0;
    case TMotionBlurObject::TypeId:
        motionBlurObjects.Attach(static_cast<TMotionBlurObject*>(data), count);
        return 0;
    default:
        return 1;
    }
}

// Hands out the address of the live current preset, not a copy, so the bytes change with the next
// update.
int TEffectsManager::GetBlock(int index, const void** data, int32_t* size)
{
    (void)index;
    *data = &transition.current;
    *size = static_cast<int32_t>(sizeof(TEffectSettings));
    return 0;
}

int TEffectsManager::SetBlock(int index, const void* data, int32_t size)
{
    (void)index;
    // Only a block of exactly one preset is accepted; on a mismatch the current settings stay
    // untouched.
    if (!data || size != static_cast<int32_t>(sizeof(TEffectSettings)))
    {
        LOG_ERROR("TEffectsManager::SetBlock(): error: ", "block of %d bytes, expected 236", static_cast<int>(size));
        return 1;
    }
    // Replaces the current preset alone; the start, target and timing of the transition are not
    // part of the block.
    memcpy(static_cast<void*>(&transition.current), data, sizeof(TEffectSettings));
    return 0;
}

// Writes the whole transition in one pass and reports success for the others without writing; a
// short write returns 1.
int TEffectsManager::OnSaveState(int pass, TStream* stream)
{
    if (pass != StatePass)
        return 0;
    const int size = static_cast<int>(sizeof(TEffectTransition));
    return stream->Write(&transition, size) == size ? 0 : 1;
}

// Must consume as many bytes in the same pass as OnSaveState wrote. The live transition keeps its
// state.
int TEffectsManager::OnLoadState(int pass, TStream* stream)
{
    if (pass != StatePass)
        return 0;
    // The bytes are read so that the next state object finds its own part.
    TEffectTransition dropped;
    const int size = static_cast<int>(sizeof(TEffectTransition));
    return stream->Read(&dropped, size) == size ? 0 : 1;
}

// The reset stops a running transition where it stands: current keeps its partly blended values
// and does not jump to the target.
void TEffectsManager::OnClusterLoad()
{
    RebuildAmbientOcclusionTarget();
    transition.OnLoad(1);
}

// The first match wins when names repeat. The pointer leads into the attached array, so it is good
// only until SetArray replaces that array; a started transition holds its own copy of the preset.
TEffectSettings* TEffectsManager::FindSettings(TName settingsName)
{
    for (int i = 0; i < settings.Count(); ++i)
        if (settings[i].name == settingsName.Value())
            return &settings[i];
    return nullptr;
}

void TEffectsManager::UpdateManager(float dt)
{
    // Comes first so that the cloud density and the weather below receive this step's blend, not
    // the previous one.
    transition.Update(dt);

    TEffectSettings& current = transition.current;
    TAtmosphereManager* atmosphere = g_AtmosphereManager;
    if (atmosphere)
        atmosphere->cloudDensity = current.atmosphere.x;

    if (g_DynamicWeatherManager)
        g_DynamicWeatherManager->SetCurrentSettings(current.GetWeather());

    TLight* light = atmosphere ? atmosphere->FindSkyLight() : nullptr;
    if (light)
    {
        const TVector noHaze(0.0f, 0.0f, 0.0f, 1.0f);
        // Done after the blend, which has just rewritten these rows: the sky light's first colour
        // replaces the preset's row 1. Without a sky light the preset's own rows stand.
        current.haze[1] = light->colors[0];
        current.haze[2] = noHaze;
        if (transition.IsRunning())
        {
            // The start is changed too, so the next blend sets out from the light's colour: at a
            // fraction of 0.25, row 1 is three quarters light and one quarter target. The target
            // keeps its own values.
            transition.start.haze[1] = light->colors[0];
            transition.start.haze[2] = noHaze;
        }
    }

    // Objects that have a pBody are passed over and keep the motion they already hold.
    for (int i = 0; i < motionBlurObjects.Count(); ++i)
        if (!motionBlurObjects[i].pBody)
            motionBlurObjects[i].UpdateMotion();
}
