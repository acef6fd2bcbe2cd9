#pragma once
// TQParticleNodeSystem: spawns a system on its node when the node is enabled
// (once a cluster is loaded) and stops it when the node is disabled. A
// system that was released, or one of whose sub-systems was, is forgotten
// and spawned anew.

#include "engine/particle/TParticleNodeSystem.h"

class TClassDescription;

class TQParticleNodeSystem : public TParticleNodeSystem
{
public:
    TQParticleNodeSystem();

    void OnEnable(int flag) override;
    void OnTransform(TName cause) override { (void)cause; }
    void Start() override;
    void Stop(int32_t argument) override;

    static TClassDescription& GetDescription();
};
