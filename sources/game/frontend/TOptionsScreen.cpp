// TOptionsScreen: the options menu and its three settings windows, each a
// centred stack of captioned rows whose sliders and check boxes show and
// write console variables.
#include "game/frontend/TOptionsScreen.h"

#include "core/stream/WholeFile.h"
#include "core/system/TSystemLog.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/localization/TLocalizationManager.h"
#include "engine/system/variables/TVariable.h"
#include "game/frontend/MenuCallbacks.h"
#include "game/frontend/OptionRows.h"
#include "game/frontend/ScreenPlanks.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/OptionVariables.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIMenu.h"
#include "game/frontend/TUISlider.h"
#include "game/frontend/TUIStacker.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// The HUD reads it; nothing happens on a change.
TVariable s_vehicle_keys("vehicle_keys", "Show vehicle control keys", 0, TVariableValue::Int(1));

// The upper end of the mouse, gamma and volume sliders. Their values go to the variables unscaled,
// so changing this changes the range the variables receive.
constexpr float ValueBarMaximum = 10.0f;
constexpr float MaxDetailLevel = 4.0f;
constexpr float ApplyFromBottom = 72.0f;

// Set while the controls window shows the current language on its slider:
// that is no choice of the player's.
int32_t s_LanguageGuard = 0;
constexpr const char* LanguageChangePrefix = "TGameMenuManager::OnOptionsControlsLanguageChange(): ";
constexpr const char* LanguageScript = "system/language.qcom";

// The names here are the planks' text ids; each handler opens the dialog of the same name.
constexpr TScreenPlank<TOptionsScreen> OptionsButtons[] = {
    {"OptionsControls", &TOptionsScreen::OnOptionsControls},
    {"OptionsVideo", &TOptionsScreen::OnOptionsVideo},
    {"OptionsAudio", &TOptionsScreen::OnOptionsAudio},
};

// Sliders and check boxes and the variable each one writes.
struct TBinding
{
    // The item's full name: the row's name with "Slider" or "CheckBox" after it, so the row
    // "GammaLevel" is bound as "GammaLevelSlider".
    const char* control;
    const char* variable;
};

// Covers sliders from all three settings windows. The table works both ways: a moved slider finds
// the variable to write, and the audio window finds the values to show.
constexpr TBinding SliderBindings[] = {
    {"MouseSensitivitySlider", "device_mouse_sensitivity"}, {"GammaLevelSlider", "game_gamma"},
    {"TotalVolumeSlider", "device_audio_mainvolume"},       {"MusicVolumeSlider", "device_audio_musicvolume"},
    {"EffectsVolumeSlider", "device_audio_effectsvolume"},  {"AmbientVolumeSlider", "device_audio_ambientvolume"},
};

// Read when the controls window opens and searched when a box is clicked.
constexpr TBinding CheckBoxBindings[] = {
    {"InvertAxisCheckBox", "device_invert_axis"},
    {"ShowStartDialogCheckBox", "game_startdialog"},
    {"OrbitCameraLockCheckBox", "orbitcamera_lock"},
    {"ShowVehicleKeysCheckBox", "vehicle_keys"},
};

// A row added here also needs an entry in CheckBoxBindings under its name plus "CheckBox"; without
// one its box is neither loaded nor written.
constexpr const char* ControlsCheckBoxRows[] = {"InvertAxis", "ShowStartDialog", "OrbitCameraLock", "ShowVehicleKeys"};
// These rows depend on SliderBindings in the same way, with "Slider" after the name.
constexpr const char* VolumeRows[] = {"TotalVolume", "MusicVolume", "EffectsVolume", "AmbientVolume"};
// The slider's value is an index into these labels and is also used as the group number in the
// display modes, so the order here must agree with the numbering of the groups.
constexpr const char* AspectLabels[] = {"4:3", "16:9", "16:10", "Other"};

// Compares the control's name with the table. A null control or one without an entry gives null,
// and the callers then write nothing.
const char* BoundVariable(const TBinding* bindings, size_t count, const TUIItem* control)
{
    for (size_t i = 0; control && i < count; ++i)
    {
        if (control->name == TName(bindings[i].control))
            return bindings[i].variable;
    }
    return nullptr;
}

