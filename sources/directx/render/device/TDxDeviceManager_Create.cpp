// Creating, resetting and publishing the device.
#include "directx/render/device/TDxDeviceManager.h"

#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "directx/render/device/DeviceVariables.h"
#include "directx/render/materials/DxFormats.h"
#include "directx/render/device/DxState.h"
#include "directx/render/device/TDxDeviceInt.h"
#include "directx/render/materials/TDxEffectStateFilter.h"
#include "engine/input/TInputManager.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/resources/TResourceManager.h"

namespace {

using namespace DeviceVariables;

constexpr const char* CreateErrorPrefix = "TDxDeviceManager::_CreateDeviceInt(): error: ";
constexpr int MaxFrameLatency = 32;

// The last resort: a plain 800 x 600 window on adapter 0.
TDxDeviceSettings SafeWindowedSettings()
{
    // The back buffer width and height stay 0, which makes Direct3D take the window's client area.
    // The 800 x 600 comes from the size variable, which _CreateDeviceInt stores just before it
    // calls itself with these settings.
    TDxDeviceSettings settings{};
    settings.adapter = 0;
    settings.deviceType = D3DDEVTYPE_HAL;
    settings.behaviorFlags = DxBehaviorFlags;
    settings.present.BackBufferCount = 2;
    settings.present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    settings.present.Windowed = TRUE;
    settings.present.EnableAutoDepthStencil = TRUE;
    settings.present.AutoDepthStencilFormat = D3DFMT_D24S8;
    settings.present.PresentationInterval = 0;
    settings.displayMode.Size = sizeof(D3DDISPLAYMODEEX);
    return settings;
}

} // namespace

// Wraps the real work in the lost, reset and changed notifications. While changeInProgress is set,
// _ResetDevice leaves out its own lost and changed calls, so a request that ends in a mere reset
// does not send those two twice.
int TDxDeviceManager::_CreateDevice(TDxDeviceSettings settings, int force)
{
    g_Dx.changeInProgress = 1;
    __NotifyDeviceLost();
    const int result = _CreateDeviceInt(settings, force);
    __NotifyDeviceReset();
    __NotifyDeviceChanged();
    g_Dx.changeInProgress = 0;
    return result;
}

void TDxDeviceManager::_PlaceWindowForWindowedDevice()
{
    // SetWindowPos and ShowWindow send messages straight into the window procedure. With
    // windowReady at 0, __MsgProc answers -1 at once, so a WM_SIZE from this placement cannot
    // start a device reset halfway through a creation.
    windowReady = 0;
    // The size variable holds the client area, so the frame is added to get the outer size: 800 x
    // 600 with a 16 x 39 frame gives a window of 816 x 639.
    SetWindowPos(window, nullptr, static_cast<int>(ReadX(position)), static_cast<int>(ReadY(position)),
                 static_cast<int>(ReadX(size)) + g_Dx.frameWidth, static_cast<int>(ReadY(size)) + g_Dx.frameHeight,
                 SWP_NOZORDER);
    UpdateWindow(window);
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_OVERLAPPEDWINDOW));
    // Takes back the topmost place that _SetFullScreenWindowStyle gives the window. The zeros are
    // ignored because of the no-move and no-size flags.
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
    ShowWindow(window, ReadInt(constructorMode) != 0 ? SW_HIDE : SW_SHOW);
    windowReady = 1;
}

