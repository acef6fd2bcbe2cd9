/*
 * Creates the Direct3D device through the plain or the Ex entry as g_Dx.ex says, and releases it
 * with a report of the references still held. g_Dx.direct3D must exist before a creation, and must
 * be an Ex object when g_Dx.ex is set.
 */
#include "directx/render/device/TDxDeviceInt.h"

#include "core/system/TSystemLog.h"
#include "directx/render/device/DxState.h"

HRESULT TDxDeviceInt::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                   D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* fullScreenMode,
                                   IDirect3DDevice9** device)
{
    if (g_Dx.ex)
    {
        IDirect3DDevice9Ex* made = nullptr;
        // The Ex call needs an Ex-typed pointer, hence the local; if it fails without writing one,
        // the caller receives null.
        const HRESULT result = g_Dx.Direct3DEx()->CreateDeviceEx(adapter, type, focusWindow, behaviorFlags,
                                                                 parameters, fullScreenMode, &made);
        *device = made;
        return result;
    }
    return g_Dx.direct3D->CreateDevice(adapter, type, focusWindow, behaviorFlags, parameters, device);
}

HRESULT TDxDeviceInt::TestCooperativeLevel(IDirect3DDevice9* device)
{
    return device->TestCooperativeLevel();
}

int TDxDeviceInt::ReleaseDevice(IDirect3DDevice9* device)
{
    if (!device)
        return 0;
    const int left = static_cast<int>(device->Release());
    if (left > 0)
        LOG_ERROR("TDxDeviceInt::ReleaseDevice(): error: ", "%d resources unreleased", left);
    return left;
}
