/*
 * Gives each ballistics test a small world in which a shot can hit ground, do damage, ricochet and
 * leave effects. SetUp saves each global manager before installing its own, with the cluster
 * registry first and the ballistics manager last; TearDown takes them down starting from the
 * ballistics manager and puts the earlier ones back. Tests make projectiles with Shot or DownShot
 * and can then look at the recorded spawns and sounds to see what a hit caused.
 */
#pragma once
// The ballistics tests' fixture: over the engine core, a fresh cluster
// registry, a dynamics scene with one collision mesh (a square of side 200
// in the plane y = 0, facing up, surface material "Metal", on the node
// "ground"), a damage manager with one actor whose impact node is the
// ground's, a game-material manager with the pairs ("Metal", "Bullet") and
// ("Default", "Bullet"), a particle manager that records its spawns, a
// sound manager that records its sounds and a ballistics manager of the
// test's own, all installed as the program's. g_Random is seeded.
#include "EngineCoreFixture.h"
#include "FlatGround.h"
#include "PropTestParticles.h"
#include "TRecordingSoundManager.h"
#include "ageia/TNxCollisionManager.h"
#include "ageia/TNxDynamicsManager.h"
#include "core/cluster/TCluster.h"
#include "core/math/TRandom.h"
#include "engine/system/nodes/TNode.h"
#include "qfx/TQParticleEmitterData.h"
#include "qgame/ballistics/TBallisticsManager.h"
#include "qgame/damage/TDamageManager.h"
#include "qgame/gamematerial/TGameMaterial.h"
#include "qgame/gamematerial/TGameMaterialManager.h"
#include "tools/content/DamageContent.h"
#include "xaudio2/TXAudio2SoundData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Records every spawned system's emitter data and world matrix.
class TSpawnRecordingParticles : public TPropTestParticles
{
public:
    struct TSpawn
    {
        TParticleEmitterData* data;
        TMatrix world;
    };
    explicit TSpawnRecordingParticles(TEvents& events) : TPropTestParticles(events) {}
    // Only the request is recorded. No system is created, so the caller gets null, and the data
    // pointer tells which effect was asked for.
    TParticleSystem* SpawnSystem(TParticleEmitterData* data, TTexture*, const TMatrix& world, TNode*) override
    {
        spawns.push_back({data, world});
        return nullptr;
    }
    std::vector<TSpawn> spawns;
};

class BallisticsTest : public EngineCoreTest
{
protected:
    static constexpr float GroundHalf = 100.0f;
    // The values serve both as indices into gameMaterials and as the material numbers in the pair
    // table, so the two must stay in step.
    enum Material
    {
        Metal,
        Plain,
        MaterialCount
    };

    void SetUp() override
    {
        // PlatformTest is called directly, because the engine core is installed here with this
        // fixture's own arguments. TearDown mirrors this with RemoveEngineCore before
        // PlatformTest::TearDown.
        PlatformTest::SetUp();
        InstallEngineCore(nullptr, {"Normal"});
        previousCluster = g_Cluster;
        // The fresh registry is in place before the managers below are made and is deleted only
        // after they are gone.
        g_Cluster = TrackedNew<TCluster>();
        g_Cluster->__BuildTypeTable();
        // A fixed seed makes the random decisions the same in every run.
        g_Random.Seed(4711u);

        previousDynamics = g_DynamicsManager;
        dynamics = TrackedNew<TNxDynamicsManager>();
        g_DynamicsManager = dynamics;
        ASSERT_EQ(dynamics->InitializeManager(), 0);
        previousCollision = g_CollisionManager;
        collision = TrackedNew<TNxCollisionManager>();
        g_CollisionManager = collision;
        groundMesh = ground.Make(*dynamics, *collision, 0.0f, GroundHalf, 1);
        ASSERT_NE(groundMesh, nullptr);
        // This name and the projectile's "Bullet" form the pair that is listed in the material
        // table below.
        static_cast<TNxCollisionMesh*>(groundMesh)->materialName = TName("Metal");

        previousParticles = g_ParticleManager;
        particles = TrackedNew<TSpawnRecordingParticles>(events);
        g_ParticleManager = particles;
        previousSound = g_SoundManager;
        sound = TrackedNew<TRecordingSoundManager>();
        g_SoundManager = sound;

        previousDamage = g_DamageManager;
        damage = TrackedNew<TDamageManager>();
        g_DamageManager = damage;
        TDamageActorSource source;
        source.node = &actorNode;
        source.response[TDamageActor::DirectFactorA] = 1.0f;
        source.stageNodes = {&actorNode};
        // The impact node is the ground's node, which ties a hit on the ground mesh to this actor,
        // while the actor itself stands on actorNode.
        source.impactNodes = {&ground.node};
        TContentError error;
        ASSERT_TRUE(BuildDamageActors("level.txt", {source}, damageContent, error)) << error.text;

        previousMaterials = g_GameMaterialManager;
        materials = TrackedNew<TGameMaterialManager>();
        g_GameMaterialManager = materials;
        for (TGameMaterial& material : gameMaterials)
            material = TGameMaterial{};
        // Metal has all its chances at 1, so its ricochets and effects do not hang on a lucky
        // draw. Plain keeps the defaults, with no effect or sound assigned here.
        gameMaterials[Metal].ricochetAngle = 0.9f;
        gameMaterials[Metal].ricochetChance = 1.0f;
        gameMaterials[Metal].ricochetKeep = 0.5f;
        // Entry 0 of effects and sounds stands for a ricochet and entry 1 for an impact, so a test
        // can tell the two apart by the pointer.
        gameMaterials[Metal].pRicocheEffect = &effects[0];
        gameMaterials[Metal].ricochetEffectChance = 1.0f;
        gameMaterials[Metal].pRicocheSoundData = &sounds[0];
        gameMaterials[Metal].pImpactEffect = &effects[1];
        gameMaterials[Metal].impactEffectChance = 1.0f;
        gameMaterials[Metal].pImpactSoundData = &sounds[1];
        materials->SetArray(TGameMaterial::TypeId, gameMaterials, MaterialCount);
        std::vector<TGameMaterialEntry> table = {{TName("Metal"), TName("Bullet"), Metal, 0},
                                                 {TName("Default"), TName("Bullet"), Plain, 0}};
        // The table is sorted with the manager's own ordering before it is handed over, so rows
        // can be added above in any order. The block's size is given in bytes, not in entries.
        std::sort(table.begin(), table.end(), TGameMaterialManager::Precedes);
        materials->SetBlock(0, table.data(), static_cast<int32_t>(table.size() * sizeof(TGameMaterialEntry)));

        previousBallistics = g_BallisticsManager;
        ballistics = TrackedNew<TBallisticsManager>();
        g_BallisticsManager = ballistics;
    }
    void TearDown() override
    {
        TrackedDelete(ballistics);
        g_BallisticsManager = previousBallistics;
        // The materials are a member array of the fixture, so the manager is made to let go of
        // them before it is deleted. The damage actors are handled the same way.
        materials->SetArray(TGameMaterial::TypeId, nullptr, 0);
        TrackedDelete(materials);
        g_GameMaterialManager = previousMaterials;
        damage->SetArray(TDamageActor::TypeId, nullptr, 0);
        TrackedDelete(damage);
        g_DamageManager = previousDamage;
        TrackedDelete(sound);
        g_SoundManager = previousSound;
        TrackedDelete(particles);
        g_ParticleManager = previousParticles;
        // The collision manager ends first, then the ground is released, which still needs the
        // dynamics manager; that one is deleted last of the three.
        collision->EndManager();
        ground.Release(*dynamics);
        g_CollisionManager = previousCollision;
        TrackedDelete(collision);
        TrackedDelete(dynamics);
        g_DynamicsManager = previousDynamics;
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        RemoveEngineCore();
        PlatformTest::TearDown();
    }

