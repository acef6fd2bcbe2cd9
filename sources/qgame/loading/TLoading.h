#pragma once
// TLoading: the LOADING screen. The word LOADING near the bottom of the
// window, outlined, filled from the left in white as the resource manager's
// load progresses, drawn with GDI into the window's context by a thread of
// its own every 100 ms while the main thread loads. Start sets it up on the
// main thread and draws the first frame; Finish stops the thread and
// releases the GDI objects. The window's thread shows what it draws
// (platform/window/Gdi.h).

#include "core/system/TThread.h"
#include "platform/window/Gdi.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class TLoading : public TThread
{
public:
    static constexpr const char* Text = "LOADING";
    static constexpr int RedrawMilliseconds = 100;
    static constexpr COLORREF OutlineColor = RGB(32, 32, 64);
    static constexpr COLORREF TextColor = RGB(96, 96, 128);
    static constexpr COLORREF FilledColor = RGB(255, 255, 255);

    TLoading();
    ~TLoading() override;

    // Builds the GDI objects of the device's window, draws the first frame
    // and starts the thread, unless the screen is set up already.
    void Start();
    // Stops the thread and waits for it, then releases the GDI objects.
    void Finish();
    bool IsSetUp() const { return windowContext != nullptr; }

    // The share of the word that is filled, 0 to 1, for phase p of n phases
    // at fraction g of the phase: the first phase fills up to 0.3, the last
    // (the upload) from 0.5 to all, the others between.
    static float Fill(int32_t phase, int32_t count, float fraction);

    // Where the word's box lies in the window.
    int GetX() const { return x; }
    int GetY() const { return y; }
    int GetWidth() const { return cx; }
    int GetHeight() const { return cy; }

    void OnThread() override;
    // One frame into the window, at the progress now; from the screen's
    // thread or the main thread, one at a time (drawn on the main thread it
    // shows at that thread's next GdiFlush).
    void DrawFrame();

private:
    void _Release();

    HDC windowContext = nullptr;
    HFONT font = nullptr;
    HBITMAP savedBitmap = nullptr;
    HDC savedContext = nullptr;
    HBITMAP workBitmap = nullptr;
    HDC workContext = nullptr;
    // The resource manager's fraction of the phase, phase and phase count.
    const std::atomic<float>* fraction = nullptr;
    const std::atomic<int32_t>* phase = nullptr;
    const std::atomic<int32_t>* phaseCount = nullptr;
    const char* text = Text;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    // A frame is drawn whole before the next begins.
    std::mutex drawLock;
};

// The program's LOADING screen.
extern TLoading g_Loading;
