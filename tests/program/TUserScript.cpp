#include "TUserScript.h"

#include "InProcessRun.h"
#include "core/cluster/TCluster.h"
#include "core/system/TSystemLog.h"
#include "core/system/TTimer.h"
#include "directx/render/device/DxState.h"
#include "engine/input/TInputCursor.h"
#include "engine/input/TInputManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/console/TConsoleManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "platform/d3d9/D3D9Control.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIItem.h"
#include "game/frontend/TUIHelpWindow.h"
#include "game/logic/TGameLogicManager.h"
#include "ux/controls/TGridView.h"
#include "ux/manager/TUXManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Frames the HUD's fades may take before a probe gives its answer.
constexpr int HudSettleFrames = 100;

// Run through the binary's "Test" manager (ScriptSlot.h).
TUserScript s_Script;

// A control of the help window; null when its reference names none.
UX::TControl* HelpControl(int reference)
{
    return g_HelpWindow.GetControl(reference);
}

// A click at the control's centre over the frames of a step (counted from
// 1): the pointer moves there, the left button goes down, then up; true once
// it is up.
bool ClickOver(const UX::TControl& control, int stepFrames)
{
    const int x = static_cast<int>(control.Rect.x + control.Rect.w * 0.5f);
    const int y = static_cast<int>(control.Rect.y + control.Rect.h * 0.5f);
    if (stepFrames == 1)
        UserInput::Move(x, y);
    else if (stepFrames == 3)
        UserInput::ButtonAt(SDL_BUTTON_LEFT, true, x, y);
    else if (stepFrames == 5)
        UserInput::ButtonAt(SDL_BUTTON_LEFT, false, x, y);
    return stepFrames >= 5;
}

// The share of the control's pixels in the window that differ from the
// earlier read; 0 when the window's size changed or nothing was read.
float ChangedShare(const std::vector<uint32_t>& before, int beforeWidth, const UX::TControl& control)
{
    std::vector<uint32_t> after;
    int width = 0, height = 0;
    if (!D3D9Control::ReadWindow(g_Dx.device, after, width, height) || width != beforeWidth ||
        after.size() != before.size())
        return 0.0f;
    const int left = std::max(0, static_cast<int>(control.Rect.x));
    const int top = std::max(0, static_cast<int>(control.Rect.y));
    const int right = std::min(width, static_cast<int>(control.Rect.x + control.Rect.w));
    const int bottom = std::min(height, static_cast<int>(control.Rect.y + control.Rect.h));
    int changed = 0, all = 0;
    for (int y = top; y < bottom; ++y)
    {
        for (int x = left; x < right; ++x)
        {
            ++all;
            changed += before[y * width + x] != after[y * width + x] ? 1 : 0;
        }
    }
    return all ? static_cast<float>(changed) / static_cast<float>(all) : 0.0f;
}

void SetBackground(uint32_t color)
{
    char line[64];
    snprintf(line, sizeof(line), "set rendermanager.backgroundcolor 0x%06X", color);
    g_CommandManager->ExecuteString(line);
}

} // namespace

TUserScript& UserScript()
{
    return s_Script;
}

void TUserScript::_NoteSystem()
{
    const TManagerSystem* active = g_ManagerManager->ActiveSystem();
    systems.push_back(std::string(active ? active->name.asChar() : "none") + "/" +
                      std::to_string(g_DeviceManager->IsDeviceReady()));
}

