// The XAudio2 sound manager's registration, hooks, interface slots and its
// cluster and game-state protocols.
#include "xaudio2/TXAudio2SoundManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "core/system/TTimer.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/state/TStateManager.h"
#include "platform/xaudio2/ComBase.h"
#include "xaudio2/TDefaultSoundListenerHandler.h"
#include "xaudio2/TXAudio2SoundManager_Private.h"
#include "xaudio2/TXAudio2SoundObjects.h"

#include <mutex>

TXAudio2SoundManager* g_XAudio2SoundManager = nullptr;
TXAudio2AudioState g_XAudio2State;

// Makes the one manager and registers it once, however often it is called: both statics are set on
// the first call, and later calls return the stored result.
int __LinkAnchorSound()
{
    // Made on first use, so that the program's entry can link the unit in
    // during the first stage of static initialisation.
    static TXAudio2SoundManager manager;
    static const int registered =
        g_ManagerManager->RegisterManager<TSoundManager>("Sound", "XAudio2", &g_SoundManager, &manager);
    return registered;
}

namespace {

[[maybe_unused]] const int s_Registered = __LinkAnchorSound();

// Being noreturn, it lets the interface slots below end without a return value.
[[noreturn]] void Unimplemented(const char* function, int line)
{
    __Abort(function, XAudio2SoundSourceName, line, "unimplemented");
}

} // namespace

TXAudio2SoundManager::TXAudio2SoundManager()
{
    tier = TierEveryFrame;
    workerPreference = 1;
    flags = FlagOncePerFrame | FlagScaleByStepCount;
    // Without a cluster registry nothing is registered. Asking for each Description() here also
    // builds it if its own unit has not been initialised yet. The memory key covers the three pool
    // lists.
    if (g_Cluster)
    {
        g_Cluster->AddManager(this, &TXAudio2SoundGroup::Description());
        g_Cluster->AddManager(this, &TXAudio2SoundDataLibrary::Description());
        g_Cluster->AddManager(this, &TXAudio2SoundData::Description());
        g_Cluster->AddManager(this, &TXAudio2SoundParameter::Description());
        g_Cluster->AddManager(this, &TXAudio2Sound::Description());
        g_Cluster->AddManager(this, &TXAudio2SoundGeometry::Description());
        g_Cluster->AddManager(this, &TXAudio2SoundReverb::Description());
        g_Cluster->AddMemoryManager(this, MemoryKey);
    }
}

TXAudio2SoundManager::~TXAudio2SoundManager()
{
    if (g_Cluster)
        g_Cluster->RemoveMemoryManager(this);
    // The globals are cleared only if they still point here, so that another manager set in the
    // meantime stays in place.
    if (g_XAudio2SoundManager == this)
        g_XAudio2SoundManager = nullptr;
    if (g_SoundManager == this)
        g_SoundManager = nullptr;
}

int TXAudio2SoundManager::InitializeManager()
{
    LOG_PRINT("TXAudio2SoundManager::InitializeManager(): ", "XAudio2 initializing.");
    // Until this is set, group-wide pause and stop calls find no manager and do nothing.
    g_XAudio2SoundManager = this;
    return 0;
}

void TXAudio2SoundManager::BeginManager()
{
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
    if (g_StateManager)
        g_StateManager->AddMethod(this);
    // COM is initialised for the calling thread only.
    CoInitialize(nullptr);
    SetListenerHandler(&g_DefaultSoundListenerHandler);
}

void TXAudio2SoundManager::RenderManager()
{
    // Draws and empties the canvas batches (the sound debug shapes among
    // them); a program without a canvas has nothing to draw.
    if (g_CanvasManager)
    {
        g_CanvasManager->Flush();
        return;
    }
    static bool reported = false;
    if (!reported)
    {
        reported = true;
        LOG_PRINT("TXAudio2SoundManager::RenderManager(): ", "no canvas manager; no canvas flush");
    }
}

void TXAudio2SoundManager::ThreadUpdateManager(float dt)
{
    (void)dt;
    // No engine means audio is stopped, so there are no voices to query and the faders stand
    // still.
    if (!g_XAudio2State.engine)
        return;
    // Under the pool lock: sounds played on other threads read the groups.
    std::lock_guard<std::recursive_mutex> guard(poolLock);
    _QueryVoices();
    // The step is the timer's frame time and not the argument; without a timer it is 0. It is not
    // capped at MaxTimeStep, so a fade follows the full length of a long frame.
    const float frame = g_Timer ? g_Timer->GetFrameTime() : 0.0f;
    // In array order: a child before its parent uses the parent's previous
    // value.
    for (int i = 0; i < groups.Count(); ++i)
        groups[i].AdvanceFaders(frame);
}

