/*
 * Plays the tutorial level through simulated keys and clicks, one step per Update call, and
 * records what the game shows on the way. A step checks that the game has reached the expected
 * state, notes its readings, sends the next input and moves on through _Next, so the order of the
 * TStep values is the order of play. Every step from the main menu on runs on the fixed clock with
 * the recording menus installed, and finishing or giving up on a step puts both back through
 * _StopClock. The tree index stored when the cut starts ties the readings of the standing tree,
 * the cut's frames and the landed tree together.
 */
#include "TTutorialScript.h"

#include "FixedStepClock.h"
#include "InProcessRun.h"
#include "MenuInput.h"
#include "TMenuScript.h"
#include "core/system/TTimer.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/render/props/TProp.h"
#include "engine/system/nodes/TNode.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIMenu.h"
#include "game/logic/TCutter.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TTree.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"
#include "qgame/vehicles/TVehicle.h"
#include "xaudio2/TXAudio2Sound.h"

namespace {

// Compared with a strict "greater than", so a click comes on the fourth frame after its step began
// at the earliest.
constexpr int TutorialSettleFrames = 3;

using MenuInput::Ready;

// Gives the dialog only while it is the topmost one and ready for input; a dialog that exists in
// the modal layer but is covered or still coming in counts as absent, so the caller keeps waiting.
TUIItem* TutorialDialog(const char* name)
{
    TGameMenuManager* menu = g_GameMenuManager;
    TUIItem* dialog = menu->pModalLayer ? menu->pModalLayer->FindItem(TName(name)) : nullptr;
    return dialog && menu->GetTopDialog() == dialog && Ready(dialog) ? dialog : nullptr;
}

// Elements 12 to 14 of the matrix hold its translation.
TVector TutorialPosition(const TMatrix& matrix)
{
    return TVector(matrix.m[12], matrix.m[13], matrix.m[14]);
}

bool CutterHandbrakeLatched()
{
    const TVehicle* vehicle = g_GameLogicManager->GetMachineVehicle(TGameLogicManager::MachineCutter);
    return vehicle && (vehicle->attribute & TVehicle::HandbrakeLatched) != 0;
}

} // namespace

THudSeen SeeHud(const TGameMenuManager& menu)
{
    THudSeen seen;
    for (TUIItem* counter : menu.hud.aCounterLabel)
    {
        seen.countersShown += counter && counter->IsVisible() ? 1 : 0;
        // Counted apart from visibility: a hidden counter that has a text raises this number but
        // not countersShown.
        seen.countersWithText += counter && counter->text.Length() > 0 ? 1 : 0;
    }
    TUIItem* avatars = menu.pGameUI ? menu.pGameUI->FindItem(TName("AvatarStacker")) : nullptr;
    seen.avatarsShown = avatars && avatars->IsVisible();
    seen.avatarSelected = menu.hud.pSelectedAvatar && menu.hud.pSelectedAvatar->IsVisible();
    seen.keysShown = menu.hud.pKeysMainBG && menu.hud.pKeysMainBG->IsVisible();
    return seen;
}

void TTutorialScript::_StartClock()
{
    FixedStepClock::Start();
    clockRunning = true;
    // The forwarding target has to be set before the recorder is installed, since every recorded
    // call goes straight through next.
    menus.next = GameMenu();
    previousMenus = g_GameMenuMethods;
    g_GameMenuMethods = &menus;
}

void TTutorialScript::_StopClock()
{
    if (!clockRunning)
        return;
    FixedStepClock::Stop();
    clockRunning = false;
    // Only takes the recorder out if it is still the installed one; menus that something else put
    // there meanwhile stay.
    if (g_GameMenuMethods == &menus)
        g_GameMenuMethods = previousMenus;
}

// Called once the level has finished. If the tree can't be found, the level's state and tree count
// are still noted and the tree's fields keep their defaults.
void TTutorialScript::_NoteLanding()
{
    const TGameParameters& parameters = g_GameLogicManager->parameters;
    finalState = parameters.state;
    treeCount = parameters.treecount;
    TTree* tree = g_GameLogicManager->GetTree(cutTree);
    if (!tree)
        return;
    treeDead = tree->dead != 0;
    lyingShown = tree->pImposterProp && tree->pImposterProp->pNode && tree->pImposterProp->pNode->IsEnabled();
    if (tree->pImposterBody && tree->pImposterBody->pNode)
        lyingCentre = TutorialPosition(tree->pImposterBody->pNode->worldMatrix);
}

// Needs the cutter and the sound manager to exist, which the caller sees to. The volumes are the
// faders' targets, not the momentary levels, and stay 0 unless both saw loops hold a sound.
void TTutorialScript::_NoteCutFrame()
{
    TCutFrame seen;
    seen.time = g_GameLogicManager->GetCutter()->pAniCutting->time;
    const TSoundHandle& idle = g_SoundPlayerManager->GetHandle(TSoundPlayerManager::HandleCutterSawIdle);
    const TSoundHandle& active = g_SoundPlayerManager->GetHandle(TSoundPlayerManager::HandleCutterSawActive);
    seen.sawRunning = !idle.IsEmpty() && !active.IsEmpty();
    if (seen.sawRunning)
    {
        seen.idleVolume = static_cast<TXAudio2Sound*>(idle.sound)->volumeFader.target;
        seen.activeVolume = static_cast<TXAudio2Sound*>(active.sound)->volumeFader.target;
    }
    const TCutter& cutter = *g_GameLogicManager->GetCutter();
    seen.chips = cutter.pParticles && cutter.pParticles->IsEnabled();
    const TTree* tree = g_GameLogicManager->GetTree(cutTree);
    seen.falling = tree && tree->bodyenabled;
    cutFrames.push_back(seen);
}

