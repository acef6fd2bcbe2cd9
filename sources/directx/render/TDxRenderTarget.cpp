/*
 * Presents Direct3D surfaces as render targets and binds them to the device. WrapSurface and
 * ForgetSurface set and clear the pointer and loaded state without AddRef or Release, so the owner
 * must keep a wrapped surface alive. Activate is ActivateMultiple with only the first output in
 * use.
 */
#include "directx/render/TDxRenderTarget.h"

#include "directx/render/DxFormats.h"
#include "directx/render/DxState.h"

void TDxRenderTarget::WrapSurface(TName newName, int newWidth, int newHeight, int32_t newEngineFormat,
                                  IDirect3DSurface9* newSurface)
{
    name = newName;
    width = newWidth;
    height = newHeight;
    engineFormat = newEngineFormat;
    depthFlag = IsDepthFormat(newEngineFormat) ? 1 : 0;
    surface = newSurface;
    state = StateLoaded;
}

void TDxRenderTarget::ForgetSurface()
{
    surface = nullptr;
    state = StateUnloaded;
}

namespace {

IDirect3DSurface9* SurfaceOf(TRenderTarget* target)
{
    if (!target)
        return nullptr;
    // Request runs before the surface is read, so a surface it sets is the one returned. The cast
    // below is unchecked: each target must be a TDxRenderTarget.
    target->Request();
    return static_cast<TDxRenderTarget*>(target)->GetSurface();
}

} // namespace

int TDxRenderTarget::ActivateMultiple(TRenderTarget* second, TRenderTarget* third, TRenderTarget* fourth,
                                      TRenderTarget* depthStencil)
{
    IDirect3DDevice9* device = g_Dx.device;
    if (!device)
        return 1;
    IDirect3DSurface9* outputs[MaxOutputs] = {SurfaceOf(this), SurfaceOf(second), SurfaceOf(third),
                                              SurfaceOf(fourth)};
    // Outputs without a target are unbound before output 0 changes, so no
    // two outputs ever differ in size.
    for (DWORD output = 1; output < MaxOutputs; ++output)
    {
        // With only second and fourth given, output 2 is unbound first, then 0, 1 and 3 are set.
        if (!outputs[output])
            device->SetRenderTarget(output, nullptr);
    }
    device->SetRenderTarget(0, outputs[0]);
    for (DWORD output = 1; output < MaxOutputs; ++output)
    {
        if (outputs[output])
            device->SetRenderTarget(output, outputs[output]);
    }
    // A null depthStencil unbinds the depth buffer.
    device->SetDepthStencilSurface(SurfaceOf(depthStencil));
    return 0;
}

int TDxRenderTarget::Activate(TRenderTarget* depthStencil)
{
    return ActivateMultiple(nullptr, nullptr, nullptr, depthStencil);
}
