/*
 * Goes through the options windows by keys and the audio volumes by clicks, as one stage of the
 * menu script, which calls Update each frame until it returns true. Each volume click is judged by
 * the console variable behind the slider: its value is kept before the click, and the next step
 * waits until it differs. Rectangles and clicks go through the TMenuScript passed in, which holds
 * the scale from layout to pixels, so that script must have measured its menu frame first.
 */
#include "TOptionsScript.h"

#include "InProcessRun.h"
#include "MenuInput.h"
#include "TMenuScript.h"
#include "directx/render/device/DxState.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/TCommandManager.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIMenu.h"
#include "game/frontend/TUISlider.h"
#include "platform/d3d9/D3D9Control.h"

namespace {

// Frames between two taps, and frames a shown window settles.
constexpr int OptionsTapFrames = 3;
constexpr int OptionsSettleFrames = 3;

// Gives -1 for a variable that is not declared. Two such reads are equal, so a step waiting for a
// change then runs into its frame limit and does not pass by mistake.
float OptionsVolume(const char* variable)
{
    const int index = g_CommandManager->FindVariable(TCommand::DottedName(variable, 1));
    return index >= 0 ? g_CommandManager->GetVariable(index)->GetValue().ToFloat() : -1.0f;
}

float OptionsMainVolume()
{
    return OptionsVolume("device_audio_mainvolume");
}

TUIItem* OptionsWindow(const char* windowName)
{
    TGameMenuManager* menu = g_GameMenuManager;
    return menu && menu->pModalLayer ? menu->pModalLayer->FindItem(TName(windowName)) : nullptr;
}

bool OptionsShownOnTop(const char* windowName)
{
    TUIItem* window = OptionsWindow(windowName);
    return MenuInput::HoldsKeys(g_GameMenuManager, window) && g_GameMenuManager->GetTopDialog() == window;
}

// A volume's left (ButtonUp) or right (ButtonDown) arrow.
TUIItem* VolumeArrow(bool right, const char* sliderName = "TotalVolumeSlider")
{
    TUIItem* window = OptionsWindow("OptionsAudio");
    auto* slider = static_cast<TUISlider*>(window ? window->FindItem(TName(sliderName)) : nullptr);
    if (!slider)
        return nullptr;
    return right ? slider->pButtonDown : slider->pButtonUp;
}

} // namespace

// Sends at most one key a call: Down until the marker stands beside the item, then Return, and
// true only in the call that taps Return. An item two places down takes taps in frames 10, 13 and
// 16, for example.
bool TOptionsScript::_Choose(int frame, int marker, TUIItem* item)
{
    // The main menu's keys wait for its planks; a window's, for the main
    // menu behind it to have faded out.
    const bool takesKeys = marker == 0 ? MenuInput::Ready(item) : MenuInput::HoldsKeys(g_GameMenuManager, item);
    if (frame < lastTap + OptionsTapFrames || !takesKeys)
        return false;
    lastTap = frame;
    // Without the null test, an item that was not found would match a marker standing beside
    // nothing, and Return would be tapped.
    if (item && g_GameMenuManager->aMarker[marker].item == item)
    {
        UserInput::Tap(SDL_SCANCODE_RETURN, nullptr);
        return true;
    }
    UserInput::Tap(SDL_SCANCODE_DOWN, nullptr);
    return false;
}