// Resets the device where that is enough, otherwise destroys it and makes a new one. When creation
// fails the method calls itself with humbler settings: first the previous ones, then the same ones
// in a window, then the 800 x 600 window, and at last it aborts. Each step changes previousValid
// or failureCount before the next call, which is what ends the recursion.
int TDxDeviceManager::_CreateDeviceInt(TDxDeviceSettings settings, int force)
{
    // Same adapter, type and behaviour: the device survives a reset.
    if (!force && g_Dx.device && settings.adapter == currentSettings.adapter &&
        settings.deviceType == currentSettings.deviceType &&
        settings.behaviorFlags == currentSettings.behaviorFlags)
    {
        // Must be stored before the call, because _ResetDevice takes its parameters from
        // currentSettings.
        currentSettings = settings;
        return _ResetDevice();
    }

    // A nested call finds no device and leaves replaced at 0, and success clears the restoring
    // flag further down. This copy remembers that an outer call destroyed a device, so the created
    // notification is still sent.
    const int restoringOnEntry = g_Dx.restoring;
    currentSettings = settings;
    int replaced = 0;
    if (g_Dx.device)
    {
        // Everything that holds objects of the old device lets go before the device itself is
        // released. The destroyed notification goes out while g_Dx.device still points to it.
        _ReleaseDeviceObjects();
        __NotifyDeviceDestroyed();
        if (g_ResourceManager)
            g_ResourceManager->ReleaseAll();
        TDxDeviceInt::ReleaseDevice(g_Dx.device);
        g_Dx.device = nullptr;
        replaced = 1;
    }

    // The window gets its size before the device is made, since a back buffer of 0 x 0 is measured
    // from the client area.
    if (settings.present.Windowed)
        _PlaceWindowForWindowedDevice();

    // Valid adapters run from 0 to the count minus 1: with two adapters, a request for 2 falls
    // back to 0.
    if (settings.adapter >= g_Dx.direct3D->GetAdapterCount())
    {
        LOG_ERROR(CreateErrorPrefix, "invalid adapter %d (defaulting to adapter 0)", static_cast<int>(settings.adapter));
        settings.adapter = 0;
        currentSettings.adapter = 0;
    }

    _EnumerateDisplayModes(settings.adapter);
    PickNearestDisplayMode(settings);
    currentSettings = settings;

    // A window is always made on adapter 0; the settings keep theirs.
    const UINT creationAdapter = settings.present.Windowed ? 0 : settings.adapter;
    // Direct3D may write the values it chose into the parameters, so it gets a copy. The settings
    // keep what was asked for, and _UpdateDeviceState later reads the real size from the surfaces.
    D3DPRESENT_PARAMETERS parameters = settings.present;
    parameters.hDeviceWindow = window;
    D3DDISPLAYMODEEX mode = settings.displayMode;
    IDirect3DDevice9* made = nullptr;
    const HRESULT result =
        g_Dx.holder->CreateDevice(creationAdapter, settings.deviceType, window, settings.behaviorFlags, &parameters,
                                  settings.present.Windowed ? nullptr : &mode, &made);
    if (FAILED(result) || !made)
    {
        g_Dx.device = nullptr;
        if (g_Dx.previousValid)
        {
            // Cleared before the retry, so that a failure of the previous settings moves on to the
            // counted steps below instead of trying them again.
            g_Dx.previousValid = 0;
            g_Dx.restoring = 1;
            LOG_ERROR(CreateErrorPrefix, "unable to create DirectX device (restoring previous device)");
            if (g_CommandManager)
                g_CommandManager->PrintError("unable to create DirectX device (restoring previous device)");
            const TDxDeviceSettings previous = g_Dx.previousSettings;
            // _PlaceWindowForWindowedDevice sizes the window from this variable, so it has to
            // match the previous settings before the nested call.
            Store(size, TVariableValue::Size(static_cast<float>(previous.present.BackBufferWidth),
                              static_cast<float>(previous.present.BackBufferHeight)));
            return _CreateDeviceInt(previous, 0);
        }
        ++g_Dx.failureCount;
        // For a full-screen request with nothing to restore, the first failure makes the count 1
        // and tries a window, the second makes it 2 and tries 800 x 600, and the third makes it 3
        // and aborts.
        if (g_Dx.failureCount == 1)
        {
            if (!settings.present.Windowed)
            {
                LOG_ERROR(CreateErrorPrefix, "unable to create DirectX device (mitigate - windowed)");
                TDxDeviceSettings windowedSettings = settings;
                windowedSettings.present.Windowed = TRUE;
                // A window takes no refresh rate: Direct3D refuses any other.
                windowedSettings.present.FullScreen_RefreshRateInHz = WindowedRefreshRate;
                return _CreateDeviceInt(windowedSettings, 0);
            }
            // The failed request was already windowed, so the windowed step is passed over and the
            // 800 x 600 step follows at once.
            g_Dx.failureCount = 2;
        }
        if (g_Dx.failureCount == 2)
        {
            LOG_ERROR(CreateErrorPrefix, "unable to create DirectX device (mitigate - windowed 800x600)");
            Store(position, TVariableValue::Float4(0.0f, 0.0f, 0.0f, 1.0f));
            Store(size, TVariableValue::Size(800.0f, 600.0f));
            return _CreateDeviceInt(SafeWindowedSettings(), 0);
        }
        LOG_ERROR(CreateErrorPrefix, "unable to create DirectX device");
        ABORT("TDxDeviceManager::_CreateDeviceInt", "Unable to create DirectX device.");
    }
    g_Dx.device = made;

    // From here on a later failed change has settings to return to. _UpdateDeviceState replaces
    // them with a copy that holds the real buffer size.
    g_Dx.previousSettings = settings;
    g_Dx.previousValid = 1;
    g_Dx.failureCount = 0;
    g_Dx.restoring = 0;

    // Saved from the first device only, so a later device cannot overwrite it with a ramp that was
    // changed in the meantime.
    if (!gammaSaved)
    {
        gammaSaved = 1;
        g_Dx.device->GetGammaRamp(0, &initialGamma);
    }

    if (settings.present.Windowed)
    {
        SetWindowPos(window, nullptr, static_cast<int>(ReadX(position)), static_cast<int>(ReadY(position)),
                     static_cast<int>(ReadX(size)) + g_Dx.frameWidth,
                     static_cast<int>(ReadY(size)) + g_Dx.frameHeight, SWP_NOZORDER);
        UpdateWindow(window);
    }
    else
    {
        _SetFullScreenWindowStyle();
        currentSettings.present.FullScreen_RefreshRateInHz = settings.present.FullScreen_RefreshRateInHz;
    }

    if (g_Dx.ex)
    {
        int latency = ReadInt(frameLatency);
        // Keeps the latency within 1 to MaxFrameLatency: 0 becomes 1, 3 stays 3 and 50 becomes 32.
        latency = latency < 1 ? 1 : (latency > MaxFrameLatency ? MaxFrameLatency : latency);
        g_Dx.DeviceEx()->SetMaximumFrameLatency(static_cast<UINT>(latency));
    }

    // The effects' state filter starts from the new device's defaults.
    DxEffectStateFilter()->SetDevice(g_Dx.device);
    // Comes before the created notification, so that listeners find the surfaces wrapped and the
    // size variable up to date.
    _UpdateDeviceState();
    if (replaced || restoringOnEntry)
        __NotifyDeviceCreated();

    __CreateFlushQueries();

    // Every buffer of the chain starts black.
    for (UINT i = 0; i < settings.present.BackBufferCount + 1; ++i)
    {
        // Clear fills the current back buffer and the present moves the chain on. With a
        // BackBufferCount of 2 this runs three times, the extra round being for the front buffer.
        g_Dx.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0.0f, 0);
        if (g_Dx.ex)
            g_Dx.DeviceEx()->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
        else
            g_Dx.device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    __NotifyDeviceReset();
    return 0;
}

