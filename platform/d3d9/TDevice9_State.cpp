/*
 * Holds the device's current Direct3D 9 state: bound objects, pipeline settings and shaders.
 * Setters check their arguments and store the value, and those for targets, viewport, scissor,
 * textures, samplers, shaders and many render states also set bits in the shared dirty mask, which
 * records the groups that changed. Getters read the same members back and add a public reference
 * to an object they return, which the caller must release. Order matters in one place: setting
 * target 0 overwrites viewport and scissor, so an application sets its own afterwards.
 */
#include "platform/d3d9/D3D9Log.h"
#include "platform/d3d9/TBuffer9.h"
#include "platform/d3d9/TDevice9.h"
#include "platform/d3d9/TShader9.h"
#include "platform/d3d9/TSurface9.h"
#include "platform/d3d9/TTexture9.h"
#include "platform/d3d9/TVertexDeclaration9.h"

#include <algorithm>
#include <cstring>

namespace {

// The dirty group a render state feeds; 0 for states stored without effect.
uint32_t GroupOf(D3DRENDERSTATETYPE state)
{
    switch (state)
    {
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ZFUNC:
    case D3DRS_STENCILENABLE:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK:
    case D3DRS_TWOSIDEDSTENCILMODE:
    case D3DRS_CCW_STENCILFAIL:
    case D3DRS_CCW_STENCILZFAIL:
    case D3DRS_CCW_STENCILPASS:
    case D3DRS_CCW_STENCILFUNC:
        return TDevice9::DirtyDepthStencil;
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_BLENDOP:
    case D3DRS_BLENDFACTOR:
    case D3DRS_SEPARATEALPHABLENDENABLE:
    case D3DRS_SRCBLENDALPHA:
    case D3DRS_DESTBLENDALPHA:
    case D3DRS_BLENDOPALPHA:
    case D3DRS_SRGBWRITEENABLE:
        return TDevice9::DirtyBlend;
    case D3DRS_FILLMODE:
    case D3DRS_CULLMODE:
    case D3DRS_POINTSIZE:
    // Both bias states count as rasterizer state, so changing them leaves the depth-stencil group
    // unmarked.
    case D3DRS_DEPTHBIAS:
    case D3DRS_SLOPESCALEDEPTHBIAS:
        return TDevice9::DirtyRasterizer;
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAREF:
    case D3DRS_ALPHAFUNC:
        return TDevice9::DirtyAlphaTest;
    case D3DRS_COLORWRITEENABLE:
    case D3DRS_COLORWRITEENABLE1:
    case D3DRS_COLORWRITEENABLE2:
    case D3DRS_COLORWRITEENABLE3:
        return TDevice9::DirtyColourMask;
    case D3DRS_SCISSORTESTENABLE:
        return TDevice9::DirtyScissor;
    // SetRenderState ORs the result into dirty, where 0 changes nothing, so it needs no special
    // case.
    default:
        return 0;
    }
}

} // namespace

// The tests come before _Rebind, so a refused call leaves the old target, viewport and scissor in
// place. Targets above 0 may be cleared with null; target 0 may not, and SetViewport relies on
// that when it reads the target's size.
HRESULT TDevice9::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    if (index >= MaxTargets)
    {
        D3D9_ERROR("target %u; targets are 0 to %u", index, MaxTargets - 1);
        return D3DERR_INVALIDCALL;
    }
    TSurface9* target = SurfaceOf(surface);
    if (index == 0 && !target)
    {
        D3D9_ERROR("target 0 cannot be empty");
        return D3DERR_INVALIDCALL;
    }
    if (target && !target->IsRenderTarget())
    {
        D3D9_ERROR("the surface was not made as a render target");
        return D3DERR_INVALIDCALL;
    }
    _Rebind(targets[index], target);
    // Setting target 0 resets the viewport and scissor to its size.
    if (index == 0)
    {
        // A 1280 x 720 target gives a viewport at 0, 0 of 1280 x 720 with depth 0 to 1, and a
        // scissor with right 1280 and bottom 720. The casts are needed because RECT holds signed
        // values and braces refuse a narrowing conversion.
        viewport = {0, 0, target->Width(), target->Height(), 0.0f, 1.0f};
        scissor = {0, 0, static_cast<LONG>(target->Width()), static_cast<LONG>(target->Height())};
        dirty |= DirtyViewport | DirtyScissor;
    }
    dirty |= DirtyFramebuffer;
    return D3D_OK;
}

