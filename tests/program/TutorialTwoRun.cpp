#include "TutorialTwoRun.h"

#include "ProgramRunScript.h"
#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIItem.h"
#include "game/logic/TFeller.h"
#include "game/logic/TGameLogicManager.h"
#include "qgame/vehicles/TVehicle.h"

namespace {

// Frames a step may wait for what it waits on before the script gives up
// and closes the window; the level's load takes the most.
constexpr int TutorialTwoStepFrames = 1000;
constexpr int TutorialTwoCode = 22;

class TTutorialTwoScript : public TProgramRunScript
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
    };

    TTutorialTwoScript() : TProgramRunScript("TutorialTwo: ", TutorialTwoStepFrames) { UseWindowSize(640, 400); }

    TTutorialTwoRun* run = nullptr;

private:
    void Play(TGameMenuManager* menu, TGameLogicManager* logic) override
    {
        const TLevelEntry entry{"Level22TutorialTitle", 1, TutorialTwoCode,
                                [](TGameLogicManager& game) { return game.GetFeller()->IsInitialized(); }};
        const bool entering = StartLevel(menu, logic, entry);
        run->newGameShown = run->newGameShown || step > StepNewGame;
        if (entering)
            return;
        const TUIItem* top = menu->GetTopDialog();
        if (top && top->name == TName("TreeChopped"))
            run->treeChoppedShown = true;
        switch (step)
        {
        case StepRunning:
            if (LevelRunning(menu, logic))
            {
                run->levelRunning = true;
                run->activeMachine = logic->GetActiveMachine();
                run->inPositionAtStart = logic->GetFeller()->IsInPosition();
                Press(SDL_SCANCODE_B);
            }
            break;
        case StepHandbrake:
            if (KeyUp())
                break;
            if (const TVehicle* vehicle = logic->GetMachineVehicle(TGameLogicManager::MachineFeller);
                vehicle && (vehicle->attribute & TVehicle::HandbrakeLatched))
            {
                run->handbrakeLatched = true;
                Press(SDL_SCANCODE_E);
            }
            break;
        case StepGrab:
        {
            if (KeyUp())
                break;
            const TFeller& feller = *logic->GetFeller();
            if (feller.fellerState == TFeller::StateHolding)
            {
                run->fellerStateAfterGrab = feller.fellerState;
                TDynamicsBody* body = feller.pImposterBody;
                run->treeHeld = body && body->GetGroup() == TFeller::HeldGroup && body->GetDynamic() == 0;
                Press(SDL_SCANCODE_E);
            }
            break;
        }
        case StepPutDown:
            if (KeyUp())
                break;
            if (logic->parameters.state == 5)
            {
                run->levelStateAtEnd = logic->parameters.state;
                run->fellerStateAtEnd = logic->GetFeller()->fellerState;
                run->treeCount = logic->parameters.treecount;
                Close();
            }
            break;
        default:
            break;
        }
    }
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
        const ShippedStartUp::TResult result = s_TutorialTwoScript.Run(folder.Path(), &run.lastStep);
        run.result = result.result;
        run.log = result.log;
        s_TutorialTwoScript.run = nullptr;
        return true;
    }();
    (void)ran;
    return run;
}
