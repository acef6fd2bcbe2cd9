// The options: the menu and its three windows, the controls and audio rows
// bound to their variables, the language switch kept for the next start,
// the display modes by aspect and the video settings applied and saved.
#include "OptionsFixture.h"

#include <filesystem>

// Works through the three children of the options menu, closing one window before clicking the
// next, so that each pass starts from a dialog stack holding Options alone.
TEST_F(OptionsTest, OptionsShowsThreePlanksEachOpeningItsTitledWindow)
{
    ClickMain("MainOptions");
    Run(0.5f);
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"Options"}));
    TUIMenu* options = menu->aMenu[TGameMenuManager::OptionsMenu];
    // The loop below indexes the children 0 to 2, so the test must stop here if the count is
    // wrong.
    ASSERT_EQ(options->GetChildCount(), 3);
    // The first string serves twice, as the child's text and as the name of the window it opens;
    // the second is the title shown in that window. The pairs stand in the order of the children.
    const char* windows[][2] = {{"OptionsControls", "Controls"}, {"OptionsVideo", "Video"}, {"OptionsAudio", "Audio"}};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(windows[i][0]);
        EXPECT_EQ(std::string(options->GetChild(i)->text.c_str()), windows[i][0]);
        ClickButton(options->GetChild(i));
        Run(0.5f);
        // The window opens on top of Options, which stays on the stack beneath it. The stack is
        // compared whole, so a window left over from the previous pass would fail here.
        EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"Options", windows[i][0]}));
        EXPECT_TRUE(Window(windows[i][0])->IsVisible());
        EXPECT_EQ(std::string(Control(windows[i][0], "Title")->text.c_str()), windows[i][1]);
        // Takes the window off and leaves Options, whose next child is clicked in the following
        // pass.
        menu->CloseDialog();
        Run(0.5f);
    }
}

// The variables are preset before the window is opened, because the check boxes and the slider
// take their state from them at that moment.
TEST_F(OptionsTest, TheControlsWindowShowsTheVariablesAndItsCheckBoxesWriteThem)
{
    Preset("device_mouse_sensitivity", TVariableValue::Int(7));
    struct TBox
    {
        const char* checkBox;
        const char* variable;
        int value;
    };
    // Two boxes start at 1 and two at 0, so ticking is tried in both directions:
    // device_invert_axis goes from 1 to 0, game_startdialog from 0 to 1.
    const TBox boxes[] = {{"InvertAxisCheckBox", "device_invert_axis", 1},
                          {"ShowStartDialogCheckBox", "game_startdialog", 0},
                          {"OrbitCameraLockCheckBox", "orbitcamera_lock", 1},
                          {"ShowVehicleKeysCheckBox", "vehicle_keys", 0}};
    for (const TBox& box : boxes)
        Preset(box.variable, TVariableValue::Int(box.value));
    Open("OptionsControls");

    EXPECT_FLOAT_EQ(Slider("OptionsControls", "MouseSensitivitySlider")->value, 7.0f);
    for (const TBox& box : boxes)
    {
        SCOPED_TRACE(box.checkBox);
        TUIItem* checkBox = Control("OptionsControls", box.checkBox);
        EXPECT_EQ((checkBox->flags & TUIItem::FlagChecked) != 0, box.value != 0);
        // With the flag cleared here, the modified flag found after the tick can only have been
        // set by the tick.
        Variable(box.variable)->ClearModified();
        Tick(checkBox);
        const TVariable* variable = Variable(box.variable);
        // A check box keeps its variable an integer, while the sliders in the next test turn
        // theirs into a float.
        EXPECT_EQ(variable->GetValue().type, TVariableValue::TypeInt);
        EXPECT_EQ(variable->GetValue().ToInt(), box.value ? 0 : 1);
        EXPECT_NE(variable->flags & TVariable::FlagModified, 0);
    }
}