void TXAudio2SoundManager::UpdateManager(float dt)
{
    (void)dt;
    if (!g_XAudio2State.engine)
        return;
    float step = g_Timer ? g_Timer->GetFrameTime() : 0.0f;
    // A long frame counts as at most MaxTimeStep: a frame time of 0.25 becomes 0.1.
    step = step < MaxTimeStep ? step : MaxTimeStep;
    // IsRunning() needs this mark. Loading and unloading clear it, so the manager reports running
    // only after the first update that follows a load.
    g_XAudio2State.updateRan = 1;
    // Sounds played on other threads read the listener and the operation
    // set: the whole update holds the pool lock.
    std::lock_guard<std::recursive_mutex> guard(poolLock);
    // The listener moves first, because the reverb zone is chosen from its position. The commit
    // comes last, so that the voice changes gathered under this operation set take effect
    // together.
    _UpdateListener(step);
    _UpdateReverbZone();
    _UpdatePool(step);
    _ProcessFinished();
    g_XAudio2State.engine->CommitChanges(g_XAudio2State.operationSet);
    // The counter skips 0 when it wraps, since XAudio2 takes operation set 0 as "apply at once"
    // and such changes would not wait for the commit: after 0xFFFFFFFF comes 1.
    if (++g_XAudio2State.operationSet == 0)
        g_XAudio2State.operationSet = 1;
}

// An index outside the array gives null both through the pointer and as the result; the pointer
// itself must not be null.
TSoundGroup* TXAudio2SoundManager::GetGroup(TSoundGroup** group, int index)
{
    *group = index >= 0 && index < groups.Count() ? &groups[index] : nullptr;
    return *group;
}

TSoundData* TXAudio2SoundManager::GetSoundData(TSoundData** data, int index)
{
    *data = index >= 0 && index < soundData.Count() ? &soundData[index] : nullptr;
    return *data;
}

TSoundDataLibrary* TXAudio2SoundManager::GetSoundDataLibrary(TSoundDataLibrary**, int)
{
    Unimplemented("TXAudio2SoundManager::GetSoundDataLibrary", __LINE__);
}

TSoundDataLibrary* TXAudio2SoundManager::CreateSoundDataLibrary(TSoundDataLibrary**)
{
    Unimplemented("TXAudio2SoundManager::CreateSoundDataLibrary", __LINE__);
}

TSound* TXAudio2SoundManager::CreateSound(TSound**)
{
    Unimplemented("TXAudio2SoundManager::CreateSound", __LINE__);
}

TSoundReverb* TXAudio2SoundManager::GetSoundReverb(TSoundReverb**, int)
{
    Unimplemented("TXAudio2SoundManager::GetSoundReverb", __LINE__);
}

TSoundReverb* TXAudio2SoundManager::CreateSoundReverb(TSoundReverb**)
{
    Unimplemented("TXAudio2SoundManager::CreateSoundReverb", __LINE__);
}

TSoundGeometry* TXAudio2SoundManager::GetSoundGeometry(TSoundGeometry**, int)
{
    Unimplemented("TXAudio2SoundManager::GetSoundGeometry", __LINE__);
}

TSoundGeometry* TXAudio2SoundManager::CreateSoundGeometry(TSoundGeometry**)
{
    Unimplemented("TXAudio2SoundManager::CreateSoundGeometry", __LINE__);
}

// Needs all three: an engine, an update since the last load or unload, and FlagRunning.
int TXAudio2SoundManager::IsRunning()
{
    return g_XAudio2State.engine && g_XAudio2State.updateRan && (flags & FlagRunning) ? 1 : 0;
}

int TXAudio2SoundManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    // The table is rebuilt on each call, so it shows the arrays as they are now. Types the manager
    // does not keep are answered with null and 0 but still with their description. Sounds are
    // counted in full, beyond the pool's limit too.
    const TClusterArray arrays[] = {
        {TSoundGroup::TypeId, groups.Data(), groups.Count(), &TXAudio2SoundGroup::Description()},
        {TSoundData::TypeId, soundData.Data(), soundData.Count(), &TXAudio2SoundData::Description()},
        {TSoundDataLibrary::TypeId, nullptr, 0, &TXAudio2SoundDataLibrary::Description()},
        {TSoundParameter::TypeId, nullptr, 0, &TXAudio2SoundParameter::Description()},
        {TSound::TypeId, sounds.Data(), sounds.Count(), &TXAudio2Sound::Description()},
        {SoundGeometryTypeId, nullptr, 0, &TXAudio2SoundGeometry::Description()},
        {SoundReverbTypeId, reverbZones.Data(), reverbZones.Count(), &TXAudio2SoundReverb::Description()},
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TXAudio2SoundManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    // A null array counts as empty whatever count came with it, which keeps the loop over the
    // sounds below from reading it.
    if (!data)
        count = 0;
    switch (typeId)
    {
    case TSoundGroup::TypeId:
        groups.Attach(static_cast<TXAudio2SoundGroup*>(data), count);
        return 0;
    case TSoundData::TypeId:
        soundData.Attach(static_cast<TXAudio2SoundData*>(data), count);
        return 0;
    case TSound::TypeId:
    {
        // Other threads allocate and play sounds from this array, so the exchange, the voice reset
        // and the new lists happen under one lock.
        std::lock_guard<std::recursive_mutex> guard(poolLock);
        sounds.Attach(static_cast<TXAudio2Sound*>(data), count);
        for (int i = 0; i < count; ++i)
            sounds[i].ForgetVoice();
        // With 300 sounds, positions 0 to 255 are pooled; the other 44 stay in the array but never
        // enter the lists.
        if (count > PoolCapacity)
            LOG_ERROR("TXAudio2SoundManager::SetArray(): error: ", "%d sounds; the first %d are pooled",
                      static_cast<int>(count), PoolCapacity);
        // Lists that come with the array replace these.
        _ResetLists();
        // The array has to arrive before its list blocks, because taking it rebuilds the lists and
        // would discard restored ones.
        flags &= ~FlagListsRestored;
        return 0;
    }
    case SoundReverbTypeId:
        reverbZones.Attach(static_cast<TXAudio2SoundReverb*>(data), count > 0 ? count : 0);
        // The old zone index means nothing in the new array.
        currentZone = -1;
        return 0;
    case TSoundDataLibrary::TypeId:
    case TSoundParameter::TypeId:
    case SoundGeometryTypeId:
        // Reported as accepted although nothing is stored; only an unknown type returns 1.
        return 0;
    default:
        return 1;
    }
}

