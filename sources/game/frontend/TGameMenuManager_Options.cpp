// TGameMenuManager: the options menu and its three settings windows, each a
// centred stack of captioned rows whose sliders and check boxes show and
// write console variables.
#include "game/frontend/TGameMenuManager.h"

#include "core/stream/WholeFile.h"
#include "core/system/TSystemLog.h"
#include "engine/system/TCommandManager.h"
#include "engine/system/TLocalizationManager.h"
#include "engine/system/TVariable.h"
#include "game/frontend/MenuCallbacks.h"
#include "game/frontend/OptionVariables.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIEdit.h"
#include "game/frontend/TUILabel.h"
#include "game/frontend/TUILine.h"
#include "game/frontend/TUIMenu.h"
#include "game/frontend/TUISlider.h"
#include "game/frontend/TUIStacker.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// The HUD reads it; nothing happens on a change.
TVariable s_vehicle_keys("vehicle_keys", "Show vehicle control keys", 0, TVariableValue::Int(1));

constexpr const char* RowFont = "Fontin Shadow 20";
constexpr float RowFontSize = 20.0f;
constexpr float OptionRowHeight = 20.0f;
constexpr float CheckBoxRowHeight = 17.0f;
constexpr float RowSpacing = 24.0f;
constexpr float LabelHeight = 24.0f;
constexpr float CaptionMargin = 128.0f;
// The control starts this far left of the row's right end.
constexpr float ControlFromRight = 367.0f;
// A slider that starts 367 from the right end and is 239 wide stops 128 short of it, which equals
// the caption's margin on the left.
constexpr float SliderWidth = 239.0f;
constexpr float SliderHeight = 20.0f;
constexpr float ArrowSize = 20.0f;
constexpr const char* EditFont = "Fontin 20";
constexpr float EditTopMargin = 4.0f;
constexpr float ValueBarMaximum = 10.0f;
constexpr float MaxDetailLevel = 4.0f;
constexpr float ApplyFromBottom = 72.0f;

// Set while the controls window shows the current language on its slider:
// that is no choice of the player's.
int32_t s_LanguageGuard = 0;
constexpr const char* LanguageChangePrefix = "TGameMenuManager::OnOptionsControlsLanguageChange(): ";
constexpr const char* LanguageScript = "system/language.qcom";

struct TOptionsButton
{
    const char* name;
    TGameMenuManager::TItemHandler open;
};

// Each name is given to the button and also picks its caption style; the handler opens the window
// of that name.
constexpr TOptionsButton OptionsButtons[] = {
    {"OptionsControls", &TGameMenuManager::OnOptionsControls},
    {"OptionsVideo", &TGameMenuManager::OnOptionsVideo},
    {"OptionsAudio", &TGameMenuManager::OnOptionsAudio},
};

// Sliders and check boxes and the variable each one writes.
struct TBinding
{
    const char* control;
    const char* variable;
};

// A control's name is its row's name with "Slider" added by CreateSlider, so row "GammaLevel" is
// found here as "GammaLevelSlider". When a row is renamed without its entry, BoundVariable finds
// nothing and the slider's changes are dropped without a message.
constexpr TBinding SliderBindings[] = {
    {"MouseSensitivitySlider", "device_mouse_sensitivity"}, {"GammaLevelSlider", "game_gamma"},
    {"TotalVolumeSlider", "device_audio_mainvolume"},       {"MusicVolumeSlider", "device_audio_musicvolume"},
    {"EffectsVolumeSlider", "device_audio_effectsvolume"},  {"AmbientVolumeSlider", "device_audio_ambientvolume"},
};

// The names follow the row names with "CheckBox" added, as _CreateCheckBoxRow builds them.
// OnOptionsControlsShown looks for every entry in the controls window, so a box of another window
// listed here would be written on a click but not loaded.
constexpr TBinding CheckBoxBindings[] = {
    {"InvertAxisCheckBox", "device_invert_axis"},
    {"ShowStartDialogCheckBox", "game_startdialog"},
    {"OrbitCameraLockCheckBox", "orbitcamera_lock"},
    {"ShowVehicleKeysCheckBox", "vehicle_keys"},
};

