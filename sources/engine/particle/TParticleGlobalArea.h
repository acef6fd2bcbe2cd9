#pragma once
// TParticleGlobalArea: a force area that acts on every particle (cluster
// type 88). Its node places nothing: every particle step reads the area
// record as it stands.

#include "engine/particle/TParticle.h"
#include "engine/system/nodes/TNodeObject.h"

class TParticleGlobalArea : public TNodeObject, public TParticleArea
{
public:
    static constexpr uint16_t TypeId = 88;

    using TNodeObject::TNodeObject;

    float reserved[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
