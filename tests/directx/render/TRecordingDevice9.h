/*
 * Stands in for a Direct3D 9 device where a test wants to know which state calls some code makes,
 * in what order and with which numbers. Each recorded call appends one line of text to a public
 * list: the method's name, then its arguments with single spaces between them, all formatted by
 * one helper. Calls that create, draw, clear or read back leave no line, and they do not write
 * their output arguments. No state is kept besides the list, so a value set through one method
 * cannot be read through another.
 */
#pragma once
// A device that records the state calls it receives (name and arguments as
// numbers; objects as 1 or 0) and does nothing else. Other calls succeed
// without effect.

#include "platform/d3d9/D3D9.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

class TRecordingDevice9 final : public IDirect3DDevice9
{
  public:
    // Lines stand in call order. Nothing in the class empties the list, so a test that checks
    // several steps clears it between them or compares the whole run.
    std::vector<std::string> calls;

    // The output pointer is left as the caller had it.
    HRESULT QueryInterface(REFIID, void **) override { return E_NOINTERFACE; }
    // The counts are constant and Release deletes nothing: whoever created the object destroys it,
    // and unbalanced references have no effect on its lifetime.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // The device never appears lost, so a caller's recovery path is not entered from here.
    HRESULT TestCooperativeLevel() override { return D3D_OK; }
    // Code that sizes something by the free texture memory sees none.
    UINT GetAvailableTextureMem() override { return 0; }
    HRESULT EvictManagedResources() override { return D3D_OK; }
    HRESULT GetDirect3D(IDirect3D9 **) override { return D3D_OK; }
    // The structure is not filled in: the caller reads back whatever it held before the call,
    // despite the success code.
    HRESULT GetDeviceCaps(D3DCAPS9 *) override { return D3D_OK; }
    HRESULT GetDisplayMode(UINT, D3DDISPLAYMODE *) override { return D3D_OK; }
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS *) override { return D3D_OK; }
    // A reset leaves the recorded lines in place.
    HRESULT Reset(D3DPRESENT_PARAMETERS *) override { return D3D_OK; }
    HRESULT Present(const RECT *, const RECT *, HWND, const RGNDATA *) override { return D3D_OK; }
    HRESULT GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9 **) override { return D3D_OK; }
    void SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP *) override {}
    void GetGammaRamp(UINT, D3DGAMMARAMP *) override {}
    HRESULT GetFrontBufferData(UINT, IDirect3DSurface9 *) override { return D3D_OK; }
    // Success without a texture: a pointer the caller set to null beforehand is still null
    // afterwards, and passing it on to SetTexture records a 0. The other create methods behave the
    // same way.
    HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture9 **, HANDLE *) override
    {
        return D3D_OK;
    }
    HRESULT CreateVolumeTexture(UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DVolumeTexture9 **,
                                HANDLE *) override
    {
        return D3D_OK;
    }
    HRESULT CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9 **, HANDLE *) override
    {
        return D3D_OK;
    }
    // No buffer comes back, so code that goes on to lock one needs a buffer from elsewhere.
    HRESULT CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9 **, HANDLE *) override
    {
        return D3D_OK;
    }
    HRESULT CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer9 **, HANDLE *) override
    {
        return D3D_OK;
    }
    HRESULT CreateRenderTarget(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL, IDirect3DSurface9 **,
                               HANDLE *) override
    {
        return D3D_OK;
    }
    HRESULT CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL, IDirect3DSurface9 **,
                                      HANDLE *) override
    {
        return D3D_OK;
    }
    HRESULT UpdateSurface(IDirect3DSurface9 *, const RECT *, IDirect3DSurface9 *, const POINT *) override
    {
        return D3D_OK;
    }
    HRESULT UpdateTexture(IDirect3DBaseTexture9 *, IDirect3DBaseTexture9 *) override { return D3D_OK; }
    HRESULT GetRenderTargetData(IDirect3DSurface9 *, IDirect3DSurface9 *) override { return D3D_OK; }
    HRESULT StretchRect(IDirect3DSurface9 *, const RECT *, IDirect3DSurface9 *, const RECT *,
                        D3DTEXTUREFILTERTYPE) override
    {
        return D3D_OK;
    }
    HRESULT ColorFill(IDirect3DSurface9 *, const RECT *, D3DCOLOR) override { return D3D_OK; }
    HRESULT CreateOffscreenPlainSurface(UINT, UINT, D3DFORMAT, D3DPOOL, IDirect3DSurface9 **, HANDLE *) override
    {
        return D3D_OK;
    }
    // Index first, then whether a surface was given: target 0 with a surface becomes
    // "SetRenderTarget 0 1", and with null "SetRenderTarget 0 0".
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9 *surface) override
    {
        calls.push_back(std::string("SetRenderTarget ") + Number(index) + " " + Number(surface));
        return D3D_OK;
    }
    HRESULT GetRenderTarget(DWORD, IDirect3DSurface9 **) override { return D3D_OK; }
    // Not recorded, unlike the render target, so a missing line says nothing about the depth
    // surface.
    HRESULT SetDepthStencilSurface(IDirect3DSurface9 *) override { return D3D_OK; }
    HRESULT GetDepthStencilSurface(IDirect3DSurface9 **) override { return D3D_OK; }
    HRESULT BeginScene() override { return D3D_OK; }
    HRESULT EndScene() override { return D3D_OK; }
    // Clears leave no line; a test cannot find them in the list.
    HRESULT Clear(DWORD, const D3DRECT *, DWORD, D3DCOLOR, float, DWORD) override { return D3D_OK; }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX *) override { return D3D_OK; }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX *) override { return D3D_OK; }
    HRESULT SetViewport(const D3DVIEWPORT9 *) override { return D3D_OK; }
    HRESULT GetViewport(D3DVIEWPORT9 *) override { return D3D_OK; }
    HRESULT SetMaterial(const void *) override { return D3D_OK; }
    HRESULT SetLight(DWORD, const void *) override { return D3D_OK; }
    HRESULT LightEnable(DWORD, BOOL) override { return D3D_OK; }
    // State and value are written as decimal numbers, so D3DRS_ZENABLE (7) set to 1 gives
    // "SetRenderState 7 1". A float passed as its bits shows up as those bits: 1.0f is 0x3F800000
    // and is written as 1065353216.
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        calls.push_back(std::string("SetRenderState ") + Number(state) + " " + Number(value));
        return D3D_OK;
    }
    // Does not give back what SetRenderState received; code that saves and restores states through
    // the device gets its own variable's old content.
    HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD *) override { return D3D_OK; }
    HRESULT GetTexture(DWORD, IDirect3DBaseTexture9 **) override { return D3D_OK; }
    // The 1 tells that some texture was bound, not which one: two different textures on the same
    // sampler give equal lines.
    HRESULT SetTexture(DWORD sampler, IDirect3DBaseTexture9 *texture) override
    {
        calls.push_back(std::string("SetTexture ") + Number(sampler) + " " + Number(texture));
        return D3D_OK;
    }
    HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD *) override { return D3D_OK; }
    // The numbers are stage, type and value, in the order of the parameters.
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override
    {
        calls.push_back(std::string("SetTextureStageState ") + Number(stage) + " " + Number(type) + " " +
                        Number(value));
        return D3D_OK;
    }
    HRESULT GetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD *) override { return D3D_OK; }
    // The numbers are sampler, type and value; repeated calls with the same value are each
    // recorded, so redundant state changes are visible.
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override
    {
        calls.push_back(std::string("SetSamplerState ") + Number(sampler) + " " + Number(type) + " " + Number(value));
        return D3D_OK;
    }
    HRESULT SetScissorRect(const RECT *) override { return D3D_OK; }
    HRESULT GetScissorRect(RECT *) override { return D3D_OK; }
    HRESULT SetNPatchMode(float) override { return D3D_OK; }
    // Draws are not recorded, so the list does not show which states were set before which draw.
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return D3D_OK; }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT) override { return D3D_OK; }
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9 *, IDirect3DVertexDeclaration9 **) override
    {
        return D3D_OK;
    }
    // A null declaration is recorded as 0.
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9 *declaration) override
    {
        calls.push_back(std::string("SetVertexDeclaration ") + Number(declaration));
        return D3D_OK;
    }
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9 **) override { return D3D_OK; }
    // Leaves no line, although on a real device it also replaces the vertex declaration.
    HRESULT SetFVF(DWORD) override { return D3D_OK; }
    HRESULT GetFVF(DWORD *) override { return D3D_OK; }
    HRESULT CreateVertexShader(const DWORD *, IDirect3DVertexShader9 **) override { return D3D_OK; }
    // A 0 here means the vertex shader was unbound.
    HRESULT SetVertexShader(IDirect3DVertexShader9 *shader) override
    {
        calls.push_back(std::string("SetVertexShader ") + Number(shader));
        return D3D_OK;
    }
    HRESULT GetVertexShader(IDirect3DVertexShader9 **) override { return D3D_OK; }
    // Only the register range is kept, not the floats: start 4 and count 2 give
    // "SetVertexShaderConstantF 4 2", for registers 4 and 5, whatever the values are.
    HRESULT SetVertexShaderConstantF(UINT start, const float *, UINT vector4fCount) override
    {
        calls.push_back(std::string("SetVertexShaderConstantF ") + Number(start) + " " + Number(vector4fCount));
        return D3D_OK;
    }
    HRESULT GetVertexShaderConstantF(UINT, float *, UINT) override { return D3D_OK; }
    HRESULT SetVertexShaderConstantI(UINT start, const int *, UINT vector4iCount) override
    {
        calls.push_back(std::string("SetVertexShaderConstantI ") + Number(start) + " " + Number(vector4iCount));
        return D3D_OK;
    }
    // The count is in single BOOLs here, not in vectors of four as for the float and integer
    // constants.
    HRESULT SetVertexShaderConstantB(UINT start, const BOOL *, UINT boolCount) override
    {
        calls.push_back(std::string("SetVertexShaderConstantB ") + Number(start) + " " + Number(boolCount));
        return D3D_OK;
    }
    // The order is stream, buffer, offset, stride: a bound buffer with 32-byte vertices from its
    // start on stream 0 gives "SetStreamSource 0 1 0 32".
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9 *buffer, UINT offset, UINT stride) override
    {
        calls.push_back(std::string("SetStreamSource ") + Number(stream) + " " + Number(buffer) + " " + Number(offset) +
                        " " + Number(stride));
        return D3D_OK;
    }
    HRESULT GetStreamSource(UINT, IDirect3DVertexBuffer9 **, UINT *, UINT *) override { return D3D_OK; }
    HRESULT SetIndices(IDirect3DIndexBuffer9 *indices) override
    {
        calls.push_back(std::string("SetIndices ") + Number(indices));
        return D3D_OK;
    }
    HRESULT GetIndices(IDirect3DIndexBuffer9 **) override { return D3D_OK; }
    HRESULT CreatePixelShader(const DWORD *, IDirect3DPixelShader9 **) override { return D3D_OK; }
    // Has its own name in the list, so a pixel shader change cannot be taken for a vertex shader
    // change.
    HRESULT SetPixelShader(IDirect3DPixelShader9 *shader) override
    {
        calls.push_back(std::string("SetPixelShader ") + Number(shader));
        return D3D_OK;
    }
    HRESULT GetPixelShader(IDirect3DPixelShader9 **) override { return D3D_OK; }
    // As with the vertex shader constants, the data is dropped: a test can check which registers
    // were written but not what went into them.
    HRESULT SetPixelShaderConstantF(UINT start, const float *, UINT vector4fCount) override
    {
        calls.push_back(std::string("SetPixelShaderConstantF ") + Number(start) + " " + Number(vector4fCount));
        return D3D_OK;
    }
    HRESULT GetPixelShaderConstantF(UINT, float *, UINT) override { return D3D_OK; }
    HRESULT SetPixelShaderConstantI(UINT start, const int *, UINT vector4iCount) override
    {
        calls.push_back(std::string("SetPixelShaderConstantI ") + Number(start) + " " + Number(vector4iCount));
        return D3D_OK;
    }
    HRESULT SetPixelShaderConstantB(UINT start, const BOOL *, UINT boolCount) override
    {
        calls.push_back(std::string("SetPixelShaderConstantB ") + Number(start) + " " + Number(boolCount));
        return D3D_OK;
    }
    // Reports success but hands out no query object.
    HRESULT CreateQuery(D3DQUERYTYPE, IDirect3DQuery9 **) override { return D3D_OK; }

  private:
    // Pointers become 1 or 0 because their addresses would differ from run to run and could not be
    // compared with fixed text. The branch must be chosen at compile time, since static_cast from
    // a pointer to an integer does not compile. Enums and unsigned values are widened to 64 bits,
    // so 0xFFFFFFFF is written as 4294967295 and not as -1.
    template <class T> static std::string Number(T value)
    {
        if constexpr (std::is_pointer_v<T>)
            return value ? "1" : "0";
        else
            return std::to_string(static_cast<int64_t>(value));
    }
};