// Takes each slider through the same numbers: the variable starts at 4, one step up gives 5 and
// two steps down give 3.
TEST_F(OptionsTest, EachSliderWritesItsVariableAsAFloatWithTheSavedFlag)
{
    struct TBinding
    {
        const char* window;
        const char* slider;
        const char* variable;
    };
    const TBinding bindings[] = {
        {"OptionsControls", "MouseSensitivitySlider", "device_mouse_sensitivity"},
        {"OptionsVideo", "GammaLevelSlider", "game_gamma"},
        {"OptionsAudio", "TotalVolumeSlider", "device_audio_mainvolume"},
        {"OptionsAudio", "MusicVolumeSlider", "device_audio_musicvolume"},
        {"OptionsAudio", "EffectsVolumeSlider", "device_audio_effectsvolume"},
        {"OptionsAudio", "AmbientVolumeSlider", "device_audio_ambientvolume"},
    };
    for (const TBinding& binding : bindings)
    {
        SCOPED_TRACE(binding.slider);
        // Preset as an integer, so the float type found after the step shows that the slider wrote
        // the variable.
        Preset(binding.variable, TVariableValue::Int(4));
        Open(binding.window);
        TUISlider* slider = Slider(binding.window, binding.slider);
        // The values below count from 4, so a slider that starts elsewhere ends the test here.
        ASSERT_FLOAT_EQ(slider->value, 4.0f);
        Variable(binding.variable)->ClearModified();
        Raise(slider);
        const TVariable* variable = Variable(binding.variable);
        EXPECT_EQ(variable->GetValue().type, TVariableValue::TypeFloat);
        EXPECT_FLOAT_EQ(variable->GetValue().ToFloat(), 5.0f);
        EXPECT_NE(variable->flags & TVariable::FlagModified, 0);
        // Two steps down from 5 pass the starting value and end at 3, which shows that steps
        // downwards are written too.
        Lower(slider);
        Lower(slider);
        EXPECT_FLOAT_EQ(Variable(binding.variable)->GetValue().ToFloat(), 3.0f);
        // The first call closes the window and the second the Options dialog beneath it, so the
        // next binding opens its window from the same starting point.
        menu->CloseDialog();
        menu->CloseDialog();
        Run(0.5f);
    }
}

TEST_F(OptionsTest, TheAudioWindowLoadsTheFourVolumes)
{
    const char* volumes[][2] = {{"TotalVolumeSlider", "device_audio_mainvolume"},
                                {"MusicVolumeSlider", "device_audio_musicvolume"},
                                {"EffectsVolumeSlider", "device_audio_effectsvolume"},
                                {"AmbientVolumeSlider", "device_audio_ambientvolume"}};
    // The volumes get 6, 7, 8 and 9. As no two are alike, a slider bound to its neighbour's
    // variable would show the wrong number.
    for (int i = 0; i < 4; ++i)
        Preset(volumes[i][1], TVariableValue::Float(static_cast<float>(i + 6)));
    Open("OptionsAudio");
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(Slider("OptionsAudio", volumes[i][0])->value, static_cast<float>(i + 6)) << volumes[i][0];
}

// The slider's list fires with the current language while the window opens:
// that is no choice.
TEST_F(OptionsTest, OpeningTheControlsWindowDoesNotSwitchTheLanguage)
{
    // Slovensko is the third language, index 2. The slider therefore has to be moved to 2 while
    // the window opens, which is when a change could be taken for a choice.
    ASSERT_EQ(localization->SetLanguage(TName("Slovensko")), 0);
    Open("OptionsControls");
    TUISlider* slider = Slider("OptionsControls", "LanguageSelectSlider");
    EXPECT_FLOAT_EQ(slider->value, 2.0f);
    EXPECT_EQ(ValueLabels(slider), (std::vector<std::string>{"English", "Deutsch", "Slovensko"}));
    // The next test finds this message once when the slider is really moved, so finding none here
    // means that no switch was begun.
    EXPECT_TRUE(LogLinesHolding("Language index is being set").empty());
    // A file written on opening would make the next start run a choice nobody made.
    EXPECT_FALSE(std::filesystem::exists("system/language.qcom"));
}

TEST_F(OptionsTest, TheLanguageSliderSwitchesTheLanguageAtOnceAndForTheNextStart)
{
    Open("OptionsControls");
    // One step up from the first language, index 0, leads to index 1, which is Deutsch.
    Raise(Slider("OptionsControls", "LanguageSelectSlider"));

    const std::string prefix = "TGameMenuManager::OnOptionsControlsLanguageChange(): ";
    // Exactly one message is expected: the switch labels the menus again, and a second change
    // fired by that would log a second line.
    EXPECT_EQ(LogLinesHolding(prefix + "Language index is being set to [1] 'Deutsch'").size(), 1u);
    EXPECT_EQ(LogLinesHolding(prefix + "Language is now 'Deutsch'").size(), 1u);
    EXPECT_EQ(localization->GetCurrentLanguageName(), TName("Deutsch"));
    // The menus are labelled again: the title's picture is the language's.
    auto* title = static_cast<TUIButton*>(menu->pMainMenuLayer->FindItem(TName("Title")));
    // The name is read through this pointer in the next line, so a missing picture must end the
    // test first.
    ASSERT_NE(title->pIcon, nullptr);
    EXPECT_EQ(title->pIcon->name, TName("MenuTitle.Deutsch"));
    // The file holds a single console command with its line end, so running it is enough to repeat
    // the choice.
    EXPECT_EQ(ReadFile("system/language.qcom"), "language Deutsch\r\n");

    // The start-up script runs the file after the languages have come.
    ASSERT_EQ(localization->SetLanguage(TName("English")), 0);
    // The language was set back to English just before, so Deutsch can only come back through the
    // file. The command names it without folder or extension.
    g_CommandManager->ExecuteString("exec \"language\"");
    EXPECT_EQ(localization->GetCurrentLanguageName(), TName("Deutsch"));
}