    // A projectile of the "Bullet" group starting at the point along the
    // direction, on a straight segment of length L and duration D.
    static TProjectile Shot(const TVector& start, const TVector& forward, float length, float duration)
    {
        TProjectile p;
        p.frame = TMatrix(1.0f);
        // The second vector is the up hint and must not be parallel to the first. A shot straight
        // down has |y| = 1, above 0.99, so it takes the z axis instead of y.
        p.frame.SetBasis(forward, std::fabs(forward.y) > 0.99f ? TVector(0.0f, 0.0f, 1.0f) : TVector(0.0f, 1.0f, 0.0f));
        p.frame.SetRow(3, TVector(start.x, start.y, start.z, 1.0f));
        p.materialName = TName("Bullet");
        p.length = length;
        p.height = 0.0f;
        p.fade = 0.0f;
        // Only the first damage value is set, to 30, so damage of another kind cannot come from
        // the shot.
        for (float& value : p.damage)
            value = 0.0f;
        p.damage[0] = 30.0f;
        p.time = 0.0f;
        p.duration = duration;
        p.trailLength = 2.0f;
        p.trailWidth = 0.1f;
        p.reserved = 0.0f;
        // Both points begin at the start, so the first step sweeps from there.
        p.previous = TVector(start.x, start.y, start.z, 1.0f);
        p.position = p.previous;
        p.direction = TVector::Normalized(forward);
        p.alpha = 1.0f;
        p.bounce = TVector(0.0f, 0.0f, 0.0f, 0.0f);
        p.bounceDirection = TVector(0.0f, 0.0f, 0.0f, 0.0f);
        return p;
    }
    // A shot straight down onto the ground from height 1 at (x, z), which
    // hits it in a step of 0.5 s.
    static constexpr float BallisticsStepTime = 0.5f;

    // Length 4 in 1 s is a speed of 4, so a step of 0.5 s covers 2 units, from y = 1 to y = -1,
    // and crosses the ground at y = 0 half-way. The point (x, z) must lie within GroundHalf of the
    // centre on both axes.
    static TProjectile DownShot(float x, float z) { return Shot(TVector(x, 1.0f, z), TVector(0, -1, 0), 4.0f, 1.0f); }

    TNxDynamicsManager* dynamics = nullptr;
    TNxCollisionManager* collision = nullptr;
    TCollisionMesh* groundMesh = nullptr;
    TNode actorNode;
    // The particle manager is built on this object, which as a member outlasts it.
    TEvents events;
    TSpawnRecordingParticles* particles = nullptr;
    TRecordingSoundManager* sound = nullptr;
    TDamageManager* damage = nullptr;
    // The built actors are kept in a member because they are needed after SetUp returns.
    TDamageContent damageContent;
    TGameMaterialManager* materials = nullptr;
    TGameMaterial gameMaterials[MaterialCount];
    TQParticleEmitterData effects[2];
    TXAudio2SoundData sounds[2];
    TBallisticsManager* ballistics = nullptr;

    TFlatGround ground;
    // These hold the globals found at SetUp, which TearDown puts back so that no test leaves its
    // managers to the next.
    TCluster* previousCluster = nullptr;
    TDynamicsManager* previousDynamics = nullptr;
    TCollisionManager* previousCollision = nullptr;
    TParticleManager* previousParticles = nullptr;
    TSoundManager* previousSound = nullptr;
    TDamageManager* previousDamage = nullptr;
    TGameMaterialManager* previousMaterials = nullptr;
    TBallisticsManager* previousBallistics = nullptr;
};
