/*
 * Answers the Direct3D 9 entry points and the adapter queries from SDL displays and OpenGL probes,
 * and creates devices. The entry points check the SDK version, then Create starts the window
 * system and the destructor stops it, so each object pairs one start with one stop. Adapter
 * numbers are SDL display indices, checked against the current display count before TAdapter9 is
 * asked. The format checks create no device: they test the adapter first, then the device type and
 * GL context, then the formats. Both ways of creating a device meet in _CreateDevice, which
 * validates the call before TDevice9 takes over.
 */
#include "platform/d3d9/TDirect3D9.h"

#include "platform/d3d9/D3D9Control.h"
#include "platform/d3d9/D3D9Log.h"
#include "platform/d3d9/TAdapter9.h"
#include "platform/d3d9/TDevice9.h"
#include "platform/d3d9/TFormat9.h"
#include "platform/window/WindowSystem.h"

#include <SDL.h>

#include <cstring>

namespace {

// Masking the top bit lets both kinds of caller through: 0x80000020 & 0x7FFFFFFF is 0x20, the same
// number a caller without the bit passes.
bool IsOurSdk(UINT version)
{
    // The debug-information bit (0x80000000) may be set.
    return (version & 0x7FFFFFFFu) == D3D_SDK_VERSION;
}

} // namespace

// Null stands for both a wrong SDK version and a window system that did not start; only the log
// tells them apart.
IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    if (!IsOurSdk(sdkVersion))
    {
        D3D9_ERROR("SDK version %u is not %d", sdkVersion & 0x7FFFFFFFu, D3D_SDK_VERSION);
        return nullptr;
    }
    return TDirect3D9::Create(false);
}

// The result is cleared before the version test, so a caller that ignores the HRESULT finds null
// and not a stale pointer. A null result pointer is the caller's error, while a wrong version or a
// failed start is D3DERR_NOTAVAILABLE.
HRESULT Direct3DCreate9Ex(UINT sdkVersion, IDirect3D9Ex** direct3D)
{
    if (!direct3D)
        return D3DERR_INVALIDCALL;
    *direct3D = nullptr;
    if (!IsOurSdk(sdkVersion))
    {
        D3D9_ERROR("SDK version %u is not %d", sdkVersion & 0x7FFFFFFFu, D3D_SDK_VERSION);
        return D3DERR_NOTAVAILABLE;
    }
    *direct3D = TDirect3D9::Create(true);
    return *direct3D ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// Callers must test the pointer before calling through it, because D3D9Control can hide the Ex
// entry.
D3D9CreateExEntry Direct3DCreate9ExEntry()
{
    return D3D9Control::ExEntryHidden() ? nullptr : &Direct3DCreate9Ex;
}

// The window system is started before the object exists, since the destructor stops it
// unconditionally. On a failed start no object is made, so no stop runs without its start.
TDirect3D9* TDirect3D9::Create(bool ex)
{
    if (!__WindowSystemStart())
    {
        D3D9Log::Write(D3D9Log::Error, ex ? "Direct3DCreate9Ex" : "Direct3DCreate9",
                       "the video system did not start: %s", SDL_GetError());
        return nullptr;
    }
    return new TDirect3D9(ex);
}

TDirect3D9::~TDirect3D9()
{
    __WindowSystemStop();
}

// The class implements the Ex interface in either case, but an object made without ex must not
// admit to it. CreateDeviceEx applies the same rule.
HRESULT TDirect3D9::QueryInterface(REFIID riid, void** object)
{
    if (ex)
        return _Answer(riid, object, {IID_IDirect3DUnknown9, IID_IDirect3D9, IID_IDirect3D9Ex});
    return _Answer(riid, object, {IID_IDirect3DUnknown9, IID_IDirect3D9});
}

UINT TDirect3D9::GetAdapterCount()
{
    // SDL reports failure as a negative number. Cast directly, -1 would become 4294967295 and
    // nearly every adapter number would pass the range checks built on this count.
    const int displays = SDL_GetNumVideoDisplays();
    return displays > 0 ? static_cast<UINT>(displays) : 0;
}

// The count is read anew on each call, so a number that was valid earlier can yield null once a
// display is gone. The probe belongs to TAdapter9; callers must not delete it.
const TAdapter9* TDirect3D9::Adapter(UINT adapter)
{
    if (adapter >= GetAdapterCount())
        return nullptr;
    return &TAdapter9::Get(static_cast<int>(adapter));
}

// A8R8G8B8 is absent because a display mode carries no alpha. It can still be a back-buffer
// format, which CheckDeviceType decides from the probe instead.
bool TDirect3D9::IsDisplayFormat(D3DFORMAT format)
{
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 ||
           format == D3DFMT_A2R10G10B10;
}

HRESULT TDirect3D9::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier)
{
    const TAdapter9* probe = Adapter(adapter);
    if (!probe || !identifier)
    {
        D3D9_ERROR("adapter %u does not exist", adapter);
        return D3DERR_INVALIDCALL;
    }
    *identifier = probe->Identifier();
    return D3D_OK;
}