constexpr const char* ControlsCheckBoxRows[] = {"InvertAxis", "ShowStartDialog", "OrbitCameraLock", "ShowVehicleKeys"};
constexpr const char* VolumeRows[] = {"TotalVolume", "MusicVolume", "EffectsVolume", "AmbientVolume"};
// The position in this list is the slider's value: 0 stands for "4:3" and 3 for "Other". A change
// of order changes what a given value means to the aspect handler.
constexpr const char* AspectLabels[] = {"4:3", "16:9", "16:10", "Other"};

// A null control ends the loop before its first step, so the answer is null, as it is for a
// control that has no binding. Callers take null to mean that there is nothing to write.
const char* BoundVariable(const TBinding* bindings, size_t count, const TUIItem* control)
{
    for (size_t i = 0; control && i < count; ++i)
    {
        if (control->name == TName(bindings[i].control))
            return bindings[i].variable;
    }
    return nullptr;
}

// The window's stack of rows, vertically centred in its frame.
TUIStacker* CreateRowStacker(TUIItem* window, const char* stackerName)
{
    // The rows go into the child named "Window", not into the dialog itself. A missing window or
    // frame gives null, at which the window builders stop before adding any row.
    TUIItem* frame = window ? window->FindItem(TName("Window")) : nullptr;
    if (!frame)
        return nullptr;
    auto* stacker = static_cast<TUIStacker*>(frame->CreateChild(stackerName, "TUIStacker"));
    stacker->anchors.SetMargins(0.0f);
    stacker->anchors.SetTopCentre(0.5f);
    stacker->spacing = RowSpacing;
    return stacker;
}

TUILine* CreateRow(TUIStacker* stacker, const std::string& rowName, float height)
{
    auto* row = static_cast<TUILine*>(stacker->CreateChild((rowName + "Row").c_str(), "TUILine"));
    // The width is copied from the frame once, so the frame must have its size before the first
    // row is made; nothing here widens the row later.
    row->SetSize(TVector(stacker->pParent->size.x, height, 0.0f, 1.0f));
    return row;
}

// The row's caption; the control it carries sits at the row's width - 367.
TUILabel* CreateCaption(TUIItem* parent, const std::string& rowName, float rowWidth)
{
    TUILabel* label = TUILabel::Create(parent, (rowName + "Label").c_str(), rowWidth, LabelHeight, 0.0f,
                                       rowName.c_str(), nullptr, 0, 0, RowFontSize);
    label->textMode = TUILabel::TextModeKey;
    label->fontName = TName(RowFont);
    label->textMargins.x = CaptionMargin;
    // In a row 800 wide the control starts at 433. The position is kept on the caption, and the
    // control that pAttached names is the one it applies to.
    label->attachedX = rowWidth - ControlFromRight;
    return label;
}

// A horizontal slider of the row's look; on a value bar a block marks the
// value.
TUISlider* CreateSlider(TUILabel* label, const std::string& rowName, float maximum, bool valueBar)
{
    TUISlider* slider = TUISlider::Create(label, (rowName + "Slider").c_str(), SliderWidth, SliderHeight,
                                          "Arrow Left", "Arrow Right", valueBar ? "Bar Overlay" : "",
                                          valueBar ? "Bar" : "", maximum, 1.0f, nullptr, ArrowSize, 0.0f,
                                          TUISlider::Horizontal);
    slider->thumbMode = 0;
    slider->textAlignment = 1;
    slider->fontName = TName(RowFont);
    slider->fontSize = RowFontSize;
    // This ties the slider to the caption's attachedX; being the caption's child alone would not
    // make it the attached control.
    label->pAttached = slider;
    return slider;
}

} // namespace

