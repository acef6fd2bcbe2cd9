#pragma once
// Random draws of the particle unit, each a fresh output of the engine's
// generator.

#include "core/math/TRandom.h"
#include "engine/particle/TParticle.h"

inline float ParticleRandom()
{
    return g_Random.GetFloat();
}

// base + range x r.
inline float DrawPair(const TParticlePair& pair)
{
    return pair.base + pair.range * ParticleRandom();
}

// -1 or +1.
inline float RandomSign()
{
    return ParticleRandom() < 0.5f ? -1.0f : 1.0f;
}
