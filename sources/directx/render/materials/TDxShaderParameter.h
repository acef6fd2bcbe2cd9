#pragma once
// TDxShaderParameter: a global or binding shader parameter, one handle in one
// effect; its setters are the effect's calls of the same name.
// TDxShaderLocalParameter: a shader's local parameter, the same calls made
// for every (handle, effect) pair of its list, so that one value set reaches
// every variant of the shader.

#include "core/system/TName.h"
#include "engine/render/materials/TShaderParameter.h"
#include "platform/d3d9/D3DX9Effect.h"

#include <cstdint>

class TDxShaderParameter : public TShaderParameter
{
public:
    // The value comes from the plug-in of the parameter's name.
    static constexpr uint32_t FlagPlugin = 2;

    void SetTexture(TTexture* texture) override;
    void SetMatrixArray(int count, const TMatrix* matrices) override;
    void SetMatrix(const TMatrix* matrix) override;
    void SetVectorArray(int count, const float* vectors) override;
    void SetVector(const float* vector) override;
    void SetIntArray(int count, const int32_t* values) override;
    void SetInt(int value) override;

    TName name;
    uint32_t flags = 0;
    D3DXHANDLE handle = nullptr;
    ID3DXEffect* effect = nullptr;
};

// One effect's handle of a local parameter.
struct TDxEffectHandle
{
    D3DXHANDLE handle;
    ID3DXEffect* effect;
};

class TDxShaderLocalParameter : public TShaderParameter
{
public:
    void SetTexture(TTexture* texture) override;
    void SetMatrixArray(int count, const TMatrix* matrices) override;
    void SetMatrix(const TMatrix* matrix) override;
    void SetVectorArray(int count, const float* vectors) override;
    void SetVector(const float* vector) override;
    void SetIntArray(int count, const int32_t* values) override;
    void SetInt(int value) override;

    TName name;
    uint32_t flags = 0;
    int32_t handleCount = 0;
    // The parameter's slice of the manager's handle table, or null.
    TDxEffectHandle* aHandle = nullptr;
};
