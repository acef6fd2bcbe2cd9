// The worker step: each projectile's flight, its ray, and the ricochet or
// stop that a hit brings.
#include "core/math/TRandom.h"
#include "engine/dynamics/TCollisionManager.h"
#include "engine/dynamics/TCollisionMesh.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/particle/TParticleManager.h"
#include "engine/sound/TSoundManager.h"
#include "qgame/ballistics/TBallisticsManager.h"
#include "qgame/damage/TDamageManager.h"
#include "qgame/gamematerial/TGameMaterial.h"
#include "qgame/gamematerial/TGameMaterialManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Services whose absence is told once.
enum TService
{
    ServiceCollision,
    ServiceGameMaterial,
    ServiceDamage,
    ServiceParticle,
    ServiceSound,
};

// Every collision group: a shot hits whatever collides.
constexpr uint32_t EveryGroup = 0xFFFFFFFFu;

TNode* HitNode(const TCollisionResult& hit)
{
    if (hit.pCollisionMesh)
        return hit.pCollisionMesh->pNode;
    if (hit.pGeometry)
        return hit.pGeometry->pNode;
    return nullptr;
}

} // namespace

void TBallisticsManager::ThreadUpdateManager(float dt)
{
    std::lock_guard<std::mutex> guard(projectileLock);
    int i = 0;
    while (i < projectiles.Count())
    {
        if (_Step(projectiles[i], dt))
        {
            ++i;
            continue;
        }
        // The last one takes the finished one's place and is stepped next.
        const int last = projectiles.Count() - 1;
        if (i != last)
            projectiles[i] = projectiles[last];
        projectiles.SetCount(last);
    }
}

bool TBallisticsManager::_Step(TProjectile& p, float dt)
{
    p.time += dt;
    p.Evaluate();

    const float moved = TVector::Distance(p.position, p.previous);
    float& progress = p.bounceDirection.w;
    if (p.bounce.w == 0.0f)
        progress += moved;
    else
    {
        progress += p.trailLength > 0.0f ? moved / p.trailLength : 1.0f;
        if (progress >= 1.0f)
        {
            p.bounce.w = 0.0f;
            progress = p.trailLength;
        }
    }

    TCollisionResult hit{};
    hit.mask = EveryGroup;
    bool found = false;
    if (!g_CollisionManager)
        _Missing(ServiceCollision, "collision");
    else
    {
        TCollisionRay ray;
        ray.SetFromPoints(p.position, p.previous);
        found = ray.distance > 0.0f && g_CollisionManager->RaycastClosest(&ray, &hit) != 0 && hit.hit;
    }

    if (!found)
    {
        p.previous = p.position;
        if (p.time > LifeInDurations * p.duration)
        {
            p.time = 0.0f;
            p.duration = 0.0f;
            return false;
        }
        return true;
    }

    const float cosine = TVector::Dot(hit.normal, p.direction);
    const TName surface = hit.pCollisionMesh ? hit.pCollisionMesh->materialName : TProjectile::DefaultMaterial();
    const TGameMaterial* material = nullptr;
    if (g_GameMaterialManager)
        material = g_GameMaterialManager->GetMaterial(surface, p.materialName);
    else
        _Missing(ServiceGameMaterial, "game-material");
    if (material && std::fabs(cosine) < material->ricochetAngle && g_Random.GetFloat() < material->ricochetChance)
        return _Ricochet(p, hit, cosine, *material);
    _Stop(p, hit, material);
    return false;
}

bool TBallisticsManager::_Ricochet(TProjectile& p, const TCollisionResult& hit, float cosine,
                                   const TGameMaterial& material)
{
    const TVector& n = hit.normal;
    const TVector before = p.direction;
    TVector reflected(before.x - 2.0f * cosine * n.x, before.y - 2.0f * cosine * n.y, before.z - 2.0f * cosine * n.z);
    reflected.Normalize(1.0f);
    const TVector spread = g_Random.GetVector(material.ricochetScatter);
    const TVector forward(reflected.x + spread.x, reflected.y + spread.y, reflected.z + spread.z);
    const TVector up = p.frame.GetRow(1);
    const TVector start(hit.point.x + SurfaceOffset * n.x, hit.point.y + SurfaceOffset * n.y,
                        hit.point.z + SurfaceOffset * n.z, 1.0f);
    p.frame.SetBasis(forward, up);
    p.frame.SetRow(3, start);
    p.time = 0.0f;
    const float keep = 1.0f - (1.0f - std::fabs(cosine)) * (1.0f - material.ricochetKeep);
    p.length *= keep;

    const float travelled = TVector::Distance(hit.point, p.position);
    const float progress = p.trailLength > 0.0f ? std::clamp(travelled / p.trailLength, 0.0f, 1.0f) : 1.0f;
    p.bounceDirection = TVector(before.x, before.y, before.z, progress);
    p.bounce = TVector(hit.point.x, hit.point.y, hit.point.z, 1.0f);
    p.Evaluate();
    p.previous = p.position;

    _Effect(material.pRicocheEffect, material.ricochetEffectChance, hit);
    _Sound(material.pRicocheSoundData, hit);
    return true;
}

void TBallisticsManager::_Stop(const TProjectile& p, const TCollisionResult& hit, const TGameMaterial* material)
{
    if (g_DamageManager)
        g_DamageManager->AddDamage(hit.point, p.damage, HitNode(hit));
    else
        _Missing(ServiceDamage, "damage");
    if (!material)
        return;
    _Effect(material->pImpactEffect, material->impactEffectChance, hit);
    _Sound(material->pImpactSoundData, hit);
}

void TBallisticsManager::_Effect(TParticleEmitterData* effect, float chance, const TCollisionResult& hit)
{
    if (!effect || !(g_Random.GetFloat() < chance))
        return;
    if (!g_ParticleManager)
    {
        _Missing(ServiceParticle, "particle");
        return;
    }
    TMatrix world;
    world.OrientationSetFromDirection(1, hit.normal);
    world.SetRow(3, TVector(hit.point.x, hit.point.y, hit.point.z, 1.0f));
    g_ParticleManager->SpawnSystem(effect, nullptr, world, nullptr);
}

void TBallisticsManager::_Sound(TSoundData* sound, const TCollisionResult& hit)
{
    if (!sound)
        return;
    if (!g_SoundManager)
    {
        _Missing(ServiceSound, "sound");
        return;
    }
    TNode& node = impactNodes[ringIndex];
    ringIndex = (ringIndex + 1) % RingSize;
    const TVector at(hit.point.x, hit.point.y, hit.point.z, 1.0f);
    node.localMatrix.SetRow(3, at);
    node.worldMatrix.SetRow(3, at);
    g_SoundManager->CreateDynamicSound(sound, &node, -1, 1);
}
