#include "qgame/effects/EffectShaders.h"

#include "core/cluster/TClusterReference.h"
#include "engine/render/TShader.h"

namespace {

TClusterReference s_Shaders[static_cast<int>(TEffectShader::Count)] = {
    TClusterReference(TName{NameHash("ShaderHaze")}),
    TClusterReference(TName{NameHash("ShaderDOF")}),
    TClusterReference(TName{NameHash("ShaderWaterDR")}),
    TClusterReference(TName{NameHash("ShaderWaterFR")}),
    TClusterReference(TName{NameHash("ShaderOverlay")}),
    TClusterReference(TName{NameHash("ShaderEdgeAntialiasing")}),
    TClusterReference(TName{NameHash("ShaderMotionBlurObject")}),
    TClusterReference(TName{NameHash("ShaderMotionBlur")}),
    TClusterReference(TName{NameHash("ShaderFilmGrain")}),
    TClusterReference(TName{NameHash("Shader_ambientocclusion")}),
    TClusterReference(TName{NameHash("Shader_ambientocclusion_blur")}),
};

} // namespace

TShader* GetEffectShader(TEffectShader which)
{
    return s_Shaders[static_cast<int>(which)].GetAs<TShader>();
}

void ReleaseEffectShaders()
{
    for (TClusterReference& shader : s_Shaders)
        shader.Release();
}
