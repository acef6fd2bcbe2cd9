// The device manager's start and end: the Direct3D object, the hardware
// probe, the game window, the first device and the video-memory check.
#include "directx/render/device/TDxDeviceManager.h"
#include "directx/render/materials/DxShaderPlugins.h"
#include "directx/render/meshes/TDxDynamicMeshManager.h"
#include "directx/render/text/TDxFontManager.h"
#include "directx/render/meshes/TDxMeshManager.h"
#include "directx/render/materials/TDxMaterialManager.h"
#include "directx/render/renderers/TDxRenderTargetManager.h"
#include "directx/render/materials/TDxTextureManager.h"

#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "core/system/TTimer.h"
#include "core/cluster/TCluster.h"
#include "directx/render/device/DeviceVariables.h"
#include "directx/render/materials/DxFormats.h"
#include "directx/render/device/DxState.h"
#include "directx/render/device/TDxDeviceInt.h"
#include "directx/render/materials/TDxEffectStateFilter.h"
#include "engine/render/renderers/TRenderer.h"
#include "engine/system/variables/TDeferredVariable.h"
#include "engine/system/managers/TManagerManager.h"
#include "platform/window/MessageBox.h"

#include <cstdio>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>

// constinit fixes the initial values before any dynamic initialiser runs, so what
// InitializeDirectX writes during the static stage isn't overwritten by a later construction.
constinit TDxState g_Dx;

namespace {

using namespace DeviceVariables;

constexpr const char* Prefix = "TDxDeviceManager::InitializeManager(): ";
constexpr const char* ErrorPrefix = "TDxDeviceManager::InitializeManager(): error: ";
constexpr const char16_t* WindowClass = u"Quel1ary";
// SDK version 32 with the debug-information bit.
constexpr UINT SdkVersion = 0x80000020;
// Compared with whole megabytes: 128 passes, 127 is refused.
constexpr int MinimumVideoMemoryMb = 128;

TDxDeviceManager s_DeviceManager;
TDxDeviceInt s_DeviceInt;
// The game's detail level.
TDeferredVariable s_DetailLevel("device_detaillevel");

// Statics of one file are constructed in order of definition, so s_DeviceManager above is complete
// when its address is handed over. g_ManagerManager must already be set at this point.
[[maybe_unused]] const int s_DeviceRegistered =
    g_ManagerManager->RegisterManager("Device", "Dx", &g_DeviceManager, &s_DeviceManager);

// Turns each byte into one UTF-16 unit. The unsigned cast prevents sign extension: byte 0xE9
// becomes 0x00E9, not 0xFFE9.
std::u16string Widen(const char* text)
{
    std::u16string wide;
    for (const char* c = text; *c; ++c)
        wide.push_back(static_cast<unsigned char>(*c));
    return wide;
}

// The box that ends a start on hardware the engine cannot use; cause holds
// the lines that say what the adapter lacks.
[[noreturn]] void RefuseHardware(int adapterIndex, const char* description, const char* cause)
{
    char text[1600];
    snprintf(text, sizeof(text),
             "We apologize but Quellary Engine(tm) is unable to run on this hardware configuration.\n\nCause:\n"
             "   Adapter %d on %s appears to be incompatible with Quellary Engine(tm).\n"
             "%s\n"
             "Please contact support for more information.",
             adapterIndex, description, cause);
    char caption[600];
    snprintf(caption, sizeof(caption), "Graphics Hardware compatibility error (%s)", description);
    LOG_ERROR(ErrorPrefix, "%s", text);
    MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    // Ends the process at once, without static destructors or exit handlers, so callers need no
    // path for a start that was refused halfway.
    _exit(1);
}

} // namespace

// The Ex interfaces need both a major version of at least 6 and the Ex entry; lacking either, ex
// ends as 0. The result is that flag, not an error code.
int InitializeDirectX()
{
    constexpr const char* DxPrefix = "InitializeDirectX(): ";
    // The system's version is the kernel's.
    utsname system{};
    int major = 0, minor = 0, build = 0;
    // sscanf stops at the first character that doesn't fit: "6.8.0-45-generic" gives 6, 8 and 0.
    // If uname fails the three stay 0 and the plain interfaces are chosen.
    if (uname(&system) == 0)
        sscanf(system.release, "%d.%d.%d", &major, &minor, &build);
    g_Dx.ex = major >= 6 ? 1 : 0;
    g_Dx.createEx = nullptr;
    if (g_Dx.ex)
    {
        // The stand-in is linked in: the library is always loaded; only the
        // Ex entry may be missing.
        g_Dx.createEx = Direct3DCreate9ExEntry();
        if (!g_Dx.createEx)
        {
            g_Dx.ex = 0;
            LOG_ERROR("InitializeDirectX(): error: ", "D3D9.dll does not contain the Direct3DCreate9Ex proc.");
        }
    }
    // Must come after the fallback above, which can still clear ex. An Ex device doesn't accept
    // the managed pool, so flag and pool have to agree.
    g_Dx.resourcePool = g_Dx.ex ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    LOG_PRINT(DxPrefix, "OS Version: %d.%d.%d. Using %s compatible interfaces.", major, minor, build,
              g_Dx.ex ? "Vista" : "XP");
    return g_Dx.ex;
}

