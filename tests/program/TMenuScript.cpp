/*
 * Drives the main menu with simulated keys and clicks, one call a frame, and records what it sees
 * for later checks: frames read back, rectangles, flags and text lists. Start waits out the first
 * fader and hides the menu, Update walks from the menu through its windows into a level, and Quit
 * leaves through the main menu. Update and Quit are state machines that wait on the live menu and
 * then act, and both measure their waits from the shared stepFrame. Clicks and rectangles depend
 * on the scale that Update works out from its first menu frame.
 */
#include "TMenuScript.h"

#include "CaptionFit.h"
#include "InProcessRun.h"
#include "MenuInput.h"
#include "directx/render/device/DxState.h"
#include "directx/render/materials/TDxTexture.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/input/TInputCursor.h"
#include "engine/system/console/TConsoleManager.h"
#include "engine/system/localization/TLocalizationManager.h"
#include "game/frontend/TDisplayModeGroups.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/logic/TLevelFlowMethods.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIManager.h"
#include "game/frontend/TUIMenu.h"
#include "game/logic/TGameLogicManager.h"
#include "platform/d3d9/D3D9Control.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Frames the script lets a settled screen's textures arrive before it
// reads it back.
constexpr int SettleFrames = 3;
// Frames after which a step that never came about is noted and passed: the
// fades run in time, and quick frames take many passes over them.
constexpr int GiveUpFrames = 600;

using MenuInput::HoldsKeys;
using MenuInput::Ready;

// The loader copies a texture's levels in over later frames.
bool PictureArrived(TUIItem* picture)
{
    // The cast to TUIButton is unchecked, so the item passed in has to be a button; null counts as
    // not arrived.
    auto* texture = picture ? static_cast<TDxTexture*>(static_cast<TUIButton*>(picture)->pTexture) : nullptr;
    return texture && texture->pTexture && texture->pendingLevels == 0;
}

// Looks the plank up afresh at each call, because the menus are rebuilt during the run and a kept
// pointer would outlive its item. Null while there is no main menu.
TUIItem* MainPlank(const char* textId)
{
    TUIMenu* menu = g_GameMenuManager ? g_GameMenuManager->aMenu[0] : nullptr;
    return menu ? menu->FindItem(TName(textId)) : nullptr;
}

// The keys of the item's subtree that the current language has no text for.
void CollectMissingIds(TUIItem* item, std::vector<std::string>& missing)
{
    if (!item)
        return;
    // Only texts whose mode has the lowest bit set are looked up as keys; a literal caption would
    // otherwise be reported as missing.
    const bool key = (item->textMode & 1) != 0;
    if (key && item->text.Count() > 1 && g_LocalizationManager->FindText(TName(item->text.c_str())) < 0)
        missing.emplace_back(item->text.c_str());
    for (int i = 0; i < item->GetChildCount(); ++i)
        CollectMissingIds(item->GetChild(i), missing);
}