// Drops the references to device objects, which a plain Direct3D 9 Reset requires. The wrappers
// forget their surfaces before these are released, and the pointers become null, so a second call
// does not release a surface twice.
void TDxDeviceManager::_ReleaseDeviceObjects()
{
    _ReleaseQueries();
    _ReleaseStaging();
    backBuffer.ForgetSurface();
    depthStencil.ForgetSurface();
    if (backBufferSurface)
        backBufferSurface->Release();
    if (depthStencilSurface)
        depthStencilSurface->Release();
    backBufferSurface = nullptr;
    depthStencilSurface = nullptr;
}

void TDxDeviceManager::_UpdateDeviceState()
{
    g_Dx.memory.dynamicTexturesAndColorTargets = 0;
    g_Dx.memory.depthTargets = 0;
    currentSettings.monitor = g_Dx.direct3D->GetAdapterMonitor(currentSettings.adapter);

    _ReleaseDeviceObjects();
    // Both getters add a reference to the surface they return; _ReleaseDeviceObjects gives it
    // back. That is why it runs just above, before the pointers are overwritten.
    g_Dx.device->GetRenderTarget(0, &backBufferSurface);
    g_Dx.device->GetDepthStencilSurface(&depthStencilSurface);

    D3DSURFACE_DESC backDesc{};
    if (backBufferSurface)
    {
        backBufferSurface->GetDesc(&backDesc);
        backBuffer.WrapSurface(TName(".backbuffer"), static_cast<int>(backDesc.Width),
                               static_cast<int>(backDesc.Height), GetFormat(backDesc.Format), backBufferSurface);
        // In bytes: a 32-bit format at 1920 x 1080 gives 8,294,400 for one buffer and 16,588,800
        // for the two counted here.
        g_Dx.memory.backBuffers = static_cast<uint32_t>(GetFormatBitDepth(backDesc.Format)) * backDesc.Width *
                                  backDesc.Height / 8 * 2;
    }
    // Starts as the back buffer's description, so the size below is still right when there is no
    // depth surface.
    D3DSURFACE_DESC depthDesc = backDesc;
    if (depthStencilSurface)
    {
        depthStencilSurface->GetDesc(&depthDesc);
        depthStencil.WrapSurface(TName(".depthstencil"), static_cast<int>(depthDesc.Width),
                                 static_cast<int>(depthDesc.Height), GetFormat(depthDesc.Format),
                                 depthStencilSurface);
        g_Dx.memory.depthStencil =
            static_cast<uint32_t>(GetFormatBitDepth(depthDesc.Format)) * depthDesc.Width * depthDesc.Height / 8;
    }
    // The real size, also for a window whose settings asked for 0 x 0. A
    // device that stayed lost through its reset has no buffers: the size it
    // had stays until the next reset.
    const bool haveBuffers = backBufferSurface || depthStencilSurface;
    if (haveBuffers)
    {
        currentSettings.present.BackBufferWidth = depthDesc.Width;
        currentSettings.present.BackBufferHeight = depthDesc.Height;
    }

    // The variables receive what the device really got. After a fall back from full screen to a
    // window, for example, windowed reads 1 whatever was requested.
    Store(windowed, TVariableValue::Int(currentSettings.present.Windowed ? 1 : 0));
    Store(adapter, TVariableValue::Int(static_cast<int>(currentSettings.adapter)));
    if (haveBuffers)
    {
        Store(size, TVariableValue::Size(static_cast<float>(depthDesc.Width), static_cast<float>(depthDesc.Height)));
        // Cursors move within the screen.
        if (g_InputManager)
            g_InputManager->SetCursorArea(static_cast<float>(depthDesc.Width), static_cast<float>(depthDesc.Height));
    }
    Store(refreshRate, TVariableValue::Int(static_cast<int>(currentSettings.present.FullScreen_RefreshRateInHz)));

    g_Dx.previousSettings = currentSettings;
    g_Dx.previousValid = 1;
    // __MsgProc and _OnWindowMovedOrSized read this state to leave a full-screen window's size
    // alone.
    deviceState = currentSettings.present.Windowed ? StateWindowed : StateFullScreen;

    _ApplyCursorSettings();
    Store(windowed, TVariableValue::Int(currentSettings.present.Windowed ? 1 : 0));
}

