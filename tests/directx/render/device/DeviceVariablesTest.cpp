// The device variables: their help texts and flags, their handlers before
// and after the window exists, and the requests they make.
#include "directx/render/DxDeviceFixture.h"

#include "platform/window/Cursor.h"
#include "platform/window/Window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace DeviceVariables;

using DeviceVariablesTest = DxDeviceTest;

// Follows the device variables through three stages: the bare table with its texts, flags and
// defaults, the time before the window exists, and the running device. Once Start has made the
// window, setting a variable acts on it at once or adds a request to the manager's pending
// settings. GetPendingChangeCount tells the two apart, and _CreateDevice is what turns pending
// settings into a device. Several tests therefore depend on whether a value is set before or after
// Start.
struct TVariableCase
{
    TVariable* variable;
    const char* identifier;
    const char* help;
    int flags;
};

// Needs neither window nor device, so it runs without the fixture.
TEST(DeviceVariablesTable, HelpTextsAndFlags)
{
    const int startup = TVariable::FlagStartup;
    const TVariableCase cases[] = {
        {&videoAspectRatio, "device_video_aspectratio", "", startup},
        {&adapter, "device_adapter", "Device adapter.", startup},
        {&position, "device_pos", "Window position.", startup},
        {&size, "device_size", "Window size.", startup},
        {&windowed, "device_windowed", "Is application windowed or fullscreen.", startup},
        {&verticalSync, "device_verticalsyn", "Device vertical sync.", startup},
        {&refreshRate, "device_refreshrate", "Device refresh rate.", startup},
        {&constructorMode, "device_ctor", "Device constructor mode (internal).", startup},
        {&disableDeactivate, "disable_deactivate", "Disable window deactivation.", 0},
        {&windowTitle, "window_title", "Window title.", 0},
        {&cursorShow, "device_cursor_show", "Cursor visibility.", startup},
        {&cursorClip, "device_cursor_clip", "Cursor clipping.", startup},
        {&frameLatency, "device_frame_latency", "Maximum frame latency (Vista+ only).", startup},
        {&screenshotName, "screenshot_name", "screen shot name", 0},
        {&gameGamma, "game_gamma", "Game gamma setting.", 0},
        {&deviceGamma, "device_gamma", "Device gamma correction.", startup},
        {&presentFlush, "device_present_flush", "Enable flushing of the GPU command buffer on each frame.", startup},
        {&interleaveFlush, "device_present_interleave_flush",
         "Flush previous frame's command buffer instead of current frame's.", startup},
    };
    for (const TVariableCase& test : cases)
    {
        EXPECT_STREQ(test.variable->identifier, test.identifier);
        EXPECT_STREQ(test.variable->helpText, test.help) << test.identifier;
        // The modified flag is masked out, so the result does not depend on whether a variable has
        // been set before. The other flags must match exactly: an expected 0 also means the
        // variable is not a startup one.
        EXPECT_EQ(test.variable->flags & ~TVariable::FlagModified, test.flags) << test.identifier;
    }
}