void TUserScript::UpdateManager(float dt)
{
    ++frame;
    if (frame == FrameLimit)
    {
        g_DeviceManager->Quit();
        return;
    }
    const bool ready = g_DeviceManager->IsDeviceReady() != 0;
    // Events pushed in a frame's update are pumped at the start of the next
    // pass; that pass's update runs the system active before it.
    switch (step)
    {
    case StepStart:
        // A few frames of the screen under the menu's fader first, until
        // it has faded out; then the bare screen.
        if (menu.Start(frame))
        {
            SetBackground(FirstBackground);
            UserInput::Window(SDL_WINDOWEVENT_FOCUS_LOST);
            _Next();
        }
        break;
    case StepFocusLost:
    case StepMinimized:
        if (ready)
            break;
        if (dt != 0.0f)
            deactivatedDtZero = false;
        if (deactivatedPasses++ == 0)
            rendersDeactivated.push_back(renderCalls);
        // The first deactivated pass still ran the old system's update.
        if (deactivatedPasses == DeactivatedPasses)
        {
            rendersStill.push_back(renderCalls);
            _NoteSystem();
            deactivatedPasses = 0;
            if (step == StepFocusLost)
                UserInput::Window(SDL_WINDOWEVENT_FOCUS_GAINED);
            else
            {
                SetBackground(RestoredBackground);
                UserInput::Window(SDL_WINDOWEVENT_RESTORED);
            }
            _Next();
        }
        break;
    case StepFocusGained:
        // The pass after the activation's: "Normal" took over at the end of
        // the activation's update.
        if (ready && frame > stepFrame + 1)
        {
            rendersReactivated.push_back(renderCalls);
            _NoteSystem();
            UserInput::Window(SDL_WINDOWEVENT_MINIMIZED);
            _Next();
        }
        break;
    case StepRestored:
        // The restore's pass: this update, then the pass's render and
        // present.
        if (ready)
            _Next();
        break;
    case StepReadRestoredFrame:
    {
        rendersReactivated.push_back(renderCalls);
        _NoteSystem();
        std::vector<uint32_t> restored;
        int width = 0, height = 0;
        restoredRead = D3D9Control::ReadWindow(g_Dx.device, restored, width, height);
        if (restoredRead)
            restoredPixel = restored[static_cast<size_t>(height / 2) * width + width / 2];
        SetBackground(0);
        // The console's key tapped within one frame.
        UserInput::Tap(SDL_SCANCODE_GRAVE, "`");
        _Next();
        break;
    }
    case StepToggleTapped:
        consoleShownAfterTap = g_ConsoleManager->IsShown();
        _Next();
        break;
    case StepTypeVersion:
        // Every key of the command and Enter within one frame, as a typing
        // tool sends them.
        for (const char* letter : {"v", "e", "r", "s", "i", "o", "n"})
            UserInput::Tap(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letter[0] - 'a')), letter);
        UserInput::Tap(SDL_SCANCODE_RETURN, nullptr);
        _Next();
        break;
    case StepVersionTyped:
        inputLineAfterTyping = g_ConsoleManager->GetInputLine();
        _Next();
        break;
    case StepReadConsoleFrame:
        // The frame presented last had the panel fully in and the caret near
        // the top of its blink.
        if (presentedReady)
        {
            int width = 0, height = 0;
            readBack = D3D9Control::ReadWindow(g_Dx.device, pixels, width, height);
            readBackEdges = edgesInChain;
            frameWidth = width;
            frameHeight = height;
            for (int age = 0; age < g_ConsoleManager->GetLineCount(); ++age)
                lines.push_back(g_ConsoleManager->GetLine(age));
            click.name = TName("Click");
            TInputAction::Bind(&click, g_InputManager->FindInput(TName("mbLeftButton")), nullptr);
            UserInput::Button(SDL_BUTTON_LEFT, true);
            UserInput::Button(SDL_BUTTON_LEFT, false);
            _Next();
        }
        break;
    case StepClick:
        clickFrames += click.WasPressed() ? "P" : click.WasReleased() ? "R" : "-";
        if (clickFrames.size() == 3)
        {
            TInputAction::Clear(&click);
            _Next();
        }
        break;
    case StepFrontEnd:
        ProbeFrontEnd(frontEnd);
        SetBackground(FrontEndSample::Background);
        _Next();
        break;
    case StepFrontEndFrame:
        // A few presented frames with the sample, so that its textures
        // have arrived.
        if (frontEndDrawn >= 5)
        {
            frontEnd.read = D3D9Control::ReadWindow(g_Dx.device, frontEnd.pixels, frontEnd.width, frontEnd.height);
            SetBackground(0);
            _Next();
        }
        break;
    case StepUXReload:
        LOG_PRINT("TUserScript: ", "%s", UXReloadBegins);
        g_CommandManager->ExecuteString("ux.update.localization");
        g_ResourceManager->RequestRepository("menu.data");
        _Next();
        break;
    case StepUXReloaded:
        // The resource manager loads the request in its next update.
        if (frame > stepFrame + 1 && g_ResourceManager->GetPendingName()[0] == 0)
        {
            for (int i = 0; i < TUXManager::LayerCount; ++i)
                uxLayersReloaded += g_UXManager && g_UXManager->GetLayer(i) ? 1 : 0;
            LOG_PRINT("TUserScript: ", "%s", UXReloadEnds);
            _Next();
        }
        break;
    case StepCursorShown:
        // The mouse cursor shows over the menu for a few frames, as the
        // menu shows it, before a level replaces the cluster it came with.
        if (frame == stepFrame + 1)
            if (TInputCursor* cursor = g_InputManager->GetCursor())
                cursorShown = cursor->Show(1, 1) > 0 && cursor->pTexture;
        if (frame > stepFrame + 5)
            _Next();
        break;
    case StepMenu:
        if (menu.Update(frame))
            _Next();
        break;
    case StepTutorial:
        if (tutorial.Update(frame, menu))
            _Next();
        break;
    case StepLevelLoad:
        // As typed on the console: tutorial 1 replaces the level the menu
        // started.
        levelLoaded = g_CommandManager->ExecuteString(LevelLoadLine);
        _Next();
        break;
    case StepLevelDrawn:
        // Frames of the level, whose pictures the loader brings in.
        if (frame > stepFrame + LevelFrames)
            _Next();
        break;
    case StepHelpKey:
        // The level's start dialog is closed first, then F1 ("helptoggle").
        if (g_GameMenuManager && g_GameMenuManager->GetDialogDepth() > 0)
        {
            if (frame > stepFrame + 2)
                UserInput::Tap(SDL_SCANCODE_RETURN, nullptr), stepFrame = frame;
            break;
        }
        help.hiddenBefore = HelpControl(TUIHelpWindow::FormReference) &&
                            !HelpControl(TUIHelpWindow::FormReference)->IsVisible();
        {
            int height = 0;
            D3D9Control::ReadWindow(g_Dx.device, beforeHelp, beforeHelpWidth, height);
        }
        UserInput::Tap(SDL_SCANCODE_F1, nullptr);
        _Next();
        break;
    case StepHelpOpened:
        if (frame > stepFrame + 2)
        {
            const UX::TControl* form = HelpControl(TUIHelpWindow::FormReference);
            help.opened = form && form->IsVisible();
            help.width = form ? form->Rect.w : 0.0f;
            help.height = form ? form->Rect.h : 0.0f;
            help.areaChanged = form ? ChangedShare(beforeHelp, beforeHelpWidth, *form) : 0.0f;
            const auto* grid = static_cast<const UX::TGridView*>(HelpControl(TUIHelpWindow::GridReference));
            for (int i = 0; grid && i < grid->rowCount; ++i)
                help.rowsShown += grid->aDetail[i] && grid->aDetail[i]->IsVisible() ? 1 : 0;
            _Next();
        }
        break;
    case StepHelpCategoryPressed:
        // The pointer comes over the second row, then the button goes down
        // and up there.
        if (const auto* grid = static_cast<const UX::TGridView*>(HelpControl(TUIHelpWindow::GridReference)))
            if (ClickOver(*grid->aDetail[1], frame - stepFrame))
                _Next();
        break;
    case StepHelpCategory:
        if (frame > stepFrame + 2)
        {
            if (const auto* grid = static_cast<const UX::TGridView*>(HelpControl(TUIHelpWindow::GridReference)))
                help.selectedAfterClick = grid->GetSelectedIndex();
            for (int i = 0; i < TUIHelpWindow::SlotCount; ++i)
            {
                const UX::TControl* panel = HelpControl(TUIHelpWindow::PanelReference + i);
                help.slotsAfterClick.push_back(panel && panel->IsVisible());
            }
            _Next();
        }
        break;
    case StepHelpClosePressed:
        if (const UX::TControl* close = HelpControl(TUIHelpWindow::CloseReference))
            if (ClickOver(*close, frame - stepFrame))
                _Next();
        break;
    case StepHelpClosed:
        if (frame > stepFrame + 2)
        {
            const UX::TControl* form = HelpControl(TUIHelpWindow::FormReference);
            help.closedByButton = form && !form->IsVisible();
            // The HUD's help icon opens it again.
            TUIItem* icon = g_GameMenuManager ? g_GameMenuManager->hud.pHelpIcon : nullptr;
            help.iconShown = icon && icon->IsVisible();
            if (help.iconShown)
                menu._Click(icon);
            _Next();
        }
        break;
    case StepHelpReopened:
        if (frame > stepFrame + 2)
        {
            const UX::TControl* form = HelpControl(TUIHelpWindow::FormReference);
            help.reopened = form && form->IsVisible();
            g_CommandManager->ExecuteString("set ux.show 0");
            _Next();
        }
        break;
    case StepHelpUXHidden:
        if (frame > stepFrame + 1)
        {
            UX::TControl* form = HelpControl(TUIHelpWindow::FormReference);
            help.openWhileUXHidden = form && form->IsVisible();
            help.uxShownAfterCommand = TUXManager::IsShown();
            g_CommandManager->ExecuteString("set ux.show 1");
            if (form)
                form->Hide();
            _Next();
        }
        break;
    case StepHelpSettled:
        // The level runs again without a dialog before the menu comes back
        // over it (its start dialog may have come meanwhile).
        if (g_GameMenuManager && g_GameMenuManager->GetDialogDepth() > 0)
        {
            if (frame > stepFrame + 2)
                UserInput::Tap(SDL_SCANCODE_RETURN, nullptr), stepFrame = frame;
        }
        else if ((g_GameLogicManager && g_GameLogicManager->parameters.state == TLevelState::Running) || frame > stepFrame + 100)
            _Next();
        break;
    case StepHud:
        // A few frames of the running level, then the probes and a click on
        // the closed book.
        if (frame > stepFrame + 5 && g_GameMenuManager)
        {
            TGameMenuManager& game = *g_GameMenuManager;
            hud.seen = SeeHud(game);
            if (game.hud.pInfoClosed && game.hud.pInfoClosed->IsVisible())
                menu._Click(game.hud.pInfoClosed);
            _Next();
        }
        break;
    case StepHudBookOpened:
        // The keys panel fades out over frames of the wall clock's length:
        // looked at until it is gone, or for at most HudSettleFrames.
        if (frame > stepFrame + 3 && g_GameMenuManager)
        {
            TGameMenuManager& game = *g_GameMenuManager;
            hud.bookOpened = game.hud.pInfoOpen && game.hud.pInfoOpen->IsVisible();
            hud.keysHiddenByBook = game.hud.pKeysMainBG && !game.hud.pKeysMainBG->IsVisible();
            if (!hud.keysHiddenByBook && frame <= stepFrame + HudSettleFrames)
                break;
            if (TUIItem* back = game.hud.pInfoOpen ? game.hud.pInfoOpen->FindItem(TName("Back")) : nullptr)
            {
                TUIItem& book = *game.hud.pInfoOpen;
                const TVector at = back->absolutePosition, from = book.absolutePosition;
                hud.backInsideBook = book.size.y > 0.0f && at.x >= from.x && at.y >= from.y &&
                                     at.x + back->size.x <= from.x + book.size.x &&
                                     at.y + back->size.y <= from.y + book.size.y;
                const TUIItem* totals = book.FindItem(TName("TotalTime"));
                hud.backBelowTotals = totals && at.y >= totals->absolutePosition.y + totals->size.y;
                menu._Click(back);
            }
            _Next();
        }
        break;
    case StepHudBookClosed:
        // Likewise the keys panel's fade back in.
        if (frame > stepFrame + 3 && g_GameMenuManager)
        {
            TGameMenuManager& game = *g_GameMenuManager;
            hud.bookClosed = game.hud.pInfoOpen && !game.hud.pInfoOpen->IsVisible() && game.hud.pInfoClosed &&
                             game.hud.pInfoClosed->IsVisible();
            hud.keysShownAgain = game.hud.pKeysMainBG && game.hud.pKeysMainBG->IsVisible();
            if (!hud.keysShownAgain && frame <= stepFrame + HudSettleFrames)
                break;
            // Then the truck crane's avatar.
            hud.machineBeforeClick = g_GameLogicManager ? g_GameLogicManager->GetActiveMachine() : -1;
            if (TUIItem* avatar = game.pGameUI ? game.pGameUI->FindItem(TName("AvatarTruckCrane")) : nullptr)
                menu._Click(avatar);
            _Next();
        }
        break;
    case StepHudAvatarSwitched:
        if (frame > stepFrame + 3 && g_GameMenuManager && g_GameLogicManager)
        {
            hud.machineAfterClick = g_GameLogicManager->GetActiveMachine();
            const TUIItem* selected = g_GameMenuManager->hud.pSelectedAvatar;
            hud.avatarAfterClick = selected ? selected->name.asChar() : "";
            _Next();
        }
        break;
    case StepQuit:
        menu.Quit(frame);
        break;
    default:
        break;
    }
}