// The search goes through the named window first, so an item is found only if it lies in that
// window. OnOptionsAudioShown relies on this to pick out its own sliders. A missing layer, window
// or item gives null.
TUIItem* TGameMenuManager::_FindOptionsItem(const char* windowName, const char* itemName)
{
    TUIItem* window = pModalLayer ? pModalLayer->FindItem(TName(windowName)) : nullptr;
    return window ? window->FindItem(TName(itemName)) : nullptr;
}

void TGameMenuManager::CreateOptions()
{
    _CreateOptionsMenu();
    _CreateControlsWindow();
    _CreateVideoWindow();
    _CreateAudioWindow();
}

void TGameMenuManager::_CreateOptionsMenu()
{
    TUIButton* window = CreateMenuWindow("Options", 0, nullptr);
    if (!window)
        return;
    // The holder sets the place, a little above the middle at 0.45, and the menu is then centred
    // within it.
    auto* holder = static_cast<TUIButton*>(window->CreateChild("OptionsMenuStacker", "TUIButton"));
    holder->anchors.SetLeftCentre(0.5f);
    holder->anchors.SetTopCentre(0.45f);
    auto* menu = static_cast<TUIMenu*>(holder->CreateChild("Menu", "TUIMenu"));
    menu->columns = 1;
    menu->columnSpacing = 48.0f;
    menu->rowSpacing = -12.0f;
    menu->anchors.SetLeftCentre(0.5f);
    menu->anchors.SetTopCentre(0.5f);
    menu->selectionList.Add(TrackedNew<TSelectionCallback>(this, &TGameMenuManager::OnMenuSelectionChanged));
    aMenu[OptionsMenu] = menu;

    _CreateMenuMarker(window, "ButtonAxeOptions", menu, 2);

    for (const TOptionsButton& entry : OptionsButtons)
    {
        TUIButton* button = menu->AddButton(entry.name, ChooseCaptionStyle(entry.name, "Wood"), TUIItem::FlagSilent);
        if (!button)
            continue;
        // Two handlers share the button's click list: the menu's common one is added first, then
        // the one that opens the window.
        button->clickList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnMenuItemClick));
        button->clickList.Add(TrackedNew<TItemCallback>(this, entry.open));
    }
}

// CreateRowStacker is local to this file, so code elsewhere can reach it only through this member.
// The null result for a missing frame is passed on unchanged.
TUIStacker* TGameMenuManager::_CreateRowStacker(TUIItem* window, const char* stackerName)
{
    return CreateRowStacker(window, stackerName);
}

// The row holds the caption and the caption holds the edit, named after the row with "Edit" added.
// The stacker is used without a test, so the caller must have checked what _CreateRowStacker
// returned.
TUIEdit* TGameMenuManager::_CreateEditRow(TUIStacker* stacker, const char* rowName, int maxLength)
{
    const float width = stacker->pParent->size.x;
    const std::string row = rowName;
    TUILabel* label = CreateCaption(CreateRow(stacker, row, OptionRowHeight), row, width);
    auto* edit = static_cast<TUIEdit*>(label->CreateChild((row + "Edit").c_str(), "TUIEdit"));
    edit->fontName = TName(EditFont);
    edit->fontSize = RowFontSize;
    edit->textMargins.y = EditTopMargin;
    edit->textAlignment = 0;
    edit->maxLength = maxLength;
    edit->SetSize(TVector(SliderWidth, LabelHeight + 2.0f, 0.0f, 1.0f));
    label->pAttached = edit;
    return edit;
}

// A null handler leaves the slider without one of its own, as for "Resolution" and "DetailLevel":
// moving it then writes no variable from here. The stacker must not be null, because its parent
// gives the row's width.
TUISlider* TGameMenuManager::_CreateSliderRow(TUIStacker* stacker, const char* rowName, float maximum,
                                               bool valueBar, TItemHandler changed)
{
    const float width = stacker->pParent->size.x;
    TUILabel* label = CreateCaption(CreateRow(stacker, rowName, OptionRowHeight), rowName, width);
    TUISlider* slider = CreateSlider(label, rowName, maximum, valueBar);
    if (changed)
        slider->valueChangedList.Add(TrackedNew<TItemCallback>(this, changed));
    return slider;
}

