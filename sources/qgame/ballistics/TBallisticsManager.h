#pragma once
// TBallisticsManager: the manager "Ballistics" (g_BallisticsManager). It
// moves projectiles along their arcs on a worker thread (ThreadUpdateManager,
// every frame), casts each step against the collision world, lets a shot
// ricochet or stop by the game material of the pair (surface, projectile),
// posts the damage of a stop, marks ricochets and impacts with particle
// systems and sounds, and draws a camera-facing trail behind every
// projectile in the render list. Nothing here fires a projectile: they come
// from a loaded game state (pass 3), which keeps them as raw records.
//
// Rules:
// - A finished projectile is replaced by the last one, which is stepped in
//   the same pass.
// - Sounds play at the nodes of a ring of RingSize impact nodes owned by
//   the manager; the ring starts again at every cluster load.
// - The trail texture and material are the cluster objects of the user ids
//   "TrailTexture" and "TrailShader", found at the first draw and forgotten
//   at the cluster unload; a level without them draws no trails and says so
//   once per cluster load.
// - A service whose global pointer is null is skipped with one log line.
//
// Threads: the worker step and the trail drawing overlap (the render list
// runs while the workers step), so both, and the state passes, hold the
// projectile lock. Random numbers come from g_Random, whose draws lock.

#include "core/cluster/TClusterMethods.h"
#include "core/system/NameHash.h"
#include "core/system/TName.h"
#include "core/system/templates/SArray.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/resources/TResourceMethods.h"
#include "engine/system/state/TStateMethods.h"
#include "qgame/ballistics/TProjectile.h"
#include "qgame/ballistics/TTrailMesh.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class TGameMaterial;
class TMaterial;
class TParticleEmitterData;
class TSoundData;
class TTexture;
struct TCollisionResult;

class TBallisticsManager : public TManager,
                           public TResourceMethods,
                           public TClusterMethods,
                           public TStateMethods
{
public:
    static constexpr int MaxProjectiles = 512;
    static constexpr int RingSize = 128;
    static constexpr int StatePass = 3;
    // Trail vertices of a projectile without and after a bounce.
    static constexpr int StraightTrailVertices = 18;
    static constexpr int BentTrailVertices = 12;
    // How far before the next draw of a projectile a new segment starts off
    // the surface.
    static constexpr float SurfaceOffset = 0.01f;
    // A projectile without a hit ends at this many segment durations.
    static constexpr float LifeInDurations = 1.5f;
    static constexpr TName TrailTextureId{NameHash("TrailTexture")};
    static constexpr TName TrailShaderId{NameHash("TrailShader")};

    TBallisticsManager();
    ~TBallisticsManager() override;

    // Registers the cluster, resource and state listeners; creates the
    // trail mesh.
    void BeginManager() override;
    void UpdateManager(float dt) override;
    void ThreadUpdateManager(float dt) override;
    void RenderManager() override;

    void OnClusterLoad() override;
    void OnClusterUnload() override;
    int OnSaveState(int pass, TStream* stream) override;
    int OnLoadState(int pass, TStream* stream) override;

    // The projectiles; the caller holds no step or draw at the same time.
    int GetProjectileCount() const { return projectiles.Count(); }
    TProjectile& GetProjectile(int index) { return projectiles[index]; }
    // Appends a projectile (tests and tools); false when the array is full.
    bool AddProjectile(const TProjectile& projectile);
    TNode* GetImpactNode(int index) { return &impactNodes[index]; }
    int GetRingIndex() const { return ringIndex; }
    TTrailMesh& GetTrailMesh() { return trail; }

private:
    // One step of one projectile; false when it finished.
    bool _Step(TProjectile& projectile, float dt);
    bool _Ricochet(TProjectile& projectile, const TCollisionResult& hit, float cosine, const TGameMaterial& material);
    void _Stop(const TProjectile& projectile, const TCollisionResult& hit, const TGameMaterial* material);
    // The particle system of an effect at the hit point, oriented along the
    // normal, when a draw falls below its chance.
    void _Effect(TParticleEmitterData* effect, float chance, const TCollisionResult& hit);
    // The sound at the next node of the ring, placed at the hit point.
    void _Sound(TSoundData* sound, const TCollisionResult& hit);
    // Logs once per service that its pointer is null.
    void _Missing(int service, const char* name);

    // The trail objects of the loaded cluster; false when one is missing.
    bool _ResolveTrail();
    // One projectile's quads; false when no region could be locked.
    bool _DrawTrail(const TProjectile& projectile, const TVector& eye);

    std::mutex projectileLock;
    SArray<TProjectile, MaxProjectiles, 1> projectiles;
    TNode impactNodes[RingSize];
    int32_t ringIndex = 0;
    TTrailMesh trail;
    TTexture* pTrailTexture = nullptr;
    TMaterial* pTrailMaterial = nullptr;
    bool trailMissingReported = false;
    std::atomic<uint32_t> missingReported{0};
};

extern TBallisticsManager* g_BallisticsManager;
