#pragma once
// TDxDeviceManager: the device manager over Direct3D 9, registered as
// ("Device", "Dx"). It owns the game window (class "Quel1ary"), creates the
// device with a chain of fallbacks, publishes the device's state into the
// device variables, runs the main loop and answers the window's messages,
// resets the device when the window's size or the settings change, and
// keeps the display-mode list. Change requests are gathered in the pending
// settings and applied at the start of the next activated pass of the loop.
// Everything runs on the main thread.

#include "directx/render/device/TDxDeviceSettings.h"
#include "directx/render/device/TDxRenderQuery.h"
#include "directx/render/renderers/TDxRenderTarget.h"
#include "engine/renderinterfaces/TDeviceManager.h"

#include "platform/window/Window.h"

#include <cstdint>

// The three figures the renderers' support checks read.
struct TDxCapabilities
{
    int32_t maxRenderTargets;
    // major x 1000 + minor.
    int32_t pixelShaderVersion;
    // All four format probes succeeded.
    int32_t floatTargets;
};

class TDxDeviceManager : public TDeviceManager
{
public:
    static constexpr int MaxDisplayModes = 256;
    // Direct3D refuses a refresh rate for a window.
    static constexpr UINT WindowedRefreshRate = 0;

    TDxDeviceManager();
    ~TDxDeviceManager() override;

    // Manager hooks.
    int InitializeManager() override;
    void FinalizeManager() override;

    // Frame (slots 15-19).
    int BeginScene() override;
    int EndScene() override;
    int ActivateBackBuffer(int useDepthStencil) override;
    int Clear(int flags, const uint32_t* color, float depth, int stencil) override;
    int Present() override;
    TRenderTarget* GetBackBuffer() override { return &backBuffer; }
    TRenderTarget* GetDepthStencil() override { return &depthStencil; }

    // Render queries (slots 22, 23): records of a pool of MaxQueries.
    TRenderQuery* CreateRenderQuery(int type, int create) override;
    void DeleteRenderQuery(TRenderQuery* query) override;

    // Window (slots 24-32, 36-39, 43, 44).
    int RequestFullScreen() override;
    void SetWindowTitle(TName title) override;
    TName GetWindowTitle() override;
    void GetWindowPosition(int* left, int* top) override;
    void SetWindowPosition(int left, int top) override;
    void ResizeWindow(int width, int height) override;
    int SetVideoMode(int width, int height, int fullScreen) override;
    int SetWindowed() override;
    int SetFullScreen() override;
    int GetWidth() override;
    int GetHeight() override;
    int GetDisplayModeCount() override { return displayModeCount; }
    const TDisplayMode* GetDisplayMode(int index) override;
    int ShowCursor(int flag) override;
    int ClipCursor(int flag) override;

    // Scissor, gamma, capture and copy (slots 33-35, 42, 51, 60).
    int EnableScissor(int flag) override;
    float* GetScissorRect(float* rect) override;
    int SetScissorRect(float left, float top, float right, float bottom) override;
    // Bottom-up rows of blue, green and red, each row padded to 4 bytes.
    const uint8_t* CaptureWindow() override;
    int SetGamma(float gamma) override;
    void CopyToBackBuffer(const TPixelBlock* block) override;
    // Bytes of one padded 24-bit row.
    static int CaptureRowBytes(int width) { return (width * 3 + 3) & ~3; }
    bool HasCopyStaging() const { return staging != nullptr; }

    // Loop and state (slots 45-59).
    int ProcessMessages() override;
    int IsActive() override { return activeFlag; }
    int IsInitialized() override { return windowReady; }
    void SetActive(int flag) override { activeFlag = flag; }
    int IsInteractive() override { return interactiveFlag; }
    void SetInteractive(int flag) override;
    int PauseTimer() override;
    int ResumeTimer(int ignored) override;
    int GetTimerPauseCount() override { return timerPauseCount; }
    void Quit() override { quitFlag = 1; }
    int __Run() override;
    HWND GetWindowHandle() override { return window; }
    void* GetDirect3DDevice() override;
    int IsDeviceReady() override { return activatedFlag; }
    // Waits after present for the frame's commands (or, interleaved, the
    // previous frame's) as device_present_flush asks.
    void __PresentFlush() override;
    void __CreateFlushQueries();
    const TDeviceMemory* GetDeviceInterface() override;

    // Device creation and publishing.
    int _CreateDevice(TDxDeviceSettings settings, int force);
    int _CreateDeviceInt(TDxDeviceSettings settings, int force);
    void _UpdateDeviceState();
    void _ReleaseDeviceObjects();
    int _ResetDevice();