// The sum matters less than the references: naming a function of each unit makes the linker keep
// that unit and the static objects that register it.
int __LinkAnchorDirectX()
{
    return s_DeviceRegistered + __DxCameraManagerLinkAnchor() + __DxViewportManagerLinkAnchor() +
           __DxDeviceCommandsLinkAnchor() + __DxBufferProfileLinkAnchor() + __DxTextureManagerLinkAnchor() +
           __DxMaterialManagerLinkAnchor() + __DxRenderTargetManagerLinkAnchor() + __DxDynamicMeshManagerLinkAnchor() +
           __DxMeshManagerLinkAnchor() + __DxObjectPluginsLinkAnchor() + __DxCameraPluginsLinkAnchor() +
           __DxScreenPluginsLinkAnchor() + __DxFontManagerLinkAnchor() + __DxCanvasManagerLinkAnchor();
}

// Null when g_DeviceManager is null or belongs to another back end, so callers have to test the
// result.
TDxDeviceManager* TDxDeviceManager::Instance()
{
    return dynamic_cast<TDxDeviceManager*>(g_DeviceManager);
}

TDxDeviceManager::TDxDeviceManager()
{
    // Direct3D checks Size before it accepts the structure, so both settings carry it from the
    // start.
    currentSettings.displayMode.Size = sizeof(D3DDISPLAYMODEEX);
    pendingSettings.displayMode.Size = sizeof(D3DDISPLAYMODEEX);
    backBuffer.kind = TResource::KindRenderTarget;
    depthStencil.kind = TResource::KindRenderTarget;
}

TDxDeviceManager::~TDxDeviceManager()
{
    _ReleaseCapture();
}

// The steps depend on each other: the probe fills the capabilities that the support check reads,
// the window precedes the device, and the memory figure comes from the device. Just a missing
// Direct3D object returns 1; later failures go through ABORT or RefuseHardware.
int TDxDeviceManager::InitializeManager()
{
    LOG_PRINT(Prefix, "start");
    _ForgetEarlierStart();
    g_Dx.holder = &s_DeviceInt;
    if (!_CreateDirect3D())
        return 1;
    const int adapterIndex = _ChooseAdapter();
    D3DADAPTER_IDENTIFIER9 identifier{};
    _ProbeAdapter(adapterIndex, &identifier);
    _CheckRendererSupport(adapterIndex, identifier.Description);
    _CreateGameWindow(adapterIndex);
    _CreateFirstDevice();
    _CheckVideoMemory(adapterIndex, identifier.Description);
    // Set last, so IsInitialized reports 0 until window and device both exist and the checks have
    // passed.
    windowReady = 1;
    UpdateWindow(window);
    LOG_PRINT(Prefix, "complete");
    return 0;
}

bool TDxDeviceManager::_CreateDirect3D()
{
    if (g_Dx.ex)
    {
        IDirect3D9Ex* made = nullptr;
        // The result code isn't needed: made starts null, and the null test below covers both
        // branches.
        g_Dx.createEx(SdkVersion, &made);
        g_Dx.direct3D = made;
    }
    else
        g_Dx.direct3D = Direct3DCreate9(SdkVersion);
    if (!g_Dx.direct3D)
    {
        LOG_ERROR(ErrorPrefix, "unable to create Direct 3D interface");
        return false;
    }
    LOG_PRINT(Prefix, "Direct 3D version %d.%d SDK version %d", 9, 0, 32);
    return true;
}

