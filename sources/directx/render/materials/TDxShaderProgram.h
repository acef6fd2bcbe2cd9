#pragma once
// A shader's precompiled variants. TDxShaderProgramData is the 40-byte
// record of the cluster (class type 34); TDxShaderProgram is what loading
// makes of one: its effect and the bindings a draw feeds.

#include "core/system/TName.h"
#include "directx/render/materials/DxTextureSlots.h"
#include "platform/d3d9/D3DX9Effect.h"

#include <cstdint>

class TClassDescription;
class TDxShaderParameter;
class TShaderParameterPlugin;

struct TDxShaderProgramData
{
    static constexpr uint16_t TypeId = 34;

    // The vertex format's name of the meshes the variant is for.
    TName vertex;
    // The define text's name.
    TName define;
    uint32_t textureMask;
    // Bit s: effect textures annotated with sampler s are loaded by name.
    uint32_t resourceSamplerMask;
    // Size 0: the index of an earlier variant's effect to share; else the
    // offset of the compiled effect within the shader resource's data.
    uint32_t effect;
    uint32_t size;
    // Per slot: the sampler stage (low four bits); above 15, the high four
    // bits name a second stage that receives the same texture.
    uint8_t aSampler[DxTextureSlots::Count];
    uint16_t reserved;

    static TClassDescription& GetDescription();
};
static_assert(sizeof(TDxShaderProgramData) == 40, "the variant record's 40 bytes");

// Vertex name, define name and texture mask, compared as 12 bytes.
struct TDxVariantKey
{
    uint8_t bytes[12];

    static TDxVariantKey Make(TName vertex, TName define, uint32_t textureMask);
    bool operator<(const TDxVariantKey& other) const;
    bool operator==(const TDxVariantKey& other) const;
};

// A program record of the manager's pool. A shader takes one contiguous run
// of them, sorted by key, so that a draw finds its variant by bisection.
struct TDxShaderProgram
{
    static constexpr int MaxPluginBindings = 32;

    struct TTextureBinding
    {
        int32_t slot;
        TDxShaderParameter* parameter;
    };
    struct TPluginBinding
    {
        TShaderParameterPlugin* plugin;
        TDxShaderParameter* parameter;
    };

    TDxVariantKey key = {};
    uint32_t resourceSamplerMask = 0;
    // -1 when the effect is the program's own.
    int32_t sharedEffect = -1;
    ID3DXEffect* effect = nullptr;
    uint8_t aSampler[DxTextureSlots::Count] = {};
    int32_t textureBindingCount = 0;
    TTextureBinding aTextureBinding[DxTextureSlots::Count] = {};
    int32_t pluginBindingCount = 0;
    TPluginBinding aPluginBinding[MaxPluginBindings] = {};
    // Begin has logged that the program has no effect.
    bool reportedNoEffect = false;
};
