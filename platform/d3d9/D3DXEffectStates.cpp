#include "platform/d3d9/D3DXEffectStates.h"

namespace {

using D3DXEffectFormat::RenderState;
using D3DXEffectFormat::SamplerState;
using D3DXEffectFormat::StageState;

constexpr uint32_t One = 0x3F800000; // 1.0f
constexpr uint32_t All = 0xFFFFFFFF;

constexpr TEffectStateInfo renderStates[] = {
    {RenderState, 7, "ZEnable", 1},
    {RenderState, 8, "FillMode", 3},
    {RenderState, 9, "ShadeMode", 2},
    {RenderState, 14, "ZWriteEnable", 1},
    {RenderState, 15, "AlphaTestEnable", 0},
    {RenderState, 16, "LastPixel", 1},
    {RenderState, 19, "SrcBlend", 2},
    {RenderState, 20, "DestBlend", 1},
    {RenderState, 22, "CullMode", 3},
    {RenderState, 23, "ZFunc", 4},
    {RenderState, 24, "AlphaRef", 0},
    {RenderState, 25, "AlphaFunc", 8},
    {RenderState, 26, "DitherEnable", 0},
    {RenderState, 27, "AlphaBlendEnable", 0},
    {RenderState, 28, "FogEnable", 0},
    {RenderState, 29, "SpecularEnable", 0},
    {RenderState, 34, "FogColor", 0},
    {RenderState, 35, "FogTableMode", 0},
    {RenderState, 36, "FogStart", 0},
    {RenderState, 37, "FogEnd", One},
    {RenderState, 38, "FogDensity", One},
    {RenderState, 48, "RangeFogEnable", 0},
    {RenderState, 52, "StencilEnable", 0},
    {RenderState, 53, "StencilFail", 1},
    {RenderState, 54, "StencilZFail", 1},
    {RenderState, 55, "StencilPass", 1},
    {RenderState, 56, "StencilFunc", 8},
    {RenderState, 57, "StencilRef", 0},
    {RenderState, 58, "StencilMask", All},
    {RenderState, 59, "StencilWriteMask", All},
    {RenderState, 60, "TextureFactor", All},
    {RenderState, 128, "Wrap0", 0},
    {RenderState, 129, "Wrap1", 0},
    {RenderState, 130, "Wrap2", 0},
    {RenderState, 131, "Wrap3", 0},
    {RenderState, 132, "Wrap4", 0},
    {RenderState, 133, "Wrap5", 0},
    {RenderState, 134, "Wrap6", 0},
    {RenderState, 135, "Wrap7", 0},
    {RenderState, 136, "Clipping", 1},
    {RenderState, 137, "Lighting", 1},
    {RenderState, 139, "Ambient", 0},
    {RenderState, 140, "FogVertexMode", 0},
    {RenderState, 141, "ColorVertex", 1},
    {RenderState, 142, "LocalViewer", 1},
    {RenderState, 143, "NormalizeNormals", 0},
    {RenderState, 145, "DiffuseMaterialSource", 1},
    {RenderState, 146, "SpecularMaterialSource", 2},
    {RenderState, 147, "AmbientMaterialSource", 0},
    {RenderState, 148, "EmissiveMaterialSource", 0},
    {RenderState, 151, "VertexBlend", 0},
    {RenderState, 152, "ClipPlaneEnable", 0},
    {RenderState, 154, "PointSize", One},
    {RenderState, 155, "PointSize_Min", One},
    {RenderState, 156, "PointSpriteEnable", 0},
    {RenderState, 157, "PointScaleEnable", 0},
    {RenderState, 158, "PointScale_A", One},
    {RenderState, 159, "PointScale_B", 0},
    {RenderState, 160, "PointScale_C", 0},
    {RenderState, 161, "MultiSampleAntialias", 1},
    {RenderState, 162, "MultiSampleMask", All},
    {RenderState, 163, "PatchEdgeStyle", 0},
    {RenderState, 165, "DebugMonitorToken", 0},
    {RenderState, 166, "PointSize_Max", 0x46000000}, // 8192.0f
    {RenderState, 167, "IndexedVertexBlendEnable", 0},
    {RenderState, 168, "ColorWriteEnable", 0xF},
    {RenderState, 170, "TweenFactor", 0},
    {RenderState, 171, "BlendOp", 1},
    {RenderState, 172, "PositionDegree", 3},
    {RenderState, 173, "NormalDegree", 1},
    {RenderState, 174, "ScissorTestEnable", 0},
    {RenderState, 175, "SlopeScaleDepthBias", 0},
    {RenderState, 176, "AntialiasedLineEnable", 0},
    {RenderState, 178, "MinTessellationLevel", One},
    {RenderState, 179, "MaxTessellationLevel", One},
    {RenderState, 185, "TwoSidedStencilMode", 0},
    {RenderState, 186, "CCW_StencilFail", 1},
    {RenderState, 187, "CCW_StencilZFail", 1},
    {RenderState, 188, "CCW_StencilPass", 1},
    {RenderState, 189, "CCW_StencilFunc", 8},
    {RenderState, 190, "ColorWriteEnable1", 0xF},
    {RenderState, 191, "ColorWriteEnable2", 0xF},
    {RenderState, 192, "ColorWriteEnable3", 0xF},
    {RenderState, 193, "BlendFactor", All},
    {RenderState, 194, "SRGBWriteEnable", 0},
    {RenderState, 195, "DepthBias", 0},
    {RenderState, 198, "Wrap8", 0},
    {RenderState, 199, "Wrap9", 0},
    {RenderState, 200, "Wrap10", 0},
    {RenderState, 201, "Wrap11", 0},
    {RenderState, 202, "Wrap12", 0},
    {RenderState, 203, "Wrap13", 0},
    {RenderState, 204, "Wrap14", 0},
    {RenderState, 205, "Wrap15", 0},
    {RenderState, 206, "SeparateAlphaBlendEnable", 0},
    {RenderState, 207, "SrcBlendAlpha", 2},
    {RenderState, 208, "DestBlendAlpha", 1},
    {RenderState, 209, "BlendOpAlpha", 1},
};

constexpr TEffectStateInfo samplerStates[] = {
    {SamplerState, 1, "AddressU", 1},      {SamplerState, 2, "AddressV", 1},     {SamplerState, 3, "AddressW", 1},
    {SamplerState, 4, "BorderColor", 0},   {SamplerState, 5, "MagFilter", 1},    {SamplerState, 6, "MinFilter", 1},
    {SamplerState, 7, "MipFilter", 0},     {SamplerState, 8, "MipMapLodBias", 0}, {SamplerState, 9, "MaxMipLevel", 0},
    {SamplerState, 10, "MaxAnisotropy", 1}, {SamplerState, 11, "SRGBTexture", 0}, {SamplerState, 12, "ElementIndex", 0},
    {SamplerState, 13, "DMapOffset", 0},
};

constexpr TEffectStateInfo stageStates[] = {
    {StageState, 1, "ColorOp", 4},         {StageState, 2, "ColorArg1", 2},       {StageState, 3, "ColorArg2", 1},
    {StageState, 4, "AlphaOp", 2},         {StageState, 5, "AlphaArg1", 2},       {StageState, 6, "AlphaArg2", 1},
    {StageState, 7, "BumpEnvMat00", 0},    {StageState, 8, "BumpEnvMat01", 0},    {StageState, 9, "BumpEnvMat10", 0},
    {StageState, 10, "BumpEnvMat11", 0},   {StageState, 11, "TexCoordIndex", 0},  {StageState, 22, "BumpEnvLScale", 0},
    {StageState, 23, "BumpEnvLOffset", 0}, {StageState, 24, "TextureTransformFlags", 0},
    {StageState, 26, "ColorArg0", 1},      {StageState, 27, "AlphaArg0", 1},      {StageState, 28, "ResultArg", 1},
    {StageState, 32, "Constant", 0},
};

std::span<const TEffectStateInfo> Of(D3DXEffectFormat::StateKind kind)
{
    switch (kind)
    {
    case RenderState:
        return renderStates;
    case SamplerState:
        return samplerStates;
    case StageState:
        return stageStates;
    default:
        return {};
    }
}

} // namespace

std::span<const TEffectStateInfo> D3DXEffectStates::RenderStates() { return renderStates; }
std::span<const TEffectStateInfo> D3DXEffectStates::SamplerStates() { return samplerStates; }
std::span<const TEffectStateInfo> D3DXEffectStates::StageStates() { return stageStates; }

const TEffectStateInfo* D3DXEffectStates::Find(D3DXEffectFormat::StateKind kind, std::string_view name)
{
    for (const TEffectStateInfo& info : Of(kind))
        if (name == info.name)
            return &info;
    return nullptr;
}

const TEffectStateInfo* D3DXEffectStates::Find(D3DXEffectFormat::StateKind kind, uint32_t state)
{
    for (const TEffectStateInfo& info : Of(kind))
        if (state == info.state)
            return &info;
    return nullptr;
}