TUIButton* TGameMenuManager::_CreateCheckBoxRow(TUIStacker* stacker, const char* rowName, TItemHandler clicked)
{
    const float width = stacker->pParent->size.x;
    const std::string row = rowName;
    TUILine* line = CreateRow(stacker, row, CheckBoxRowHeight);
    // Unlike a slider, the box is not a child of the caption: both are children of this holder,
    // and pAttached alone links them. The holder is 24 high in a row of 17, so the stack counts
    // less height than the holder takes.
    auto* holder = static_cast<TUIButton*>(line->CreateChild((row + "Stacker").c_str(), "TUIButton"));
    holder->SetSize(TVector(width, LabelHeight, 0.0f, 1.0f));
    TUILabel* label = CreateCaption(holder, row, width);
    auto* box = static_cast<TUIButton*>(holder->CreateChild((row + "CheckBox").c_str(), "TUIButton"));
    box->SetIconByName("Check Box");
    box->toggleMode = TUIButton::CheckBox;
    // "FullScreen" passes no handler, so a click on it only toggles the box.
    if (clicked)
        box->clickList.Add(TrackedNew<TItemCallback>(this, clicked));
    label->pAttached = box;
    return box;
}

void TGameMenuManager::_CreateControlsWindow()
{
    TUIButton* window = CreateMenuWindow("OptionsControls", 1, "Controls");
    TUIStacker* stacker = CreateRowStacker(window, "StackerControls");
    if (!stacker)
        return;
    window->showList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnOptionsControlsShown));
    const int languages = g_LocalizationManager ? g_LocalizationManager->GetLanguageCount() : 0;
    // The slider's value is a language index, so the maximum is one less than the count: five
    // languages give 0 to 4. With no languages or no manager it is 0 and not -1.
    const float lastLanguage = static_cast<float>(languages > 0 ? languages - 1 : 0);
    TUISlider* language = _CreateSliderRow(stacker, "LanguageSelect", lastLanguage, false,
                                           &TGameMenuManager::OnOptionsControlsLanguageChange);
    // Labels are added in index order, so label i belongs to value i;
    // OnOptionsControlsLanguageChange turns the value straight back into an index. The manager
    // needs no test here, since without it the count is 0 and the loop doesn't run.
    for (int i = 0; i < languages; ++i)
        language->AddValueLabel(g_LocalizationManager->GetLanguageName(i).asChar());
    _CreateSliderRow(stacker, "MouseSensitivity", ValueBarMaximum, true, &TGameMenuManager::OnOptionsSliderChange);
    for (const char* rowName : ControlsCheckBoxRows)
        _CreateCheckBoxRow(stacker, rowName, &TGameMenuManager::OnOptionsCheckBoxClick);
}