using TOptionsItemCallback = TScreenItemCallback<TOptionsScreen>;

} // namespace

// Makes a new callback at each call, so two rows with the same handler do not share one object.
TCallback<TUIItem*>* TOptionsScreen::Bind(THandler handler)
{
    return TrackedNew<TOptionsItemCallback>(this, handler);
}

// Builds the menu first and then the windows its planks open. Each step returns by itself when it
// lacks its window or row stack, and the next ones still run. Afterwards the values travel in a
// circle: a window's shown handler loads them from the variables into the controls, and the change
// handlers write them back.
void TOptionsScreen::Create()
{
    _CreateOptionsMenu();
    _CreateControlsWindow();
    _CreateVideoWindow();
    _CreateAudioWindow();
}

void TOptionsScreen::_CreateOptionsMenu()
{
    TUIButton* window = manager.CreateMenuWindow("Options", TMenuWindowFrame::None, nullptr);
    if (!window)
        return;
    TUIMenu* menu = CreateHeldPlankMenu(manager, window, "OptionsMenuStacker");
    manager.aMenu[TGameMenuManager::OptionsMenu] = menu;

    manager.CreateMenuMarker(window, "ButtonAxeOptions", menu, TGameMenuManager::OptionsMarker);

    AddPlanks(manager, this, menu, OptionsButtons, "Wood");
}

void TOptionsScreen::_CreateControlsWindow()
{
    TUIButton* window = manager.CreateMenuWindow("OptionsControls", TMenuWindowFrame::Normal, "Controls");
    TUIStacker* stacker = OptionRows::CreateRowStacker(window, "StackerControls");
    if (!stacker)
        return;
    // The rows are made without their current values; those are loaded each time the window is
    // shown.
    window->showList.Add(TrackedNew<TOptionsItemCallback>(this, &TOptionsScreen::OnOptionsControlsShown));
    const int languages = g_LocalizationManager ? g_LocalizationManager->GetLanguageCount() : 0;
    // The slider's value is a language index, so it ends at the count less one: five languages
    // give 0 to 4. With none it ends at 0, not at -1.
    const float lastLanguage = static_cast<float>(languages > 0 ? languages - 1 : 0);
    TUISlider* language = OptionRows::CreateSliderRow(stacker, "LanguageSelect", lastLanguage, false,
                                                      Bind(&TOptionsScreen::OnOptionsControlsLanguageChange));
    // Without a localization manager the count is 0, so the loop never reaches the pointer.
    for (int i = 0; i < languages; ++i)
        language->AddValueLabel(g_LocalizationManager->GetLanguageName(i).asChar());
    OptionRows::CreateSliderRow(stacker, "MouseSensitivity", ValueBarMaximum, true,
                                Bind(&TOptionsScreen::OnOptionsSliderChange));
    for (const char* rowName : ControlsCheckBoxRows)
        OptionRows::CreateCheckBoxRow(stacker, rowName, Bind(&TOptionsScreen::OnOptionsCheckBoxClick));
}

