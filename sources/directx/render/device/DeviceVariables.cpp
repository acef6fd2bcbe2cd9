/*
 * Defines the device's variables and passes their changes on to the device manager. Handlers for
 * the window, cursor and display mode act only once a window exists; until then a new value is
 * just stored. The title and the gamma need only a manager, and the flush setting only the
 * Direct3D one. The objects are private to this file, and other code reaches them through the
 * references in DeviceVariables. Store and StoreChanged write a value there without running its
 * handler.
 */
#include "directx/render/device/DeviceVariables.h"

#include "directx/render/device/TDxDeviceManager.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/variables/TVariableValue.h"

namespace {

using namespace DeviceVariables;

constexpr int Startup = TVariable::FlagStartup;

// The device manager whose window exists, or null: before that the
// handlers only store.
TDeviceManager* WindowedManager()
{
    if (!g_DeviceManager || !g_DeviceManager->GetWindowHandle())
        return nullptr;
    return g_DeviceManager;
}

// Same window check, but returns the Direct3D type, which the adapter, vertical sync and refresh
// rate requests need.
TDxDeviceManager* WindowedDxManager()
{
    if (!WindowedManager())
        return nullptr;
    return TDxDeviceManager::Instance();
}

// The adapter number is passed on unchecked; judging whether it exists is left to RequestAdapter.
class Tdevice_adapterVariable : public TVariable
{
public:
    Tdevice_adapterVariable() : TVariable("device_adapter", "Device adapter.", Startup, TVariableValue::Int(0)) {}
    void OnValueChanged() override
    {
        if (TDxDeviceManager* manager = WindowedDxManager())
            manager->RequestAdapter(value.ToInt());
    }
};

class Tdevice_posVariable : public TVariable
{
public:
    Tdevice_posVariable()
        : TVariable("device_pos", "Window position.", Startup, TVariableValue::Float4(50.0f, 50.0f, 0.0f, 1.0f))
    {
    }
    void OnValueChanged() override
    {
        // Only x and y of the four floats count, and the casts drop fractions toward zero: 50.9
        // becomes 50 and -10.5 becomes -10.
        if (TDeviceManager* manager = WindowedManager())
            manager->SetWindowPosition(static_cast<int>(value.x), static_cast<int>(value.y));
    }
};

class Tdevice_sizeVariable : public TVariable
{
public:
    Tdevice_sizeVariable()
        : TVariable("device_size", "Window size.", Startup, TVariableValue::Float4(1280.0f, 800.0f, 0.0f, 1.0f))
    {
    }
    void OnValueChanged() override
    {
        // Width is x and height is y, cut to whole numbers as for the position; the default gives
        // 1280 by 800.
        if (TDeviceManager* manager = WindowedManager())
            manager->ResizeWindow(static_cast<int>(value.x), static_cast<int>(value.y));
    }
};

class Tdevice_windowedVariable : public TVariable
{
public:
    Tdevice_windowedVariable()
        : TVariable("device_windowed", "Is application windowed or fullscreen.", Startup, TVariableValue::Int(1))
    {
    }
    void OnValueChanged() override
    {
        TDeviceManager* manager = WindowedManager();
        if (!manager)
            return;
        // Any non-zero value, negative ones included, means windowed; only 0 selects full screen.
        if (value.ToInt() != 0)
            manager->SetWindowed();
        else
            manager->SetFullScreen();
    }
};

class Tdevice_verticalsynVariable : public TVariable
{
public:
    Tdevice_verticalsynVariable()
        : TVariable("device_verticalsyn", "Device vertical sync.", Startup, TVariableValue::Int(0))
    {
    }
    void OnValueChanged() override
    {
        if (TDxDeviceManager* manager = WindowedDxManager())
            manager->RequestVerticalSync(value.ToInt());
    }
};

class Tdevice_refreshrateVariable : public TVariable
{
public:
    Tdevice_refreshrateVariable()
        : TVariable("device_refreshrate", "Device refresh rate.", Startup, TVariableValue::Int(60))
    {
    }
    void OnValueChanged() override
    {
        if (TDxDeviceManager* manager = WindowedDxManager())
            manager->RequestRefreshRate(value.ToInt());
    }
};

// The title goes through its text and back into an interned name.
class Twindow_titleVariable : public TVariable
{
public:
    Twindow_titleVariable() : TVariable("window_title", "Window title.", 0, "quellary") {}
    void OnValueChanged() override
    {
        // No window is needed here, unlike for position and size, so a title set early still
        // reaches the manager.
        if (!g_DeviceManager)
            return;
        g_DeviceManager->SetWindowTitle(TName(value.ToString()));
    }
};

class Tdevice_cursor_showVariable : public TVariable
{
public:
    Tdevice_cursor_showVariable()
        : TVariable("device_cursor_show", "Cursor visibility.", Startup, TVariableValue::Int(0))
    {
    }
    void OnValueChanged() override
    {
        if (TDeviceManager* manager = WindowedManager())
            manager->ShowCursor(value.ToInt());
    }
};

class Tdevice_cursor_clipVariable : public TVariable
{
public:
    Tdevice_cursor_clipVariable()
        : TVariable("device_cursor_clip", "Cursor clipping.", Startup, TVariableValue::Int(1))
    {
    }
    void OnValueChanged() override
    {
        if (TDeviceManager* manager = WindowedManager())
            manager->ClipCursor(value.ToInt());
    }
};

// The game's gamma steps: 5 is 1.0.
class Tgame_gammaVariable : public TVariable
{
public:
    Tgame_gammaVariable() : TVariable("game_gamma", "Game gamma setting.", 0, TVariableValue::Int(5)) {}
    void OnValueChanged() override
    {
        // Higher steps give a lower gamma: 0 is 1.5, 5 is 1.0 and 10 is 0.5. The step is not
        // clamped here, so 15 comes to about 0. device_gamma calls the same SetGamma, so the
        // variable changed last decides.
        if (g_DeviceManager)
            g_DeviceManager->SetGamma(1.5f - 0.1f * static_cast<float>(value.ToInt()));
    }
};

class Tdevice_gammaVariable : public TVariable
{
public:
    Tdevice_gammaVariable()
        : TVariable("device_gamma", "Device gamma correction.", Startup, TVariableValue::Float(1.0f))
    {
    }
    void OnValueChanged() override
    {
        // The order of the tests matters: SetGamma must run before the console is checked, or the
        // gamma would not be set while there is no console. A non-zero result means failure and is
        // reported only if a console exists.
        if (g_DeviceManager && g_DeviceManager->SetGamma(value.ToFloat()) != 0 && g_CommandManager)
            g_CommandManager->PrintError("Gamma correction not supported.");
    }
};

class Tdevice_present_flushVariable : public TVariable
{
public:
    Tdevice_present_flushVariable()
        : TVariable("device_present_flush", "Enable flushing of the GPU command buffer on each frame.", Startup,
                    TVariableValue::Int(1))
    {
    }
    void OnValueChanged() override
    {
        // Switching to 0 releases nothing here; queries made earlier stay with the manager.
        if (value.ToInt() == 0)
            return;
        // Asks for the manager without the window check, so the queries can be requested before a
        // window exists.
        if (TDxDeviceManager* manager = TDxDeviceManager::Instance())
            manager->__CreateFlushQueries();
    }
};

// The plain TVariable objects in this list have no handler of their own: a change takes effect
// when some code next reads the value.
TVariable s_VideoAspectRatio("device_video_aspectratio", "", Startup, TVariableValue::Int(1));
Tdevice_adapterVariable s_Adapter;
Tdevice_posVariable s_Position;
Tdevice_sizeVariable s_Size;
Tdevice_windowedVariable s_Windowed;
Tdevice_verticalsynVariable s_VerticalSync;
Tdevice_refreshrateVariable s_RefreshRate;
TVariable s_ConstructorMode("device_ctor", "Device constructor mode (internal).", Startup, TVariableValue::Int(0));
TVariable s_DisableDeactivate("disable_deactivate", "Disable window deactivation.", 0, TVariableValue::Int(0));
Twindow_titleVariable s_WindowTitle;
Tdevice_cursor_showVariable s_CursorShow;
Tdevice_cursor_clipVariable s_CursorClip;
TVariable s_FrameLatency("device_frame_latency", "Maximum frame latency (Vista+ only).", Startup,
                         TVariableValue::Int(1));
TVariable s_ScreenshotName("screenshot_name", "screen shot name", 0, "quellary");
Tgame_gammaVariable s_GameGamma;
Tdevice_gammaVariable s_DeviceGamma;
Tdevice_present_flushVariable s_PresentFlush;
TVariable s_InterleaveFlush("device_present_interleave_flush",
                            "Flush previous frame's command buffer instead of current frame's.", Startup,
                            TVariableValue::Int(0));

} // namespace