void TUserScript::RenderManager()
{
    const double t = g_Timer->GetTime();
    presentedReady = step == StepReadConsoleFrame && frame > stepFrame + 1 &&
                     g_ConsoleManager->GetSlide() >= TConsoleManager::SlideTime &&
                     (std::sin(6.0 * t) + 1.0) * 0.5 > 0.9;
    edgesInChain = step >= StepReadConsoleFrame && _DrawEdges();
    if (step == StepFrontEndFrame && DrawFrontEndSample())
        ++frontEndDrawn;
}

// Row 0 red, the last row green, column 0 blue and the last column yellow:
// the caret's picture (one light colour) tinted, drawn over everything else
// into the frame's post-chain picture (a chain target the frame's end copies
// to the screen, or the back buffer the chain ended on).
bool TUserScript::_DrawEdges()
{
    if (!g_CanvasManager || !g_RenderManager || !(g_RenderManager->chainFlag || g_RenderManager->chainFinished) ||
        !g_RenderManager->sceneOpen)
        return false;
    TCanvasManager* canvas = g_CanvasManager;
    auto* caret = static_cast<TTexture*>(g_Cluster->__GetUserIdObject(TName("Texture_cursor")).Get());
    TShader* shader = canvas->GetTextureShader(caret, 0);
    if (!caret || !shader)
        return false;
    apertureWidth = canvas->GetApertureWidth();
    apertureHeight = canvas->GetApertureHeight();
    const float w = apertureWidth;
    const float h = apertureHeight;
    canvas->DrawImageRect(TCanvasRect{0.0f, 0.0f, w, 1.0f}, shader, TColor(1.0f, 0.0f, 0.0f, 1.0f));
    canvas->DrawImageRect(TCanvasRect{0.0f, h - 1.0f, w, h}, shader, TColor(0.0f, 1.0f, 0.0f, 1.0f));
    canvas->DrawImageRect(TCanvasRect{0.0f, 0.0f, 1.0f, h}, shader, TColor(0.0f, 0.0f, 1.0f, 1.0f));
    canvas->DrawImageRect(TCanvasRect{w - 1.0f, 0.0f, w, h}, shader, TColor(1.0f, 1.0f, 0.0f, 1.0f));
    // A rectangle and a line through the 2-D line batch, which only the
    // flush draws.
    canvas->DrawRectangle(ShapeLeft, ShapeTop, ShapeRight, ShapeBottom, ShapeColor);
    canvas->DrawLine(ShapeLeft, ShapeLineY, ShapeRight, ShapeLineY, ShapeColor);
    canvas->Flush();
    return true;
}
