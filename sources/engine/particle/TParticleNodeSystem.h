#pragma once
// TParticleNodeSystem: a node object that spawns a particle system on its
// node whenever the node is enabled (cluster type 90), and stops it when the
// node is disabled.

#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

class TParticleEmitterData;
class TParticleSystem;
class TTexture;

class TParticleNodeSystem : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 90;

    using TNodeObject::TNodeObject;

    virtual void Start() = 0;
    virtual void Stop(int32_t argument) = 0;

    TTexture* pTexture = nullptr;
    TParticleEmitterData* pEmitterData = nullptr;
    float reserved = 1.0f;
    // The system it spawned, or null.
    TParticleSystem* pParticleSystem = nullptr;
};