// The shipped window's size, the run's, and the smallest the video options
// offer: the lowest and the narrowest of the modes their list holds on this
// display, and the least any display can be offered (the fewest rows the
// list takes, at 4:3, the narrowest shape with a group of its own).
std::vector<std::pair<int, int>> CaptionFitSizes(TDeviceManager& device)
{
    std::vector<std::pair<int, int>> sizes = {{1280, 800}, {device.GetWidth(), device.GetHeight()}};
    const int floorHeight = TDisplayModeGroups::MinimumHeight;
    // Multiplied before it is divided, so that the integer division loses less than one pixel: a
    // floor of 480 rows would give 640 columns.
    sizes.emplace_back(floorHeight * 4 / 3, floorHeight);
    TDisplayModeGroups offered;
    int group = 0, index = 0;
    offered.Fill(device, &group, &index);
    // These may end up as the same mode or as two different ones, since the lowest mode need not
    // be the narrowest. Both stay null when the list holds no mode.
    const TDisplayMode* lowest = nullptr;
    const TDisplayMode* narrowest = nullptr;
    for (int g = 0; g < TDisplayModeGroups::GroupCount; ++g)
    {
        for (int i = 0; i < offered.GetCount(g); ++i)
        {
            const TDisplayMode* mode = offered.GetMode(g, i);
            if (!lowest || mode->height < lowest->height)
                lowest = mode;
            if (!narrowest || mode->width < narrowest->width)
                narrowest = mode;
        }
    }
    for (const TDisplayMode* mode : {lowest, narrowest})
    {
        if (mode)
            sizes.emplace_back(static_cast<int>(mode->width), static_cast<int>(mode->height));
    }
    // std::unique drops only equal neighbours, hence the sort. A run at 1280x800, for instance,
    // puts that size in twice, and each size is laid out once per language.
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

// The captions' misfits in every language, at every size above; the
// language and the layout are put back afterwards.
std::vector<std::string> CaptionMisfitsEverywhere()
{
    std::vector<std::string> misfits;
    TUIItem* root = g_UIManager->GetRoot(0);
    TGameMenuManager* menu = g_GameMenuManager;
    // The reason is returned as if it were a misfit, because an empty list would read as every
    // caption fitting.
    if (!g_LocalizationManager || !root || !g_DeviceManager)
        return {"no localization or root"};
    const TName current = g_LocalizationManager->GetCurrentLanguageName();
    const std::vector<std::pair<int, int>> sizes = CaptionFitSizes(*g_DeviceManager);
    for (int i = 0; i < g_LocalizationManager->GetLanguageCount(); ++i)
    {
        const TName language = g_LocalizationManager->GetLanguageName(i);
        g_LocalizationManager->SetLanguage(language);
        // Comes after the language is set and before any size is measured, so that the captions
        // found below are those of this language.
        menu->UpdateLocalizedItems();
        for (const auto& size : sizes)
        {
            root->__UpdateVirtualResolution(size.first, size.second);
            // Prefixes each misfit with its language and size, in the form "language 1280x800 ",
            // so that a failure names the layout it came from.
            char where[64];
            snprintf(where, sizeof(where), "%s %dx%d ", language.asChar(), size.first, size.second);
            for (const std::string& misfit : FindCaptionMisfits())
                misfits.push_back(where + misfit);
        }
    }
    g_LocalizationManager->SetLanguage(current);
    menu->UpdateLocalizedItems();
    // Only the root's layout was changed for the measuring, not the device, so the device's own
    // size is the one to return to.
    root->__UpdateVirtualResolution(g_DeviceManager->GetWidth(), g_DeviceManager->GetHeight());
    return misfits;
}

} // namespace

// Scales the layout's units to pixels and cuts off the fractions: at a scale of 2, an item at x 10
// with a width of 50 runs from 20 to 120. Null gives an empty rectangle without a name. The scale
// is 1 until StepMenuFrame has set it.
TMenuScript::TRect TMenuScript::_Rect(TUIItem* item) const
{
    TRect rect;
    if (!item)
        return rect;
    rect.name = item->name.asChar() ? item->name.asChar() : "";
    rect.left = static_cast<int>(item->absolutePosition.x * scale);
    rect.top = static_cast<int>(item->absolutePosition.y * scale);
    rect.right = static_cast<int>((item->absolutePosition.x + item->size.x) * scale);
    rect.bottom = static_cast<int>((item->absolutePosition.y + item->size.y) * scale);
    rect.disabled = item->IsDisabled();
    return rect;
}

// Press and release go out in the same call, at the middle of the rectangle: 20 to 120 gives x 70.
// A null item would put the click at 0, 0, so the steps wait for their item first.
void TMenuScript::_Click(TUIItem* item) const
{
    const TRect rect = _Rect(item);
    const int x = (rect.left + rect.right) / 2;
    const int y = (rect.top + rect.bottom) / 2;
    UserInput::Move(x, y);
    UserInput::ButtonAt(SDL_BUTTON_LEFT, true, x, y);
    UserInput::ButtonAt(SDL_BUTTON_LEFT, false, x, y);
}

bool TMenuScript::Start(int frame)
{
    TGameMenuManager* menu = g_GameMenuManager;
    if (!menu || !g_UIManager)
        return true;
    // Stands ahead of the fader test, so the sample is taken even when the fader has already gone
    // by this frame.
    if (frame == 3)
    {
        std::vector<uint32_t> early;
        underFaderRead = D3D9Control::ReadWindow(g_Dx.device, early, width, height);
        // The pixels lie row by row: for 1280x800 the centre is 400 * 1280 + 640 = 512640. The
        // cast makes the product a size_t.
        if (underFaderRead)
            underFaderPixel = early[static_cast<size_t>(height / 2) * width + width / 2];
        cursorHiddenUnderFader = g_UIManager->pMouseCursor && g_UIManager->pMouseCursor->IsHidden();
    }
    if (frame < 3 || (menu->pFader && menu->pFader->IsVisible()))
        return false;
    faderGoneFrame = frame;
    // Has to be read before _ShowMenu hides the cursor itself.
    cursorShownAfterFader = g_UIManager->pMouseCursor && !g_UIManager->pMouseCursor->IsHidden();
    _ShowMenu(false);
    return true;
}

