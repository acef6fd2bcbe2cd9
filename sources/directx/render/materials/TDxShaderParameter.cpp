/*
 * Passes shader values on to D3DX effects. TDxShaderParameter writes to its single effect and
 * handle, while TDxShaderLocalParameter resolves its value once and repeats the call over its
 * slice of pairs through ForEach. Unbound targets are skipped silently in both, and the result
 * codes of the effect calls are not looked at.
 */
#include "directx/render/materials/TDxShaderParameter.h"

#include "core/math/TMatrix.h"
#include "directx/render/materials/DxNativeTexture.h"

#include <vector>

// The matrix setters reinterpret TMatrix pointers as D3DXMATRIX. For arrays the stride has to
// match as well, or every matrix after the first would be read from the wrong place.
static_assert(sizeof(TMatrix) == sizeof(D3DXMATRIX), "a matrix is sixteen floats in rows");

namespace {

// Calls back with the effect first, although the pair stores the handle first. A pair lacking
// either is passed over, so a variant without this parameter does not stop the others. With a
// count of 0 the pointer is not touched and may be null.
template <class Call>
void ForEach(TDxEffectHandle* handles, int count, Call call)
{
    for (int i = 0; i < count; ++i)
        if (handles[i].effect && handles[i].handle)
            call(handles[i].effect, handles[i].handle);
}

} // namespace

void TDxShaderParameter::SetTexture(TTexture* texture)
{
    if (effect && handle)
        effect->SetTexture(handle, DxNativeTexture(texture));
}

// The count is in matrices, not floats: 2 means 32 floats are read.
void TDxShaderParameter::SetMatrixArray(int count, const TMatrix* matrices)
{
    if (effect && handle)
        effect->SetMatrixArray(handle, reinterpret_cast<const D3DXMATRIX*>(matrices), static_cast<UINT>(count));
}

void TDxShaderParameter::SetMatrix(const TMatrix* matrix)
{
    if (effect && handle)
        effect->SetMatrix(handle, reinterpret_cast<const D3DXMATRIX*>(matrix));
}

// The count is in vectors of four floats, so a count of 3 needs 12 floats behind the pointer.
void TDxShaderParameter::SetVectorArray(int count, const float* vectors)
{
    if (effect && handle)
        effect->SetVectorArray(handle, reinterpret_cast<const D3DXVECTOR4*>(vectors), static_cast<UINT>(count));
}

// Four floats are read, even when the shader uses fewer of them.
void TDxShaderParameter::SetVector(const float* vector)
{
    if (effect && handle)
        effect->SetVector(handle, reinterpret_cast<const D3DXVECTOR4*>(vector));
}

void TDxShaderParameter::SetIntArray(int count, const int32_t* values)
{
    if (effect && handle)
        effect->SetIntArray(handle, values, static_cast<UINT>(count));
}

void TDxShaderParameter::SetInt(int value)
{
    if (effect && handle)
        effect->SetInt(handle, value);
}

void TDxShaderLocalParameter::SetTexture(TTexture* texture)
{
    // Looked up once before the loop, so each variant receives the same native texture.
    IDirect3DBaseTexture9* native = DxNativeTexture(texture);
    ForEach(aHandle, handleCount, [&](ID3DXEffect* effect, D3DXHANDLE handle) { effect->SetTexture(handle, native); });
}

void TDxShaderLocalParameter::SetMatrixArray(int count, const TMatrix* matrices)
{
    ForEach(aHandle, handleCount, [&](ID3DXEffect* effect, D3DXHANDLE handle) {
        effect->SetMatrixArray(handle, reinterpret_cast<const D3DXMATRIX*>(matrices), static_cast<UINT>(count));
    });
}

void TDxShaderLocalParameter::SetMatrix(const TMatrix* matrix)
{
    ForEach(aHandle, handleCount, [&](ID3DXEffect* effect, D3DXHANDLE handle) {
        effect->SetMatrix(handle, reinterpret_cast<const D3DXMATRIX*>(matrix));
    });
}

void TDxShaderLocalParameter::SetVectorArray(int count, const float* vectors)
{
    // The same source array is read again for each pair, so it has to stay unchanged until the
    // loop ends.
    ForEach(aHandle, handleCount, [&](ID3DXEffect* effect, D3DXHANDLE handle) {
        effect->SetVectorArray(handle, reinterpret_cast<const D3DXVECTOR4*>(vectors), static_cast<UINT>(count));
    });
}

void TDxShaderLocalParameter::SetVector(const float* vector)
{
    ForEach(aHandle, handleCount, [&](ID3DXEffect* effect, D3DXHANDLE handle) {
        effect->SetVector(handle, reinterpret_cast<const D3DXVECTOR4*>(vector));
    });
}

void TDxShaderLocalParameter::SetIntArray(int count, const int32_t* values)
{
    ForEach(aHandle, handleCount, [&](ID3DXEffect* effect, D3DXHANDLE handle) {
        effect->SetIntArray(handle, values, static_cast<UINT>(count));
    });
}

void TDxShaderLocalParameter::SetInt(int value)
{
    ForEach(aHandle, handleCount, [&](ID3DXEffect* effect, D3DXHANDLE handle) { effect->SetInt(handle, value); });
}
