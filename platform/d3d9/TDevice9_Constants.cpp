/*
 * Keeps the shader constant registers in arrays on the CPU. Each setter marks its stage in dirty
 * and copies the data in after a range check, and no GL call is made until _ApplyConstants sends
 * the arrays. The getters read the same arrays, so they see a value at once.
 */
#include "platform/d3d9/D3D9Log.h"
#include "platform/d3d9/TDevice9.h"

#include <algorithm>
#include <cstring>

namespace {

// Registers and Width are deduced from the array, so the limit always matches its real size.
template <class T, size_t Registers, size_t Width>
HRESULT SetRegisters(T (&file)[Registers][Width], UINT start, const T* data, UINT count, const char* caller)
{
    // The start is tested first so that the subtraction cannot wrap. With 256 registers, start 250
    // and count 10 fail, as only 6 remain.
    if (!data || start > Registers || count > Registers - start)
    {
        D3D9Log::Write(D3D9Log::Error, caller, "registers %u to %u; there are %zu", start, start + count, Registers);
        return D3DERR_INVALIDCALL;
    }
    // The count is in registers, so data must hold Width values for each.
    std::memcpy(file[start], data, sizeof(T) * Width * count);
    return D3D_OK;
}

template <class T, size_t Registers, size_t Width>
HRESULT GetRegisters(const T (&file)[Registers][Width], UINT start, T* data, UINT count)
{
    if (!data || start > Registers || count > Registers - start)
        return D3DERR_INVALIDCALL;
    std::memcpy(data, file[start], sizeof(T) * Width * count);
    return D3D_OK;
}

// Boolean registers hold one value each, not a row.
HRESULT SetBools(BOOL (&file)[16], UINT start, const BOOL* data, UINT count, const char* caller)
{
    if (!data || start > 16 || count > 16 - start)
    {
        D3D9Log::Write(D3D9Log::Error, caller, "registers %u to %u; there are 16", start, start + count);
        return D3DERR_INVALIDCALL;
    }
    std::copy_n(data, count, file + start);
    return D3D_OK;
}

} // namespace

HRESULT TDevice9::SetVertexShaderConstantF(UINT start, const float* data, UINT count)
{
    // Set before the range check, so a refused call also marks the stage; the registers themselves
    // stay unchanged.
    dirty |= DirtyVertexConstants;
    return SetRegisters(vertexF, start, data, count, __func__);
}

HRESULT TDevice9::GetVertexShaderConstantF(UINT start, float* data, UINT count)
{
    return GetRegisters(vertexF, start, data, count);
}

HRESULT TDevice9::SetVertexShaderConstantI(UINT start, const int* data, UINT count)
{
    dirty |= DirtyVertexConstants;
    return SetRegisters(vertexI, start, data, count, __func__);
}

HRESULT TDevice9::SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count)
{
    dirty |= DirtyVertexConstants;
    return SetBools(vertexB, start, data, count, __func__);
}

HRESULT TDevice9::SetPixelShaderConstantF(UINT start, const float* data, UINT count)
{
    // Pixel constants have a bit of their own, so changing them does not resend the vertex ones.
    dirty |= DirtyPixelConstants;
    return SetRegisters(pixelF, start, data, count, __func__);
}

HRESULT TDevice9::GetPixelShaderConstantF(UINT start, float* data, UINT count)
{
    return GetRegisters(pixelF, start, data, count);
}

HRESULT TDevice9::SetPixelShaderConstantI(UINT start, const int* data, UINT count)
{
    dirty |= DirtyPixelConstants;
    return SetRegisters(pixelI, start, data, count, __func__);
}

HRESULT TDevice9::SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count)
{
    dirty |= DirtyPixelConstants;
    return SetBools(pixelB, start, data, count, __func__);
}