void TMenuScript::_ShowMenu(bool show)
{
    // AtOnce leaves no fade running over the bare frames that follow the start.
    if (TUIItem* root = g_UIManager->GetRoot(0))
        root->SetVisible(show, TUIItem::AtOnce);
    if (g_UIManager->pMouseCursor)
        g_UIManager->pMouseCursor->Show(show, 0);
}

bool TMenuScript::Update(int frame)
{
    TGameMenuManager* menu = g_GameMenuManager;
    if (!menu || !g_UIManager)
        return true;
    // A case either leaves the step as it is, to be tried again in the next frame, or calls _Next,
    // which also restarts the wait and the steady count.
    switch (step)
    {
    case StepMenuBack:
        // The console's key closes the console, which keeps the keys.
        if (g_ConsoleManager && g_ConsoleManager->IsShown())
        {
            // stepFrame doubles as the time of the last tap here, so the console gets a frame to
            // react before the key is tapped again.
            if (frame > stepFrame + 1)
            {
                UserInput::Tap(SDL_SCANCODE_GRAVE, "`");
                stepFrame = frame;
            }
            break;
        }
        // A rebuild brings a visible tree; the fader fades out over it.
        if (menu->pFader && !menu->pFader->IsVisible())
        {
            _ShowMenu(true);
            _Next(frame);
        }
        break;
    case StepMenuFrame:
        // The read stands behind the &&, so a frame is taken only from a settled menu, and a
        // failed read leaves the step to try again.
        if (steady.For(Ready(menu->pMainMenuLayer), frame, SettleFrames) &&
            D3D9Control::ReadWindow(g_Dx.device, menuPixels, width, height))
        {
            TUIItem* root = g_UIManager->GetRoot(0);
            // Set before the first _Rect below, which needs it: a frame of 800 rows over an
            // effective height of 400 gives 2. An unset height falls back to 1 and avoids a
            // division by zero.
            scale = root && root->effectiveResolution.y > 0.0f ? static_cast<float>(height) / root->effectiveResolution.y
                                                               : 1.0f;
            // The order is fixed for whoever reads the list: background at 0, title at 1, then the
            // planks from 2 on in the menu's order.
            menuRects.push_back(_Rect(menu->pMainMenuBackground));
            menuRects.push_back(_Rect(menu->pMainMenuLayer->FindItem(TName("Title"))));
            for (int i = 0; menu->aMenu[0] && i < menu->aMenu[0]->GetChildCount(); ++i)
                menuRects.push_back(_Rect(menu->aMenu[0]->GetChild(i)));
            CollectMissingIds(menu->pMainUI, missingTextIds);
            // These windows are searched by name while they are closed. A name that is not found
            // yields null, which CollectMissingIds passes over without a report.
            for (const char* screen : {"NewGame", "Credits", "Leaderboard", "NewGameConfirm", "ChooseFreePlay", "Level1",
                                       "LevelTutorial1", "LevelBonus4", "Options", "OptionsControls",
                                       "OptionsVideo", "OptionsAudio"})
                CollectMissingIds(menu->pModalLayer->FindItem(TName(screen)), missingTextIds);
            // Goes through all languages within this one frame and restores the current one before
            // the key is tapped; the missing ids above therefore belong to the current language
            // only.
            captionMisfits = CaptionMisfitsEverywhere();
            UserInput::Tap(SDL_SCANCODE_DOWN, nullptr);
            _Next(frame);
        }
        break;
    case StepDown:
        if (frame > stepFrame + SettleFrames)
        {
            TUIButton* axe = menu->aMarker[0].marker;
            // Both must hold: the axe is visible, and the menu's record of the marked item is the
            // "New game" plank.
            markerShown = axe && axe->IsVisible() && menu->aMarker[0].item == MainPlank("MainNewGame");
            marker = _Rect(axe);
            newGamePlank = _Rect(MainPlank("MainNewGame"));
            _Click(MainPlank("MainNewGame"));
            _Next(frame);
        }
        break;
    case StepClickNewGame:
    {
        TUIItem* window = menu->pModalLayer ? menu->pModalLayer->FindItem(TName("NewGame")) : nullptr;
        if (steady.For(HoldsKeys(menu, window), frame, SettleFrames) &&
            D3D9Control::ReadWindow(g_Dx.device, newGamePixels, width, height))
        {
            newGameOpened = menu->GetTopDialog() == window;
            // The order matches aMenu[1] to aMenu[3]: m = 0 fills the tutorials from aMenu[1], m =
            // 1 the levels, m = 2 the bonus levels.
            std::vector<TRect>* planks[] = {&tutorialRects, &levelRects, &bonusRects};
            for (int m = 0; m < 3; ++m)
            {
                TUIMenu* levels = menu->aMenu[m + 1];
                // Pushed even for a missing menu, as an empty rectangle, so that the three indexes
                // keep their meaning.
                levelMenuRects.push_back(_Rect(levels));
                for (int i = 0; levels && i < levels->GetChildCount(); ++i)
                    planks[m]->push_back(_Rect(levels->GetChild(i)));
            }
            backRect = _Rect(window->FindItem(TName("Back")));
            _Next(frame);
        }
        break;
    }
    case StepNewGameShown:
        UserInput::Tap(SDL_SCANCODE_ESCAPE, nullptr);
        _Next(frame);
        break;
    case StepEscape:
        // The modal layer takes the clicks until its fade-out has ended.
        if (frame > stepFrame + 1 && menu->GetDialogDepth() == 0 && Ready(menu->pMainMenuLayer) &&
            menu->pModalLayer && !menu->pModalLayer->IsVisible())
        {
            // Stays false when the step gives up instead, which is how the two ways out can be
            // told apart afterwards.
            closedByEscape = true;
            _Next(frame);
        }
        else if (frame > stepFrame + GiveUpFrames)
            _Next(frame);
        break;
    case StepOptions:
        // The credits' plank is clicked once the main menu is back.
        optionsDone = optionsDone || options.Update(frame, *this);
        if (optionsDone && Ready(MainPlank("MainCredits")))
        {
            _Click(MainPlank("MainCredits"));
            _Next(frame);
        }
        break;
    case StepCredits:
    {
        TUIItem* window = menu->pModalLayer ? menu->pModalLayer->FindItem(TName("Credits")) : nullptr;
        TUIItem* picture = window ? window->FindItem(TName("CreditsImage")) : nullptr;
        // The picture is read back a few frames after its texture's levels
        // have all arrived on the device.
        if (steady.For(Ready(window) && PictureArrived(picture), frame, SettleFrames) &&
            D3D9Control::ReadWindow(g_Dx.device, creditsPixels, width, height))
        {
            // The top window and the rectangle are recorded before the click on "Back", which
            // closes the window.
            creditsShown = menu->GetTopDialog() == window;
            creditsRect = _Rect(picture);
            _Click(window->FindItem(TName("Back")));
            _Next(frame);
        }
        else if (frame > stepFrame + GiveUpFrames)
            _Next(frame);
        break;
    }
    case StepCreditsShown:
        // The credits' "Back" closes them; whatever is still open after a
        // while is noted and closed, so that the run goes on.
        if (menu->GetDialogDepth() > 0 && frame < stepFrame + GiveUpFrames)
            break;
        // The names are taken before the loop below empties the stack. Later frames of this step
        // find a depth of 0 and add nothing.
        for (int i = 0; i < menu->GetDialogDepth(); ++i)
            openAfterCredits.emplace_back(menu->modalStack[i]->name.asChar());
        while (menu->GetDialogDepth() > 0)
            menu->CloseDialog();
        if (frame > stepFrame + SettleFrames && Ready(MainPlank("MainNewGame")))
        {
            _Click(MainPlank("MainNewGame"));
            _Next(frame);
        }
        break;
    case StepOpenAgain:
    {
        // The levels' menu, the one whose planks StepClickNewGame put into levelRects.
        TUIMenu* levels = menu->aMenu[2];
        if (HoldsKeys(menu, levels) && menu->GetDialogDepth() == 1 && frame > stepFrame + SettleFrames)
        {
            UserInput::Tap(SDL_SCANCODE_DOWN, nullptr);
            _Next(frame);
        }
        break;
    }
    case StepLevelMarked:
        if (frame > stepFrame + SettleFrames)
        {
            // aMarker[1] is the axe of the "NewGame" window, as aMarker[0] is the main menu's. It
            // is read before Return, which starts the level and leaves the window.
            const TUIItem* marked = menu->aMarker[1].item;
            markedAfterDown = marked && marked->name.asChar() ? marked->name.asChar() : "";
            UserInput::Tap(SDL_SCANCODE_RETURN, nullptr);
            _Next(frame);
        }
        break;
    case StepClickLevel:
        // Visible but no longer fading means fully black; the empty pendingAction shows that the
        // action waiting for the black has been taken.
        if (menu->pFader && menu->pFader->IsVisible() && !menu->pFader->IsFading() && !menu->pendingAction)
        {
            levelFaded = true;
            _Next(frame);
        }
        break;
    case StepLevelStarting:
        // The opposite of the test before: the fader is on its way out or already gone. Past
        // LevelFrames the step goes on with levelShown still false.
        if (menu->pFader && (menu->pFader->IsFading() || !menu->pFader->IsVisible()))
        {
            levelShown = true;
            inGame = LevelFlow()->IsInGame();
            _Next(frame);
        }
        else if (frame > stepFrame + LevelFrames)
            _Next(frame);
        break;
    case StepStartDialog:
    {
        TUIItem* dialog = menu->pModalLayer ? menu->pModalLayer->FindItem(TName("Level1")) : nullptr;
        if (Ready(dialog) && menu->GetTopDialog() == dialog && frame > stepFrame + SettleFrames)
        {
            startDialogShown = true;
            // The conditional binds more loosely than &&, so an icon adds 1 only if it is both
            // ready and textured; all three make 3.
            for (TUIItem* icon : {menu->pLevelNumTrees, menu->pLevelNumLogs, menu->pLevelNumChips})
                goalIconsShown += Ready(icon) && static_cast<TUIButton*>(icon)->pTexture ? 1 : 0;
            // The rectangles are read while the dialog still stands, ahead of the click that
            // closes it.
            startDialog = _Rect(dialog);
            startDialogTitle = _Rect(dialog->FindItem(TName("Title Label")));
            startDialogOk = _Rect(dialog->FindItem(TName("Button0")));
            _Click(dialog->FindItem(TName("Button0")));
            _Next(frame);
        }
        else if (frame > stepFrame + LevelFrames)
            _Next(frame);
        break;
    }
    case StepStartDialogClick:
        // The wait is short: after a click in frame 100 the depth is last tested in frame 104, and
        // if it is not 0 by then the step passes with the flag still false.
        if (menu->GetDialogDepth() == 0)
        {
            startDialogClosedByClick = true;
            // The level runs: the screens the menu toggle shows over it,
            // built anew with the level, and the HUD.
            inGameCaptionMisfits = CaptionMisfitsEverywhere();
            _Next(frame);
        }
        else if (frame > stepFrame + SettleFrames)
            _Next(frame);
        break;
    // StepDone ends up here, the one step that reports the script's end; further calls change
    // nothing.
    default:
        return true;
    }
    return false;
}

