#pragma once
// The Direct3D state every unit of the back end shares: the Direct3D object
// and whether its Ex interfaces are in use, the device and its holder, the
// settings of the last device that worked, the creation bookkeeping and the
// device memory record. One instance, on the main thread.

#include "directx/render/device/TDxDeviceSettings.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "platform/d3d9/D3D9.h"

class TDxDeviceInt;

struct TDxState
{
    // IDirect3D9Ex when ex is set.
    IDirect3D9* direct3D = nullptr;
    // The Ex interfaces are used: a recent enough system whose Direct3D has
    // the Ex entry. Every unit branches on it.
    int ex = 0;
    D3D9CreateExEntry createEx = nullptr;
    // Pool of static textures and buffers: managed, or default under Ex.
    D3DPOOL resourcePool = D3DPOOL_MANAGED;
    // IDirect3DDevice9Ex when ex is set.
    IDirect3DDevice9* device = nullptr;
    TDxDeviceInt* holder = nullptr;
    TDxDeviceSettings previousSettings{};
    int previousValid = 0;
    // A re-creation runs: the reset path leaves its lost and changed
    // broadcasts to the caller.
    int changeInProgress = 0;
    // Consecutive failed creations.
    int failureCount = 0;
    // The previous settings are being restored after a failure.
    int restoring = 0;
    // What the window frame adds to the client area.
    int frameWidth = 0;
    int frameHeight = 0;
    TDeviceMemory memory{};

    IDirect3D9Ex* Direct3DEx() const { return static_cast<IDirect3D9Ex*>(direct3D); }
    IDirect3DDevice9Ex* DeviceEx() const { return static_cast<IDirect3DDevice9Ex*>(device); }
};

extern TDxState g_Dx;

// Reads the system's version and whether the Ex entry exists, sets the
// resource pool and logs the interfaces chosen. Run in the program's first
// static stage; tests run it again after changing what it reads.
int InitializeDirectX();
// Ties the back end's self-registering units into the program.
int __LinkAnchorDirectX();
// One per registering unit.
int __DxCameraManagerLinkAnchor();
int __DxViewportManagerLinkAnchor();
int __DxCanvasManagerLinkAnchor();
int __DxDeviceCommandsLinkAnchor();
int __DxBufferProfileLinkAnchor();