bool TOptionsScript::Update(int frame, const TMenuScript& script)
{
    TGameMenuManager* menu = g_GameMenuManager;
    if (!menu)
        return true;
    // Zero stands for not yet started. The limit below then counts from the first call and not
    // from the start of the run, which may lie far more frames back.
    if (stepFrame == 0)
        stepFrame = frame;
    if (step != StepDone && frame > stepFrame + StepFrames)
    {
        // Given up: whatever is open closes, so the menu script goes on.
        while (menu->GetDialogDepth() > 0)
            menu->CloseDialog();
        // The switch below then takes its default case, so this same call already returns true.
        step = StepDone;
    }
    switch (step)
    {
    case StepToOptions:
    {
        TUIMenu* main = menu->aMenu[0];
        if (_Choose(frame, 0, main ? main->FindItem(TName("MainOptions")) : nullptr))
            _Next(frame);
        break;
    }
    case StepOptionsShown:
        if (OptionsShownOnTop("Options") && frame > stepFrame + OptionsSettleFrames)
        {
            optionsOpened = true;
            _Next(frame);
        }
        break;
    case StepToAudio:
    {
        TUIMenu* options = menu->aMenu[TGameMenuManager::OptionsMenu];
        // Marker 2 is the axe of the "Options" window, where the main menu's is marker 0.
        if (_Choose(frame, 2, options ? options->FindItem(TName("OptionsAudio")) : nullptr))
            _Next(frame);
        break;
    }
    case StepAudioShown:
        // The arrow is tested along with the window because it is clicked in this same step, and
        // the frame is read only after both have held steady.
        if (steady.For(OptionsShownOnTop("OptionsAudio") && MenuInput::Ready(VolumeArrow(false)), frame,
                       OptionsSettleFrames) &&
            D3D9Control::ReadWindow(g_Dx.device, audioPixels, width, height))
        {
            audioOpened = true;
            for (const char* sliderName :
                 {"TotalVolumeSlider", "MusicVolumeSlider", "EffectsVolumeSlider", "AmbientVolumeSlider"})
            {
                TUIItem* slider = OptionsWindow("OptionsAudio")->FindItem(TName(sliderName));
                const TMenuScript::TRect rect = script._Rect(slider);
                sliderRects.push_back({rect.left, rect.top, rect.right, rect.bottom});
            }
            // The shipped settings hold the full volume: down first.
            volumeShown = OptionsMainVolume();
            // The volume is read before this click, as the value the next step compares with. At
            // full volume the right arrow could bring no change, and that step would wait until
            // its limit.
            script._Click(VolumeArrow(false));
            _Next(frame);
        }
        break;
    // Each click is read back once its volume has changed (or the step
    // gives up), and the next arrow clicked once it takes clicks.
    case StepVolumeLowered:
        // An exact comparison is enough, since an untouched variable reads back the same float. If
        // a click moved the volume by 0.1, the three values would be 1.0, 0.9 and 1.0 again.
        if (OptionsMainVolume() != volumeShown && MenuInput::Ready(VolumeArrow(true)) &&
            frame > stepFrame + OptionsSettleFrames)
        {
            volumeBefore = OptionsMainVolume();
            script._Click(VolumeArrow(true));
            _Next(frame);
        }
        break;
    case StepVolumeClicked:
        if (OptionsMainVolume() != volumeBefore && MenuInput::Ready(VolumeArrow(false, "MusicVolumeSlider")) &&
            frame > stepFrame + OptionsSettleFrames)
        {
            volumeAfter = OptionsMainVolume();
            // Taken just before the music arrow is clicked, so that the next step can tell the
            // change from the value shown.
            musicShown = OptionsVolume("device_audio_musicvolume");
            script._Click(VolumeArrow(false, "MusicVolumeSlider"));
            _Next(frame);
        }
        break;
    case StepMusicLowered:
        if (OptionsVolume("device_audio_musicvolume") != musicShown && frame > stepFrame + OptionsSettleFrames)
        {
            musicLowered = OptionsVolume("device_audio_musicvolume");
            // Closes the audio window only; "Options" still lies beneath it and is left to
            // StepClosing. lastTap is set so that the next Escape keeps its distance.
            UserInput::Tap(SDL_SCANCODE_ESCAPE, nullptr);
            lastTap = frame;
            _Next(frame);
        }
        break;
    case StepClosing:
        // A depth of 0 is not enough: the modal layer must have faded out too, or it would still
        // take the click that the menu script makes next.
        if (menu->GetDialogDepth() == 0 && menu->pModalLayer && !menu->pModalLayer->IsVisible())
        {
            closedByEscape = true;
            _Next(frame);
        }
        else if (menu->GetDialogDepth() == 1 && MenuInput::HoldsKeys(menu, menu->GetTopDialog()) &&
                 frame > lastTap + OptionsTapFrames)
        {
            // Sent only at depth 1, once the audio window is off the stack and "Options" takes the
            // keys; it is repeated if the window stays.
            UserInput::Tap(SDL_SCANCODE_ESCAPE, nullptr);
            lastTap = frame;
        }
        break;
    default:
        return true;
    }
    return false;
}