int TDxDeviceManager::_ChooseAdapter()
{
    int adapterIndex = ReadInt(adapter);
    // Valid indices run from 0 to the count less one: with one adapter, a value of 1 is reset to
    // 0.
    if (adapterIndex < 0 || adapterIndex >= static_cast<int>(g_Dx.direct3D->GetAdapterCount()))
    {
        LOG_PRINT(Prefix, "adapter %d out of range (reset to 0)", adapterIndex);
        adapterIndex = 0;
        // Written back because _CreateFirstDevice reads the variable again and must get the
        // adapter that was probed.
        Store(adapter, TVariableValue::Int(0));
    }
    return adapterIndex;
}

void TDxDeviceManager::_ProbeAdapter(int adapterIndex, D3DADAPTER_IDENTIFIER9* identifier)
{
    // Zeroed first, so a failed query reads as no render targets and shader version 0.0 rather
    // than stray memory.
    D3DCAPS9 caps{};
    g_Dx.direct3D->GetDeviceCaps(adapterIndex, D3DDEVTYPE_HAL, &caps);
    g_Dx.direct3D->GetAdapterIdentifier(adapterIndex, 0, identifier);

    // Asks whether a format works for a usage beside an X8R8G8B8 display. The answer is exactly 1
    // or 0, because the log line below builds digits from it.
    auto probe = [&](DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format) {
        return SUCCEEDED(g_Dx.direct3D->CheckDeviceFormat(adapterIndex, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, usage, type,
                                                          format))
                   ? 1
                   : 0;
    };
    const int blend8 = probe(D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8);
    const int blend16f = probe(D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F);
    const int target32f = probe(D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_R32F);
    const int depth24 = probe(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X8);

    const int psMajor = static_cast<int>(D3DSHADER_VERSION_MAJOR(caps.PixelShaderVersion));
    const int psMinor = static_cast<int>(D3DSHADER_VERSION_MINOR(caps.PixelShaderVersion));
    capabilities.maxRenderTargets = static_cast<int32_t>(caps.NumSimultaneousRTs);
    // Shader model 3.0 becomes 3000 and 2.0 becomes 2000, so versions compare as plain integers.
    capabilities.pixelShaderVersion = psMajor * 1000 + psMinor;
    capabilities.floatTargets = blend8 && blend16f && target32f && depth24;
    // The smaller side is kept so that a square texture of this size fits: limits of 16384 by 8192
    // give 8192.
    maxTextureSize = static_cast<int32_t>(caps.MaxTextureWidth < caps.MaxTextureHeight ? caps.MaxTextureWidth
                                                                                         : caps.MaxTextureHeight);
    powerOfTwo = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) ? 1 : 0;

    // The driver version is four 16-bit words, high part first: a HighPart of 0x00090012 prints as
    // 9.18.
    const LARGE_INTEGER version = identifier->DriverVersion;
    LOG_PRINT(Prefix, "adapter %x '%s' ", adapterIndex, identifier->Description);
    LOG_PRINT(Prefix, "driver '%s' %d.%d.%d.%d", identifier->Driver, static_cast<int>(HIWORD(version.HighPart)),
              static_cast<int>(LOWORD(version.HighPart)), static_cast<int>(HIWORD(version.LowPart)),
              static_cast<int>(LOWORD(version.LowPart)));
    // The last figure shows the four probes as decimal digits in the order blend8, blend16f,
    // target32f, depth24: 1101 means that only the R32F target failed.
    LOG_PRINT(Prefix, "maxRTs %d, ps %d.%d, res %d", capabilities.maxRenderTargets, psMajor, psMinor,
              blend8 * 1000 + blend16f * 100 + target32f * 10 + depth24);
    LOG_PRINT(Prefix, "texture max %d pow2 %d", maxTextureSize, powerOfTwo);
}

// Each renderer present judges the probed figures and leaves its verdict in its supported flag.
// Lacking forward support ends the process; lacking deferred support merely lowers the detail
// level. A renderer that is null is skipped.
void TDxDeviceManager::_CheckRendererSupport(int adapterIndex, const char* description)
{
    const TRendererCapabilities record{capabilities.maxRenderTargets, capabilities.pixelShaderVersion,
                                       capabilities.floatTargets};
    if (g_ForwardRenderer)
        g_ForwardRenderer->CheckSupport(&record);
    if (g_DeferredRenderer)
        g_DeferredRenderer->CheckSupport(&record);
    if (g_ForwardRenderer && !g_ForwardRenderer->supported)
        RefuseHardware(adapterIndex, description,
                       "   Quellary Engine(tm) requires at least pixel shader 2.0 supported on graphics card.\n");
    if (g_DeferredRenderer && !g_DeferredRenderer->supported)
    {
        // The game's detail levels above 1 need the deferred renderer.
        const TVariableValue& level = s_DetailLevel.GetValue();
        // A variable without a value is left alone. A level of 3 drops to 1, while 1 or 0 stays as
        // it is.
        if (level.type != TVariableValue::TypeNone && level.ToInt() > 1)
            s_DetailLevel.SetInt(1);
    }
}

