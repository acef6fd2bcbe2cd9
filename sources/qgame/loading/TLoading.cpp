/*
 * Shows load progress by repainting one small box of the window. One memory bitmap keeps the
 * window's pixels from before the word appeared; a second is where each frame is composed before a
 * single copy to the window. Start must come first: it makes the contexts and binds the resource
 * manager's progress counters, which DrawFrame reads and Fill turns into a share of the box. A
 * non-null windowContext marks the screen as set up, and Finish ends the thread before clearing
 * it.
 */
#include "qgame/loading/TLoading.h"

#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "platform/window/Monitor.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

TLoading g_Loading;

namespace {

float Within(float value, float low, float high)
{
    return std::min(std::max(value, low), high);
}

void DrawWord(HDC context, const char* text, RECT rect, COLORREF color)
{
    SetTextColor(context, color);
    DrawTextA(context, text, -1, &rect, DT_LEFT | DT_TOP | DT_SINGLELINE);
}

RECT Moved(RECT rect, int dx, int dy)
{
    return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

} // namespace

TLoading::TLoading()
{
    _SetName("Loading");
}

TLoading::~TLoading()
{
    Finish();
}

// Phase 1 of 3 at g = 0.5 gives h = (0.5 + 1) / 3 = 0.5, so 0.3 + 0.2 * 0.5 = 0.4. With a count of
// 1, phase 0 takes the first branch and stops at 0.3.
float TLoading::Fill(int32_t p, int32_t n, float g)
{
    if (p == 0)
        return Within(0.3f * g, 0.0f, 0.3f);
    if (p == n - 1)
        return Within((g + 1.0f) * 0.5f, 0.5f, 1.0f);
    // n is at least 2 here: phase 0 and the last are handled above, so a
    // count of 0 or 1 cannot reach the division.
    const float h = Within((Within(g, 0.0f, 1.0f) + static_cast<float>(p)) / static_cast<float>(n), 0.0f, 1.0f);
    return Within(0.3f + 0.2f * h, 0.3f, 0.5f);
}

void TLoading::Start()
{
    if (IsSetUp() || !g_DeviceManager || !g_ResourceManager)
        return;
    windowContext = GetDC(g_DeviceManager->GetWindowHandle());
    if (!windowContext)
        return;
    const int width = g_DeviceManager->GetWidth();
    const int height = g_DeviceManager->GetHeight();
    // The height is the characters' (negative for GDI).
    font = CreateFontA(-static_cast<int>(0.03f * static_cast<float>(height)), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, "Calibri");
    HGDIOBJ previous = SelectObject(windowContext, font);
    SIZE extent{};
    GetTextExtentPoint32A(windowContext, text, static_cast<int>(strlen(text)), &extent);
    SelectObject(windowContext, previous);
    // The word is drawn at (2, 2) and its outline reaches one pixel further each way, so the 4
    // extra pixels keep the outline inside the box.
    cx = extent.cx + 4;
    cy = extent.cy + 4;
    x = width / 2 - cx / 2;
    y = static_cast<int>(0.9f * static_cast<float>(height));

    savedContext = CreateCompatibleDC(windowContext);
    workContext = CreateCompatibleDC(windowContext);
    savedBitmap = CreateCompatibleBitmap(windowContext, cx, cy);
    workBitmap = CreateCompatibleBitmap(windowContext, cx, cy);
    SelectObject(savedContext, savedBitmap);
    SelectObject(workContext, workBitmap);
    // Must precede the first DrawFrame, or the saved background would already contain the word.
    BitBlt(savedContext, 0, 0, cx, cy, windowContext, x, y, SRCCOPY);

    fraction = &g_ResourceManager->progressFraction;
    phase = &g_ResourceManager->progressLoaded;
    phaseCount = &g_ResourceManager->progressExpected;
    DrawFrame();
    if (!IsRunning())
        TThread::Start(1024);
}

void TLoading::DrawFrame()
{
    // The thread and direct callers compose in the same workContext.
    std::lock_guard<std::mutex> guard(drawLock);
    if (!IsSetUp())
        return;
    BitBlt(workContext, 0, 0, cx, cy, savedContext, 0, 0, SRCCOPY);
    SelectObject(workContext, font);
    SetBkMode(workContext, TRANSPARENT);
    const RECT rect{2, 2, cx, cy};
    static constexpr int Around[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const auto& offset : Around)
        DrawWord(workContext, text, Moved(rect, offset[0], offset[1]), OutlineColor);
    DrawWord(workContext, text, rect, TextColor);
    DrawWord(workContext, text, rect, TextColor);
    const float filled = Fill(phase->load(), phaseCount->load(), fraction->load());
    // DrawTextA clips to the rectangle, so its right edge cuts the white word: 0.4 of a 200 pixel
    // box ends at 80.
    DrawWord(workContext, text, RECT{rect.left, rect.top, static_cast<LONG>(filled * static_cast<float>(cx)), cy},
             FilledColor);
    BitBlt(windowContext, x, y, cx, cy, workContext, 0, 0, SRCCOPY);
}

void TLoading::OnThread()
{
    while (!IsStopRequested())
    {
        DrawFrame();
        usleep(RedrawMilliseconds * 1000);
    }
}

void TLoading::Finish()
{
    // _Release does not take drawLock, so the thread must have ended before the objects it draws
    // with go.
    if (IsRunning())
        Stop();
    _Release();
}

void TLoading::_Release()
{
    // Makes a repeated Finish harmless, such as the destructor's after an earlier call.
    if (!IsSetUp())
        return;
    DeleteObject(font);
    if (g_DeviceManager)
        ReleaseDC(g_DeviceManager->GetWindowHandle(), windowContext);
    DeleteObject(savedBitmap);
    DeleteObject(workBitmap);
    DeleteDC(savedContext);
    DeleteDC(workContext);
    font = nullptr;
    windowContext = nullptr;
    savedBitmap = workBitmap = nullptr;
    savedContext = workContext = nullptr;
}