void TOptionsScreen::_CreateVideoWindow()
{
    TUIButton* window = manager.CreateMenuWindow("OptionsVideo", TMenuWindowFrame::Normal, "Video");
    TUIStacker* stacker = OptionRows::CreateRowStacker(window, "StackerVideo");
    if (!stacker)
        return;
    window->showList.Add(TrackedNew<TOptionsItemCallback>(this, &TOptionsScreen::OnOptionsVideoShown));
    // Four labels give a maximum of 3, one whole value for each label. Moving this slider refills
    // the resolution row.
    TUISlider* aspect =
        OptionRows::CreateSliderRow(stacker, "AspectRatio", static_cast<float>(std::size(AspectLabels) - 1), false,
                                    Bind(&TOptionsScreen::OnOptionsAspectChange));
    for (const char* label : AspectLabels)
        aspect->AddValueLabel(label);
    // Its list is filled when the window opens and the aspect changes.
    OptionRows::CreateSliderRow(stacker, "Resolution", 0.0f, false, nullptr);
    // Full screen, like the resolution and detail rows, has no callback: its state is read when
    // Apply is clicked. The gamma row differs, as it writes its variable whenever it changes.
    OptionRows::CreateCheckBoxRow(stacker, "FullScreen", nullptr);
    OptionRows::CreateSliderRow(stacker, "DetailLevel", MaxDetailLevel, true, nullptr);
    OptionRows::CreateSliderRow(stacker, "GammaLevel", ValueBarMaximum, true,
                                Bind(&TOptionsScreen::OnOptionsSliderChange));

    // Made as a child of the stacker's parent, beside the stacker, so that Apply is placed by its
    // own anchors from the bottom and does not become another row.
    auto* menu = static_cast<TUIMenu*>(stacker->pParent->CreateChild("Menu", "TUIMenu"));
    menu->columns = 1;
    menu->anchors.SetLeftCentre(0.5f);
    menu->anchors.SetTopFromBottom(ApplyFromBottom);
    manager.aMenu[TGameMenuManager::OptionsApplyMenu] = menu;
    if (TUIButton* apply = menu->AddButton("Apply", ChooseCaptionStyle("Apply", "Dila"), TUIItem::FlagSilent))
        apply->clickList.Add(TrackedNew<TOptionsItemCallback>(this, &TOptionsScreen::OnOptionsVideoApply));
}

void TOptionsScreen::_CreateAudioWindow()
{
    TUIButton* window = manager.CreateMenuWindow("OptionsAudio", TMenuWindowFrame::Normal, "Audio");
    TUIStacker* stacker = OptionRows::CreateRowStacker(window, "StackerAudio");
    if (!stacker)
        return;
    window->showList.Add(TrackedNew<TOptionsItemCallback>(this, &TOptionsScreen::OnOptionsAudioShown));
    // These sliders have no Apply button, so hiding the window is the moment their values are
    // saved.
    window->hideList.Add(TrackedNew<TOptionsItemCallback>(this, &TOptionsScreen::OnOptionsAudioHidden));
    for (const char* rowName : VolumeRows)
        OptionRows::CreateSliderRow(stacker, rowName, ValueBarMaximum, true,
                                    Bind(&TOptionsScreen::OnOptionsSliderChange));
}

int TOptionsScreen::OnOptionsControls(TUIItem* item)
{
    (void)item;
    return manager.ShowDialog(TName("OptionsControls"));
}

int TOptionsScreen::OnOptionsVideo(TUIItem* item)
{
    (void)item;
    return manager.ShowDialog(TName("OptionsVideo"));
}

int TOptionsScreen::OnOptionsAudio(TUIItem* item)
{
    (void)item;
    return manager.ShowDialog(TName("OptionsAudio"));
}

// One handler serves every bound slider, as the slider's name picks the variable. It also runs
// when _LoadSlider fires the list, and then writes back the value that was just read.
int TOptionsScreen::OnOptionsSliderChange(TUIItem* slider)
{
    if (const char* variable = BoundVariable(SliderBindings, std::size(SliderBindings), slider))
        OptionVariables::WriteFloat(variable, static_cast<TUISlider*>(slider)->value);
    return 0;
}

int TOptionsScreen::OnOptionsCheckBoxClick(TUIItem* checkBox)
{
    // Takes the flag as it stands now, so the box must have changed its state before this callback
    // runs.
    if (const char* variable = BoundVariable(CheckBoxBindings, std::size(CheckBoxBindings), checkBox))
        OptionVariables::WriteInt(variable, (checkBox->flags & TUIItem::FlagChecked) ? 1 : 0);
    return 0;
}

void TOptionsScreen::_LoadSlider(const char* windowName, const char* sliderName, float value)
{
    // Searches by window and item name; an item that is not there is skipped quietly.
    auto* slider = static_cast<TUISlider*>(manager.FindWindowItem(windowName, sliderName));
    if (!slider)
        return;
    slider->value = value;
    slider->UpdateLayout();
    // The value was set directly, so the listeners have to be told by hand. The video window
    // depends on this: loading its aspect slider is what rebuilds the resolution list.
    slider->valueChangedList.Fire(slider);
}

