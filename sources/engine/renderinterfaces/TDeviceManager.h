#pragma once
// TDeviceManager: the engine's abstract display device, the manager "Device".
// It owns the window, the graphics device, the frame's begin, clear and
// present, the cursor, the display modes and the main loop; everything else
// reaches the device only through this interface and g_DeviceManager. The
// back end registers its implementation as ("Device", "Dx").
//
// The operations after the manager hooks have no engine body: here each is a
// fatal "unimplemented" (but the two window notifications, which answer 0,
// and the reserved ones, which do nothing), so an implementation, or a fake
// in a test, overrides what it offers.
//
// Listeners (TDeviceMethods) register while managers are begun and are kept
// in a table of 32 in registration order; removal moves the last entry into
// the freed place. The broadcasts and walks below call them from index 0
// upwards, re-reading the count at every step. Everything runs on the main
// thread.
//
// The engine runtime holds the global pointer and calls only virtual
// operations and the inline accessors, so it needs no link to this library.
// For that the virtual operations are defined here, in the header: the class
// has no key function, and every unit that calls one (also the sanitizer's
// type checks) finds the class's type information without the library.

#include "core/system/TName.h"
#include "engine/renderinterfaces/TDeviceMethods.h"
#include "engine/renderinterfaces/Unimplemented.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TRenderQuery;
class TRenderTarget;

// The window handle as the platform's window layer declares it.
struct HWND__;
using HWND = HWND__*;

// One display mode: width, height, 0 and 1 (refresh rates of one size are
// one entry).
struct TDisplayMode
{
    float width;
    float height;
    float refreshRate;
    float format;
};

// Pixels for CopyToBackBuffer: a rectangle of 32-bit pixels.
struct TPixelBlock
{
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    const uint32_t* pixels;
};

// Device memory in bytes, by kind.
struct TDeviceMemory
{
    uint32_t backBuffers;
    uint32_t depthStencil;
    uint32_t textures;
    uint32_t cubeTextures;
    uint32_t volumeTextures;
    uint32_t depthTargets;
    uint32_t dynamicTexturesAndColorTargets;
    uint32_t vertexBuffers;
    uint32_t indexBuffers;
};

class TDeviceManager : public TManager
{
public:
    static constexpr int MaxMethods = 32;

    // Device states.
    static constexpr int StateWindowed = 0;
    static constexpr int StateFullScreen = 1;

    // Clear flags.
    static constexpr int ClearColor = 1;
    static constexpr int ClearDepth = 2;
    static constexpr int ClearStencil = 4;

    TDeviceManager() = default;

    // Frame.
    virtual int BeginScene() { UNIMPLEMENTED("TDeviceManager::BeginScene"); }
    virtual int EndScene() { UNIMPLEMENTED("TDeviceManager::EndScene"); }
    // With the flag set the device's own depth-stencil buffer is bound too.
    virtual int ActivateBackBuffer(int /*useDepthStencil*/) { UNIMPLEMENTED("TDeviceManager::ActivateBackBuffer"); }
    // color points at a packed A8R8G8B8 colour.
    virtual int Clear(int /*flags*/, const uint32_t* /*color*/, float /*depth*/, int /*stencil*/)
    {
        UNIMPLEMENTED("TDeviceManager::Clear");
    }
    virtual int Present() { UNIMPLEMENTED("TDeviceManager::Present"); }
    virtual TRenderTarget* GetBackBuffer() { UNIMPLEMENTED("TDeviceManager::GetBackBuffer"); }
    virtual TRenderTarget* GetDepthStencil() { UNIMPLEMENTED("TDeviceManager::GetDepthStencil"); }
    virtual TRenderQuery* CreateRenderQuery(int /*type*/, int /*begin*/)
    {
        UNIMPLEMENTED("TDeviceManager::CreateRenderQuery");
    }
    virtual void DeleteRenderQuery(TRenderQuery* /*query*/) { UNIMPLEMENTED("TDeviceManager::DeleteRenderQuery"); }

