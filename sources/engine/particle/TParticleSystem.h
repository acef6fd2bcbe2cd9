#pragma once
// TParticleSystem: a fixed array of particles fed by one emitter (cluster
// type 89 for the placed ones; the particle manager spawns more at run
// time). It moves its particles, keeps their bounding box and finishes once
// its emitter is inactive and no particle lives. A spawned system carries a
// state for its owner: 0 running, 1 release requested, 2 released; and up to
// MaxSubSystems systems spawned for its data's sub-emitters (an entry is null
// when the pool had none left).

#include "core/math/TBox.h"
#include "core/system/TName.h"
#include "core/system/templates/DArray.h"
#include "engine/particle/TParticle.h"

#include <cstdint>

class TParticleEmitter;
class TTexture;

class TParticleSystem
{
public:
    static constexpr uint16_t TypeId = 89;
    static constexpr int MaxSubSystems = 8;

    // States.
    static constexpr int32_t StateRunning = 0;
    static constexpr int32_t StateReleaseRequested = 1;
    static constexpr int32_t StateReleased = 2;

    TParticleSystem() = default;
    // A copy (an array of systems that grows) takes every field but the
    // particles: its array is empty until first needed.
    TParticleSystem(const TParticleSystem& other)
        : name(other.name), pEmitter(other.pEmitter), box(other.box), cameraDistance(other.cameraDistance),
          pTexture(other.pTexture), state(other.state), subSystemCount(other.subSystemCount)
    {
        for (int i = 0; i < MaxSubSystems; ++i)
            aSubSystem[i] = other.aSubSystem[i];
    }
    TParticleSystem(TParticleSystem&& other) = default;
    TParticleSystem& operator=(const TParticleSystem&) = delete;
    // Frees the particle array.
    virtual ~TParticleSystem() = default;

    // Takes the emitter's data texture and links the emitter to this system.
    virtual void SetEmitter(TParticleEmitter* emitter) = 0;
    virtual TParticleEmitter* GetEmitter() = 0;
    virtual void SetTexture(TTexture* texture) = 0;
    virtual void Reserved1() {}
    virtual void Reserved2() {}
    virtual int IsActive() = 0;
    virtual void Restart() = 0;
    virtual void Start() = 0;
    virtual void Stop(int32_t argument) = 0;
    // 1 once finished.
    virtual int32_t Update(float dt) = 0;

    TName name;
    TParticleEmitter* pEmitter = nullptr;
    DArray<TParticle, 0> particles;
    // Particles alive after the last update.
    int32_t liveCount = 0;
    // The first free particle, -1 when none.
    int32_t freeHead = -1;
    // Around the live particles.
    TBox box{};
    // Squared distance to the active camera from the last update step.
    float cameraDistance = -1.0f;
    TTexture* pTexture = nullptr;
    int32_t state = StateRunning;
    int32_t subSystemCount = 0;
    TParticleSystem* aSubSystem[MaxSubSystems] = {};
};