namespace DeviceVariables {

// Each reference is bound to an object defined above in this file. The references themselves are
// usable from program start, but the variables behind them are constructed during static
// initialisation, so static initialisers in other files must not rely on their values.
TVariable& videoAspectRatio = s_VideoAspectRatio;
TVariable& adapter = s_Adapter;
TVariable& position = s_Position;
TVariable& size = s_Size;
TVariable& windowed = s_Windowed;
TVariable& verticalSync = s_VerticalSync;
TVariable& refreshRate = s_RefreshRate;
TVariable& constructorMode = s_ConstructorMode;
TVariable& disableDeactivate = s_DisableDeactivate;
TVariable& windowTitle = s_WindowTitle;
TVariable& cursorShow = s_CursorShow;
TVariable& cursorClip = s_CursorClip;
TVariable& frameLatency = s_FrameLatency;
TVariable& screenshotName = s_ScreenshotName;
TVariable& gameGamma = s_GameGamma;
TVariable& deviceGamma = s_DeviceGamma;
TVariable& presentFlush = s_PresentFlush;
TVariable& interleaveFlush = s_InterleaveFlush;

// For recording a state that already holds. Because OnValueChanged is not called, storing a new
// window size, for example, does not set off another ResizeWindow.
void Store(TVariable& variable, const TVariableValue& value)
{
    variable.value = value;
}

void StoreChanged(TVariable& variable, const TVariableValue& value)
{
    variable.value = value;
    // The flag is added with OR, so others such as FlagStartup stay set. As with Store, the
    // handler does not run.
    variable.flags |= TVariable::FlagModified;
}

} // namespace DeviceVariables