void TXAudio2SoundManager::OnClusterUnload()
{
    // Set just for the length of _Stop(), which tells an unload from the stops made by EndManager
    // and FinalizeManager.
    g_XAudio2State.unloading = 1;
    g_XAudio2State.updateRan = 0;
    _Stop();
    g_XAudio2State.unloading = 0;
}

void TXAudio2SoundManager::OnClusterLoad()
{
    // Audio has to start before voices can be made again for the sounds that were playing. The
    // closing worker step brings the groups' effective values up to date before the first frame;
    // if the start failed, it finds no engine and returns.
    _Start();
    g_XAudio2State.updateRan = 0;
    _RestartVoices();
    ThreadUpdateManager(0.0f);
}

void TXAudio2SoundManager::_ReleaseResources()
{
    for (int i = 0; i < soundData.Count(); ++i)
        soundData[i].Release();
    for (int i = 0; i < groups.Count(); ++i)
        groups[i].Release();
}

int TXAudio2SoundManager::OnSaveState(int pass, TStream* stream)
{
    (void)stream;
    // Only pass 1 acts, and nothing is written to the stream here.
    if (pass == 1)
        _ReleaseResources();
    return 0;
}

int TXAudio2SoundManager::OnLoadState(int pass, TStream* stream)
{
    (void)stream;
    if (pass == 1)
        _ReleaseResources();
    // After this pass the pooled records may hold voice words from the saved game, which do not
    // name voices of this process. They are dropped under the lock, as other threads may use the
    // pool.
    if (pass == 4)
    {
        std::lock_guard<std::recursive_mutex> guard(poolLock);
        for (int i = 0; i < _PoolSize(); ++i)
            sounds[i].ForgetVoice();
    }
    return 0;
}

IXAudio2* TXAudio2SoundManager::Engine()
{
    return g_XAudio2State.engine;
}

IXAudio2MasteringVoice* TXAudio2SoundManager::MasteringVoice()
{
    return g_XAudio2State.masteringVoice;
}

IXAudio2SubmixVoice* TXAudio2SoundManager::ReverbVoice()
{
    return g_XAudio2State.reverbVoice;
}

const TXAudio2MasterFormat& TXAudio2SoundManager::MasterFormat()
{
    return g_XAudio2State.format;
}

const X3DAUDIO_HANDLE& TXAudio2SoundManager::Audio3D()
{
    return g_XAudio2State.audio3D;
}

uint32_t TXAudio2SoundManager::OperationSet()
{
    return g_XAudio2State.operationSet;
}

void TXAudio2SoundManager::__ResetAudioState()
{
    // Engine, voices and format are not touched here, so they must already have been released by a
    // stop.
    g_XAudio2State.operationSet = 0;
    g_XAudio2State.serial = 0;
    g_XAudio2State.unloading = 0;
    g_XAudio2State.updateRan = 0;
    g_XAudio2State.pending3D = 1;
}

void TXAudio2SoundManager::_UpdateListener(float dt)
{
    // With a step of 0, as when there is no timer, the listener keeps its last position,
    // orientation and velocity.
    if (dt == 0.0f)
        return;
    TSoundListenerMethods* handler = GetListenerHandler();
    if (!handler)
        handler = &g_DefaultSoundListenerHandler;
    handler->UpdateListener(dt, &listener);
    X3DAUDIO_LISTENER& target = g_XAudio2State.listener3D;
    // X3DAudio expects front and top to be unit vectors at right angles. They are copied as the
    // handler left them, so a handler must supply them that way.
    target.OrientFront = {listener.front.x, listener.front.y, listener.front.z};
    target.OrientTop = {listener.top.x, listener.top.y, listener.top.z};
    target.Position = {listener.position.x, listener.position.y, listener.position.z};
    target.Velocity = {listener.velocity.x, listener.velocity.y, listener.velocity.z};
    // Without a cone the listener hears equally from all directions.
    target.pCone = nullptr;
}
