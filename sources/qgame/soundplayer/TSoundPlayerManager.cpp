/*
 * Ties the game's named sounds to the sound manager and to the life of the cluster. A cluster load
 * looks up the mixing groups, shuffles variants and starts the ambient sounds and music; an unload
 * drops every pointer gained since. Sounds that must be steered or stopped later go through _Loop
 * into a handle, and _Set and _StopHandle act on that handle. OnSoundFinished empties handles as
 * their sounds end, so later calls on them do nothing.
 */
#include "qgame/soundplayer/TSoundPlayerManager.h"

#include "core/cluster/TCluster.h"
#include "core/math/TRandom.h"
#include "core/system/TSystemLog.h"
#include "engine/sound/TSoundManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/state/TStateManager.h"
#include "xaudio2/TXAudio2SoundManager.h"

TSoundPlayerManager* g_SoundPlayerManager = nullptr;
TLazyReference TSoundPlayerManager::s_MenuEmitters[MenuEmitterCount];
uint8_t TSoundPlayerManager::s_Opaque[OpaqueSize] = {};
int32_t TSoundPlayerManager::s_MusicCounter = 0;

using namespace SoundPlayerSounds;

namespace {

// The program's manager, registered during static initialisation.
struct TSoundPlayerManagerInstance
{
    TSoundPlayerManager manager;
    TSoundPlayerManagerInstance()
    {
        g_ManagerManager->RegisterManager("SoundPlayer", "SoundPlayer", &g_SoundPlayerManager, &manager);
    }
    ~TSoundPlayerManagerInstance()
    {
        if (g_SoundPlayerManager == &manager)
            g_SoundPlayerManager = nullptr;
    }
};

TSoundPlayerManagerInstance s_SoundPlayerManager;

constexpr TName ForestReverb{NameHash("Forest")};
constexpr TName MenuGroup{NameHash("/master/menu")};
constexpr TName GameGroup{NameHash("/master/game")};
constexpr TName AmbientGroup{NameHash("/master/common/ambient/bg")};

// The menu emitters of the ambient one-shots at a cluster load: the third
// row's columns 0, 2 and 6.
constexpr int AmbientEmitters[3] = {16, 18, 22};

} // namespace

TSoundPlayerManager::TSoundPlayerManager()
{
    tier = TierEveryFrame;
    flags = (flags | FlagSkipIdle) & ~FlagOwnAccumulator;
    if (g_Cluster)
        g_Cluster->AddMemoryManager(this, MemoryKey);
}

TSoundPlayerManager::~TSoundPlayerManager()
{
    if (g_Cluster)
        g_Cluster->RemoveMemoryManager(this);
    if (g_SoundManager)
        g_SoundManager->RemoveSoundMethods(this);
}

// Only the cluster, resource and state listeners are joined here; the sound manager's listeners
// are joined in OnClusterLoad.
void TSoundPlayerManager::BeginManager()
{
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
    if (g_StateManager)
        g_StateManager->AddMethod(this);
}

void TSoundPlayerManager::OnClusterLoad()
{
    if (g_SoundManager)
    {
        g_SoundManager->AddSoundMethods(this);
        g_SoundManager->SetReverb(ForestReverb);
        g_SoundManager->SetAmbientReverb(ForestReverb);
        // The groups are looked up at each load because OnClusterUnload sets all three pointers to
        // null.
        menuGroup = g_SoundManager->FindGroup(MenuGroup);
        gameGroup = g_SoundManager->FindGroup(GameGroup);
        ambientGroup = g_SoundManager->FindGroup(AmbientGroup);
    }
    // Bush is left in its built order here, and DialogHidden has a single entry, which Shuffle
    // would leave alone anyway.
    for (List list : {Music, ButtonAxe, DialogShown, TreeFalling, TreeLanding})
        Variants(list).Shuffle(g_Random);
    const Name ambient[3] = {Ambient01, Ambient02, Ambient03};
    // The id -1 makes _OneShotEx create the sound without parameters. The returned sounds are not
    // kept, so no handle can stop them later.
    for (int i = 0; i < 3; ++i)
        _OneShotEx(Sound(ambient[i]).Get(), _MenuEmitter(AmbientEmitters[i]), -1, 0.0f);
    PlayNextMusic();
    truckMotion = 0;
}

void TSoundPlayerManager::OnClusterUnload()
{
    currentKind = -1;
    // The references cache sound data of the cluster that is leaving, so they have to resolve
    // again after the next load.
    ReleaseAll();
    menuGroup = gameGroup = ambientGroup = nullptr;
    _EmptyHandles();
}

