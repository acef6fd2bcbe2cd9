/*
 * Plays tutorial 2 once per process and keeps what was seen in one static record. RunTutorialTwo
 * hands the script a pointer to that record, runs the start-up on a temporary copy of the data,
 * then copies over the script's own results. While the run goes on, Observe writes the game's
 * state straight into the record, so the pointer has to be set before Run and is cleared after it.
 */
#include "TutorialTwoRun.h"

#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIItem.h"
#include "game/logic/TFeller.h"
#include "game/logic/TGameLogicManager.h"
#include "qgame/vehicles/TVehicle.h"

namespace {

constexpr int TutorialTwoCode = 22;

bool TutorialTwoHandbrake(TGameLogicManager& logic)
{
    const TVehicle* vehicle = logic.GetMachineVehicle(TGameLogicManager::MachineFeller);
    return vehicle && (vehicle->attribute & TVehicle::HandbrakeLatched);
}

class TTutorialTwoScript : public TTutorialPageScript
{
public:
    TTutorialTwoScript()
        : TTutorialPageScript("TutorialTwo: ",
                              {"Level22TutorialTitle", 1, TutorialTwoCode,
                               [](TGameLogicManager& game) { return game.GetFeller()->IsInitialized(); }})
    {
    }

    TTutorialTwoRun* run = nullptr;

private:
    std::vector<float> Progress(TGameLogicManager& logic) const override
    {
        return {TutorialTwoHandbrake(logic) ? 1.0f : 0.0f, static_cast<float>(logic.GetFeller()->fellerState),
                static_cast<float>(logic.parameters.state)};
    }

    void Observe(TGameMenuManager& menu, TGameLogicManager& logic) override
    {
        const TFeller& feller = *logic.GetFeller();
        // Written anew at each call until the script's levelRunning is true, so the values kept
        // are those of the first call that finds the level running.
        if (!run->levelRunning)
        {
            run->newGameShown = true;
            run->levelRunning = levelRunning;
            run->activeMachine = logic.GetActiveMachine();
            run->inPositionAtStart = feller.IsInPosition();
        }
        const TUIItem* top = menu.GetDialogDepth() > 0 ? menu.GetTopDialog() : nullptr;
        if (top && top->name == TName("TreeChopped"))
            run->treeChoppedShown = true;
        run->handbrakeLatched = run->handbrakeLatched || TutorialTwoHandbrake(logic);
        // The record's -1 lets this in once: the holding state is stored at the first sight of it,
        // and the tree is looked at in that same frame, before it can be laid down.
        if (feller.fellerState == TFeller::StateHolding && run->fellerStateAfterGrab < 0)
        {
            run->fellerStateAfterGrab = feller.fellerState;
            TDynamicsBody* body = feller.pImposterBody;
            run->treeHeld = body && body->GetGroup() == TFeller::HeldGroup && body->GetDynamic() == 0;
        }
        // Overwritten at each call: what stays is the last call's state, which is the end of the
        // run.
        run->fellerStateAtEnd = feller.fellerState;
        run->treeCount = logic.parameters.treecount;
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
        TTutorialTwoScript& script = s_TutorialTwoScript;
        script.run = &run;
        const ShippedStartUp::TResult result = script.Run(folder.Path(), &run.lastStep);
        run.result = result.result;
        run.log = result.log;
        run.pages = script.played;
        run.levelStateAtEnd = script.levelStateAtEnd;
        run.dialogAtEnd = script.dialogAtEnd;
        run.dialogTitleAtEnd = script.dialogTitleAtEnd;
        script.run = nullptr;
        return true;
    }();
    (void)ran;
    return run;
}
