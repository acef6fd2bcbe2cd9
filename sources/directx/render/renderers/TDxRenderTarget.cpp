/*
 * Creates, binds and frees the surfaces that are drawn into, for colour and for depth. A target
 * either wraps a surface made elsewhere, which the load and unload steps leave alone, or makes its
 * own in OnResourceLoad and gives it up in OnResourceUnload. Activation requests each target
 * first, so that its surface can exist, and then binds them through the state filter, with the
 * depth surface last.
 */
#include "directx/render/renderers/TDxRenderTarget.h"

#include "core/system/TSystemLog.h"
#include "directx/render/materials/DxFormats.h"
#include "directx/render/device/DxState.h"
#include "directx/render/materials/TDxEffectStateFilter.h"
#include "directx/render/renderers/TDxRenderTargetManager.h"

#include <algorithm>

// Takes the pointer without adding a reference, so the owner has to keep the surface alive until
// ForgetSurface. The embedded texture is marked as loaded too, but no pTexture is set here.
void TDxRenderTarget::WrapSurface(TName newName, int newWidth, int newHeight, int32_t newEngineFormat,
                                  IDirect3DSurface9* newSurface)
{
    name = newName;
    width = newWidth;
    height = newHeight;
    engineFormat = newEngineFormat;
    depthFlag = IsDepthFormat(newEngineFormat) ? 1 : 0;
    surface = newSurface;
    wrapped = true;
    state = StateLoaded;
    texture.name = newName;
    texture.state = StateLoaded;
}

void TDxRenderTarget::ForgetSurface()
{
    surface = nullptr;
    state = StateUnloaded;
    texture.state = StateUnloaded;
}

uint32_t TDxRenderTarget::_ByteSize()
{
    // Multiplies in bits before dividing, so that product has to fit 32 bits: 1024 by 768 at 32
    // bits gives 3145728 bytes.
    return static_cast<uint32_t>(width) * static_cast<uint32_t>(height) *
           static_cast<uint32_t>(GetFormatBitDepth(GetFormat(engineFormat))) / 8;
}

int TDxRenderTarget::OnResourceLoad()
{
    IDirect3DDevice9* device = g_Dx.device;
    if (wrapped || !device)
    {
        SetLoaded(wrapped ? TResource::Loaded : TResource::NotLoaded, TResource::KeepPages);
        return 0;
    }
    const D3DFORMAT format = GetFormat(engineFormat);
    // Moves managed resources out of video memory first, since the targets below live in the
    // default pool and need room there.
    device->EvictManagedResources();
    if (depthFlag)
    {
        g_Dx.memory.depthTargets += _ByteSize();
        device->EvictManagedResources();
        if (FAILED(device->CreateDepthStencilSurface(width, height, format, D3DMULTISAMPLE_NONE, 0, FALSE, &surface,
                                                     nullptr)))
            surface = nullptr;
        SetLoaded(surface ? TResource::Loaded : TResource::NotLoaded, TResource::KeepPages);
        return 0;
    }
    g_Dx.memory.dynamicTexturesAndColorTargets += _ByteSize();
    device->EvictManagedResources();
    // Direct3D 9 accepts only 0 or 1 levels together with automatic mipmaps, so the level count
    // stays 1 in both cases.
    const DWORD usage = D3DUSAGE_RENDERTARGET | ((flags & FlagAutoMipmaps) ? D3DUSAGE_AUTOGENMIPMAP : 0);
    IDirect3DTexture9* created = nullptr;
    if (SUCCEEDED(device->CreateTexture(width, height, 1, usage, format, D3DPOOL_DEFAULT, &created, nullptr)) &&
        created)
        created->GetSurfaceLevel(0, &surface);
    texture.pTexture = created;
    texture.kind = KindSystem;
    texture.state = created ? StateLoaded : StateUnloaded;
    SetLoaded(created ? TResource::Loaded : TResource::NotLoaded, TResource::KeepPages);
    return 0;
}