// An adapter out of range has no modes, so a caller looping up to this count simply does nothing.
UINT TDirect3D9::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    if (adapter >= GetAdapterCount())
        return 0;
    return static_cast<UINT>(TAdapter9::Modes(static_cast<int>(adapter), format).size());
}

HRESULT TDirect3D9::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode)
{
    if (adapter >= GetAdapterCount() || !displayMode)
        return D3DERR_INVALIDCALL;
    // The list is fetched again for each call, so an index is good only for the same adapter and
    // format and while the display's modes stay the same. With 5 modes, indices 0 to 4 succeed and
    // 5 ends the enumeration with D3DERR_INVALIDCALL.
    const std::vector<D3DDISPLAYMODE> modes = TAdapter9::Modes(static_cast<int>(adapter), format);
    if (mode >= modes.size())
        return D3DERR_INVALIDCALL;
    *displayMode = modes[mode];
    return D3D_OK;
}

HRESULT TDirect3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode)
{
    // The order matters: DesktopMode writes through displayMode, so the range and null tests must
    // come first.
    if (adapter >= GetAdapterCount() || !displayMode ||
        !TAdapter9::DesktopMode(static_cast<int>(adapter), *displayMode))
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

UINT TDirect3D9::GetAdapterModeCountEx(UINT adapter, const D3DDISPLAYMODEFILTER* filter)
{
    // Size tells which layout the caller was built with; a filter of another size is refused
    // before its Format is read.
    if (!filter || filter->Size != sizeof(D3DDISPLAYMODEFILTER))
        return 0;
    return GetAdapterModeCount(adapter, filter->Format);
}

HRESULT TDirect3D9::EnumAdapterModesEx(UINT adapter, const D3DDISPLAYMODEFILTER* filter, UINT mode,
                                       D3DDISPLAYMODEEX* displayMode)
{
    if (!filter || filter->Size != sizeof(D3DDISPLAYMODEFILTER) || !displayMode)
        return D3DERR_INVALIDCALL;
    // The plain call fills a temporary, so the caller's structure stays untouched when the adapter
    // or mode index is refused.
    D3DDISPLAYMODE plain;
    const HRESULT hr = EnumAdapterModes(adapter, filter->Format, mode, &plain);
    if (FAILED(hr))
        return hr;
    *displayMode = {sizeof(D3DDISPLAYMODEEX), plain.Width, plain.Height, plain.RefreshRate, plain.Format,
                    D3DSCANLINEORDERING_PROGRESSIVE};
    return D3D_OK;
}

HRESULT TDirect3D9::GetAdapterDisplayModeEx(UINT adapter, D3DDISPLAYMODEEX* displayMode, D3DDISPLAYROTATION* rotation)
{
    D3DDISPLAYMODE plain;
    if (!displayMode || FAILED(GetAdapterDisplayMode(adapter, &plain)))
        return D3DERR_INVALIDCALL;
    *displayMode = {sizeof(D3DDISPLAYMODEEX), plain.Width, plain.Height, plain.RefreshRate, plain.Format,
                    D3DSCANLINEORDERING_PROGRESSIVE};
    // The rotation is optional; callers that want only the mode pass null.
    if (rotation)
        *rotation = D3DDISPLAYROTATION_IDENTITY;
    return D3D_OK;
}

HRESULT TDirect3D9::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                    D3DFORMAT backBufferFormat, BOOL windowed)
{
    const TAdapter9* probe = Adapter(adapter);
    if (!probe)
        return D3DERR_INVALIDCALL;
    // Only the hardware type on an adapter with a GL context can go on; the software and reference
    // types are reported as unavailable, not as bad calls.
    if (type != D3DDEVTYPE_HAL || !probe->HasGL())
        return D3DERR_NOTAVAILABLE;
    if (!IsDisplayFormat(adapterFormat))
        return D3DERR_NOTAVAILABLE;
    // D3DFMT_UNKNOWN asks for the desktop's own format, which has a meaning only in a window; full
    // screen must name its format.
    if (backBufferFormat == D3DFMT_UNKNOWN)
        return windowed ? D3D_OK : D3DERR_INVALIDCALL;
    return probe->Support(backBufferFormat).renderTarget ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// The format has to pass every test that its usage bits call for. Buffers are settled first, since
// their formats need no row in TFormat9; for the rest, ok starts from the resource type and later
// tests can only turn it off.
HRESULT TDirect3D9::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    const TAdapter9* probe = Adapter(adapter);
    if (!probe)
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || !probe->HasGL() || !IsDisplayFormat(adapterFormat))
        return D3DERR_NOTAVAILABLE;
    // This contradiction is a bad call whatever the format, so it is refused before the resource
    // type is looked at.
    if ((usage & D3DUSAGE_DYNAMIC) && (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)))
        return D3DERR_INVALIDCALL;
    // Buffers hold vertices or indices, and are never targets.
    const DWORD bufferUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING |
                              D3DUSAGE_DONOTCLIP | D3DUSAGE_POINTS;
    // Any usage bit outside bufferUsage refuses the buffer: D3DUSAGE_RENDERTARGET survives the
    // mask ~bufferUsage and makes the result nonzero.
    if (resourceType == D3DRTYPE_VERTEXBUFFER)
        return checkFormat == D3DFMT_VERTEXDATA && !(usage & ~bufferUsage) ? D3D_OK : D3DERR_NOTAVAILABLE;
    if (resourceType == D3DRTYPE_INDEXBUFFER)
        return (checkFormat == D3DFMT_INDEX16 || checkFormat == D3DFMT_INDEX32) && !(usage & ~bufferUsage)
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;

    const TFormat9* row = TFormat9::Find(checkFormat);
    if (!row)
        return D3DERR_NOTAVAILABLE;
    const TAdapter9::TSupport support = probe->Support(checkFormat);
    bool ok = false;
    switch (resourceType)
    {
    case D3DRTYPE_SURFACE:
    case D3DRTYPE_TEXTURE:
        ok = support.texture;
        break;
    case D3DRTYPE_CUBETEXTURE:
        ok = support.cube;
        break;
    case D3DRTYPE_VOLUME:
    case D3DRTYPE_VOLUMETEXTURE:
        // Volumes can be sampled but not drawn to, so a target usage refuses them even when the
        // format itself could be a target.
        ok = support.volume && !(usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL));
        break;
    default:
        return D3DERR_INVALIDCALL;
    }
    // Depth formats serve only as depth-stencil buffers, and those only there.
    if (row->IsDepth() != ((usage & D3DUSAGE_DEPTHSTENCIL) != 0))
        ok = false;
    // For a target this comes on top of the resource test: a render-target texture needs both
    // support.texture and support.renderTarget.
    if ((usage & D3DUSAGE_RENDERTARGET) && !support.renderTarget)
        ok = false;
    if ((usage & D3DUSAGE_DEPTHSTENCIL) && !support.depthStencil)
        ok = false;
    // The queries: filtering, vertex-program reads and wrapping hold for every
    // texture GL takes; blending for every colour target.
    if ((usage & D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING) && !support.renderTarget)
        ok = false;
    if (usage & (D3DUSAGE_QUERY_LEGACYBUMPMAP | D3DUSAGE_DMAP))
        ok = false;
    // Only the two 8-bit-per-channel RGB formats pass for sRGB reading or writing; R5G6B5 with
    // either query bit is refused.
    if ((usage & (D3DUSAGE_QUERY_SRGBREAD | D3DUSAGE_QUERY_SRGBWRITE)) &&
        !(checkFormat == D3DFMT_A8R8G8B8 || checkFormat == D3DFMT_X8R8G8B8))
        ok = false;
    if (!ok)
        return D3DERR_NOTAVAILABLE;
    // D3DOK_NOAUTOGEN is a success code, so SUCCEEDED passes it and a caller must compare to
    // notice that no mipmaps will be generated. A compressed texture that passed the tests above
    // ends here when it asks for them.
    if ((usage & D3DUSAGE_AUTOGENMIPMAP) && (row->IsCompressed() || row->IsDepth() || !support.renderTarget))
        return D3DOK_NOAUTOGEN;
    return D3D_OK;
}

