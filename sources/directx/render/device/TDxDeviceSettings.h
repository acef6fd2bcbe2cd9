#pragma once
// The settings of one device: what creation and reset are given.

#include "platform/d3d9/D3D9.h"

struct TDxDeviceSettings
{
    UINT adapter;
    D3DDEVTYPE deviceType;
    // Not set by the engine; shown by device_info.
    D3DFORMAT format;
    DWORD behaviorFlags;
    D3DPRESENT_PARAMETERS present;
    // The adapter's monitor, written after every creation and reset.
    HMONITOR monitor;
    // Used only under the Ex interfaces in full screen.
    D3DDISPLAYMODEEX displayMode;
};

// Hardware vertex processing, pure device, the FPU state preserved.
constexpr DWORD DxBehaviorFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE | D3DCREATE_FPU_PRESERVE;
static_assert(DxBehaviorFlags == 0x52);
