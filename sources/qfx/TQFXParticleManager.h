#pragma once
// TQFXParticleManager: the qFX particle manager ("Particle", "QFX"). It owns
// the six particle arrays of the loaded cluster image (types 85 to 90) and a
// pool of PoolSize spawned systems, each with its own emitter and scene node.
// Every update step moves every placed and live spawned system, releases
// the spawned ones that finished or whose owner asked for it, and lists the
// systems to draw; UpdateManager then orders that list far to near.
//
// Rules:
// - The update step, SpawnSystem, the releases and Restart hold the particle
//   lock (ParticleLock.h); a reader of the draw list or of particles outside
//   the update takes it too.
// - A cluster load empties the pool, sizes the particle arrays of the placed
//   systems whose emitters are active and starts the node systems on enabled
//   nodes; counts from the image beyond what a record holds are cut and
//   placed systems without emitter or data are skipped, with a log line.
// - A released system is dropped from every node system and from every
//   sub-system list that names it.
// - The render step (TQFXParticleManager_Render.cpp) draws the listed systems
//   through the one vertex batch with the blend shaders of the loaded
//   cluster; while no cluster is loaded it draws nothing. Each cluster load
//   sets the batch up (its buffers at the first draw), drops the shaders and
//   empties the batch; the restore after a device reset empties the batch.

#include "core/cluster/TClusterMethods.h"
#include "core/system/templates/DArray.h"
#include "engine/particle/TParticleManager.h"
#include "engine/renderinterfaces/TDeviceMethods.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/resources/TResourceMethods.h"
#include "qfx/TQParticleBatch.h"
#include "qfx/TQParticleBlendShaders.h"
#include "qfx/TQParticleEmitter.h"
#include "qfx/TQParticleEmitterAnimation.h"
#include "qfx/TQParticleEmitterData.h"
#include "qfx/TQParticleGlobalArea.h"
#include "qfx/TQParticleNodeSystem.h"
#include "qfx/TQParticleSystem.h"

#include <cstdint>
#include <memory>