    // Display modes and monitors.
    void _EnumerateDisplayModes(UINT adapter);
    void PickNearestDisplayMode(TDxDeviceSettings& settings);
    int FindAdapterForMonitor(HMONITOR monitor);
    void GetAdapterMonitorRect(UINT adapter, int* left, int* top, int* width, int* height);
    int ClampWindowToMonitor(int* left, int* top, UINT adapter);
    void _SetFullScreenWindowStyle();
    void _CheckWindowChangingMonitors();

    // Window messages.
    static LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    int __MsgProc(UINT message, WPARAM wParam, LPARAM lParam);
    void _OnWindowMovedOrSized();

    // Change requests (the device variables' handlers): the pending settings
    // start as a copy of the current ones at the first request.
    TDxDeviceSettings& _BeginChangeRequest(int recreate);
    void RequestAdapter(int adapter);
    void RequestVerticalSync(int enabled);
    void RequestRefreshRate(int rate);

    const TDxDeviceSettings& GetCurrentSettings() const { return currentSettings; }
    const TDxDeviceSettings& GetPendingSettings() const { return pendingSettings; }
    int GetPendingChangeCount() const { return pendingChangeCount; }
    int GetRecreateFlag() const { return recreateFlag; }
    const TDxCapabilities& GetCapabilities() const { return capabilities; }
    int IsInSizeMove() const { return inSizeMove; }

    int GetQueryCount() const { return usedQueryCount; }
    int GetQueryHighWater() const { return queryHighWater; }
    TDxRenderQuery* GetFlushQuery(int index) const { return flushQueries[index]; }
    int GetFlushIndex() const { return flushIndex; }

    // The manager behind g_DeviceManager when it is this back end's.
    static TDxDeviceManager* Instance();

    int32_t pendingChangeCount = 0;
    int32_t recreateFlag = 0;
    TDxDeviceSettings pendingSettings{};
    int32_t gammaSaved = 0;
    D3DGAMMARAMP initialGamma{};
    int32_t maxTextureSize = 0;
    int32_t powerOfTwo = 0;
    int32_t inSizeMove = 0;
    int32_t timerPauseCount = 0;
    int32_t activatedFlag = 1;
    WPARAM lastActivation = 1;
    int32_t interactiveFlag = 0;
    int32_t activeFlag = 1;
    int32_t windowReady = 0;
    HWND window = nullptr;
    int32_t quitFlag = 0;
    TDxDeviceSettings currentSettings{};
    IDirect3DSurface9* backBufferSurface = nullptr;
    IDirect3DSurface9* depthStencilSurface = nullptr;
    TDxRenderTarget backBuffer;
    TDxRenderTarget depthStencil;
    int32_t displayModeCount = 0;
    TDisplayMode displayModes[MaxDisplayModes] = {};
    TDxCapabilities capabilities{};

    static constexpr int MaxQueries = 256;

private:
    // Native queries go with the other device objects before a reset.
    void _ReleaseQueries();
    void _ReleaseStaging();
    void _ReleaseCapture();

    TDxRenderQuery queries[MaxQueries];
    int32_t queryHighWater = 0;
    int32_t freeQueryCount = 0;
    int32_t freeQueries[MaxQueries] = {};
    int32_t usedQueryCount = 0;
    int32_t usedQueries[MaxQueries] = {};
    // Per record its place in usedQueries; -1 while free.
    int32_t usedPosition[MaxQueries] = {};
    TDxRenderQuery* flushQueries[2] = {};
    uint8_t* captureBuffer = nullptr;
    int32_t captureSize = 0;
    IDirect3DTexture9* staging = nullptr;
    int32_t stagingWidth = 0;
    int32_t stagingRows = 0;
    int32_t flushIndex = 0;

    // The steps of InitializeManager, in their order. The adapter's probe
    // fills the capabilities and the texture limits; a refusal of the
    // hardware shows its box and ends the process.
    bool _CreateDirect3D();
    // The adapter variable's adapter, reset to 0 when out of range.
    int _ChooseAdapter();
    void _ProbeAdapter(int adapterIndex, D3DADAPTER_IDENTIFIER9* identifier);
    void _CheckRendererSupport(int adapterIndex, const char* description);
    void _CreateGameWindow(int adapterIndex);
    void _CreateFirstDevice();
    void _CheckVideoMemory(int adapterIndex, const char* description);

    void _PlaceWindowForWindowedDevice();
    void _ApplyCursorSettings();
    // Applies the pending change at the start of an activated pass.
    void _ApplyPendingChange();
    // A start after an earlier one in this process: the earlier window, its
    // quit request, deactivation and timer pause end here, so that the main
    // loop runs again.
    void _ForgetEarlierStart();
};