HRESULT TDevice9::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    if (index >= MaxTargets || !surface)
        return D3DERR_INVALIDCALL;
    *surface = targets[index];
    if (!targets[index])
        return D3DERR_NOTFOUND;
    // This reference is the caller's own. If the application had released the surface while it
    // stayed bound, the public count goes from 0 back to 1 and takes the device again.
    targets[index]->AddRef();
    return D3D_OK;
}

// Null is accepted and removes the depth buffer. Unlike target 0, this binding leaves viewport and
// scissor alone.
HRESULT TDevice9::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    TSurface9* target = SurfaceOf(surface);
    if (target && !target->IsDepthStencil())
    {
        D3D9_ERROR("the surface was not made as a depth-stencil buffer");
        return D3DERR_INVALIDCALL;
    }
    _Rebind(depthStencil, target);
    dirty |= DirtyFramebuffer;
    return D3D_OK;
}

HRESULT TDevice9::GetDepthStencilSurface(IDirect3DSurface9** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = depthStencil;
    if (!depthStencil)
        return D3DERR_NOTFOUND;
    depthStencil->AddRef();
    return D3D_OK;
}

HRESULT TDevice9::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    transforms[state] = *matrix;
    return D3D_OK;
}

HRESULT TDevice9::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    // find leaves the map unchanged, where operator[] would insert an entry for a state that was
    // only read. A state never set reads as the identity.
    const auto found = transforms.find(state);
    if (found != transforms.end())
        *matrix = found->second;
    else
    {
        *matrix = {};
        for (int i = 0; i < 4; ++i)
            matrix->m[i][i] = 1.0f;
    }
    return D3D_OK;
}

HRESULT TDevice9::SetViewport(const D3DVIEWPORT9* value)
{
    if (!value)
        return D3DERR_INVALIDCALL;
    const TSurface9* target = targets[0];
    // The rectangle must fit target 0. On an 800 x 600 target, X 400 with Width 400 passes, while
    // X 401 fails because 801 exceeds 800.
    if (value->Width == 0 || value->Height == 0 || value->X + value->Width > target->Width() ||
        value->Y + value->Height > target->Height() || value->MinZ < 0.0f || value->MaxZ > 1.0f)
    {
        D3D9_ERROR("the viewport lies outside target 0 or depth 0 to 1");
        return D3DERR_INVALIDCALL;
    }
    viewport = *value;
    dirty |= DirtyViewport;
    return D3D_OK;
}

HRESULT TDevice9::GetViewport(D3DVIEWPORT9* value)
{
    if (!value)
        return D3DERR_INVALIDCALL;
    *value = viewport;
    return D3D_OK;
}

// Only the pointer is tested; the material itself is not kept.
HRESULT TDevice9::SetMaterial(const void* material)
{
    return material ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT TDevice9::SetLight(DWORD, const void* light)
{
    return light ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT TDevice9::LightEnable(DWORD, BOOL)
{
    return D3D_OK;
}

HRESULT TDevice9::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (state >= 256)
        return D3DERR_INVALIDCALL;
    // Setting a state to the value it already has marks no group.
    if (renderStates[state] != value)
    {
        renderStates[state] = value;
        dirty |= GroupOf(state);
    }
    return D3D_OK;
}

HRESULT TDevice9::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (state >= 256 || !value)
        return D3DERR_INVALIDCALL;
    *value = renderStates[state];
    return D3D_OK;
}

