#pragma once
// TOptionsScreen: the "Options" menu and the three windows it opens,
// "OptionsControls", "OptionsVideo" and "OptionsAudio": stacks of captioned
// rows whose sliders and check boxes show and write console variables.
// Shown and hidden through the manager's dialogs.

#include "game/frontend/TCallback.h"
#include "game/frontend/TMenuScreen.h"

class TUIItem;

class TOptionsScreen : public TMenuScreen
{
public:
    using THandler = int (TOptionsScreen::*)(TUIItem*);
    using TMenuScreen::TMenuScreen;

    void Create();

    int OnOptionsControls(TUIItem* item);
    int OnOptionsVideo(TUIItem* item);
    int OnOptionsAudio(TUIItem* item);
    int OnOptionsControlsShown(TUIItem* window);
    int OnOptionsVideoShown(TUIItem* window);
    int OnOptionsAudioShown(TUIItem* window);
    // Saves the settings scripts, the volumes with them.
    int OnOptionsAudioHidden(TUIItem* window);
    // A slider's and a check box's own variable takes its value.
    int OnOptionsSliderChange(TUIItem* slider);
    int OnOptionsCheckBoxClick(TUIItem* checkBox);
    // Switches to the slider's language, re-labels the menus and keeps the
    // choice for the next start in "system/language.qcom".
    int OnOptionsControlsLanguageChange(TUIItem* slider);
    // The resolution slider offers the aspect group's modes.
    int OnOptionsAspectChange(TUIItem* slider);
    // Applies the window size, full screen, detail and gamma and saves them.
    int OnOptionsVideoApply(TUIItem* item);

private:
    // A callback to one of the handlers, for a row to own.
    TCallback<TUIItem*>* Bind(THandler handler);
    void _CreateOptionsMenu();
    void _CreateControlsWindow();
    void _CreateVideoWindow();
    void _CreateAudioWindow();
    // Sets the slider, arranges it and fires its value-changed list.
    void _LoadSlider(const char* windowName, const char* sliderName, float value);
};
