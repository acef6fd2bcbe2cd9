// The device manager's start: the log lines, the published state, the
// display modes, the window's placement, the video-memory check and the
// chain of fallbacks when a device cannot be made.
#include "directx/render/DxDeviceFixture.h"

#include "FatalMatcher.h"
#include "engine/input/TInputManager.h"
#include "platform/window/Window.h"

namespace {

using namespace DeviceVariables;

using TDxDeviceManagerTest = DxDeviceTest;

TEST_F(TDxDeviceManagerTest, StartLogsInOrderAndPublishesTheDevice)
{
    Start();

    const std::vector<std::string> lines = LogLines("TDxDeviceManager::InitializeManager(): ");
    ASSERT_EQ(lines.size(), 8u);
    const char* const expected[] = {"start", "Direct 3D version 9.0 SDK version 32", "adapter 0 '", "driver '",
                                    "maxRTs ", "texture max ", "available video memory ", "complete"};
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind(std::string("TDxDeviceManager::InitializeManager(): ") + expected[i], 0), 0u)
            << lines[i];

    // A window's settings ask for 0 x 0; the device takes the client area.
    EXPECT_EQ(manager->GetCurrentSettings().present.BackBufferWidth, static_cast<UINT>(Width));
    auto* backBuffer = static_cast<TDxRenderTarget*>(manager->GetBackBuffer());
    EXPECT_EQ(backBuffer->name.asChar(), std::string(".backbuffer"));
    EXPECT_EQ(backBuffer->width, Width);
    EXPECT_EQ(backBuffer->height, Height);
    EXPECT_EQ(backBuffer->engineFormat, 0x103);
    EXPECT_EQ(static_cast<TDxRenderTarget*>(manager->GetDepthStencil())->engineFormat, 0x204);
    EXPECT_EQ(size.GetValue().x, Width);
    EXPECT_EQ(size.GetValue().y, Height);
    EXPECT_EQ(ReadInt(windowed), 1);
    EXPECT_EQ(ReadInt(adapter), 0);
    // A window has no refresh rate of its own.
    EXPECT_EQ(ReadInt(refreshRate), 0);
    EXPECT_EQ(manager->GetDeviceState(), TDeviceManager::StateWindowed);
    EXPECT_EQ(manager->IsInitialized(), 1);
    EXPECT_NE(manager->GetDirect3DDevice(), nullptr);
    EXPECT_EQ(manager->GetDeviceInterface()->backBuffers, static_cast<uint32_t>(Width * Height * 4 * 2));
    EXPECT_EQ(manager->GetDeviceInterface()->depthStencil, static_cast<uint32_t>(Width * Height * 4));
    EXPECT_TRUE(IsWindowVisible(manager->GetWindowHandle()));
    // Cursors move within the screen.
    ASSERT_NE(g_InputManager, nullptr);
    float areaWidth = 0.0f, areaHeight = 0.0f;
    g_InputManager->GetCursorArea(&areaWidth, &areaHeight);
    EXPECT_EQ(areaWidth, Width);
    EXPECT_EQ(areaHeight, Height);
}

// One entry per size, nothing narrower than 640, smallest first.
TEST_F(TDxDeviceManagerTest, DisplayModesCollapseRefreshRatesAndAreSorted)
{
    Start();
    const int count = manager->GetDisplayModeCount();
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i)
    {
        const TDisplayMode* mode = manager->GetDisplayMode(i);
        EXPECT_GE(mode->width, 640.0f);
        EXPECT_EQ(mode->refreshRate, 0.0f);
        EXPECT_EQ(mode->format, 1.0f);
        if (i > 0)
        {
            const TDisplayMode* before = manager->GetDisplayMode(i - 1);
            EXPECT_TRUE(before->width < mode->width || (before->width == mode->width && before->height < mode->height));
        }
    }
    EXPECT_EQ(manager->GetDisplayMode(count), nullptr);
}

TEST_F(TDxDeviceManagerTest, AdapterPastTheLastIsResetToZero)
{
    Store(adapter, TVariableValue::Int(1));
    Start();
    EXPECT_TRUE(LogHas("TDxDeviceManager::InitializeManager(): adapter 1 out of range (reset to 0)"));
    EXPECT_EQ(ReadInt(adapter), 0);
}