    // Window.
    virtual int OnWindowMinimized() { return 0; }
    virtual int RequestFullScreen() { UNIMPLEMENTED("TDeviceManager::RequestFullScreen"); }
    virtual int OnWindowRestored() { return 0; }
    virtual void SetWindowTitle(TName /*title*/) { UNIMPLEMENTED("TDeviceManager::SetWindowTitle"); }
    virtual TName GetWindowTitle() { UNIMPLEMENTED("TDeviceManager::GetWindowTitle"); }
    virtual void GetWindowPosition(int* /*left*/, int* /*top*/) { UNIMPLEMENTED("TDeviceManager::GetWindowPosition"); }
    virtual void SetWindowPosition(int /*left*/, int /*top*/) { UNIMPLEMENTED("TDeviceManager::SetWindowPosition"); }
    virtual void ResizeWindow(int /*width*/, int /*height*/) { UNIMPLEMENTED("TDeviceManager::ResizeWindow"); }
    virtual int SetVideoMode(int /*width*/, int /*height*/, int /*fullScreen*/)
    {
        UNIMPLEMENTED("TDeviceManager::SetVideoMode");
    }
    virtual int EnableScissor(int /*flag*/) { UNIMPLEMENTED("TDeviceManager::EnableScissor"); }
    // Fills left, top, right, bottom and returns the same pointer.
    virtual float* GetScissorRect(float* /*rect*/) { UNIMPLEMENTED("TDeviceManager::GetScissorRect"); }
    virtual int SetScissorRect(float /*left*/, float /*top*/, float /*right*/, float /*bottom*/)
    {
        UNIMPLEMENTED("TDeviceManager::SetScissorRect");
    }
    // Requests for the next device change.
    virtual int SetWindowed() { UNIMPLEMENTED("TDeviceManager::SetWindowed"); }
    virtual int SetFullScreen() { UNIMPLEMENTED("TDeviceManager::SetFullScreen"); }
    virtual int GetWidth() { UNIMPLEMENTED("TDeviceManager::GetWidth"); }
    virtual int GetHeight() { UNIMPLEMENTED("TDeviceManager::GetHeight"); }
    virtual int GetDisplayModeCount() { UNIMPLEMENTED("TDeviceManager::GetDisplayModeCount"); }
    virtual const TDisplayMode* GetDisplayMode(int /*index*/) { UNIMPLEMENTED("TDeviceManager::GetDisplayMode"); }
    // Width x height x 3 bytes of 24-bit pixels, owned by the device.
    virtual const uint8_t* CaptureWindow() { UNIMPLEMENTED("TDeviceManager::CaptureWindow"); }
    virtual int ShowCursor(int /*flag*/) { UNIMPLEMENTED("TDeviceManager::ShowCursor"); }
    virtual int ClipCursor(int /*flag*/) { UNIMPLEMENTED("TDeviceManager::ClipCursor"); }
    // Dispatches pending window messages; returns how many.
    virtual int ProcessMessages() { UNIMPLEMENTED("TDeviceManager::ProcessMessages"); }
    virtual int IsActive() { UNIMPLEMENTED("TDeviceManager::IsActive"); }
    virtual int IsInitialized() { UNIMPLEMENTED("TDeviceManager::IsInitialized"); }
    virtual void SetActive(int /*flag*/) { UNIMPLEMENTED("TDeviceManager::SetActive"); }
    virtual int IsInteractive() { UNIMPLEMENTED("TDeviceManager::IsInteractive"); }
    virtual void SetInteractive(int /*flag*/) { UNIMPLEMENTED("TDeviceManager::SetInteractive"); }
    virtual int SetGamma(float /*gamma*/) { UNIMPLEMENTED("TDeviceManager::SetGamma"); }

    // Timer pauses nest; the first stops the engine timer, the last resume
    // restarts it. ResumeTimer answers the new count.
    virtual int PauseTimer() { UNIMPLEMENTED("TDeviceManager::PauseTimer"); }
    virtual int ResumeTimer(int /*ignored*/) { UNIMPLEMENTED("TDeviceManager::ResumeTimer"); }
    virtual int GetTimerPauseCount() { UNIMPLEMENTED("TDeviceManager::GetTimerPauseCount"); }

    // Main loop: Quit ends it after the current frame; __Run returns then.
    virtual void Quit() { UNIMPLEMENTED("TDeviceManager::Quit"); }
    virtual int __Run() { UNIMPLEMENTED("TDeviceManager::__Run"); }

    virtual HWND GetWindowHandle() { UNIMPLEMENTED("TDeviceManager::GetWindowHandle"); }
    // The native device as an opaque pointer, null while none exists.
    virtual void* GetDirect3DDevice() { UNIMPLEMENTED("TDeviceManager::GetDirect3DDevice"); }
    // Nonzero while frames are drawn.
    virtual int IsDeviceReady() { UNIMPLEMENTED("TDeviceManager::IsDeviceReady"); }
    virtual void CopyToBackBuffer(const TPixelBlock* /*block*/) { UNIMPLEMENTED("TDeviceManager::CopyToBackBuffer"); }
    virtual void __PresentFlush() { UNIMPLEMENTED("TDeviceManager::__PresentFlush"); }
    virtual const TDeviceMemory* GetDeviceInterface() { UNIMPLEMENTED("TDeviceManager::GetDeviceInterface"); }
    virtual void Reserved63(int32_t first, int32_t second) { (void)first, (void)second; }
    virtual void Reserved64() {}
    virtual void Reserved65(int32_t first, int32_t second) { (void)first, (void)second; }

    // 0 windowed or 1 full screen: 0 at once when already so, else the
    // answer of SetWindowed or SetFullScreen; anything else is fatal.
    int SetDeviceState(int state);
    int GetDeviceState() const { return deviceState; }

    // Appends a listener and returns its index, or the index it already
    // has. Fatal while the manager system is locked, and past 32.
    int AddMethod(TDeviceMethods* listener);
    // Removes a listener; the index where it was, or the count when it was
    // not registered. Fatal while the manager system is locked.
    int RemoveMethod(TDeviceMethods* listener);
    int GetMethodCount() const { return methodCount; }
    TDeviceMethods* GetMethod(int index) const { return aMethod[index]; }

    // Broadcasts of the device's life.
    void __NotifyDeviceChanged();
    void __NotifyDeviceLost();
    void __NotifyDeviceReset();
    void __NotifyDeviceCreated();
    void __NotifyDeviceDestroyed();
    // Walks for the window procedure and the deferred renderer.
    void __NotifyDeviceActivate();
    void __NotifyDeviceDeactivate();
    void __NotifyRenderTargetsCreated();
    // Offers a window message in table order: the first answer other than
    // NotHandled ends the offer and is returned; NotHandled when nobody
    // took it.
    int __OfferDeviceMessage(int32_t message, int32_t wparam, int32_t lparam);

protected:
    // Written by the implementation when it creates or resets the device.
    int32_t deviceState = StateWindowed;

private:
    int32_t methodCount = 0;
    TDeviceMethods* aMethod[MaxMethods] = {};
};

// The program's device manager; null until an implementation registers.
// Defined with the engine runtime.
extern TDeviceManager* g_DeviceManager;
