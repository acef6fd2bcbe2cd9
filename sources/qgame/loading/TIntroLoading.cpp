#include "qgame/loading/TIntroLoading.h"

#include "core/system/TSystemLog.h"
#include "core/system/TTimer.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "platform/window/Monitor.h"
#include "qgame/loading/TLoadingManager.h"

#include <algorithm>
#include <cstdio>
#include <vector>

TIntroLoading g_IntroLoading;

namespace {

// The longest step a frame makes.
constexpr float MaxFrameTime = 0.1f;
// What shows under the intro where nothing is drawn.
constexpr uint32_t ClearColor = 0x00FF2020;
constexpr int ReadChunk = 1 << 20;

HBITMAP MakeScreenBitmap(HDC context, int width, int height, const uint32_t** pixels)
{
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(context, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (pixels)
        *pixels = static_cast<const uint32_t*>(bits);
    return bitmap;
}

} // namespace

TIntroLoading::TIntroLoading()
{
    _SetName("Loading");
}

TIntroLoading::~TIntroLoading()
{
    Stop();
    _ReleaseContexts();
}

void TIntroLoading::SetRepository(const char* name)
{
    repository = name;
    // '\\' is accepted on input, as the file streams accept it.
    path = repository.Text();
    std::replace(path.begin(), path.end(), '\\', '/');
}

void TIntroLoading::Initialize()
{
    LOG_PRINT("TIntroLoading::Initialize(): ", "initialize");
    _Build();
}

void TIntroLoading::_Build()
{
    _ReleaseContexts();
    if (!g_DeviceManager)
        return;
    windowContext = GetDC(g_DeviceManager->GetWindowHandle());
    sourceContext = CreateCompatibleDC(windowContext);
    if (!prepared)
    {
        prepared = true;
        intro.Initialize(sourceContext, g_LoadingManager ? g_LoadingManager->GetIntro(0) : nullptr);
    }
    width = std::max(1, g_DeviceManager->GetWidth());
    height = std::max(1, g_DeviceManager->GetHeight());
    backContext = CreateCompatibleDC(windowContext);
    workContext = CreateCompatibleDC(windowContext);
    backBitmap = MakeScreenBitmap(backContext, width, height, &backPixels);
    workBitmap = MakeScreenBitmap(workContext, width, height, nullptr);
    SelectObject(backContext, backBitmap);
    SelectObject(workContext, workBitmap);
    intro.SetScreen(width, height);
}

int TIntroLoading::Frame()
{
    if (!g_DeviceManager || !backPixels)
        return 0;
    if (g_Timer)
        g_Timer->Update();
    if (g_DeviceManager->GetWidth() != width || g_DeviceManager->GetHeight() != height)
        _Build();
    const float elapsed = g_Timer ? static_cast<float>(g_Timer->GetTime()) : previousTime;
    const float dt = std::min(elapsed - previousTime, MaxFrameTime);
    previousTime = elapsed;
    const int result = intro.Update(backContext, workContext, sourceContext, dt);

    g_DeviceManager->ActivateBackBuffer(1);
    g_DeviceManager->Clear(TDeviceManager::ClearColor | TDeviceManager::ClearDepth | TDeviceManager::ClearStencil,
                           &ClearColor, 1.0f, 0);
    GdiFlush();
    // The back bitmap stores its top row first, as the back buffer does.
    const TPixelBlock block{0, 0, width, height, backPixels};
    g_DeviceManager->CopyToBackBuffer(&block);
    g_DeviceManager->Present();
    return result;
}

void TIntroLoading::Release()
{
    _ReleaseContexts();
    intro.Release();
    // The next intro prepares its record again.
    prepared = false;
    previousTime = 0.0f;
}

void TIntroLoading::_ReleaseContexts()
{
    if (backContext)
        DeleteDC(backContext);
    if (workContext)
        DeleteDC(workContext);
    if (sourceContext)
        DeleteDC(sourceContext);
    if (backBitmap)
        DeleteObject(backBitmap);
    if (workBitmap)
        DeleteObject(workBitmap);
    if (windowContext && g_DeviceManager)
        ReleaseDC(g_DeviceManager->GetWindowHandle(), windowContext);
    windowContext = backContext = workContext = sourceContext = nullptr;
    backBitmap = workBitmap = nullptr;
    backPixels = nullptr;
}

void TIntroLoading::OnThread()
{
    // Read once, start to end, so that the main thread's load finds the
    // bytes in the file cache. Plain C streams: the engine's file streams
    // name their files in the name store, which the main thread's loads
    // replace meanwhile. Names are relative to the data folder, the working
    // folder, as the file streams' are.
    int64_t total = 0;
    if (std::FILE* file = std::fopen(path.c_str(), "rb"))
    {
        std::vector<uint8_t> chunk(ReadChunk);
        size_t read = 0;
        while (!IsStopRequested() && (read = std::fread(chunk.data(), 1, chunk.size(), file)) > 0)
            total += static_cast<int64_t>(read);
        std::fclose(file);
    }
    bytesRead.store(total);
}