bool TTutorialScript::Update(int frame, const TMenuScript& script)
{
    TGameMenuManager* menu = g_GameMenuManager;
    if (!menu || !g_GameLogicManager || !g_Timer)
        return true;
    if (clockRunning)
    {
        FixedStepClock::Step(FixedStep);
        ++fixedFrames;
    }
    const int waited = frame - stepFrame;
    // The first step is exempt because stepFrame is still 0 then while frame has been counting
    // since the user script began: at frame 900 it would seem to have waited 900 frames. The cut
    // gets 600 frames, which at 0.2 seconds each is 120 seconds of game time.
    const bool givenUp = step != StepMenuToggle && step != StepDone &&
                         waited > (step == StepCutting ? CutFrames : StepFrames);
    if (givenUp)
    {
        // Kept before step is overwritten, as it is the only record of where the script stopped.
        gaveUpAt = step;
        step = StepDone;
    }
    switch (step)
    {
    case StepMenuToggle:
        // Over the first level, running since its start dialog closed.
        _StartClock();
        UserInput::Tap(SDL_SCANCODE_ESCAPE, nullptr);
        _Next(frame);
        break;
    case StepMainMenu:
    {
        TUIItem* newGame = menu->aMenu[0] ? menu->aMenu[0]->FindItem(TName("MainNewGame")) : nullptr;
        if (Ready(menu->pMainUI) && Ready(menu->pMainMenuLayer) && Ready(newGame) &&
            waited > TutorialSettleFrames)
        {
            script._Click(newGame);
            _Next(frame);
        }
        break;
    }
    case StepNewGame:
    {
        TUIMenu* tutorials = menu->aMenu[1];
        TUIItem* tutorialOne = tutorials ? tutorials->FindItem(TName("LevelTutorial1Title")) : nullptr;
        // A depth of exactly 1 means that the level window is open with no other dialog over it.
        if (Ready(tutorialOne) && menu->GetDialogDepth() == 1 && waited > TutorialSettleFrames)
        {
            script._Click(tutorialOne);
            _Next(frame);
        }
        break;
    }
    case StepConfirm:
        // Leaving the running game is asked first.
        if (TUIItem* confirm = TutorialDialog("NewGameConfirm");
            confirm && Ready(confirm->FindItem(TName("Button0"))) && waited > TutorialSettleFrames)
        {
            script._Click(confirm->FindItem(TName("Button0")));
            _Next(frame);
        }
        break;
    case StepLevelStarting:
        if (TutorialDialog("LevelTutorial1") && waited > TutorialSettleFrames)
        {
            startDialogShown = true;
            levelCode = g_GameLogicManager->GetLevel();
            UserInput::Tap(SDL_SCANCODE_RETURN, nullptr);
            _Next(frame);
        }
        break;
    case StepStartDialog:
        if (menu->GetDialogDepth() == 0)
        {
            startDialogClosed = true;
            // Read before B is tapped, so it shows the state the closed dialog left behind.
            stateAfterDialog = g_GameLogicManager->parameters.state;
            UserInput::Tap(SDL_SCANCODE_B, "b");
            _Next(frame);
        }
        break;
    case StepHandbrake:
        // The key tapped in the previous step takes effect in a later pass, so its result is
        // awaited here rather than checked right after the tap.
        if (CutterHandbrakeLatched())
        {
            handbrakeLatched = true;
            hud = SeeHud(*menu);
            UserInput::Tap(SDL_SCANCODE_E, "e");
            _Next(frame);
        }
        break;
    case StepAction:
    {
        const TCutter& cutter = *g_GameLogicManager->GetCutter();
        if (cutter.IsCutting())
        {
            cutStarted = true;
            // The index is copied now because the later readings need this same tree, whatever the
            // cutter finds closest by then.
            cutTree = cutter.closest.tree;
            if (TTree* tree = g_GameLogicManager->GetTree(cutTree))
            {
                // The foot and the standing centre must be taken at the start of the cut, before
                // the tree falls; _NoteLanding adds the lying centre for comparison.
                if (tree->pProp)
                    stump = TutorialPosition(tree->pProp->GetPlacement());
                if (tree->pBody && tree->pBody->pNode)
                    standingCentre = TutorialPosition(tree->pBody->pNode->worldMatrix);
            }
            _Next(frame);
        }
        break;
    }
    case StepCutting:
    {
        const TCutter& cutter = *g_GameLogicManager->GetCutter();
        // Frames before the cutter has a falling tree are left out. Noting comes ahead of the end
        // check, so the frame that finishes the level can still be recorded.
        if (cutter.fallingtree && g_SoundPlayerManager)
            _NoteCutFrame();
        if (g_GameLogicManager->parameters.state == TLevelState::Finished)
        {
            animationPlaysAtEnd = cutter.IsCutting();
            animationTimeAtEnd = cutter.pAniCutting->time;
            const TUIItem* top = menu->GetTopDialog();
            dialogAtEnd = top ? top->name.asChar() : "";
            tutorialWindowAtEnd = menu->tutorial.pTutorialInfo && menu->tutorial.pTutorialInfo->IsVisible();
            _NoteLanding();
            _Next(frame);
        }
        break;
    }
    default:
        break;
    }
    // Tested after the switch, so that giving up and the last _Next of the cut both end the script
    // within the same call.
    if (step == StepDone)
    {
        _StopClock();
        return true;
    }
    return false;
}