// Opens the video window at several screen sizes and checks which aspect group it picks, which
// modes that group lists and which of them is marked as current.
TEST_F(OptionsTest, TheVideoWindowOffersTheModesOfTheScreensAspect)
{
    // 720x480 appears in none of the lists expected below, although the device offers it.
    device.SetModes({{800, 600}, {1024, 768}, {720, 480}, {1280, 800}, {1440, 900}, {1280, 1024}, {1920, 1080}});
    struct TCase
    {
        int width, height;
        // The expected position of the aspect slider; index further down is the expected position
        // within labels.
        int group;
        std::vector<std::string> labels;
        int index;
    };
    // 1280/800 and 1440/900 are both 1.6 and share group 2. 1024/768 and 800/600 are both 4:3 and
    // share group 0, where 1024x768 comes second, hence index 1. 1280/1024 is 1.25 and falls into
    // group 3. No mode matches 1000x700, so its size is added behind the modes of group 3 and is
    // chosen there at index 1.
    const TCase cases[] = {
        {1280, 800, 2, {"1280x800", "1440x900"}, 0},
        {1280, 1024, 3, {"1280x1024"}, 0},
        {1024, 768, 0, {"800x600", "1024x768"}, 1},
        // A window of its own size.
        {1000, 700, 3, {"1280x1024", "1000x700"}, 1},
    };
    for (const TCase& entry : cases)
    {
        SCOPED_TRACE(std::to_string(entry.width) + "x" + std::to_string(entry.height));
        // The size is set before the window opens, since both sliders are filled from it at that
        // point.
        device.width = entry.width;
        device.height = entry.height;
        Open("OptionsVideo");
        EXPECT_FLOAT_EQ(Slider("OptionsVideo", "AspectRatioSlider")->value, static_cast<float>(entry.group));
        TUISlider* resolution = Slider("OptionsVideo", "ResolutionSlider");
        EXPECT_EQ(ValueLabels(resolution), entry.labels);
        // The slider's value is an index into the labels, so its maximum is the last index: 1 for
        // two labels, 0 for one.
        EXPECT_FLOAT_EQ(resolution->maximum, static_cast<float>(entry.labels.size() - 1));
        EXPECT_FLOAT_EQ(resolution->value, static_cast<float>(entry.index));
        menu->CloseDialog();
        menu->CloseDialog();
        Run(0.5f);
    }
}

// The device state and the two variables are set first, and the window has to show them when it
// opens. Detail and gamma get different values, 2 and 6, so exchanged sliders would be noticed.
TEST_F(OptionsTest, TheVideoWindowShowsFullScreenDetailAndGamma)
{
    device.SetModes({{1280, 1024}});
    device.SetDeviceState(TDeviceManager::StateFullScreen);
    Preset("device_detaillevel", TVariableValue::Int(2));
    Preset("game_gamma", TVariableValue::Int(6));
    Open("OptionsVideo");
    EXPECT_NE(Control("OptionsVideo", "FullScreenCheckBox")->flags & TUIItem::FlagChecked, 0u);
    EXPECT_FLOAT_EQ(Slider("OptionsVideo", "DetailLevelSlider")->value, 2.0f);
    EXPECT_FLOAT_EQ(Slider("OptionsVideo", "GammaLevelSlider")->value, 6.0f);
}

TEST_F(OptionsTest, AnAspectChangeOffersThatGroupsModesFromTheFirst)
{
    device.SetModes({{800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}});
    // 1920x1080 and 1280x720 are both 16:9. The screen's size is the second of the two, so the
    // resolution slider starts at index 1.
    device.width = 1920;
    device.height = 1080;
    Open("OptionsVideo");
    TUISlider* resolution = Slider("OptionsVideo", "ResolutionSlider");
    ASSERT_FLOAT_EQ(resolution->value, 1.0f);
    // One step down leads from the 16:9 group to the 4:3 group. Index 1 would exist there as well,
    // but the slider goes back to 0.
    Lower(Slider("OptionsVideo", "AspectRatioSlider"));
    EXPECT_FLOAT_EQ(resolution->value, 0.0f);
    EXPECT_EQ(ValueLabels(resolution), (std::vector<std::string>{"800x600", "1024x768"}));
    EXPECT_FLOAT_EQ(resolution->maximum, 1.0f);
}