int TDxRenderTarget::OnResourceUnload()
{
    if (wrapped)
        return 0;
    uint32_t& counter = depthFlag ? g_Dx.memory.depthTargets : g_Dx.memory.dynamicTexturesAndColorTargets;
    // Takes off no more than the counter holds, so the unsigned value cannot wrap around.
    counter -= std::min(counter, _ByteSize());
    if (TDxRenderTargetManager* manager = TDxRenderTargetManager::Instance())
        manager->ForgetBinding(this);
    // The device keeps its own reference to the bound depth surface, so it has to be unbound or
    // the memory would outlive the Release below. The query adds a reference as well, which
    // bound->Release() gives back.
    if (depthFlag && surface && g_Dx.device)
    {
        IDirect3DSurface9* bound = nullptr;
        if (SUCCEEDED(g_Dx.device->GetDepthStencilSurface(&bound)) && bound)
        {
            if (bound == surface)
                g_Dx.device->SetDepthStencilSurface(nullptr);
            bound->Release();
        }
    }
    if (surface)
    {
        surface->Release();
        surface = nullptr;
    }
    if (texture.pTexture)
    {
        texture.pTexture->Release();
        texture.pTexture = nullptr;
    }
    texture.state = StateUnloaded;
    return 0;
}

// Default pool resources have to be gone before a Direct3D 9 device can be reset. Wrapped surfaces
// are left to ForgetSurface.
void TDxRenderTarget::OnDeviceLost()
{
    if (!wrapped && state != StateUnloaded)
        Release();
}

// The texture is a member of this target, so the pointer is good only while the target exists. A
// depth target gets no pTexture from loading.
TTexture* TDxRenderTarget::GetTexture()
{
    Request();
    return &texture;
}

void TDxRenderTarget::ReleaseReference()
{
    if (referenceCount <= 0)
        return;
    // Nothing may touch this object after DeleteRenderTarget. Calls made when the count is already
    // 0 return above, so the target is not handed over twice.
    if (--referenceCount == 0)
        if (TDxRenderTargetManager* manager = TDxRenderTargetManager::Instance())
            manager->DeleteRenderTarget(this);
}

namespace {

IDirect3DSurface9* SurfaceOf(TRenderTarget* target)
{
    if (!target)
        return nullptr;
    target->Request();
    // The cast is unchecked, so each target passed in has to be a TDxRenderTarget.
    return static_cast<TDxRenderTarget*>(target)->GetSurface();
}

} // namespace

int TDxRenderTarget::ActivateMultiple(TRenderTarget* second, TRenderTarget* third, TRenderTarget* fourth,
                                      TRenderTarget* depthStencil)
{
    IDirect3DDevice9* device = g_Dx.device;
    if (!device)
        return 1;
    TRenderTarget* targets[MaxOutputs] = {this, second, third, fourth};
    IDirect3DSurface9* outputs[MaxOutputs] = {};
    // All colour surfaces are fetched before anything is bound, so a failure returns 1 with the
    // device's outputs unchanged.
    for (int output = 0; output < MaxOutputs; ++output)
    {
        outputs[output] = SurfaceOf(targets[output]);
        // A colour target without its texture would unbind the output.
        if (targets[output] && !outputs[output])
        {
            LOG_ERROR("TDxRenderTarget::ActivateMultiple(): error: ", "'%s': render target has no surface",
                      targets[output]->name.asChar());
            return 1;
        }
    }
    IDirect3DSurface9* depthSurface = SurfaceOf(depthStencil);
    if (TDxRenderTargetManager* manager = TDxRenderTargetManager::Instance())
        manager->RememberBinding(targets, depthStencil);
    // Outputs without a target are unbound before output 0 changes, so no
    // two outputs ever differ in size. The filter drops what is bound already.
    TDxEffectStateFilter* filter = DxEffectStateFilter();
    for (DWORD output = 1; output < MaxOutputs; ++output)
    {
        if (!outputs[output])
            filter->SetRenderTarget(output, nullptr);
    }
    // Output 0 cannot be null in Direct3D 9, which the loop above ensures. Setting a new target
    // there also resets the viewport to its full size, so a smaller viewport has to be set
    // afterwards.
    filter->SetRenderTarget(0, outputs[0]);
    for (DWORD output = 1; output < MaxOutputs; ++output)
    {
        if (outputs[output])
            filter->SetRenderTarget(output, outputs[output]);
    }
    device->SetDepthStencilSurface(depthSurface);
    return 0;
}

int TDxRenderTarget::Activate(TRenderTarget* depthStencil)
{
    // Passing null for outputs 1 to 3 unbinds what an earlier ActivateMultiple left there.
    return ActivateMultiple(nullptr, nullptr, nullptr, depthStencil);
}
