#pragma once
// TParticleEmitter: the node object that feeds one particle system (cluster
// type 87). It follows its node's world matrix and decides when and how many
// particles to emit from its emitter data. It is active between Start and
// Stop; the node's enable notification starts and stops it.

#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

class TParticleEmitterAnimation;
class TParticleEmitterData;
class TParticleSystem;

class TParticleEmitter : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 87;

    using TNodeObject::TNodeObject;

    virtual void SetEmitterData(TParticleEmitterData* data) = 0;
    virtual void AssignAnimationData(TParticleEmitterAnimation* animation) = 0;
    virtual TParticleEmitterData* GetEmitterData() = 0;
    virtual int IsActive() = 0;
    virtual void Start() = 0;
    // Live particles keep flying.
    virtual void Stop() = 0;
    // Creates up to n particles in the system; how many it created.
    virtual int32_t Emit(int32_t n) = 0;
    // Emission timing for dt seconds.
    virtual void Update(float dt) = 0;

    // Kept with the emitter; not played.
    TParticleEmitterAnimation* pAnimation = nullptr;
    // Seconds since Start, scaled.
    float time = 0.0f;
    // No emission before time reaches it.
    float startDelay = 0.0f;
    // Time left until the next single particle at rates below one a step.
    float countdown = 0.0f;
    // Time accumulated since that countdown began.
    float elapsed = 0.0f;
    // Factor on the elapsed time of every system update.
    float timeScale = 1.0f;
    int32_t active = 0;
    TParticleEmitterData* pEmitter = nullptr;
    TParticleSystem* pSystem = nullptr;
};