void TGameMenuManager::_CreateVideoWindow()
{
    TUIButton* window = CreateMenuWindow("OptionsVideo", 1, "Video");
    TUIStacker* stacker = CreateRowStacker(window, "StackerVideo");
    if (!stacker)
        return;
    window->showList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnOptionsVideoShown));
    // Four labels give a maximum of 3, so the range follows the list when an entry is added.
    TUISlider* aspect = _CreateSliderRow(stacker, "AspectRatio", static_cast<float>(std::size(AspectLabels) - 1),
                                         false, &TGameMenuManager::OnOptionsAspectChange);
    for (const char* label : AspectLabels)
        aspect->AddValueLabel(label);
    // Its list is filled when the window opens and the aspect changes.
    _CreateSliderRow(stacker, "Resolution", 0.0f, false, nullptr);
    _CreateCheckBoxRow(stacker, "FullScreen", nullptr);
    _CreateSliderRow(stacker, "DetailLevel", MaxDetailLevel, true, nullptr);
    // Gamma is the one row of this window that writes its variable on each change; the full screen
    // box and the detail slider have no handler and leave the work to "Apply".
    _CreateSliderRow(stacker, "GammaLevel", ValueBarMaximum, true, &TGameMenuManager::OnOptionsSliderChange);

    // The menu is a child of the frame and not of the stacker, so it is not laid out as one more
    // row and can be anchored to the bottom.
    auto* menu = static_cast<TUIMenu*>(stacker->pParent->CreateChild("Menu", "TUIMenu"));
    menu->columns = 1;
    menu->anchors.SetLeftCentre(0.5f);
    menu->anchors.SetTopFromBottom(ApplyFromBottom);
    aMenu[OptionsApplyMenu] = menu;
    if (TUIButton* apply = menu->AddButton("Apply", ChooseCaptionStyle("Apply", "Dila"), TUIItem::FlagSilent))
        apply->clickList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnOptionsVideoApply));
}

void TGameMenuManager::_CreateAudioWindow()
{
    TUIButton* window = CreateMenuWindow("OptionsAudio", 1, "Audio");
    TUIStacker* stacker = CreateRowStacker(window, "StackerAudio");
    if (!stacker)
        return;
    // One handler loads the sliders when the window is shown, the other saves when it is hidden;
    // the volumes themselves are written in between by OnOptionsSliderChange.
    window->showList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnOptionsAudioShown));
    window->hideList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnOptionsAudioHidden));
    for (const char* rowName : VolumeRows)
        _CreateSliderRow(stacker, rowName, ValueBarMaximum, true, &TGameMenuManager::OnOptionsSliderChange);
}

// No values are loaded here: that is the work of OnOptionsControlsShown, which hangs on the
// window's show list.
int TGameMenuManager::OnOptionsControls(TUIItem* item)
{
    (void)item;
    return ShowDialog(TName("OptionsControls"));
}

int TGameMenuManager::OnOptionsVideo(TUIItem* item)
{
    (void)item;
    return ShowDialog(TName("OptionsVideo"));
}

int TGameMenuManager::OnOptionsAudio(TUIItem* item)
{
    (void)item;
    return ShowDialog(TName("OptionsAudio"));
}

// One handler serves all bound sliders and tells them apart by name. The cast rests on that name
// alone, so SliderBindings may list nothing but sliders.
int TGameMenuManager::OnOptionsSliderChange(TUIItem* slider)
{
    if (const char* variable = BoundVariable(SliderBindings, std::size(SliderBindings), slider))
        OptionVariables::WriteFloat(variable, static_cast<TUISlider*>(slider)->value);
    return 0;
}

int TGameMenuManager::OnOptionsCheckBoxClick(TUIItem* checkBox)
{
    // The flag is written as it stands, so the box must already have toggled when this handler
    // runs.
    if (const char* variable = BoundVariable(CheckBoxBindings, std::size(CheckBoxBindings), checkBox))
        OptionVariables::WriteInt(variable, (checkBox->flags & TUIItem::FlagChecked) ? 1 : 0);
    return 0;
}

// Setting the value directly tells nobody, so the layout is updated and the change list fired by
// hand. Loading therefore runs the same handlers as a move by the player: a bound slider writes
// back the value just read, and the language slider needs s_LanguageGuard. The value is not
// clamped here.
void TGameMenuManager::_LoadSlider(const char* windowName, const char* sliderName, float value)
{
    auto* slider = static_cast<TUISlider*>(_FindOptionsItem(windowName, sliderName));
    if (!slider)
        return;
    slider->value = value;
    slider->UpdateLayout();
    slider->valueChangedList.Fire(slider);
}