class TQFXParticleManager : public TParticleManager,
                            public TResourceMethods,
                            public TClusterMethods,
                            public TDeviceMethods
{
public:
    static constexpr int PoolSize = 512;

    // Registers the six arrays with the cluster registry.
    TQFXParticleManager();
    ~TQFXParticleManager() override;

    // The program's particle manager as the qFX one; null while none.
    static TQFXParticleManager* Instance();

    void SetLOD(float factor) override { lodFactor = factor; }
    float GetLOD() override { return lodFactor; }
    void SetEnabled(int32_t flag) override { enabled = flag; }
    bool IsVisible() override { return visibility > 0; }
    void SetVisible(int32_t on, int32_t absolute) override;

    int32_t GetEmitterDataCount() override { return emitterData.Count(); }
    TParticleEmitterData* GetEmitterData(int32_t index) override { return &emitterData[index]; }
    TParticleEmitterData* CreateEmitterData(TName name) override;
    int32_t GetEmitterAnimationCount() override { return animations.Count(); }
    TParticleEmitterAnimation* GetEmitterAnimation(int32_t index) override { return &animations[index]; }
    TParticleEmitterAnimation* CreateEmitterAnimation(TName name) override;
    int32_t GetEmitterCount() override { return emitters.Count(); }
    TParticleEmitter* GetEmitter(int32_t index) override { return &emitters[index]; }
    TParticleEmitter* CreateEmitter(TNode* node, TParticleEmitterData* data) override;
    int32_t GetGlobalAreaCount() override { return globalAreas.Count(); }
    TParticleGlobalArea* GetGlobalArea(int32_t index) override { return &globalAreas[index]; }
    TParticleGlobalArea* CreateGlobalArea(TNode* node) override;
    int32_t GetSystemCount() override { return systems.Count(); }
    TParticleSystem* GetSystem(int32_t index) override { return &systems[index]; }
    TParticleSystem* SpawnSystem(TParticleEmitterData* data, TTexture* texture, const TMatrix& world,
                                 TNode* parent) override;
    TParticleSystem* CreateSystem(TParticleEmitter* emitter) override;
    void Restart() override;
    int32_t GetNodeSystemCount() override { return nodeSystems.Count(); }
    TParticleNodeSystem* GetNodeSystem(int32_t index) override { return &nodeSystems[index]; }
    TParticleNodeSystem* CreateNodeSystem(TNode* node, TParticleEmitterData* data, TTexture* texture) override;

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;
    // Registers the resource, cluster, device and state listeners.
    void BeginManager() override;
    // Lets go of every spawned and placed system: they hang on nodes of the
    // images that the resource manager frees when the managers finalise,
    // and this manager outlives them into the program's next start.
    void EndManager() override;
    // The update step.
    void ThreadUpdateManager(float dt) override;
    // The update step, then the draw list ordered far to near.
    void UpdateManager(float dt) override;
    // The render step: every listed system drawn in list order.
    void RenderManager() override;

    void OnClusterLoad() override;
    void OnClusterUnload() override;
    int OnSaveState(int pass, TStream* stream) override;
    int OnLoadState(int pass, TStream* stream) override;
    void OnDeviceDestroyed() override { Restart(); }
    // Resources have their device data again: the batch starts afresh.
    void OnDeviceRestore() override;

    bool IsLoaded() const { return loaded != 0; }
    int32_t GetEnabled() const { return enabled; }
    int32_t GetVisibilityCounter() const { return visibility; }
    // The draw list and the live spawned systems; read under the lock.
    int32_t GetDrawCount() const { return drawList.Count(); }
    TQParticleSystem* GetDrawSystem(int32_t index) const { return drawList[index]; }
    int32_t GetLiveCount() const { return liveCount; }
    TQParticleSystem* GetLiveSystem(int32_t position) const;
    // The pool entry a spawned system lives in, or -1.
    int32_t PoolIndex(const TParticleSystem* system) const;

    TQParticleBatch& GetBatch() { return batch; }
    TQParticleBlendShaders& GetBlendShaders() { return blendShaders; }

    // The node that fills an emptied link slot.
    static TNode* Placeholder();

private:
    struct TPoolEntry
    {
        alignas(TQParticleSystem) unsigned char storage[sizeof(TQParticleSystem)];
        TQParticleEmitter emitter;
        TNode node;
        TQParticleSystem* System() { return reinterpret_cast<TQParticleSystem*>(storage); }
    };

    void _UpdateStep(float dt);
    void _SortDrawList();
    void _Release(int32_t position);
    void _Forget(TQParticleSystem* system);
    // Destroys every live system without touching the nodes they hung on
    // (those of an image that is gone) and empties the pool.
    void _ResetPool();
    void _CheckPlacedSystems();
    // Drops the sub-emitter links of the loaded records that lead back into
    // their own chain or make it deeper than MaxChainDepth, each with a line.
    void _CheckSubEmitterChains();
    void _FreePlacedParticles();

    float lodFactor = 1.0f;
    int32_t enabled = 1;
    int32_t visibility = 0;
    int32_t loaded = 0;
    DArray<TQParticleEmitterData, 1> emitterData;
    DArray<TQParticleEmitterAnimation, 1> animations;
    DArray<TQParticleEmitter, 1> emitters;
    DArray<TQParticleGlobalArea, 1> globalAreas;
    DArray<TQParticleSystem, 1> systems;
    DArray<TQParticleNodeSystem, 1> nodeSystems;

    std::unique_ptr<TPoolEntry[]> pool;
    int32_t freeStack[PoolSize] = {};
    int32_t freeCount = 0;
    // Entries below it have been used at least once.
    int32_t nextUnused = 0;
    int32_t live[PoolSize] = {};
    int32_t liveCount = 0;
    int32_t livePosition[PoolSize] = {};

    DArray<TQParticleSystem*, 0> drawList;
    TQParticleBatch batch;
    TQParticleBlendShaders blendShaders;
    // The placed systems' particle arrays are this process's: set by the
    // cluster load's check, cleared when a new array arrives.
    bool placedReady = false;
};
