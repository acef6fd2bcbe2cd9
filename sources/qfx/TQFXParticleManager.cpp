/*
 * Runs two kinds of particle systems: placed ones, whose arrays SetArray attaches, and spawned
 * ones, which live in a fixed pool. Each step rebuilds the draw list from the systems it updates
 * and measures their distance to the camera; the main thread's update then sorts the list. Placed
 * systems take part only after OnClusterLoad has prepared them, which placedReady records. The
 * recursive particle lock covers the step, the sort, the load and the freeing of placed particles.
 */
#include "qfx/TQFXParticleManager.h"

#include "core/cluster/TClusterArray.h"
#include "core/cluster/TCluster.h"
#include "core/system/TSystemLog.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/state/TStateManager.h"
#include "qfx/ParticleLock.h"
#include "qfx/TQParticleEmitter.h"

#include <algorithm>
#include <new>

// A local static is built on the first call, so whichever static initialiser asks first gets a
// finished lock.
std::recursive_mutex& ParticleLock()
{
    static std::recursive_mutex lock;
    return lock;
}

namespace {

// The lock exists before any thread can ask for it.
[[maybe_unused]] std::recursive_mutex& s_Lock = ParticleLock();

// Registered with the other descriptions during static initialisation.
[[maybe_unused]] TClassDescription& s_Data = TQParticleEmitterData::GetDescription();
[[maybe_unused]] TClassDescription& s_Animation = TQParticleEmitterAnimation::GetDescription();
[[maybe_unused]] TClassDescription& s_Emitter = TQParticleEmitter::GetDescription();
[[maybe_unused]] TClassDescription& s_Area = TQParticleGlobalArea::GetDescription();
[[maybe_unused]] TClassDescription& s_System = TQParticleSystem::GetDescription();
[[maybe_unused]] TClassDescription& s_NodeSystem = TQParticleNodeSystem::GetDescription();

} // namespace

TQFXParticleManager::TQFXParticleManager() : pool(new TPoolEntry[PoolSize])
{
    if (g_Cluster)
    {
        // The types registered here are the ones GetArray and SetArray answer for; a new type has
        // to be added in all three places.
        g_Cluster->AddManager(this, &TQParticleEmitterData::GetDescription());
        g_Cluster->AddManager(this, &TQParticleEmitterAnimation::GetDescription());
        g_Cluster->AddManager(this, &TQParticleEmitter::GetDescription());
        g_Cluster->AddManager(this, &TQParticleGlobalArea::GetDescription());
        g_Cluster->AddManager(this, &TQParticleSystem::GetDescription());
        g_Cluster->AddManager(this, &TQParticleNodeSystem::GetDescription());
    }
}

TQFXParticleManager::~TQFXParticleManager()
{
    _ResetPool();
    blendShaders.Drop();
    if (g_ParticleManager == this)
        g_ParticleManager = nullptr;
}

// Null while no manager is registered, since casting a null pointer keeps it null.
TQFXParticleManager* TQFXParticleManager::Instance()
{
    // qFX is the only implementation of the interface.
    return static_cast<TQFXParticleManager*>(g_ParticleManager);
}

TNode* TQFXParticleManager::Placeholder()
{
    static TNode placeholder;
    return &placeholder;
}

// Absolute calls set 1 for exactly 1 and otherwise 0. Relative calls count: from 1, two hides give
// -1, and two shows are then needed to return to 1.
void TQFXParticleManager::SetVisible(int32_t on, int32_t absolute)
{
    if (absolute)
        visibility = on == 1 ? 1 : 0;
    else
        visibility += on ? 1 : -1;
}

int TQFXParticleManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TParticleEmitterData::TypeId, emitterData, TQParticleEmitterData::GetDescription()),
        ClusterArray(TParticleEmitterAnimation::TypeId, animations, TQParticleEmitterAnimation::GetDescription()),
        ClusterArray(TParticleEmitter::TypeId, emitters, TQParticleEmitter::GetDescription()),
        ClusterArray(TParticleGlobalArea::TypeId, globalAreas, TQParticleGlobalArea::GetDescription()),
        ClusterArray(TParticleSystem::TypeId, systems, TQParticleSystem::GetDescription()),
        ClusterArray(TParticleNodeSystem::TypeId, nodeSystems, TQParticleNodeSystem::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TQFXParticleManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    // A null array counts as empty, whatever count says.
    if (!data)
        count = 0;
    switch (typeId)
    {
    case TParticleEmitterData::TypeId:
        emitterData.Attach(static_cast<TQParticleEmitterData*>(data), count);
        return 0;
    case TParticleEmitterAnimation::TypeId:
        animations.Attach(static_cast<TQParticleEmitterAnimation*>(data), count);
        return 0;
    case TParticleEmitter::TypeId:
        emitters.Attach(static_cast<TQParticleEmitter*>(data), count);
        return 0;
    case TParticleGlobalArea::TypeId:
        globalAreas.Attach(static_cast<TQParticleGlobalArea*>(data), count);
        return 0;
    case TParticleSystem::TypeId:
        systems.Attach(static_cast<TQParticleSystem*>(data), count);
        // The new systems' particle arrays are not usable yet, so _UpdateStep and
        // _FreePlacedParticles leave them alone until _CheckPlacedSystems has rebuilt them.
        placedReady = false;
        return 0;
    case TParticleNodeSystem::TypeId:
        nodeSystems.Attach(static_cast<TQParticleNodeSystem*>(data), count);
        return 0;
    default:
        return 1;
    }
}

void TQFXParticleManager::BeginManager()
{
    // Each registration is skipped when its manager does not exist at this moment; one created
    // later is not picked up.
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_DeviceManager)
        g_DeviceManager->AddMethod(this);
    if (g_StateManager)
        g_StateManager->AddMethod(this);
}

void TQFXParticleManager::EndManager()
{
    OnClusterUnload();
}

// Leaves the draw list in update order, placed systems before spawned ones; only UpdateManager
// sorts it.
void TQFXParticleManager::ThreadUpdateManager(float dt)
{
    _UpdateStep(dt);
}

void TQFXParticleManager::UpdateManager(float dt)
{
    // Taken here as well as inside the step, so that no other holder of the lock gets in between
    // the step and the sort.
    std::lock_guard<std::recursive_mutex> guard(ParticleLock());
    _UpdateStep(dt);
    if (drawList.Count() > 0)
        _SortDrawList();
}

void TQFXParticleManager::_UpdateStep(float dt)
{
    // Held from start to end, so that a draw never reads a list or a
    // particle array that this step is changing.
    std::lock_guard<std::recursive_mutex> guard(ParticleLock());
    // Emptied before the enabled test, so a disabled manager keeps no systems from an earlier step
    // in the list.
    drawList.SetCount(0);
    if (!enabled)
        return;
    for (int32_t i = 0; i < (placedReady ? systems.Count() : 0); ++i)
    {
        TQParticleSystem& system = systems[i];
        // The distance loop below reads pEmitter unchecked, so placed systems without data must
        // stay off the list.
        if (!system.Data())
            continue;
        system.Update(dt);
        drawList.Add(&system);
    }
    for (int32_t position = 0; position < liveCount;)
    {
        TQParticleSystem* system = GetLiveSystem(position);
        // A system asked to release is not updated again, because the first test short-circuits
        // the second; an Update result of 1 ends it too.
        if (system->state == TParticleSystem::StateReleaseRequested || system->Update(dt) == 1)
        {
            // The next entry moves into this position.
            _Release(position);
            continue;
        }
        drawList.Add(system);
        ++position;
    }
    // Cleared after both loops, so the flags last through every system's update in this step, also
    // when several share one data record.
    for (int32_t i = 0; i < emitterData.Count(); ++i)
        emitterData[i].flags &= ~(TParticleEmitterData::FlagParameterSet | TParticleEmitterData::FlagRateSet);

    TCamera* camera = g_CameraManager ? g_CameraManager->GetActiveCamera() : nullptr;
    if (drawList.Count() > 0 && camera)
    {
        const TVector eye = camera->GetNodeOrRoot()->worldMatrix.GetRow(3);
        for (int32_t i = 0; i < drawList.Count(); ++i)
        {
            TQParticleSystem* system = drawList[i];
            const TVector here = system->pEmitter->GetNodeOrRoot()->worldMatrix.GetRow(3);
            const float dx = here.x - eye.x, dy = here.y - eye.y, dz = here.z - eye.z;
            // Kept squared, as the order is the same without the root: an offset of (3, 0, 4)
            // stores 25, not 5. Compare it only with other squares.
            system->cameraDistance = dx * dx + dy * dy + dz * dz;
        }
    }
}