HRESULT TDevice9::SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture)
{
    // The API numbers samplers in two ranges, pixel samplers from 0 and vertex samplers from 257.
    // SamplerSlot folds them into one array index, negative for a number outside both.
    const int slot = SamplerSlot(sampler);
    if (slot < 0)
    {
        D3D9_ERROR("sampler %u; samplers are 0 to 15 and 257 to 260", sampler);
        return D3DERR_INVALIDCALL;
    }
    TBaseTexture9* base = texture ? TextureOf(texture) : nullptr;
    if (texture && !base)
        return D3DERR_INVALIDCALL;
    if (base && (base->Store().Desc().pool == D3DPOOL_SYSTEMMEM || base->Store().Desc().pool == D3DPOOL_SCRATCH))
    {
        D3D9_ERROR("system-memory textures cannot be sampled");
        return D3DERR_INVALIDCALL;
    }
    // Slots hold TChild9 pointers, so flat, cube and volume textures share one array. Null empties
    // the slot.
    _Rebind(textures[slot], base ? &base->Child() : static_cast<TChild9*>(nullptr));
    dirty |= DirtyTextures;
    return D3D_OK;
}

// The slot's TChild9 and the interface are separate bases of the same object, so the dynamic_cast
// below crosses from one to the other. An empty slot gives null with D3D_OK, where GetRenderTarget
// reports D3DERR_NOTFOUND.
HRESULT TDevice9::GetTexture(DWORD sampler, IDirect3DBaseTexture9** texture)
{
    const int slot = SamplerSlot(sampler);
    if (slot < 0 || !texture)
        return D3DERR_INVALIDCALL;
    *texture = textures[slot] ? dynamic_cast<IDirect3DBaseTexture9*>(textures[slot]) : nullptr;
    if (*texture)
        (*texture)->AddRef();
    return D3D_OK;
}

HRESULT TDevice9::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (stage >= 8 || type >= 33 || !value)
        return D3DERR_INVALIDCALL;
    *value = stageStates[stage][type];
    return D3D_OK;
}

HRESULT TDevice9::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= 8 || type >= 33)
        return D3DERR_INVALIDCALL;
    // Kept for GetTextureStageState; unlike a sampler state, a change marks no group.
    stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT TDevice9::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    const int slot = SamplerSlot(sampler);
    if (slot < 0 || type < D3DSAMP_ADDRESSU || type > D3DSAMP_DMAPOFFSET || !value)
        return D3DERR_INVALIDCALL;
    *value = samplerStates[slot][type];
    return D3D_OK;
}

HRESULT TDevice9::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    const int slot = SamplerSlot(sampler);
    // Types run from D3DSAMP_ADDRESSU, which is 1, to D3DSAMP_DMAPOFFSET, which is 13, so type 0
    // is refused too.
    if (slot < 0 || type < D3DSAMP_ADDRESSU || type > D3DSAMP_DMAPOFFSET)
    {
        D3D9_ERROR("sampler %u state %u does not exist", sampler, static_cast<unsigned>(type));
        return D3DERR_INVALIDCALL;
    }
    if (samplerStates[slot][type] != value)
    {
        samplerStates[slot][type] = value;
        // Sampler states share a group with the texture bindings, so a change to either marks
        // both.
        dirty |= DirtyTextures;
    }
    return D3D_OK;
}

HRESULT TDevice9::SetScissorRect(const RECT* rect)
{
    if (!rect)
        return D3DERR_INVALIDCALL;
    // Stored as given, without the test against target 0 that SetViewport makes.
    scissor = *rect;
    dirty |= DirtyScissor;
    return D3D_OK;
}

HRESULT TDevice9::GetScissorRect(RECT* rect)
{
    if (!rect)
        return D3DERR_INVALIDCALL;
    *rect = scissor;
    return D3D_OK;
}

HRESULT TDevice9::SetNPatchMode(float)
{
    return D3D_OK;
}