void TDxDeviceManager::_CreateGameWindow(int adapterIndex)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_CLASSDC;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.lpszClassName = WindowClass;
    // The result isn't tested: on a second start in the same process the class is already
    // registered, and the window creation below uses it by name.
    RegisterClassExW(&windowClass);

    RECT outer = {0, 0, static_cast<LONG>(ReadX(size)), static_cast<LONG>(ReadY(size))};
    // Grows the wanted client area to the outer window. Left and top can turn negative, so the
    // size is a difference: an 800 by 600 client with 8-pixel borders and 31 pixels above becomes
    // {-8, -31, 808, 608}, which is 816 by 639.
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    int left = static_cast<int>(ReadX(position));
    int top = static_cast<int>(ReadY(position));
    // An adjusted position is written back because the SetWindowPos call below reads the variable
    // again.
    if (ClampWindowToMonitor(&left, &top, adapterIndex))
        Store(position, TVariableValue::Float4(static_cast<float>(left), static_cast<float>(top), 0.0f, 1.0f));
    const std::u16string title = Widen(windowTitle.GetValue().ToString());
    window = CreateWindowExW(0, WindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, left, top, outer.right - outer.left,
                             outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
    if (!window)
        ABORT("TDxDeviceManager::InitializeManager", "unable to create window");
    // The class procedure finds the manager through the window.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    RECT windowRect{}, client{};
    GetWindowRect(window, &windowRect);
    GetClientRect(window, &client);
    // Publishes the client area the system really granted, which may differ from the one asked
    // for. A client rectangle starts at 0, 0, so right and bottom are its width and height.
    Store(size, TVariableValue::Float4(static_cast<float>(client.right), static_cast<float>(client.bottom), 0.0f,
                                       1.0f));
    // An outer width of 816 around a client width of 800 records 16, the amount to add when a
    // client size is turned into a window size.
    g_Dx.frameWidth = (windowRect.right - windowRect.left) - client.right;
    g_Dx.frameHeight = (windowRect.bottom - windowRect.top) - client.bottom;
    // The window was created hidden; this call places it and shows it.
    SetWindowPos(window, HWND_TOP, static_cast<int>(ReadX(position)), static_cast<int>(ReadY(position)),
                 client.right + g_Dx.frameWidth, client.bottom + g_Dx.frameHeight, SWP_SHOWWINDOW);
}

// Fills the settings from the device variables as they stand after the adapter and window steps,
// so both steps must have run. Any nonzero result of the creation aborts the start.
void TDxDeviceManager::_CreateFirstDevice()
{
    TDxDeviceSettings settings{};
    settings.adapter = static_cast<UINT>(ReadInt(adapter));
    settings.deviceType = D3DDEVTYPE_HAL;
    settings.behaviorFlags = DxBehaviorFlags;
    settings.present.BackBufferCount = 2;
    settings.present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    settings.present.Windowed = ReadInt(windowed);
    settings.present.EnableAutoDepthStencil = TRUE;
    settings.present.AutoDepthStencilFormat = D3DFMT_D24S8;
    settings.present.PresentationInterval =
        ReadInt(verticalSync) != 0 ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    settings.displayMode.Size = sizeof(D3DDISPLAYMODEEX);
    // Just full screen names a size, format and refresh rate. For a window they stay zero here,
    // and the refresh rate has to, as Direct3D refuses one for a window.
    if (!settings.present.Windowed)
    {
        settings.present.BackBufferWidth = static_cast<UINT>(ReadX(size));
        settings.present.BackBufferHeight = static_cast<UINT>(ReadY(size));
        settings.present.BackBufferFormat = D3DFMT_X8R8G8B8;
        settings.present.FullScreen_RefreshRateInHz = static_cast<UINT>(ReadInt(refreshRate));
    }
    if (_CreateDevice(settings, 0) != 0)
        ABORT("TDxDeviceManager::InitializeManager", "unable to create DirectX device");
}

