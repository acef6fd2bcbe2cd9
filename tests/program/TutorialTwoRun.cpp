#include "TutorialTwoRun.h"

#include "InProcessRun.h"
#include "ScriptSlot.h"
#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "core/system/TSystemLog.h"
#include "engine/render/TDeviceManager.h"
#include "engine/system/TTestManager.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIMenu.h"
#include "game/logic/TFeller.h"
#include "game/logic/TGameLogicManager.h"
#include "qgame/vehicles/TVehicle.h"

namespace {

// Frames a step may wait for what it waits on before the script gives up
// and closes the window; the level's load takes the most.
constexpr int TutorialTwoStepFrames = 1000;
// Frames a key stays down, so that the game's input sees it held.
constexpr int TutorialTwoKeyFrames = 3;
constexpr int TutorialTwoCode = 22;

bool TutorialTwoSettled(TUIItem* item)
{
    return item && item->IsVisible() && !item->IsFading();
}

class TTutorialTwoScript : public TTestManager
{
public:
    enum TStep
    {
        StepMenu,
        StepNewGame,
        StepLevel,
        StepRunning,
        StepHandbrake,
        StepGrab,
        StepPutDown,
        StepClose,
        StepClosed,
    };

    TTutorialTwoScript() { flags = 0; }

    void UpdateManager(float dt) override
    {
        (void)dt;
        if (!run || step == StepClosed)
            return;
        ++frame;
        // In the background, where the device may rest, only the close runs.
        if (step != StepClose && !g_DeviceManager->IsDeviceReady())
            return;
        TGameMenuManager* menu = g_GameMenuManager;
        TGameLogicManager* logic = g_GameLogicManager;
        if (step != StepClose && frame > stepFrame + TutorialTwoStepFrames)
            _Close();
        switch (step)
        {
        case StepMenu:
            if (menu && TutorialTwoSettled(menu->aMenu[0]) && frame > 10 &&
                !(menu->pFader && menu->pFader->IsVisible()))
            {
                UserInput::Click(menu->aMenu[0]->FindItem(TName("MainNewGame")));
                _Next();
            }
            break;
        case StepNewGame:
            if (TutorialTwoSettled(menu->aMenu[1]) && menu->GetDialogDepth() == 1 && frame > stepFrame + 3)
            {
                run->newGameShown = true;
                TUIItem* plank = menu->aMenu[1]->FindItem(TName("Level22TutorialTitle"));
                UserInput::Click(plank ? plank : menu->aMenu[1]->GetChild(1));
                _Next();
            }
            break;
        case StepLevel:
        {
            // The level's start dialog: its OK starts the clock.
            TUIItem* dialog = menu->GetDialogDepth() > 0 ? menu->GetTopDialog() : nullptr;
            TUIItem* ok = dialog ? dialog->FindItem(TName("Button0")) : nullptr;
            if (logic->GetLevel() == TutorialTwoCode && logic->GetFeller()->IsInitialized() && ok &&
                TutorialTwoSettled(dialog) && frame > stepFrame + 3)
            {
                UserInput::Click(ok);
                _Next();
            }
            break;
        }
        case StepRunning:
            if (logic->parameters.state == 2 && menu->GetDialogDepth() == 0 && frame > stepFrame + 10)
            {
                run->levelRunning = true;
                run->activeMachine = logic->GetActiveMachine();
                run->inPositionAtStart = logic->GetFeller()->IsInPosition();
                _Press(SDL_SCANCODE_B);
            }
            break;
        case StepHandbrake:
            if (_KeyUp(SDL_SCANCODE_B))
                break;
            if (const TVehicle* vehicle = logic->GetMachineVehicle(TGameLogicManager::MachineFeller);
                vehicle && (vehicle->attribute & TVehicle::HandbrakeLatched))
            {
                run->handbrakeLatched = true;
                _Press(SDL_SCANCODE_E);
            }
            break;
        case StepGrab:
        {
            if (_KeyUp(SDL_SCANCODE_E))
                break;
            const TFeller& feller = *logic->GetFeller();
            if (feller.fellerState == TFeller::StateHolding)
            {
                run->fellerStateAfterGrab = feller.fellerState;
                TDynamicsBody* body = feller.pImposterBody;
                run->treeHeld = body && body->GetGroup() == TFeller::HeldGroup && body->GetDynamic() == 0;
                _Press(SDL_SCANCODE_E);
            }
            break;
        }
        case StepPutDown:
            if (_KeyUp(SDL_SCANCODE_E))
                break;
            if (logic->parameters.state == 5)
            {
                run->levelStateAtEnd = logic->parameters.state;
                run->fellerStateAtEnd = logic->GetFeller()->fellerState;
                run->treeCount = logic->parameters.treecount;
                _Close();
            }
            break;
        case StepClose:
            // The close waits a few passes for the focus to go.
            if (frame > stepFrame + 5)
            {
                UserInput::Window(SDL_WINDOWEVENT_CLOSE);
                step = StepClosed;
            }
            break;
        default:
            break;
        }
    }

    TTutorialTwoRun* run = nullptr;

private:
    void _Next()
    {
        ++step;
        stepFrame = frame;
        run->lastStep = step;
        LOG_PRINT("TutorialTwo: ", "step %d at frame %d", step, frame);
    }
    // A game key down for a few passes, then up (_KeyUp); the step moves on
    // with it.
    void _Press(SDL_Scancode key)
    {
        UserInput::Key(key, true);
        keyDown = true;
        _Next();
    }
    // While the key of the step is still down: lets it go after its
    // passes; true until then.
    bool _KeyUp(SDL_Scancode key)
    {
        if (!keyDown)
            return false;
        if (frame >= stepFrame + TutorialTwoKeyFrames)
        {
            UserInput::Key(key, false);
            keyDown = false;
        }
        return true;
    }
    void _Close()
    {
        UserInput::Window(SDL_WINDOWEVENT_FOCUS_LOST);
        step = StepClose;
        stepFrame = frame;
    }

    int step = StepMenu;
    int frame = 0;
    int stepFrame = 0;
    bool keyDown = false;
};

TTutorialTwoScript s_TutorialTwoScript;

} // namespace

const TTutorialTwoRun& RunTutorialTwo()
{
    static TTutorialTwoRun run;
    static const bool ran = [] {
        TemporaryFolder folder;
        ShippedStartUp::CopyData(folder.Path(), {"data/level_tutorial2.data"});
        s_TutorialTwoScript.run = &run;
        ScriptSlot::Use(&s_TutorialTwoScript);
        const ShippedStartUp::TResult result = ShippedStartUp::Run(folder.Path());
        run.result = result.result;
        run.log = result.log;
        s_TutorialTwoScript.run = nullptr;
        return true;
    }();
    (void)ran;
    return run;
}