// Systems at equal distances keep their update order, because the sort is stable and the
// comparison strict; an unstable sort could swap them from frame to frame.
void TQFXParticleManager::_SortDrawList()
{
    // Blended particles are drawn far to near.
    std::stable_sort(drawList.Data(), drawList.Data() + drawList.Count(),
                     [](const TQParticleSystem* a, const TQParticleSystem* b) {
                         return a->cameraDistance > b->cameraDistance;
                     });
}

// The order matters: the pool is reset first, then data, chains and placed systems are checked,
// and only then do node systems start, since their spawns already simulate with that data.
void TQFXParticleManager::OnClusterLoad()
{
    std::lock_guard<std::recursive_mutex> guard(ParticleLock());
    loaded = 1;
    drawList.SetCount(0);
    visibility = 1;
    batch.SetUp();
    blendShaders.Drop();
    _ResetPool();
    batch.Empty();
    for (int32_t i = 0; i < emitterData.Count(); ++i)
        emitterData[i].CheckCounts("TQFXParticleManager::OnClusterLoad(): error: ");
    for (int32_t i = 0; i < animations.Count(); ++i)
    {
        for (TQParticleEmitterData& frame : animations[i].keyFrames)
            frame.CheckCounts("TQFXParticleManager::OnClusterLoad(): error: ");
    }
    _CheckSubEmitterChains();
    _CheckPlacedSystems();
    // The node systems' spawns pre-simulate within one bound for the whole
    // load, however many node systems the image holds.
    TPresimulationScope presimulation;
    for (int32_t i = 0; i < nodeSystems.Count(); ++i)
    {
        TQParticleNodeSystem& nodeSystem = nodeSystems[i];
        // Cleared for disabled nodes too, so a pointer value stored in the image is never taken
        // for a spawned system.
        nodeSystem.pParticleSystem = nullptr;
        if (nodeSystem.pNode && nodeSystem.pNode->IsEnabled())
            nodeSystem.Start();
    }
}

// Makes attached systems fit for _UpdateStep. Placement new runs no destructor, so particle arrays
// sized earlier must have been freed through _FreePlacedParticles before this runs on the same
// systems again.
void TQFXParticleManager::_CheckPlacedSystems()
{
    const char* const prefix = "TQFXParticleManager::OnClusterLoad(): error: ";
    for (int32_t i = 0; i < systems.Count(); ++i)
    {
        TQParticleSystem& system = systems[i];
        // The particle words of an image are no array of this process.
        new (&system.particles) DArray<TParticle, 0>();
        system.liveCount = 0;
        system.freeHead = -1;
        // SubSystems() gives the count that may be used; the stored one is logged before it is
        // overwritten.
        if (system.SubSystems() != system.subSystemCount)
        {
            LOG_ERROR(prefix, "particle system #%d: %d sub-systems cut to %d", i, system.subSystemCount,
                      system.SubSystems());
            system.subSystemCount = system.SubSystems();
        }
        // Tested after the array is rebuilt, so that _FreePlacedParticles can clear skipped
        // systems as well.
        if (!system.Data())
        {
            LOG_ERROR(prefix, "particle system #%d ('%s') has no %s; it is skipped", i, system.name.asChar(),
                      system.pEmitter ? "emitter data" : "emitter");
            continue;
        }
        if (system.IsActive())
            system.SizeParticles();
    }
    // Set last, when every placed system has a valid array, even an empty one.
    placedReady = true;
}

void TQFXParticleManager::_FreePlacedParticles()
{
    // Before the rebuild the particle words are raw image bytes, which Clear would take for a real
    // array.
    if (!placedReady)
        return;
    for (int32_t i = 0; i < systems.Count(); ++i)
        systems[i].particles.Clear();
}

void TQFXParticleManager::OnClusterUnload()
{
    // Spawned systems hang on nodes and read data of the image that goes.
    Restart();
    // Under the lock, a worker's step cannot be using the placed particles while they are freed.
    std::lock_guard<std::recursive_mutex> guard(ParticleLock());
    loaded = 0;
    _FreePlacedParticles();
}

int TQFXParticleManager::OnSaveState(int pass, TStream* stream)
{
    (void)stream;
    // Later passes do nothing. No particle state is written to the stream, so OnLoadState has none
    // to read and restarts in the same way.
    if (pass == 0)
        Restart();
    return 0;
}

int TQFXParticleManager::OnLoadState(int pass, TStream* stream)
{
    (void)stream;
    if (pass == 0)
        Restart();
    return 0;
}
