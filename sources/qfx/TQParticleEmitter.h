#pragma once
// TQParticleEmitter: the qFX emitter. Start draws the start delay and time
// scale, emits the burst, plays the start sound and pre-simulates a system
// started out of sight; Update emits at the data's rate, reduced with the
// distance to the main camera beyond the data's LOD distance; Emit creates
// particles from the system's free list (TQParticleEmitter_Emit.cpp).

#include "engine/particle/TParticleEmitter.h"

class TClassDescription;
class TQParticleEmitterData;
class TQParticleSystem;

// While one is open on a thread, the pre-simulations run there share one
// bound of particle steps, the bound a single system has on its own: a spawn
// and its sub-systems are started under one, so that emitter data naming
// each other as sub-emitters (a ring fills the spawn pool) cannot multiply
// the bound by the pool's size. A scope opened inside an open one adds
// nothing.
class TPresimulationScope
{
public:
    TPresimulationScope();
    ~TPresimulationScope();
    TPresimulationScope(const TPresimulationScope&) = delete;
    TPresimulationScope& operator=(const TPresimulationScope&) = delete;

private:
    bool outermost;
};

class TQParticleEmitter : public TParticleEmitter
{
public:
    TQParticleEmitter();

    void OnEnable(int flag) override;
    void OnTransform(TName cause) override { (void)cause; }
    void SetEmitterData(TParticleEmitterData* data) override { pEmitter = data; }
    void AssignAnimationData(TParticleEmitterAnimation* animation) override;
    TParticleEmitterData* GetEmitterData() override { return pEmitter; }
    int IsActive() override { return active; }
    void Start() override;
    void Stop() override { active = 0; }
    int32_t Emit(int32_t n) override;
    void Update(float dt) override;

    // The particles this update should emit at the current rate (0 while a
    // rate below one particle per update counts down).
    int32_t RateStep(float dt);
    // Runs Update(step) and a particle step for every particle until total
    // seconds have passed (at least once), within the bound of particle
    // steps (each force area a live particle's step applies counts as one
    // more); in an open TPresimulationScope whose bound is spent (less than
    // one step left), or when one step alone is beyond the bound, not at
    // all.
    void Presimulate(float total, float step);

    TQParticleEmitterData* Data() const;
    TQParticleSystem* System() const;

    static TClassDescription& GetDescription();

private:
    void _EmitOne(TQParticleSystem& system, const TQParticleEmitterData& data, int32_t index);
};