int TGameMenuManager::OnOptionsControlsShown(TUIItem* window)
{
    (void)window;
    if (g_LocalizationManager)
    {
        // _LoadSlider fires the change list before it returns. Without the guard, merely opening
        // the window would run the language command and write the script again. It is cleared
        // straight afterwards so that the player's own moves count.
        s_LanguageGuard = 1;
        _LoadSlider("OptionsControls", "LanguageSelectSlider",
                    static_cast<float>(g_LocalizationManager->GetCurrentLanguage()));
        s_LanguageGuard = 0;
    }
    _LoadSlider("OptionsControls", "MouseSensitivitySlider", OptionVariables::ReadFloat("device_mouse_sensitivity"));
    for (const TBinding& binding : CheckBoxBindings)
    {
        // Any value other than 0 shows as checked, while a click stores only 1 or 0.
        if (TUIItem* box = _FindOptionsItem("OptionsControls", binding.control))
            box->SetChecked(OptionVariables::ReadInt(binding.variable) != 0);
    }
    return 0;
}

int TGameMenuManager::OnOptionsAudioShown(TUIItem* window)
{
    (void)window;
    for (const TBinding& binding : SliderBindings)
    {
        // The loop passes over all the slider bindings, but only the four volumes are found in
        // this window. Mouse sensitivity and gamma belong to other windows and are skipped before
        // their variables are read.
        if (_FindOptionsItem("OptionsAudio", binding.control))
            _LoadSlider("OptionsAudio", binding.control, OptionVariables::ReadFloat(binding.variable));
    }
    return 0;
}

// The volumes act at once; leaving the window keeps them for the next start,
// as the video window's Apply keeps its settings.
int TGameMenuManager::OnOptionsAudioHidden(TUIItem* window)
{
    (void)window;
    if (g_CommandManager)
        g_CommandManager->ExecuteString("command.save");
    return 0;
}

int TGameMenuManager::OnOptionsControlsLanguageChange(TUIItem* item)
{
    if (s_LanguageGuard || !g_LocalizationManager || !g_CommandManager || !item)
        return 0;
    // The cast drops any fraction, so 2.9 would select index 2.
    const int index = static_cast<int>(static_cast<TUISlider*>(item)->value);
    // This also covers a slider without languages: its value 0 is not below a count of 0, so
    // nothing is run.
    if (index < 0 || index >= g_LocalizationManager->GetLanguageCount())
        return 0;
    const char* chosen = g_LocalizationManager->GetLanguageName(index).asChar();
    // Passing null to a %s format is undefined, so a missing name becomes an empty one; the same
    // is done for the current name below.
    chosen = chosen ? chosen : "";
    LOG_PRINT(LanguageChangePrefix, "Language index is being set to [%d] '%s'", index, chosen);
    char line[TUIItem::TextCapacity];
    // A name too long for the buffer is cut off by snprintf, never written past its end.
    snprintf(line, sizeof(line), "language %s", chosen);
    g_CommandManager->ExecuteString(line);
    // The name is read back after the command instead of reusing the chosen one. If the command
    // did not switch the language, the script then keeps the one really in use.
    const char* current = g_LocalizationManager->GetCurrentLanguageName().asChar();
    current = current ? current : "";
    LOG_PRINT(LanguageChangePrefix, "Language is now '%s'", current);

    // Run by the start-up script after the actions, so the next start is in
    // this language.
    snprintf(line, sizeof(line), "language %s\r\n", current);
    // Zero means that the file was written. A failure is only logged: the language stays changed
    // for this run, but the script does not get the new line.
    if (const int error = __WriteWholeFile(LanguageScript, line, strlen(line), WholeFileCreateFolders))
        LOG_ERROR("TGameMenuManager::OnOptionsControlsLanguageChange(): error: ", "can't save '%s': %s", LanguageScript, __WholeFileReason(error));
    // This comes after the command, so the items are refreshed with the new language, and it
    // happens even when the script couldn't be saved.
    UpdateLocalizedItems();
    return 0;
}