// Checked in a process of its own, where nothing has set them yet.
TEST(DeviceVariablesTable, Defaults)
{
    struct TDefault
    {
        TVariable* variable;
        const char* text;
    };
    // The texts are in the form ToString gives: floats with six decimals, and four components
    // joined by commas. The size 1280 x 800 thus reads 1280.000000,800.000000 followed by the two
    // unused components.
    const TDefault defaults[] = {
        {&videoAspectRatio, "1"},
        {&adapter, "0"},
        {&position, "50.000000,50.000000,0.000000,1.000000"},
        {&size, "1280.000000,800.000000,0.000000,1.000000"},
        {&windowed, "1"},
        {&verticalSync, "0"},
        {&refreshRate, "60"},
        {&constructorMode, "0"},
        {&disableDeactivate, "0"},
        {&cursorShow, "0"},
        {&cursorClip, "1"},
        {&frameLatency, "1"},
        {&gameGamma, "5"},
        {&deviceGamma, "1.000000"},
        {&presentFlush, "1"},
        {&interleaveFlush, "0"},
    };
    // The block runs in a child process, where a failed EXPECT would not count for this test.
    // Differences are therefore printed to stderr and counted, and the exit code carries the
    // verdict back.
    EXPECT_EXIT(
        {
            int wrong = 0;
            for (const TDefault& expected : defaults)
            {
                const char* text = expected.variable->GetValue().ToString();
                if (strcmp(text, expected.text) != 0)
                {
                    fprintf(stderr, "%s is %s\n", expected.variable->identifier, text);
                    ++wrong;
                }
            }
            // A name by its value: no name manager holds its text here.
            for (const TVariable* named : {&windowTitle, &screenshotName})
            {
                const TVariableValue& title = named->GetValue();
                if (title.type != TVariableValue::TypeName || title.name != TName("quellary"))
                {
                    fprintf(stderr, "%s is not quellary\n", named->identifier);
                    ++wrong;
                }
            }
            fprintf(stderr, "%d wrong\n", wrong);
            exit(wrong == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "0 wrong");
}

// Before the window exists a value is only stored; the creation reads it.
TEST_F(DeviceVariablesTest, BeforeTheWindowValuesAreOnlyStored)
{
    size.SetFloat4(400.0f, 300.0f, 0.0f, 1.0f);
    windowed.SetInt(0);
    verticalSync.SetInt(1);
    EXPECT_EQ(manager->GetPendingChangeCount(), 0);
    // Back to a window before Start, which would otherwise create a full-screen device from the
    // stored 0.
    windowed.SetInt(1);
    Start();
    EXPECT_EQ(manager->GetWidth(), 400);
    // The vertical sync stored before the start has become the device's presentation interval.
    EXPECT_EQ(manager->GetCurrentSettings().present.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
}

TEST_F(DeviceVariablesTest, SizeResizesTheWindowAndResetsTheDevice)
{
    Start();
    size.SetFloat4(400.0f, 240.0f, 0.0f, 1.0f);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    RECT client{};
    GetClientRect(manager->window, &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 240);
    EXPECT_EQ(static_cast<TDxRenderTarget*>(manager->GetBackBuffer())->width, 400);
    // The size handler has carried the change through by itself and leaves no request waiting.
    EXPECT_EQ(manager->GetPendingChangeCount(), 0);
}

// One step of a sequence. The number of requests is the running total after the step, not what the
// step adds.
struct TRequestCase
{
    const char* name;
    TVariable* variable;
    int value;
    int requests;
};

// What each variable asks of a windowed device.
TEST_F(DeviceVariablesTest, RequestsOfAWindowedDevice)
{
    Start();
    // The order matters, because requests pile up and nothing applies them in between. The first
    // three rows leave the total at 0, vertical sync raises it to 1 and full screen to 2.
    const TRequestCase cases[] = {
        {"adapter while windowed", &adapter, 0, 0},
        {"vertical sync already off", &verticalSync, 0, 0},
        {"refresh rate of a window", &refreshRate, 75, 0},
        {"vertical sync on", &verticalSync, 1, 1},
        {"full screen", &windowed, 0, 2},
    };
    for (const TRequestCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        test.variable->SetInt(test.value);
        EXPECT_EQ(manager->GetPendingChangeCount(), test.requests);
    }
    const TDxDeviceSettings& pending = manager->GetPendingSettings();
    EXPECT_EQ(pending.present.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
    EXPECT_FALSE(pending.present.Windowed);
    EXPECT_EQ(pending.present.BackBufferWidth, static_cast<UINT>(Width));
    // The 75 set while windowed made no request of its own, but it was stored and is picked up
    // once full screen is asked for.
    EXPECT_EQ(pending.present.FullScreen_RefreshRateInHz, 75u);
    // Going to full screen asks for a new device.
    EXPECT_EQ(manager->GetRecreateFlag(), 1);
}

TEST_F(DeviceVariablesTest, WidthAndHeightAreTheTruncatedSize)
{
    // The fractions are above one half, so rounding would give 1281 and 801. No window is needed,
    // as both getters work from the stored size.
    Store(size, TVariableValue::Float4(1280.9f, 800.7f, 0.0f, 1.0f));
    EXPECT_EQ(manager->GetWidth(), 1280);
    EXPECT_EQ(manager->GetHeight(), 800);
}

TEST_F(DeviceVariablesTest, TitleAndCursorReachTheWindow)
{
    Start();
    windowTitle.SetName(TName("timberfall"));
    char16_t title[32] = {};
    GetWindowTextW(manager->window, title, 32);
    EXPECT_EQ(std::u16string(title), u"timberfall");
    EXPECT_EQ(manager->GetWindowTitle(), TName("timberfall"));

    cursorClip.SetInt(1);
    RECT clip{}, client{};
    // The clip rectangle is in screen coordinates and the client rectangle is not, so only their
    // widths can be compared.
    GetClipCursor(&clip);
    GetClientRect(manager->window, &client);
    EXPECT_EQ(clip.right - clip.left, client.right);
    // Lets the cursor go again, so it is not confined to the window after this check.
    cursorClip.SetInt(0);
    cursorShow.SetInt(1);
    // ShowCursor returns its display counter after the change. At least 1 after this decrement
    // means it stood at 2 or more, and the call below puts it back.
    EXPECT_GE(::ShowCursor(FALSE), 1);
    ::ShowCursor(TRUE);
}

// From full screen back to a window, the size stored is the client size the
// window is made with.
TEST_F(DeviceVariablesTest, VideoModeBackToAWindowStoresTheClientSize)
{
    Start();
    manager->SetVideoMode(1024, 768, 1);
    // SetVideoMode only prepares the pending settings; this call makes the full-screen device from
    // them.
    manager->_CreateDevice(manager->GetPendingSettings(), 1);
    // The rest is meaningful only when leaving full screen, so the test stops here if that was not
    // reached.
    ASSERT_EQ(manager->GetDeviceState(), TDeviceManager::StateFullScreen);
    manager->SetVideoMode(400, 300, 0);
    // Stored by SetVideoMode already, before any device is created for the window.
    EXPECT_EQ(size.GetValue().x, 400.0f);
    EXPECT_EQ(size.GetValue().y, 300.0f);
    EXPECT_TRUE(manager->GetPendingSettings().present.Windowed);
}

TEST_F(DeviceVariablesTest, TimerPauseNests)
{
    Start();
    // Each 1 adds a pause and each 0 takes one away: the count goes 1, 2, 1, and the timer stays
    // paused until the last pause is taken back.
    commands->ExecuteString("set timer.pause 1\nset timer.pause 1\nset timer.pause 0\n");
    EXPECT_EQ(manager->GetTimerPauseCount(), 1);
    EXPECT_TRUE(timer->IsPaused());
    commands->ExecuteString("set timer.pause 0\n");
    EXPECT_EQ(manager->GetTimerPauseCount(), 0);
    EXPECT_FALSE(timer->IsPaused());
}

} // namespace