// Even the refusal of multisampling comes after the adapter, type and format tests, so a missing
// adapter still gives D3DERR_INVALIDCALL. qualityLevels is written only on success, where the
// single level means quality 0.
HRESULT TDirect3D9::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL,
                                               D3DMULTISAMPLE_TYPE multiSample, DWORD* qualityLevels)
{
    const TAdapter9* probe = Adapter(adapter);
    if (!probe)
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || !probe->HasGL() || !TFormat9::Find(surfaceFormat))
        return D3DERR_NOTAVAILABLE;
    // Targets are plain textures: no multisampling.
    if (multiSample != D3DMULTISAMPLE_NONE)
        return D3DERR_NOTAVAILABLE;
    if (qualityLevels)
        *qualityLevels = 1;
    return D3D_OK;
}

// Each format is judged alone; no pair of a usable target and a usable depth format is refused.
HRESULT TDirect3D9::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                           D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat)
{
    const TAdapter9* probe = Adapter(adapter);
    if (!probe)
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || !probe->HasGL() || !IsDisplayFormat(adapterFormat))
        return D3DERR_NOTAVAILABLE;
    // GL attaches any colour texture beside any depth texture.
    return probe->Support(renderTargetFormat).renderTarget && probe->Support(depthStencilFormat).depthStencil
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
}