// The resolution slider holds 32 value labels.
TEST_F(OptionsTest, AnAspectGroupOfMoreThanThirtyTwoModesOffersItsFirstThirtyTwo)
{
    // Adding 4 to the width and 3 to the height keeps the ratio at 4:3, from 800x600 up to
    // 956x717, so all 40 modes fall into one group.
    for (int i = 0; i < 40; ++i)
        device.modes.push_back(TDisplayMode{static_cast<float>(800 + 4 * i), static_cast<float>(600 + 3 * i), 0, 1});
    device.width = 800;
    device.height = 600;
    Open("OptionsVideo");
    TUISlider* resolution = Slider("OptionsVideo", "ResolutionSlider");
    EXPECT_EQ(resolution->valueLabelCount, TUISlider::MaxValueLabels);
    // 31 is the index of the 32nd label. With a maximum of 39 the slider could stand on places
    // that have no label.
    EXPECT_FLOAT_EQ(resolution->maximum, 31.0f);
    // The slider logs an error when it is handed a label too many, so the group must be cut before
    // its labels are added.
    EXPECT_TRUE(LogLinesHolding("TUISlider::AddValueLabel(): error").empty());
}

TEST_F(OptionsTest, ApplySetsTheWindowFullScreenDetailAndGammaAndSavesThem)
{
    // The two files read at the end lie in this folder.
    std::filesystem::create_directory("system");
    // 1280x1024 is 5:4 and does not belong to the 4:3 group. One step up from 1024x768 therefore
    // leads straight to 1600x1200.
    device.SetModes({{1024, 768}, {1280, 1024}, {1600, 1200}});
    device.width = 1024;
    device.height = 768;
    Preset("device_detaillevel", TVariableValue::Int(3));
    Preset("game_gamma", TVariableValue::Int(5));
    Open("OptionsVideo");
    Raise(Slider("OptionsVideo", "ResolutionSlider"));
    Tick(Control("OptionsVideo", "FullScreenCheckBox"));
    Raise(Slider("OptionsVideo", "DetailLevelSlider"));
    Raise(Slider("OptionsVideo", "GammaLevelSlider"));
    // The Apply button belongs to a menu of its own, not to the video window.
    ClickButton(menu->aMenu[TGameMenuManager::OptionsApplyMenu]->FindItem(TName("Apply")));

    // The whole list is compared: a resize on moving the slider and another on Apply would leave
    // two entries.
    EXPECT_EQ(device.resizes, (std::vector<std::string>{"1600x1200"}));
    EXPECT_EQ(device.GetDeviceState(), TDeviceManager::StateFullScreen);
    // One step up from the preset 3; gamma goes from 5 to 6 in the same way.
    EXPECT_EQ(Variable("device_detaillevel")->GetValue().ToInt(), 4);
    EXPECT_EQ(LogLinesHolding("set level of detail to 4").size(), 1u);
    EXPECT_EQ(Variable("game_gamma")->GetValue().ToInt(), 6);
    // The detail level is saved in device.qcom and the gamma in settings.qcom, and the names are
    // written there with a dot in place of the underscore. The text is searched for, as the files
    // may hold other settings too.
    EXPECT_NE(ReadFile("system/device.qcom").find("set device.detaillevel 4"), std::string::npos);
    EXPECT_NE(ReadFile("system/settings.qcom").find("set game.gamma 6"), std::string::npos);
}

// The "Other" group of a screen in full screen holds no mode here.
TEST_F(OptionsTest, ApplyInAnAspectGroupWithoutModesKeepsTheSize)
{
    std::filesystem::create_directory("system");
    // The only mode is 4:3, so a step on the aspect slider leads to a group that leaves the
    // resolution slider nothing to choose.
    device.SetModes({{1024, 768}});
    device.width = 1024;
    device.height = 768;
    Preset("device_detaillevel", TVariableValue::Int(3));
    Open("OptionsVideo");
    Raise(Slider("OptionsVideo", "AspectRatioSlider"));
    Tick(Control("OptionsVideo", "FullScreenCheckBox"));
    Raise(Slider("OptionsVideo", "DetailLevelSlider"));
    ClickButton(menu->aMenu[TGameMenuManager::OptionsApplyMenu]->FindItem(TName("Apply")));

    // Without a chosen mode no resize is asked for, yet full screen and the detail level below are
    // still applied.
    EXPECT_TRUE(device.resizes.empty());
    EXPECT_EQ(device.GetDeviceState(), TDeviceManager::StateFullScreen);
    EXPECT_EQ(Variable("device_detaillevel")->GetValue().ToInt(), 4);
}
