/*
 * Resolves the shader of each effect pass through one static table of cluster references, keyed by
 * the hash of the shader's name. FindEffectShader is the plain look-up and reports nothing on a
 * miss; GetEffectShader builds on it and goes to the registry by name only when the look-up fails.
 * ReleaseEffectShaders lets go of the same references, so a later look-up has to resolve them
 * again.
 */
#include "qgame/effects/EffectShaders.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterReference.h"
#include "engine/render/materials/TShader.h"

namespace {

constexpr int ShaderCount = static_cast<int>(TEffectShader::Count);

// In the order of TEffectShader.
constexpr const char* ShaderNames[ShaderCount] = {
    "ShaderHaze",      "ShaderDOF",       "ShaderWaterDR",           "ShaderWaterFR",
    "ShaderOverlay",   "ShaderEdgeAntialiasing", "ShaderMotionBlurObject", "ShaderMotionBlur",
    "ShaderFilmGrain", "Shader_ambientocclusion", "Shader_ambientocclusion_blur",
};

// A new enumerator before Count enlarges both arrays by itself, but its name and its reference
// must be added by hand at the matching index; a name left out would be a null pointer.
TClusterReference s_Shaders[ShaderCount] = {
    TClusterReference(TName{NameHash(ShaderNames[0])}), TClusterReference(TName{NameHash(ShaderNames[1])}),
    TClusterReference(TName{NameHash(ShaderNames[2])}), TClusterReference(TName{NameHash(ShaderNames[3])}),
    TClusterReference(TName{NameHash(ShaderNames[4])}), TClusterReference(TName{NameHash(ShaderNames[5])}),
    TClusterReference(TName{NameHash(ShaderNames[6])}), TClusterReference(TName{NameHash(ShaderNames[7])}),
    TClusterReference(TName{NameHash(ShaderNames[8])}), TClusterReference(TName{NameHash(ShaderNames[9])}),
    TClusterReference(TName{NameHash(ShaderNames[10])}),
};

} // namespace

TShader* FindEffectShader(TEffectShader which)
{
    return s_Shaders[static_cast<int>(which)].GetAs<TShader>();
}

TShader* GetEffectShader(TEffectShader which)
{
    const int index = static_cast<int>(which);
    if (TShader* shader = FindEffectShader(which))
        return shader;
    // Levels carry every pass's shader: one that lacks it stops here, with
    // the registry's error naming the shader (interned for the message).
    if (g_Cluster)
        g_Cluster->__GetUserIdObject(TName(ShaderNames[index], 1));
    return nullptr;
}

void ReleaseEffectShaders()
{
    for (TClusterReference& shader : s_Shaders)
        shader.Release();
}