// The caps are written before the device type and GL context are judged, so a call that returns
// D3DERR_NOTAVAILABLE for either reason has still filled the structure.
HRESULT TDirect3D9::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps)
{
    const TAdapter9* probe = Adapter(adapter);
    if (!probe || !caps)
    {
        D3D9_ERROR("adapter %u does not exist", adapter);
        return D3DERR_INVALIDCALL;
    }
    *caps = probe->Caps();
    // The offscreen and dummy drivers show no display whose ramp could change.
    const char* driver = SDL_GetCurrentVideoDriver();
    // The null test comes first because SDL returns null when no video driver is initialised, and
    // strcmp must not receive that. D3D9Control can keep the gamma bit even where no ramp is
    // taken.
    const bool rampsTaken =
        driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    if (!rampsTaken && !D3D9Control::FullScreenGammaOffered())
        caps->Caps2 &= ~D3DCAPS2_FULLSCREENGAMMA;
    if (type != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    if (!probe->HasGL())
    {
        D3D9_ERROR("no OpenGL 3.3 core context: %s", probe->Reason().c_str());
        return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
}

// The added 1 keeps adapter 0 apart from the null that means no such adapter: adapter 0 gives
// handle 1. The handle is a number in disguise and must not be dereferenced.
HMONITOR TDirect3D9::GetAdapterMonitor(UINT adapter)
{
    // Monitors are the displays, numbered from 1.
    return adapter < GetAdapterCount() ? reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(adapter) + 1) : nullptr;
}

HRESULT TDirect3D9::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    return _CreateDevice(false, adapter, type, focusWindow, behaviorFlags, parameters, nullptr,
                         reinterpret_cast<void**>(device));
}

