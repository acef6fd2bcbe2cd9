#pragma once
// TQParticleBlendShaders: the four particle shaders by blend mode (0 alpha
// blend, 1 add, 2 subtract, 3 multiply), cluster objects found by user id on
// first use. A cluster unload clears a resolved reference; Drop forgets all
// four (every cluster load).

#include "core/cluster/TClusterReference.h"

class TShader;

class TQParticleBlendShaders
{
public:
    static constexpr int Count = 4;

    // The shader of a blend mode; null for a mode outside 0..3 or while the
    // loaded cluster has none.
    TShader* Get(int mode);
    void Drop();

private:
    TClusterReference shaders[Count] = {
        TClusterReference(TName{NameHash("Shader_particle_alphablend")}),
        TClusterReference(TName{NameHash("Shader_particle_add")}),
        TClusterReference(TName{NameHash("Shader_particle_subtract")}),
        TClusterReference(TName{NameHash("Shader_particle_multiply")}),
    };
};
