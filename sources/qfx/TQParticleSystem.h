#pragma once
// TQParticleSystem: the qFX particle system. Update scales the time by the
// emitter's time scale, lets the emitter emit, steps every particle
// (TQParticleSystem_Step.cpp), keeps nearer particles first when the data
// asks for it, and grows the box of the live particles by the largest
// particle size. Null sub-system entries are skipped. Draw turns the live
// particles into sprites in the shared batch (TQParticleSystem_Draw.cpp).

#include "engine/particle/TParticleSystem.h"

class TBox;
class TCamera;
class TClassDescription;
class TMatrix;
class TQParticleBatch;
class TQParticleBlendShaders;
class TQParticleEmitter;
class TQParticleEmitterData;

class TQParticleSystem : public TParticleSystem
{
public:
    TQParticleSystem() = default;
    TQParticleSystem(const TQParticleSystem&) = default;
    TQParticleSystem(TQParticleSystem&&) = default;
    ~TQParticleSystem() override = default;

    void SetEmitter(TParticleEmitter* emitter) override;
    TParticleEmitter* GetEmitter() override { return pEmitter; }
    void SetTexture(TTexture* texture) override { pTexture = texture; }
    int IsActive() override;
    void Restart() override;
    void Start() override;
    void Stop(int32_t argument) override;
    int32_t Update(float dt) override;

    // Every particle zeroed and dead, chained from the highest index down.
    void ResetParticles();
    // Sizes the particle array to the data's particle count and resets it.
    void SizeParticles();
    // The particle step for every particle with dt.
    void StepParticles(float dt);
    // One particle's step: ages, moves and pushes it; 1 when it is (or
    // becomes) dead.
    int StepParticle(int32_t index, float dt, const TMatrix& world, const TQParticleEmitterData& data);
    // The step of every particle in index order; the live ones' positions
    // are added to the box when one is given. Returns the live count.
    int32_t StepAll(float dt, const TMatrix& world, const TQParticleEmitterData& data, TBox* live);

    // Appends the sprites of the live particles seen by the camera to the
    // batch, switching the batch's shader and texture first when they
    // differ. Nothing for a system outside the camera's frustum, a blend mode
    // without its shader or a facing mode outside 0..9.
    void Draw(TQParticleBatch& batch, TQParticleBlendShaders& shaders, const TCamera& camera);

    // The sub-system count within what the record holds.
    int32_t SubSystems() const;
    TQParticleEmitter* Emitter() const;
    TQParticleEmitterData* Data() const;

    static TClassDescription& GetDescription();
};
