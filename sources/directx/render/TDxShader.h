#pragma once
// TDxShader: a shader of the Direct3D back end. Its variants are effects
// compiled ahead of time, one per (vertex format, defines, texture mask); a
// draw picks the variant by that key, and a missing one is fatal. Loading
// makes a program per variant from the manager's pools, with the bindings of
// the plug-in parameters and of the shared slot textures the effect reads.

#include "directx/render/TDxShaderParameter.h"
#include "directx/render/TDxShaderProgram.h"
#include "engine/render/TShader.h"

#include <cstdint>
#include <utility>
#include <vector>

class TDxShaderManager;
class TVertexFormat;

class TDxShader : public TShader
{
public:
    static constexpr int MaxLocalParameters = TShader::MaxParameters;

    explicit TDxShader(TDxShaderManager* manager) : manager(manager) {}
    ~TDxShader() override;

    int GetParameterCount() override { return parameterCount; }
    TShaderParameter* GetParameter(int index) override;
    TShaderParameter* FindParameter(TName name) override;
    void SetDefine(TName name, TName value) override;
    void RemoveDefine(TName name) override;
    TName GetVariantKey() override { return defineKey; }
    int ValidateTechnique() override;
    int SetTechnique() override;
    int GetTechnique() override;
    // Context: the mesh's TVertexFormat.
    int Begin(TRenderObject* object, void* context, TMaterial* material) override;
    void End() override;

    int OnResourceLoad() override;
    int OnResourceUnload() override;
    void OnDeviceLost() override;
    void OnDeviceReset() override;

    // The variant records and the bytes the variants' effects lie in (the
    // shader resource's data; a shader made at run time is given them here).
    void SetVariants(TDxShaderProgramData* variants, int count);
    void SetResourceBytes(const uint8_t* bytes, uint32_t size);
    int GetVariantCount() const { return variantCount; }
    int GetEffectCount() const { return effectCount; }
    ID3DXEffect* GetEffect(int index) const { return aEffect[index]; }

    int _Prepare(TDxShaderProgram* program, const TDxShaderProgramData* variant, const void* data, uint32_t size);
    TDxShaderProgram* _Compile(const TVertexFormat* context, uint32_t materialMask, TRenderObject* object);

    TName defineKey;
    // Bit k: the effect may read the shared texture parameter of slot k.
    uint32_t globalTextureMask = 0;

private:
    TDxShaderLocalParameter* _FindLocal(TName name);
    TDxShaderLocalParameter* _AddLocal(TName name, uint32_t flags);
    void _UpdateDefineKey();

    TDxShaderManager* manager;
    std::vector<std::pair<TDxVariantKey, TDxShaderProgram*>> programs;
    TDxShaderProgramData* aVariant = nullptr;
    int32_t variantCount = 0;
    const uint8_t* resourceBytes = nullptr;
    uint32_t resourceSize = 0;
    TDxShaderProgram* activeProgram = nullptr;
    uint32_t currentMask = 0;
    ID3DXEffect** aEffect = nullptr;
    int32_t effectCount = 0;
    TDxShaderLocalParameter aLocal[MaxLocalParameters];
};