TEST_F(TDxDeviceManagerTest, PositionOffTheMonitorIsPulledInsideAndStored)
{
    Store(position, TVariableValue::Float4(-40.0f, 100000.0f, 0.0f, 1.0f));
    Start();
    int left = 0, top = 0, width = 0, height = 0;
    manager->GetAdapterMonitorRect(0, &left, &top, &width, &height);
    EXPECT_EQ(position.GetValue().x, left);
    EXPECT_EQ(position.GetValue().y, top + height - Height);
}

TEST_F(TDxDeviceManagerTest, LittleVideoMemoryEndsWithTheBoxAndExitCodeOne)
{
    D3D9Control::SetTextureMemory(100u << 20);
    EXPECT_EXIT(manager->InitializeManager(), ::testing::ExitedWithCode(1),
                "requires at least 128 MB of dedicated video memory\\.\n   Adapter 0 on .* report only 100 MB of "
                "available video memory\\.");
}

TEST_F(TDxDeviceManagerTest, WithoutADeviceTheLoopIsFatal)
{
    EXPECT_FATAL(manager->__Run(), "TDxDeviceManager::__Run", "no window");
    Start();
    IDirect3DDevice9* device = g_Dx.device;
    g_Dx.device = nullptr;
    EXPECT_FATAL(manager->__Run(), "TDxDeviceManager::__Run", "no Direct3D device");
    g_Dx.device = device;
}

// A failed full-screen change returns to the device that worked.
TEST_F(TDxDeviceManagerTest, FailedChangeRestoresThePreviousDevice)
{
    Start();
    manager->AddMethod(&listener);
    manager->SetFullScreen();
    D3D9Control::FailNextCreations(1);
    EXPECT_EQ(manager->_CreateDevice(manager->GetPendingSettings(), 1), 0);

    EXPECT_TRUE(LogHas("TDxDeviceManager::_CreateDeviceInt(): error: unable to create DirectX device (restoring "
                       "previous device)"));
    ASSERT_FALSE(console.lines.empty());
    EXPECT_NE(console.lines.back().find("unable to create DirectX device (restoring previous device)"),
              std::string::npos);
    EXPECT_TRUE(manager->GetCurrentSettings().present.Windowed);
    EXPECT_EQ(size.GetValue().x, Width);
    EXPECT_EQ(g_Dx.failureCount, 0);
    EXPECT_NE(g_Dx.device, nullptr);
    const std::vector<std::string> expected = {"Listener.OnDeviceLost",    "Listener.OnDeviceDestroyed",
                                               "Listener.OnDeviceCreated", "Listener.OnDeviceReset",
                                               "Listener.OnDeviceReset",   "Listener.OnDeviceChanged"};
    EXPECT_EQ(journal.Matching("Listener."), expected);
}

// Without a device that worked: windowed (without a refresh rate, which a
// window cannot take), then a plain 800 x 600 window.
TEST_F(TDxDeviceManagerTest, FirstFailuresFallBackToAWindowAndThen800x600)
{
    struct TCase
    {
        int windowedStart;
        int failures;
        const char* line;
        float width;
    };
    const TCase cases[] = {
        // The retry keeps the back-buffer size the full-screen mode chose.
        {0, 1, "unable to create DirectX device (mitigate - windowed)", 0.0f},
        {1, 1, "unable to create DirectX device (mitigate - windowed 800x600)", 800.0f},
        {0, 2, "unable to create DirectX device (mitigate - windowed 800x600)", 800.0f},
    };
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(test.line);
        if (manager->window)
        {
            manager->currentStep = 1;
            manager->FinalizeManager();
            DestroyWindow(manager->window);
            manager->window = nullptr;
            DrainMessages();
        }
        ResetVariables();
        g_Dx.previousValid = 0;
        Store(windowed, TVariableValue::Int(test.windowedStart));
        D3D9Control::FailNextCreations(test.failures);
        Start();
        EXPECT_TRUE(LogHas(std::string("TDxDeviceManager::_CreateDeviceInt(): error: ") + test.line));
        // The windowed retry succeeds where it can: it reaches 800 x 600 only
        // when it failed too.
        EXPECT_EQ(LogHas("(mitigate - windowed 800x600)"), test.width == 800.0f);
        EXPECT_TRUE(manager->GetCurrentSettings().present.Windowed);
        EXPECT_EQ(manager->GetCurrentSettings().present.FullScreen_RefreshRateInHz, 0u);
        const float published = static_cast<float>(static_cast<TDxRenderTarget*>(manager->GetBackBuffer())->width);
        EXPECT_EQ(size.GetValue().x, published);
        if (test.width != 0.0f)
        {
            EXPECT_EQ(published, test.width);
        }
        EXPECT_EQ(g_Dx.failureCount, 0);
    }
}

