#pragma once
// TQParticleGlobalArea: the qFX global area; it reacts to nothing its node
// does.

#include "engine/particle/TParticleGlobalArea.h"

class TClassDescription;

class TQParticleGlobalArea : public TParticleGlobalArea
{
public:
    TQParticleGlobalArea();

    void OnEnable(int flag) override { (void)flag; }
    void OnTransform(TName cause) override { (void)cause; }

    static TClassDescription& GetDescription();
};
