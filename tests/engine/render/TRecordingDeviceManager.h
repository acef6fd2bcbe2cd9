/*
 * Replaces the real window and graphics device with plain fields, so engine code can run without
 * either. Setters store their values and getters hand them back, so what the engine sets through
 * one call it reads back through another. Most calls pass through Record, which writes the journal
 * line and returns the prepared answer. Tests read and write the public fields directly, which
 * leaves no journal line, and __Run drives a loop body that the test supplies until Quit ends it.
 */
#pragma once
// The recording back end's device: every device operation is journaled as
// "Device.<operation>" and answers from the plain state below, so tests can
// drive the engine's device code and read what it asked for.
#include "RenderJournal.h"
#include "engine/renderinterfaces/TDeviceManager.h"

#include <functional>

class TRecordingDeviceManager : public TDeviceManager
{
public:
    explicit TRecordingDeviceManager(TRenderJournal& journal) : journal(journal) {}

    // Writes the inherited state without a journal line, so arranging a test does not disturb the
    // calls it later compares.
    void SetState(int state) { deviceState = state; }

    int BeginScene() override { return Record(answer, "BeginScene"); }
    int EndScene() override { return Record(answer, "EndScene"); }
    int ActivateBackBuffer(int useDepthStencil) override
    {
        return Record(answer, "ActivateBackBuffer", useDepthStencil);
    }
    int Clear(int flags, const uint32_t* color, float depth, int stencil) override
    {
        // A null colour is journaled as 0, so in the journal it looks the same as a pointer to the
        // colour 0.
        return Record(answer, "Clear", flags, color ? *color : 0u, depth, stencil);
    }
    int Present() override { return Record(answer, "Present"); }
    TRenderTarget* GetBackBuffer() override { return Record(backBuffer, "GetBackBuffer"); }
    TRenderTarget* GetDepthStencil() override { return Record(depthStencil, "GetDepthStencil"); }
    TRenderQuery* CreateRenderQuery(int type, int begin) override
    {
        // Callers get null for every type, so code under test has to cope with having no query.
        return Record(static_cast<TRenderQuery*>(nullptr), "CreateRenderQuery", type, begin);
    }
    void DeleteRenderQuery(TRenderQuery* query) override { journal.Add("Device", "DeleteRenderQuery", query); }
    int RequestFullScreen() override { return Record(0, "RequestFullScreen"); }
    void SetWindowTitle(TName value) override
    {
        title = value;
        journal.Add("Device", "SetWindowTitle", value.asChar());
    }
    TName GetWindowTitle() override { return Record(title, "GetWindowTitle"); }
    void GetWindowPosition(int* left, int* top) override
    {
        // Both pointers are written unchecked, so neither may be null.
        journal.Add("Device", "GetWindowPosition");
        *left = windowLeft;
        *top = windowTop;
    }
    void SetWindowPosition(int left, int top) override
    {
        journal.Add("Device", "SetWindowPosition", left, top);
        windowLeft = left;
        windowTop = top;
    }
    void ResizeWindow(int newWidth, int newHeight) override
    {
        journal.Add("Device", "ResizeWindow", newWidth, newHeight);
        width = newWidth;
        height = newHeight;
    }
    int SetVideoMode(int newWidth, int newHeight, int fullScreen) override
    {
        // The new size applies at once and in either mode; fullScreen is only journaled. After
        // SetVideoMode(1024, 768, 1), GetWidth answers 1024.
        width = newWidth;
        height = newHeight;
        return Record(0, "SetVideoMode", newWidth, newHeight, fullScreen);
    }
    int EnableScissor(int flag) override { return Record(0, "EnableScissor", flag); }
    float* GetScissorRect(float* rect) override
    {
        // The caller's buffer needs room for four floats; the same pointer is returned.
        for (int i = 0; i < 4; ++i)
            rect[i] = scissor[i];
        return Record(rect, "GetScissorRect");
    }
    int SetScissorRect(float left, float top, float right, float bottom) override
    {
        scissor[0] = left, scissor[1] = top, scissor[2] = right, scissor[3] = bottom;
        return Record(0, "SetScissorRect", left, top, right, bottom);
    }
    int SetWindowed() override { return Record(windowedAnswer, "SetWindowed"); }
    int SetFullScreen() override { return Record(fullScreenAnswer, "SetFullScreen"); }
    int GetWidth() override { return Record(width, "GetWidth"); }
    int GetHeight() override { return Record(height, "GetHeight"); }
    int GetDisplayModeCount() override { return Record(1, "GetDisplayModeCount"); }
    const TDisplayMode* GetDisplayMode(int index) override
    {
        // Rebuilt on each call from the current size, so any index gives 800 by 600 until the size
        // changes. The returned pointer refers to this one member, and the next call overwrites
        // what it shows.
        mode = TDisplayMode{static_cast<float>(width), static_cast<float>(height), 0.0f, 1.0f};
        return Record(static_cast<const TDisplayMode*>(&mode), "GetDisplayMode", index);
    }
    const uint8_t* CaptureWindow() override { return Record(static_cast<const uint8_t*>(nullptr), "CaptureWindow"); }
    int ShowCursor(int flag) override { return Record(0, "ShowCursor", flag); }
    int ClipCursor(int flag) override { return Record(0, "ClipCursor", flag); }
    int ProcessMessages() override { return Record(0, "ProcessMessages"); }
    int IsActive() override { return Record(active, "IsActive"); }
    int IsInitialized() override { return Record(1, "IsInitialized"); }
    void SetActive(int flag) override
    {
        active = flag;
        journal.Add("Device", "SetActive", flag);
    }
    int IsInteractive() override { return Record(interactive, "IsInteractive"); }
    void SetInteractive(int flag) override
    {
        interactive = flag;
        journal.Add("Device", "SetInteractive", flag);
    }
    int SetGamma(float gamma) override { return Record(0, "SetGamma", gamma); }
    int PauseTimer() override
    {
        // Counted before Record takes its copy, so the first pause returns 1 and a nested one 2.
        ++pauseCount;
        return Record(pauseCount, "PauseTimer");
    }
    int ResumeTimer(int ignored) override
    {
        // Stops at 0, so a surplus resume cannot cancel a later pause: pause, pause, resume gives
        // 1, and two more resumes give 0 both times.
        if (pauseCount > 0)
            --pauseCount;
        return Record(pauseCount, "ResumeTimer", ignored);
    }
    int GetTimerPauseCount() override { return Record(pauseCount, "GetTimerPauseCount"); }
    void Quit() override
    {
        quit = 1;
        journal.Add("Device", "Quit");
    }
    // Runs the loop body (when a test gives one) until Quit.
    int __Run() override
    {
        journal.Add("Device", "__Run");
        // With no body nothing inside could call Quit, so the run returns at once instead of
        // spinning.
        if (loop)
        {
            // The flag is tested before each pass: a Quit made before the run means the body is
            // not called at all, and a body that never leads to Quit never returns.
            while (!quit)
                loop();
        }
        return 0;
    }
    HWND GetWindowHandle() override { return Record(static_cast<HWND>(nullptr), "GetWindowHandle"); }
    void* GetDirect3DDevice() override { return Record(direct3DDevice, "GetDirect3DDevice"); }
    int IsDeviceReady() override { return Record(1, "IsDeviceReady"); }
    void CopyToBackBuffer(const TPixelBlock* block) override { journal.Add("Device", "CopyToBackBuffer", block); }
    void __PresentFlush() override { journal.Add("Device", "__PresentFlush"); }
    const TDeviceMemory* GetDeviceInterface() override
    {
        return Record(static_cast<const TDeviceMemory*>(&memory), "GetDeviceInterface");
    }

    TRenderJournal& journal;
    // Shared by BeginScene, EndScene, ActivateBackBuffer, Clear and Present, so changing it
    // changes the result of all five.
    int answer = 0;
    int windowedAnswer = 0;
    int fullScreenAnswer = 0;
    int width = 800;
    int height = 600;
    int windowLeft = 0;
    int windowTop = 0;
    int active = 1;
    int interactive = 1;
    int pauseCount = 0;
    int quit = 0;
    float scissor[4] = {};
    TName title;
    TDisplayMode mode{};
    TDeviceMemory memory{};
    TRenderTarget* backBuffer = nullptr;
    TRenderTarget* depthStencil = nullptr;
    void* direct3DDevice = nullptr;
    std::function<void()> loop;

private:
    // The result is taken by value, so the answer is fixed before the journal line is written.
    // Callers that change state do so first, which makes the returned value the new one.
    template <class T, class... TArguments>
    T Record(T result, const char* operation, const TArguments&... arguments)
    {
        journal.Add("Device", operation, arguments...);
        return result;
    }
};