// Needs the device, which is why it follows the creation. The shift by 20 turns bytes into whole
// megabytes, rounding down: 134217727 bytes count as 127 and are refused, one byte more gives 128
// and passes.
void TDxDeviceManager::_CheckVideoMemory(int adapterIndex, const char* description)
{
    const int memoryMb = static_cast<int>(g_Dx.device->GetAvailableTextureMem() >> 20);
    LOG_PRINT(Prefix, "available video memory %d MB", memoryMb);
    if (memoryMb < MinimumVideoMemoryMb)
    {
        char cause[800];
        snprintf(cause, sizeof(cause),
                 "   Quellary Engine(tm) requires at least 128 MB of dedicated video memory.\n"
                 "   Adapter %d on %s report only %d MB of available video memory.\n",
                 adapterIndex, description, memoryMb);
        RefuseHardware(adapterIndex, description, cause);
    }
}

// On a first start there is no window and no pause, and the assignments repeat the members'
// initial values.
void TDxDeviceManager::_ForgetEarlierStart()
{
    if (window)
    {
        // Unhooked first: its destruction is no quit request of this start.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
        window = nullptr;
    }
    // Goes through ResumeTimer instead of zeroing the count, so every outstanding pause is matched
    // by a resume. The loop depends on that call lowering timerPauseCount.
    while (timerPauseCount > 0)
        ResumeTimer(0);
    quitFlag = 0;
    activatedFlag = 1;
    lastActivation = 1;
    activeFlag = 1;
    interactiveFlag = 0;
}

void TDxDeviceManager::FinalizeManager()
{
    // At any other step nothing is released, so the pointers below stay as they are.
    if (currentStep != 1)
        return;
    windowReady = 0;
    // The device's objects go before the device, since surfaces and queries still alive would show
    // up in ReleaseDevice as unreleased resources.
    _ReleaseDeviceObjects();
    DxFreeEffectStateFilter();
    TDxDeviceInt::ReleaseDevice(g_Dx.device);
    // The Direct3D object goes after the device it created.
    if (g_Dx.direct3D)
        g_Dx.direct3D->Release();
    // Once this is null, BeginScene, EndScene, Clear and Present answer D3DERR_INVALIDCALL instead
    // of reaching a released device.
    g_Dx.device = nullptr;
    g_Dx.holder = nullptr;
    g_Dx.direct3D = nullptr;
    // The listeners go with the device; a locked manager system keeps them.
    if (g_ManagerManager && !g_ManagerManager->IsLocked())
    {
        // Removes from the end, so the remaining indices don't shift.
        while (GetMethodCount() > 0)
            RemoveMethod(GetMethod(GetMethodCount() - 1));
    }
    if (g_Cluster)
        g_Cluster->ClearMethods();
}

void* TDxDeviceManager::GetDirect3DDevice()
{
    return g_Dx.device;
}

const TDeviceMemory* TDxDeviceManager::GetDeviceInterface()
{
    return &g_Dx.memory;
}

// The result points into the manager's own array, so the caller must not free it; an index outside
// 0 to displayModeCount less one gives null.
const TDisplayMode* TDxDeviceManager::GetDisplayMode(int index)
{
    if (index < 0 || index >= displayModeCount)
        return nullptr;
    return &displayModes[index];
}

int TDxDeviceManager::BeginScene()
{
    return g_Dx.device ? g_Dx.device->BeginScene() : D3DERR_INVALIDCALL;
}

int TDxDeviceManager::EndScene()
{
    return g_Dx.device ? g_Dx.device->EndScene() : D3DERR_INVALIDCALL;
}

// With useDepthStencil 0 the back buffer is activated with a null depth surface.
int TDxDeviceManager::ActivateBackBuffer(int useDepthStencil)
{
    return backBuffer.Activate(useDepthStencil ? &depthStencil : nullptr);
}

int TDxDeviceManager::Clear(int flags, const uint32_t* color, float depth, int stencil)
{
    if (!g_Dx.device)
        return D3DERR_INVALIDCALL;
    // The mask keeps the target, depth and stencil bits (1, 2 and 4): flags of 15 become 7. No
    // rectangles means the whole viewport, and a null color clears to 0, transparent black.
    return g_Dx.device->Clear(0, nullptr, static_cast<DWORD>(flags & 7), color ? *color : 0u, depth,
                              static_cast<DWORD>(stencil));
}

int TDxDeviceManager::Present()
{
    if (!g_Dx.device)
        return D3DERR_INVALIDCALL;
    // Both branches pass null rectangles and a null window, so the whole back buffer goes to the
    // device's own window. The HRESULT is returned as is, with failures negative.
    if (g_Dx.ex)
        return g_Dx.DeviceEx()->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
    return g_Dx.device->Present(nullptr, nullptr, nullptr, nullptr);
}