void TDxDeviceManager::_ApplyCursorSettings()
{
    ShowCursor(ReadInt(cursorShow));
    ClipCursor(ReadInt(cursorClip));
}

// Resets the device to currentSettings, so callers change those first. Notifications, surfaces and
// managed resources are let go before the reset and come back after it in the opposite sense:
// surfaces and size first, then resources, then listeners.
int TDxDeviceManager::_ResetDevice()
{
    if (!g_Dx.changeInProgress)
        __NotifyDeviceLost();
    _ReleaseDeviceObjects();
    if (g_ResourceManager)
        g_ResourceManager->OnDeviceLost();
    D3DPRESENT_PARAMETERS parameters = currentSettings.present;
    parameters.hDeviceWindow = window;
    if (g_Dx.ex)
    {
        D3DDISPLAYMODEEX mode = currentSettings.displayMode;
        g_Dx.DeviceEx()->ResetEx(&parameters, parameters.Windowed ? nullptr : &mode);
    }
    else
        g_Dx.device->Reset(&parameters);
    // A reset puts every device state back at its default.
    DxEffectStateFilter()->Reset();
    // Runs before OnDeviceReset, so resources that depend on the screen size are rebuilt against
    // the new one.
    _UpdateDeviceState();
    if (g_ResourceManager)
        g_ResourceManager->OnDeviceReset();
    __CreateFlushQueries();
    __NotifyDeviceReset();
    if (!g_Dx.changeInProgress)
        __NotifyDeviceChanged();
    return 0;
}
