// TOptionsScreen: the video options: the display modes grouped by aspect,
// the window size, full screen, detail and gamma, applied and saved at once.
#include "game/frontend/TOptionsScreen.h"

#include "game/frontend/TGameMenuManager.h"

#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/system/commands/TCommandManager.h"
#include "game/frontend/OptionVariables.h"
#include "game/frontend/TDisplayModeGroups.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUISlider.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"

#include <algorithm>

namespace {

// Fills the video window's controls from the device and the console variables, and applies them
// when Apply is clicked. s_DisplayModes is the shared state: it is filled before a slider is
// touched, because loading the aspect slider runs OnOptionsAspectChange, which reads the modes of
// the chosen group. The aspect slider holds the group and the resolution slider the index within
// it, and Apply turns that pair back into a mode.
constexpr const char* VideoWindow = "OptionsVideo";

// Rebuilt every time the video window opens.
TDisplayModeGroups s_DisplayModes;

} // namespace

int TOptionsScreen::OnOptionsVideoShown(TUIItem* window)
{
    (void)window;
    if (!g_DeviceManager)
        return 0;
    int group = 0, index = 0;
    s_DisplayModes.Fill(*g_DeviceManager, &group, &index);
    // Set twice so that the resolution list is rebuilt also when the group
    // is the one shown last.
    _LoadSlider(VideoWindow, "AspectRatioSlider", 1.0f);
    _LoadSlider(VideoWindow, "AspectRatioSlider", static_cast<float>(group));
    // Must follow the aspect slider: loading that one sets the resolution back to 0 and replaces
    // its labels, so an index set earlier would be lost.
    _LoadSlider(VideoWindow, "ResolutionSlider", static_cast<float>(index));
    // State 1 is shown as checked, matching the 1 that Apply passes for a checked box.
    if (TUIItem* box = manager.FindWindowItem(VideoWindow, "FullScreenCheckBox"))
        box->SetChecked(g_DeviceManager->GetDeviceState() == 1);
    _LoadSlider(VideoWindow, "DetailLevelSlider", OptionVariables::ReadFloat("device_detaillevel"));
    _LoadSlider(VideoWindow, "GammaLevelSlider", OptionVariables::ReadFloat("game_gamma"));
    return 0;
}

int TOptionsScreen::OnOptionsAspectChange(TUIItem* item)
{
    auto* resolution = static_cast<TUISlider*>(manager.FindWindowItem(VideoWindow, "ResolutionSlider"));
    if (!item || !resolution)
        return 0;
    const int group = static_cast<int>(static_cast<TUISlider*>(item)->value);
    // The old index may lie past the end of the new group's list, so the slider goes back to the
    // first entry before its maximum changes.
    resolution->value = 0.0f;
    resolution->valueChangedList.Fire(resolution);
    const int count = s_DisplayModes.GetCount(group);
    // Three modes give a maximum of 2; one mode or none gives 0, never -1.
    resolution->SetMax(static_cast<float>(std::max(count - 1, 0)));
    // Emptied first, so the new group's labels replace the old ones instead of following them.
    resolution->valueLabelCount = 0;
    for (int i = 0; i < count; ++i)
        resolution->AddValueLabel(s_DisplayModes.GetLabel(group, i));
    resolution->UpdateLayout();
    return 0;
}

int TOptionsScreen::OnOptionsVideoApply(TUIItem* item)
{
    (void)item;
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->PlayButtonClick();
    auto* aspect = static_cast<TUISlider*>(manager.FindWindowItem(VideoWindow, "AspectRatioSlider"));
    auto* resolution = static_cast<TUISlider*>(manager.FindWindowItem(VideoWindow, "ResolutionSlider"));
    TUIItem* fullScreen = manager.FindWindowItem(VideoWindow, "FullScreenCheckBox");
    auto* detail = static_cast<TUISlider*>(manager.FindWindowItem(VideoWindow, "DetailLevelSlider"));
    auto* gamma = static_cast<TUISlider*>(manager.FindWindowItem(VideoWindow, "GammaLevelSlider"));
    // The controls are all looked up before anything is applied, so a missing one leaves every
    // setting as it was.
    if (!aspect || !resolution || !fullScreen || !detail || !gamma)
        return 0;
    if (g_DeviceManager)
    {
        // A group without modes offers no size: the window keeps its own.
        const TDisplayMode* mode =
            s_DisplayModes.GetMode(static_cast<int>(aspect->value), static_cast<int>(resolution->value));
        if (mode)
            g_DeviceManager->ResizeWindow(static_cast<int>(mode->width), static_cast<int>(mode->height));
        g_DeviceManager->SetDeviceState((fullScreen->flags & TUIItem::FlagChecked) ? 1 : 0);
    }
    // Detail reaches its variable only when Apply is clicked, while gamma was already written as
    // its slider moved. The save comes last so that it takes in both.
    OptionVariables::WriteFloat("device_detaillevel", detail->value);
    OptionVariables::WriteFloat("game_gamma", gamma->value);
    if (g_CommandManager)
        g_CommandManager->ExecuteString("command.save");
    return 0;
}
