#pragma once
// TDxShader: a shader of the Direct3D back end. Its variants are effects
// compiled ahead of time, one per (vertex format, defines, texture mask); a
// draw picks the variant by that key, and a missing one is fatal. Loading
// makes a program per variant from the manager's pools, with the bindings of
// the plug-in parameters and of the shared slot textures the effect reads.

#include "core/system/templates/DArray.h"
#include "directx/render/materials/TDxShaderParameter.h"
#include "directx/render/materials/TDxShaderProgram.h"
#include "engine/render/materials/TShader.h"

#include <cstdint>

class TClassDescription;
class TDxShaderManager;
class TVertexFormat;

// The shader is a cluster record (type 35) used in place: every run-time
// object it refers to (its run of programs, the effect list, the local
// parameters' handles) lies in the manager's pools and tables, and those
// fields start empty on every load. Its variant records lie in the image's
// type-34 array.
class TDxShader : public TShader
{
public:
    static constexpr int MaxLocalParameters = TShader::MaxParameters;

    TDxShader() = default;
    // Refers to the same variants; the copy shares the original's programs,
    // which only the manager returns to the pools.
    TDxShader(const TDxShader& other);
    TDxShader& operator=(const TDxShader&) = delete;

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

    // The variant records (not owned) and the bytes the variants' effects lie
    // in (a shader made at run time is given them here; a loaded one reads
    // its resource's bytes).
    void SetVariants(TDxShaderProgramData* variants, int count);
    void SetResourceBytes(const uint8_t* bytes, uint32_t size);
    int GetVariantCount() const { return variants.Count(); }
    const TDxShaderProgramData* GetVariants() const { return variants.Data(); }
    int GetProgramCount() const { return programCount; }
    int GetEffectCount() const { return effectCount; }
    ID3DXEffect* GetEffect(int index) const { return aEffect[index]; }

    int _Prepare(TDxShaderProgram* program, const TDxShaderProgramData* variant, const void* data, uint32_t size);
    TDxShaderProgram* _Compile(const TVertexFormat* context, uint32_t materialMask, TRenderObject* object);

    static TClassDescription& GetDescription();

    TName defineKey;
    // Bit k: the effect may read the shared texture parameter of slot k.
    uint32_t globalTextureMask = 0;

private:
    TDxShaderManager* _Manager();
    TDxShaderLocalParameter* _FindLocal(TName name);
    TDxShaderLocalParameter* _AddLocal(TName name, uint32_t flags);
    void _UpdateDefineKey();

    // The program set: a run of the manager's program pool, sorted by key.
    TDxShaderProgram* aProgram = nullptr;
    int32_t programCount = 0;

public:
    // The variant records: a part of the image's type-34 array, or records
    // a caller keeps (not owned).
    DArray<TDxShaderProgramData, 0> variants;

private:
    TDxShaderProgram* activeProgram = nullptr;
    uint32_t currentMask = 0;
    // The shader's slice of the manager's effect table.
    ID3DXEffect** aEffect = nullptr;
    int32_t effectCount = 0;
    const uint8_t* resourceBytes = nullptr;
    uint32_t resourceSize = 0;
    TDxShaderLocalParameter aLocal[MaxLocalParameters];

    friend struct TDxShaderLayout;
};
