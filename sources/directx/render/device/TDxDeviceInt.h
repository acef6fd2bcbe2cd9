#pragma once
// TDxDeviceInt: the one door through which the device manager creates and
// releases the device and asks its cooperative level. Stateless; one
// instance for the program's life.

#include "platform/d3d9/D3D9.h"

class TDxDeviceInt
{
public:
    // CreateDeviceEx under the Ex interfaces (with the display mode, null for
    // a window), else CreateDevice.
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* fullScreenMode,
                         IDirect3DDevice9** device);
    HRESULT TestCooperativeLevel(IDirect3DDevice9* device);
    // Releases the device; the references left (reported as unreleased
    // resources), 0 for a null device.
    static int ReleaseDevice(IDirect3DDevice9* device);
};