// Keeps its own quitStep and sets stepFrame by hand, since _Next would advance Update's step
// instead. The first wait therefore counts from the last step that Update took.
void TMenuScript::Quit(int frame)
{
    TGameMenuManager* menu = g_GameMenuManager;
    if (!menu || !g_UIManager)
        return;
    switch (quitStep)
    {
    case QuitStepStartDialog:
    {
        // The level shows its start dialog once its countdown has run; the
        // menu toggle waits for the running level behind it.
        TUIItem* dialog = menu->GetTopDialog();
        // A dialog that stays open is clicked again once more than SettleFrames have passed, as
        // each click restarts the wait.
        if (dialog && Ready(dialog) && frame > stepFrame + SettleFrames)
        {
            _Click(dialog->FindItem(TName("Button0")));
            stepFrame = frame;
        }
        else if (!dialog && g_GameLogicManager && g_GameLogicManager->parameters.state == TLevelState::Running &&
                 frame > stepFrame + SettleFrames)
        {
            quitStartDialogClosed = true;
            UserInput::Tap(SDL_SCANCODE_ESCAPE, nullptr);
            quitStep = QuitStepMenu;
            stepFrame = frame;
        }
        else if (frame > stepFrame + LevelFrames)
        {
            // Goes on without tapping Escape, and quitStartDialogClosed stays false to show it.
            quitStep = QuitStepMenu;
            stepFrame = frame;
        }
        break;
    }
    case QuitStepMenu:
    {
        TUIItem* quit = MainPlank("MainQuit");
        if (Ready(menu->pMainUI) && Ready(menu->pMainMenuLayer) && Ready(quit) &&
            frame > stepFrame + SettleFrames)
        {
            // Recorded before the click, while the level still runs behind the menu.
            menuOverLevel = LevelFlow()->IsInGame() && menu->GetDialogDepth() == 0;
            quitClicked = true;
            _Click(quit);
            quitStep = QuitStepFading;
            stepFrame = frame;
        }
        break;
    }
    case QuitStepFading:
        // Latched, because the black fader with its action taken may be seen in a single pass
        // only. No step follows; the click has asked the main loop to end.
        quitFaded = quitFaded || (menu->pFader && menu->pFader->IsVisible() && !menu->pFader->IsFading() &&
                                  !menu->pendingAction);
        break;
    default:
        break;
    }
}
