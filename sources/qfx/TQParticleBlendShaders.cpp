/*
 * Maps a blend mode to its shader through one cluster reference per mode, bounds-checked before
 * the array is indexed.
 */
#include "qfx/TQParticleBlendShaders.h"

#include "engine/render/materials/TShader.h"

TShader* TQParticleBlendShaders::Get(int mode)
{
    if (mode < 0 || mode >= Count)
        return nullptr;
    return shaders[mode].GetAs<TShader>();
}

void TQParticleBlendShaders::Drop()
{
    for (TClusterReference& shader : shaders)
        shader.Release();
}