int TSoundPlayerManager::OnSaveState(int pass, TStream* stream)
{
    (void)pass, (void)stream;
    return 0;
}

int TSoundPlayerManager::OnLoadState(int pass, TStream* stream)
{
    (void)stream;
    if (pass == 0)
    {
        // Audio stops before the handles are emptied, and it stays stopped through passes 1 to 3,
        // which do nothing here. Pass 4 starts it again.
        if (g_XAudio2SoundManager)
            g_XAudio2SoundManager->_Stop();
        _EmptyHandles();
    }
    else if (pass == 4 && g_XAudio2SoundManager)
        g_XAudio2SoundManager->_Start();
    return 0;
}

void TSoundPlayerManager::OnSoundFinished(TSound* sound)
{
    for (TSoundHandle& handle : handles)
    {
        // The loop goes on after a match, so a sound held under two roles is cleared from both.
        if (handle.sound == sound)
            handle.Clear();
    }
}

TNode* TSoundPlayerManager::_MenuEmitter(int index)
{
    TLazyReference& emitter = s_MenuEmitters[index];
    // The type is checked before the cast, so an emitter that names something other than a node
    // gives null, and the sound is then created without a position.
    return emitter.GetHandle().TypeId() == TNode::TypeId ? emitter.GetAs<TNode>() : nullptr;
}

void TSoundPlayerManager::_EmptyHandles()
{
    for (TSoundHandle& handle : handles)
        handle.Clear();
    // This is a bare pointer to sound data, so it is dropped with the handles rather than kept
    // past an unload.
    engineOff = nullptr;
}

void TSoundPlayerManager::SetMenuMode(int flag)
{
    // The two groups get opposite targets over a time of 0.2: flag 1 takes the game group to 0 and
    // the menu group to 1, flag 0 the reverse.
    _SetGroupVolume(gameGroup, flag ? 0.0f : 1.0f, 0.2f);
    _SetGroupVolume(menuGroup, flag ? 1.0f : 0.0f, 0.2f);
}

void TSoundPlayerManager::_SetGroupVolume(TSoundGroup* group, float value, float time)
{
    // A group is null before the first load and after an unload, and the volume change is then
    // skipped.
    if (group)
        group->SetVolume(value, time);
}

// The sounds.

TSound* TSoundPlayerManager::_OneShot(Name name, TNode* node)
{
    TXAudio2SoundData* data = Sound(name).Get();
    if (!data || !g_SoundManager)
        return nullptr;
    return g_SoundManager->CreateDynamicSound(data, node, -1, 1);
}

TSound* TSoundPlayerManager::_OneShotEx(TXAudio2SoundData* data, TNode* node, int id1, float value1, int id2,
                                        float value2)
{
    if (!data || !g_SoundManager)
        return nullptr;
    // The plain call is taken only when both ids are negative. With id1 = -1 and id2 = 3, the call
    // below still passes both pairs on.
    if (id1 < 0 && id2 < 0)
        return g_SoundManager->CreateDynamicSound(data, node, -1, 1);
    return g_SoundManager->CreateDynamicSoundEx(data, node, id1, value1, id2, value2);
}

void TSoundPlayerManager::_Loop(int handle, TXAudio2SoundData* data, TNode* node, int id1, float value1, int id2,
                                float value2)
{
    TSound* sound = nullptr;
    if (data && g_SoundManager)
        sound = g_SoundManager->CreateDynamicSoundEx(data, node, id1, value1, id2, value2);
    // Set forgets the handle's previous sound without stopping it, so a caller that wants the old
    // loop to end has to call _StopHandle first. When no sound was made, the null leaves the
    // handle empty.
    handles[handle].Set(sound);
}

void TSoundPlayerManager::_Set(int handle, int id, float value)
{
    if (TSound* sound = handles[handle].sound)
        sound->SetParameter(id, value);
}

void TSoundPlayerManager::_StopHandle(int handle)
{
    // Stop has to come before Clear, which drops the pointer. The handle is empty at once, even
    // while the sound is still fading.
    if (TSound* sound = handles[handle].sound)
        sound->Stop(0);
    handles[handle].Clear();
}

void TSoundPlayerManager::_StopEngineLoop(int handle)
{
    // The fade time has to be set first: _StopHandle empties the handle, and _Set does nothing on
    // an empty one.
    _Set(handle, TSound::ParamFadeOutTime, 0.5f);
    _StopHandle(handle);
}

TNode* TSoundPlayerManager::_HandleNode(int handle) const
{
    const TSound* sound = handles[handle].sound;
    // Null can mean an empty handle or a sound playing without a node, so it does not prove that
    // the handle is free.
    return sound ? sound->pNode : nullptr;
}
