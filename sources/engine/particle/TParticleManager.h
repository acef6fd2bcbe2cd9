#pragma once
// TParticleManager: the engine's particle service, the manager kind
// "Particle". One implementation registers into g_ParticleManager; the rest of
// the program reaches particles only through that pointer and the operations
// below, and skips a call with a log line while the pointer is null.
//
// The manager owns the particle objects of the loaded cluster image (emitter
// data, animations, emitters, global areas, placed systems and node systems)
// and a fixed pool of spawned systems. Indices are positions in those
// arrays; the getters do not check them. Particles are drawn while the
// visibility counter is above 0.

#include "core/math/TMatrix.h"
#include "core/system/TName.h"
#include "engine/particle/TParticleEmitter.h"
#include "engine/particle/TParticleEmitterAnimation.h"
#include "engine/particle/TParticleEmitterData.h"
#include "engine/particle/TParticleGlobalArea.h"
#include "engine/particle/TParticleNodeSystem.h"
#include "engine/particle/TParticleSystem.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/state/TStateMethods.h"

#include <cstdint>

class TNode;
class TTexture;

class TParticleManager : public TManager, public TStateMethods
{
public:
    virtual void SetLOD(float factor) = 0;
    virtual float GetLOD() = 0;
    // 0 stops update and drawing.
    virtual void SetEnabled(int32_t flag) = 0;
    virtual bool IsVisible() = 0;
    // SetVisible's arguments: showing or hiding, and whether the visibility
    // counter is set or stepped.
    enum TVisibleValue : int32_t
    {
        Off = 0,
        On = 1,
    };
    enum TVisibleCount : int32_t
    {
        Relative = 0,
        Absolute = 1,
    };
    // Absolute: the counter becomes 1 when on is On, else 0. Relative: one up
    // for On, one down for Off.
    virtual void SetVisible(int32_t on, int32_t absolute) = 0;

    virtual int32_t GetEmitterDataCount() = 0;
    virtual TParticleEmitterData* GetEmitterData(int32_t index) = 0;
    virtual TParticleEmitterData* CreateEmitterData(TName name) = 0;
    virtual int32_t GetEmitterAnimationCount() = 0;
    virtual TParticleEmitterAnimation* GetEmitterAnimation(int32_t index) = 0;
    virtual TParticleEmitterAnimation* CreateEmitterAnimation(TName name) = 0;
    virtual int32_t GetEmitterCount() = 0;
    virtual TParticleEmitter* GetEmitter(int32_t index) = 0;
    virtual TParticleEmitter* CreateEmitter(TNode* node, TParticleEmitterData* data) = 0;
    virtual int32_t GetGlobalAreaCount() = 0;
    virtual TParticleGlobalArea* GetGlobalArea(int32_t index) = 0;
    virtual TParticleGlobalArea* CreateGlobalArea(TNode* node) = 0;
    // Placed systems only.
    virtual int32_t GetSystemCount() = 0;
    virtual TParticleSystem* GetSystem(int32_t index) = 0;
    // A system of the pool, placed by the matrix or linked under the parent;
    // null when the pool is used up. Safe from any thread.
    virtual TParticleSystem* SpawnSystem(TParticleEmitterData* data, TTexture* texture, const TMatrix& world,
                                         TNode* parent) = 0;
    virtual TParticleSystem* CreateSystem(TParticleEmitter* emitter) = 0;
    // Releases every spawned system and empties the draw list.
    virtual void Restart() = 0;
    virtual int32_t GetNodeSystemCount() = 0;
    virtual TParticleNodeSystem* GetNodeSystem(int32_t index) = 0;
    virtual TParticleNodeSystem* CreateNodeSystem(TNode* node, TParticleEmitterData* data, TTexture* texture) = 0;
};

// The program's particle manager; null until one registers.
inline TParticleManager* g_ParticleManager = nullptr;
