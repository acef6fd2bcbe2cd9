#pragma once
// TGameMaterial: what happens when a projectile meets a surface of this
// material (cluster type 101): whether and how it ricochets, and which
// particle effect and sound mark the ricochet or the impact. Plain data
// without a virtual table; levels bring the records in their cluster image,
// the ballistics reads them through the game-material manager. Null effect
// or sound pointers mean none.

#include <cstdint>

class TClassDescription;
class TParticleEmitterData;
class TSoundData;

class TGameMaterial
{
public:
    static constexpr uint16_t TypeId = 101;

    // Relocates the four effect and sound pointers.
    static TClassDescription& Description();

    int32_t reserved[3];
    // A ricochet is possible when the absolute cosine between the flight
    // direction and the surface normal lies below this cosine.
    float ricochetAngle;
    // Probability (0 to 1) of a ricochet when one is possible.
    float ricochetChance;
    // Length of the random vector added to the reflected direction.
    float ricochetScatter;
    // The speed is multiplied by 1 - (1 - keep) x (1 - absolute cosine).
    float ricochetKeep;
    TParticleEmitterData* pRicocheEffect;
    float ricochetEffectChance;
    TSoundData* pRicocheSoundData;
    TParticleEmitterData* pImpactEffect;
    float impactEffectChance;
    TSoundData* pImpactSoundData;
};
