/*
 * Stands in for the engine's particle manager with one visibility counter and an event list owned
 * by the test. Relative and absolute calls both end in the same counter, whose new value goes into
 * the list, while the rest of the interface answers with zero, null, a fixed level of detail or
 * nothing, so code under test finds no emitters, areas or systems. Since the list is held by
 * reference, a test can let other helpers write to it too and check the order of events.
 */
#pragma once
// A particle manager that only records every change of its visibility
// counter into an event list ("Particles 0", "Particles 1"), for tests of
// code that hides the particles around its work.
#include "engine/particle/TParticleManager.h"

#include <string>
#include <vector>

using TEvents = std::vector<std::string>;

// Records every change of the particle visibility counter.
class TPropTestParticles : public TParticleManager
{
public:
    explicit TPropTestParticles(TEvents& events) : events(events) {}
    void SetVisible(int32_t on, int32_t absolute) override
    {
        // With absolute set, only the value 1 shows the particles and any other value gives 0;
        // otherwise any nonzero on adds one and zero takes one away. From the starting 1, two
        // relative hides give 0 and then -1, so two shows are needed to return to 1.
        counter = absolute ? (on == 1 ? 1 : 0) : counter + (on ? 1 : -1);
        // Written even when the value stays the same: an absolute show at 1 adds another
        // "Particles 1".
        events.push_back("Particles " + std::to_string(counter));
    }
    bool IsVisible() override { return counter > 0; }
    void SetLOD(float) override {}
    float GetLOD() override { return 1.0f; }
    void SetEnabled(int32_t) override {}
    int32_t GetEmitterDataCount() override { return 0; }
    TParticleEmitterData* GetEmitterData(int32_t) override { return nullptr; }
    TParticleEmitterData* CreateEmitterData(TName) override { return nullptr; }
    int32_t GetEmitterAnimationCount() override { return 0; }
    TParticleEmitterAnimation* GetEmitterAnimation(int32_t) override { return nullptr; }
    TParticleEmitterAnimation* CreateEmitterAnimation(TName) override { return nullptr; }
    int32_t GetEmitterCount() override { return 0; }
    TParticleEmitter* GetEmitter(int32_t) override { return nullptr; }
    TParticleEmitter* CreateEmitter(TNode*, TParticleEmitterData*) override { return nullptr; }
    int32_t GetGlobalAreaCount() override { return 0; }
    TParticleGlobalArea* GetGlobalArea(int32_t) override { return nullptr; }
    TParticleGlobalArea* CreateGlobalArea(TNode*) override { return nullptr; }
    int32_t GetSystemCount() override { return 0; }
    TParticleSystem* GetSystem(int32_t) override { return nullptr; }
    TParticleSystem* SpawnSystem(TParticleEmitterData*, TTexture*, const TMatrix&, TNode*) override { return nullptr; }
    TParticleSystem* CreateSystem(TParticleEmitter*) override { return nullptr; }
    void Restart() override {}
    int32_t GetNodeSystemCount() override { return 0; }
    TParticleNodeSystem* GetNodeSystem(int32_t) override { return nullptr; }
    TParticleNodeSystem* CreateNodeSystem(TNode*, TParticleEmitterData*, TTexture*) override { return nullptr; }
    int OnSaveState(int, TStream*) override { return 0; }
    int OnLoadState(int, TStream*) override { return 0; }

    // Not owned: the list must outlive this object.
    TEvents& events;
    int counter = 1;
};