HRESULT TDevice9::SetVertexDeclaration(IDirect3DVertexDeclaration9* value)
{
    // Null unbinds the declaration. No group is marked, and the same holds for streams and
    // indices.
    _Rebind(declaration, static_cast<TVertexDeclaration9*>(value));
    return D3D_OK;
}

HRESULT TDevice9::GetVertexDeclaration(IDirect3DVertexDeclaration9** value)
{
    if (!value)
        return D3DERR_INVALIDCALL;
    *value = declaration;
    if (declaration)
        declaration->AddRef();
    return D3D_OK;
}

HRESULT TDevice9::SetFVF(DWORD value)
{
    // Fixed-function vertex formats are kept; programs read declarations.
    fvf = value;
    return D3D_OK;
}

HRESULT TDevice9::GetFVF(DWORD* value)
{
    if (!value)
        return D3DERR_INVALIDCALL;
    *value = fvf;
    return D3D_OK;
}

HRESULT TDevice9::SetVertexShader(IDirect3DVertexShader9* shader)
{
    TShader9* value = shader ? static_cast<TVertexShader9*>(shader) : nullptr;
    // Compared before _Rebind replaces the member; afterwards the two would be equal and the
    // change would go unnoticed.
    if (value != vertexShader)
        dirty |= DirtyProgram;
    _Rebind(vertexShader, value);
    return D3D_OK;
}

// The member is a TShader9 and has to be cast to the concrete class to reach the interface. The
// cast holds because SetVertexShader stores TVertexShader9 objects only.
HRESULT TDevice9::GetVertexShader(IDirect3DVertexShader9** shader)
{
    if (!shader)
        return D3DERR_INVALIDCALL;
    *shader = vertexShader ? static_cast<TVertexShader9*>(vertexShader) : nullptr;
    if (*shader)
        (*shader)->AddRef();
    return D3D_OK;
}

HRESULT TDevice9::SetPixelShader(IDirect3DPixelShader9* shader)
{
    TShader9* value = shader ? static_cast<TPixelShader9*>(shader) : nullptr;
    // Vertex and pixel shaders share one group, so replacing either marks the program as a whole.
    if (value != pixelShader)
        dirty |= DirtyProgram;
    _Rebind(pixelShader, value);
    return D3D_OK;
}

HRESULT TDevice9::GetPixelShader(IDirect3DPixelShader9** shader)
{
    if (!shader)
        return D3DERR_INVALIDCALL;
    *shader = pixelShader ? static_cast<TPixelShader9*>(pixelShader) : nullptr;
    if (*shader)
        (*shader)->AddRef();
    return D3D_OK;
}

HRESULT TDevice9::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    if (stream >= MaxStreams || offset % 4)
    {
        D3D9_ERROR("stream %u offset %u; streams are 0 to 15, offsets multiples of 4", stream, offset);
        return D3DERR_INVALIDCALL;
    }
    // A null buffer empties the stream, yet offset and stride are still stored and GetStreamSource
    // returns them.
    _Rebind(streams[stream].buffer, static_cast<TVertexBuffer9*>(buffer));
    streams[stream].offset = offset;
    streams[stream].stride = stride;
    return D3D_OK;
}

HRESULT TDevice9::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride)
{
    if (stream >= MaxStreams || !buffer || !offset || !stride)
        return D3DERR_INVALIDCALL;
    *buffer = streams[stream].buffer;
    if (*buffer)
        (*buffer)->AddRef();
    *offset = streams[stream].offset;
    *stride = streams[stream].stride;
    return D3D_OK;
}

HRESULT TDevice9::SetIndices(IDirect3DIndexBuffer9* value)
{
    _Rebind(indices, static_cast<TIndexBuffer9*>(value));
    return D3D_OK;
}

HRESULT TDevice9::GetIndices(IDirect3DIndexBuffer9** value)
{
    if (!value)
        return D3DERR_INVALIDCALL;
    *value = indices;
    // Having no index buffer is not an error: the caller gets null with D3D_OK.
    if (indices)
        indices->AddRef();
    return D3D_OK;
}