TEST_F(TDxDeviceManagerTest, ThreeFailuresAreFatal)
{
    D3D9Control::FailNextCreations(3);
    EXPECT_FATAL(manager->InitializeManager(), "TDxDeviceManager::_CreateDeviceInt",
                 "Unable to create DirectX device.");
}

} // namespace

namespace {

// The end acts in step 1 only: the device and the Direct3D object go, the
// listeners are forgotten, the window stays.
TEST_F(TDxDeviceManagerTest, FinalizeReleasesTheDeviceInStepOne)
{
    Start();
    manager->AddMethod(&listener);
    manager->currentStep = 0;
    manager->FinalizeManager();
    EXPECT_NE(g_Dx.device, nullptr);
    EXPECT_EQ(manager->IsInitialized(), 1);

    manager->currentStep = 1;
    manager->FinalizeManager();
    EXPECT_EQ(g_Dx.device, nullptr);
    EXPECT_EQ(g_Dx.direct3D, nullptr);
    EXPECT_EQ(manager->GetDirect3DDevice(), nullptr);
    EXPECT_EQ(manager->IsInitialized(), 0);
    EXPECT_EQ(manager->GetMethodCount(), 0);
    EXPECT_TRUE(IsWindow(manager->window));
    EXPECT_FALSE(LogHas("resources unreleased"));
    DestroyWindow(manager->window);
    manager->window = nullptr;
}

// With device_ctor set a windowed device keeps its window hidden.
TEST_F(TDxDeviceManagerTest, ConstructorModeKeepsTheWindowHidden)
{
    Store(constructorMode, TVariableValue::Int(1));
    Start();
    EXPECT_FALSE(IsWindowVisible(manager->window));
}

} // namespace

namespace {

// Without the Ex entry the plain interfaces are used and resources go to the
// managed pool.
TEST_F(TDxDeviceManagerTest, InterfacesFollowTheExEntry)
{
    EXPECT_EQ(g_Dx.ex, 1);
    EXPECT_EQ(g_Dx.resourcePool, D3DPOOL_DEFAULT);
    EXPECT_TRUE(LogHas(" Using Vista compatible interfaces."));

    D3D9Control::HideExEntry(true);
    EXPECT_EQ(InitializeDirectX(), 0);
    EXPECT_EQ(g_Dx.resourcePool, D3DPOOL_MANAGED);
    EXPECT_TRUE(LogHas("InitializeDirectX(): error: D3D9.dll does not contain the Direct3DCreate9Ex proc."));
    EXPECT_TRUE(LogHas(" Using XP compatible interfaces."));
    Start();
    EXPECT_NE(g_Dx.device, nullptr);
}

// A position inside the monitor is applied as it is; one past it is pulled
// back and stored.
TEST_F(TDxDeviceManagerTest, WindowPositionIsKeptOnTheMonitor)
{
    Start();
    manager->SetWindowPosition(100, 120);
    int left = 0, top = 0;
    manager->GetWindowPosition(&left, &top);
    EXPECT_EQ(left, 100);
    EXPECT_EQ(top, 120);

    int monitorLeft = 0, monitorTop = 0, monitorWidth = 0, monitorHeight = 0;
    manager->GetAdapterMonitorRect(0, &monitorLeft, &monitorTop, &monitorWidth, &monitorHeight);
    manager->SetWindowPosition(monitorLeft + monitorWidth, 120);
    manager->GetWindowPosition(&left, &top);
    EXPECT_EQ(left, monitorLeft + monitorWidth - Width);
    EXPECT_EQ(position.GetValue().x, static_cast<float>(left));
}

} // namespace