int TOptionsScreen::OnOptionsControlsShown(TUIItem* window)
{
    (void)window;
    if (g_LocalizationManager)
    {
        // Loading the slider fires OnOptionsControlsLanguageChange. Without the guard, merely
        // opening the window would run the language command and write the script again. The guard
        // can be cleared right after the call because the list is fired inside it.
        s_LanguageGuard = 1;
        _LoadSlider("OptionsControls", "LanguageSelectSlider",
                    static_cast<float>(g_LocalizationManager->GetCurrentLanguage()));
        s_LanguageGuard = 0;
    }
    _LoadSlider("OptionsControls", "MouseSensitivitySlider", OptionVariables::ReadFloat("device_mouse_sensitivity"));
    for (const TBinding& binding : CheckBoxBindings)
    {
        // Any value other than 0 shows as checked, though a click writes back just 0 or 1.
        if (TUIItem* box = manager.FindWindowItem("OptionsControls", binding.control))
            box->SetChecked(OptionVariables::ReadInt(binding.variable) != 0);
    }
    return 0;
}

int TOptionsScreen::OnOptionsAudioShown(TUIItem* window)
{
    (void)window;
    for (const TBinding& binding : SliderBindings)
    {
        // The table also holds the mouse and gamma sliders, which belong to other windows; this
        // test leaves them out and picks the volumes.
        if (manager.FindWindowItem("OptionsAudio", binding.control))
            _LoadSlider("OptionsAudio", binding.control, OptionVariables::ReadFloat(binding.variable));
    }
    return 0;
}

// The volumes act at once; leaving the window keeps them for the next start,
// as the video window's Apply keeps its settings.
int TOptionsScreen::OnOptionsAudioHidden(TUIItem* window)
{
    (void)window;
    if (g_CommandManager)
        g_CommandManager->ExecuteString("command.save");
    return 0;
}

int TOptionsScreen::OnOptionsControlsLanguageChange(TUIItem* item)
{
    // While the guard is set the slider is only being loaded, so nothing is switched or saved.
    if (s_LanguageGuard || !g_LocalizationManager || !g_CommandManager || !item)
        return 0;
    const int index = static_cast<int>(static_cast<TUISlider*>(item)->value);
    // The slider can stand at 0 with no languages at all; the count is then 0 too, and the index
    // is turned away here.
    if (index < 0 || index >= g_LocalizationManager->GetLanguageCount())
        return 0;
    const char* chosen = g_LocalizationManager->GetLanguageName(index).asChar();
    // A null name becomes an empty string, since it is printed with %s below.
    chosen = chosen ? chosen : "";
    LOG_PRINT(LanguageChangePrefix, "Language index is being set to [%d] '%s'", index, chosen);
    char line[TUIItem::TextCapacity];
    snprintf(line, sizeof(line), "language %s", chosen);
    g_CommandManager->ExecuteString(line);
    // Asked again after the command, because the command may not have taken the chosen language.
    // The script gets the language now in force, not the one requested.
    const char* current = g_LocalizationManager->GetCurrentLanguageName().asChar();
    current = current ? current : "";
    LOG_PRINT(LanguageChangePrefix, "Language is now '%s'", current);

    // Run by the start-up script after the actions, so the next start is in
    // this language.
    snprintf(line, sizeof(line), "language %s\r\n", current);
    // A failed save is only logged: the language stays switched for this run and the labels below
    // are still updated. The length leaves out the terminating zero, so the file holds just the
    // line.
    if (const int error = __WriteWholeFile(LanguageScript, line, strlen(line), WholeFileCreateFolders))
        LOG_ERROR("TGameMenuManager::OnOptionsControlsLanguageChange(): error: ", "can't save '%s': %s", LanguageScript, __WholeFileReason(error));
    manager.UpdateLocalizedItems();
    return 0;
}