HRESULT TDirect3D9::CreateDeviceEx(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                   D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* fullScreenMode,
                                   IDirect3DDevice9Ex** device)
{
    // A plain object shares this method through its class, so the flag has to be tested here;
    // QueryInterface alone would not stop a cast pointer.
    if (!ex)
    {
        D3D9_ERROR("the object was not made by Direct3DCreate9Ex");
        return D3DERR_INVALIDCALL;
    }
    return _CreateDevice(true, adapter, type, focusWindow, behaviorFlags, parameters, fullScreenMode,
                         reinterpret_cast<void**>(device));
}

// Shared by both creation calls; exDevice picks the name used in the log and the interface handed
// back. The result travels as void**, which adjusts no pointers, so the device is first cast to
// exactly the interface the caller's variable has. After the pointer checks the result is null
// until creation succeeds.
HRESULT TDirect3D9::_CreateDevice(bool exDevice, UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                                  DWORD behaviorFlags, D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* mode,
                                  void** result)
{
    const char* caller = exDevice ? "CreateDeviceEx" : "CreateDevice";
    if (!result || !parameters)
    {
        D3D9Log::Write(D3D9Log::Error, caller, "no presentation parameters or result pointer");
        return D3DERR_INVALIDCALL;
    }
    *result = nullptr;
    
    const TAdapter9* probe = Adapter(adapter);
    if (!probe)
    {
        D3D9Log::Write(D3D9Log::Error, caller, "adapter %u does not exist", adapter);
        return D3DERR_INVALIDCALL;
    }
    if (type != D3DDEVTYPE_HAL)
    {
        D3D9Log::Write(D3D9Log::Error, caller, "only the hardware device type is available");
        return D3DERR_NOTAVAILABLE;
    }
    if (!probe->HasGL())
    {
        D3D9Log::Write(D3D9Log::Error, caller, "no OpenGL 3.3 core context: %s", probe->Reason().c_str());
        return D3DERR_NOTAVAILABLE;
    }
    const DWORD processing = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                              D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING);
    // Subtracting 1 and masking clears the lowest set bit, so anything left means two or more
    // flags. Software with hardware is 0x20 | 0x40 = 0x60, and 0x60 & 0x5F = 0x40, which is
    // refused; 0x40 & 0x3F = 0 passes.
    if (processing == 0 || (processing & (processing - 1)))
    {
        D3D9Log::Write(D3D9Log::Error, caller, "exactly one vertex-processing flag is needed");
        return D3DERR_INVALIDCALL;
    }
    // Asked only after the arguments and adapter have passed, so a call that is refused anyway
    // does not reach it.
    if (D3D9Control::TakeCreationFailure())
    {
        D3D9Log::Write(D3D9Log::Error, caller, "creation failed on request");
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT hr = D3D_OK;
    TDevice9* device = TDevice9::Create(this, exDevice, adapter, focusWindow, behaviorFlags, parameters, mode, &hr);
    // TDevice9::Create reports its reason through hr, which is passed on unchanged.
    if (!device)
        return hr;
    *result = exDevice ? static_cast<void*>(static_cast<IDirect3DDevice9Ex*>(device))
                       : static_cast<void*>(static_cast<IDirect3DDevice9*>(device));
    return D3D_OK;
}
