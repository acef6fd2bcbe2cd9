/*
 * Plays tutorial 3 once by its pages and gathers what the tractor, the lying tree and the logs did
 * into one TTutorialThreeRun. The base script presses the keys; Progress tells it when a key has
 * worked, and Observe writes into the result through the run pointer. The distances to the
 * sawmill's entrance are noted when S is first seen down, and later passes are measured against
 * them. RunTutorialThree sets the pointer before the run and copies the base script's own findings
 * afterwards.
 */
#include "TutorialThreeRun.h"

#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/system/nodes/TNode.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TPuller.h"
#include "game/logic/TTree.h"
#include "game/logic/TTrunk.h"
#include "qgame/vehicles/TVehicle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int TutorialThreeCode = 23;

// Straight-line distance between the nodes' world positions, which stand in elements 12 to 14 of
// the matrix.
float TutorialThreeDistance(const TNode* a, const TNode* b)
{
    const float x = a->worldMatrix.m[12] - b->worldMatrix.m[12];
    const float y = a->worldMatrix.m[13] - b->worldMatrix.m[13];
    const float z = a->worldMatrix.m[14] - b->worldMatrix.m[14];
    return std::sqrt(x * x + y * y + z * z);
}

// The level's lying tree, while it lies in the level.
TTree* TutorialThreeLyingTree(TGameLogicManager& logic)
{
    for (int i = 0; i < logic.GetTreeCount(); ++i)
    {
        TTree* tree = logic.GetTree(i);
        TNode* body = tree->dead && tree->pImposterBody ? tree->pImposterBody->pNode : nullptr;
        // An enabled body is what counts as lying in the level; both end locators are required
        // because the reach is measured from them.
        if (body && body->IsEnabled() && tree->pTreeEndLocator1 && tree->pTreeEndLocator2)
            return tree;
    }
    return nullptr;
}

// How far the lying tree's nearer end is from the sawmill's entrance; the
// largest float without the tree or the entrance.
float TutorialThreeTreeReach(TGameLogicManager& logic)
{
    TTree* tree = TutorialThreeLyingTree(logic);
    if (!tree || !logic.pSawmillEntrance)
        return std::numeric_limits<float>::max();
    // The nearer end counts, so the result does not depend on which way round the tree lies: ends
    // at 9 and 4 give 4.
    return std::min(TutorialThreeDistance(tree->pTreeEndLocator1, logic.pSawmillEntrance),
                    TutorialThreeDistance(tree->pTreeEndLocator2, logic.pSawmillEntrance));
}

// Measured from the tractor's body node; the largest float when the tractor, its body or the
// entrance is absent.
float TutorialThreeTractorReach(TGameLogicManager& logic)
{
    const TVehicle* tractor = logic.GetMachineVehicle(TGameLogicManager::MachinePuller);
    if (!tractor || !tractor->pBody || !tractor->pBody->pNode || !logic.pSawmillEntrance)
        return std::numeric_limits<float>::max();
    return TutorialThreeDistance(tractor->pBody->pNode, logic.pSawmillEntrance);
}

// The tractor's heading about the vertical, in degrees; 0 without it.
float TutorialThreeHeading(TGameLogicManager& logic)
{
    const TVehicle* tractor = logic.GetMachineVehicle(TGameLogicManager::MachinePuller);
    if (!tractor || !tractor->pBody || !tractor->pBody->pNode)
        return 0.0f;
    const TMatrix& m = tractor->pBody->pNode->worldMatrix;
    // The angle comes from the x and z parts of the matrix's third axis, so it lies between -180
    // and 180 and jumps at the ends; whoever subtracts two headings has to allow for that.
    return std::atan2(m.m[8], m.m[10]) * 57.29578f;
}

// Logs the sawmill has let into the level.
int TutorialThreeLogsOut(TGameLogicManager& logic)
{
    int out = 0;
    for (int i = 0; i < logic.GetTrunkCount(); ++i)
        out += logic.GetTrunk(i)->sleeping ? 0 : 1;
    return out;
}

// False without a tractor as well as with the handbrake off.
bool TutorialThreeHandbrake(TGameLogicManager& logic)
{
    const TVehicle* tractor = logic.GetMachineVehicle(TGameLogicManager::MachinePuller);
    return tractor && (tractor->attribute & TVehicle::HandbrakeLatched);
}

// Adds to the page play what is particular to this level: the signs that a key has worked, and the
// measurements taken while the tractor reverses.
class TTutorialThreeScript : public TTutorialPageScript
{
public:
    TTutorialThreeScript()
        : TTutorialPageScript("TutorialThree: ",
                              {"LevelTutorial3Title", 0, TutorialThreeCode,
                               [](TGameLogicManager& game) { return game.GetPuller()->IsInitialized(); }})
    {
    }

    // Must point at a result before the script runs, as Observe writes through it unchecked.
    TTutorialThreeRun* run = nullptr;

private:
    std::vector<float> Progress(TGameLogicManager& logic) const override
    {
        const TPuller& puller = *logic.GetPuller();
        // A change in any one of these lets go of a key that is not to be held: the handbrake's
        // entry going from 1 to 0 is enough. They are flags and small states, not positions, so
        // mere movement of the tractor does not count as progress.
        return {static_cast<float>(puller.gear.open), static_cast<float>(puller.gear.close),
                static_cast<float>(puller.jointlocked), TutorialThreeHandbrake(logic) ? 1.0f : 0.0f,
                static_cast<float>(logic.parameters.state)};
    }

    void Observe(TGameMenuManager&, TGameLogicManager& logic) override
    {
        const TPuller& puller = *logic.GetPuller();
        // Taken once, on the first pass after the base script has found the level running.
        if (!run->levelRunning)
        {
            run->levelRunning = levelRunning;
            run->levelCode = logic.GetLevel();
            run->activeMachine = logic.GetActiveMachine();
        }
        // Both findings latch: once seen, they stay true even if the jaws open or the lock goes
        // later.
        run->jawsClosed = run->jawsClosed || puller.gear.close == 1;
        run->locked = run->locked || (puller.jointlocked == 1 && puller.pLockJointNode && puller.pLockJointNode->IsEnabled());
        // Reversing: from the moment S goes down, the lock must hold and
        // the tree travel with the tractor.
        if (KeyDown() == 'S' && !reversing)
        {
            // Never reset, so the measuring goes on after S is let go. Observe comes before the
            // keys in a pass, so S is seen here one pass after its press.
            reversing = true;
            logsOutBefore = TutorialThreeLogsOut(logic);
            treeReachBefore = TutorialThreeTreeReach(logic);
            tractorReachBefore = TutorialThreeTractorReach(logic);
            headingBefore = TutorialThreeHeading(logic);
        }
        if (reversing && logic.parameters.state != TLevelState::Finished)
        {
            // Only ever cleared here, so a single pass without the lock is remembered to the end
            // of the run.
            if (puller.jointlocked != 1)
                run->lockHeld = false;
            // The tree goes from the level as it is delivered: its last
            // place before is where it was dragged to.
            if (TutorialThreeLyingTree(logic))
            {
                // Positive when the tree came nearer: a reach of 12 before and 7 now gives 5.
                run->treeMoved = treeReachBefore - TutorialThreeTreeReach(logic);
                run->tractorMoved = tractorReachBefore - TutorialThreeTractorReach(logic);
            }
            float turn = std::fabs(TutorialThreeHeading(logic) - headingBefore);
            // Takes the shorter way round: from 179 to -179 degrees the difference is 358, and the
            // turn is 2.
            turn = std::min(turn, 360.0f - turn);
            run->tractorTurn = std::max(run->tractorTurn, turn);
        }
        run->treeCount = logic.parameters.treecount;
        if (reversing)
            run->logsFromDelivery = logic.parameters.logstack + TutorialThreeLogsOut(logic) - logsOutBefore;
    }

    bool reversing = false;
    int logsOutBefore = 0;
    float treeReachBefore = 0.0f;
    float tractorReachBefore = 0.0f;
    float headingBefore = 0.0f;
};

// Built during static initialisation, before any test runs, with run still null.
TTutorialThreeScript s_TutorialThreeScript;

} // namespace

// The first call plays the level and later calls return the same result, so several tests can
// share one run.
const TTutorialThreeRun& RunTutorialThree()
{
    static TTutorialThreeRun run;
    static const bool ran = [] {
        // Lives until the lambda returns, so the folder outlasts the run that uses it.
        TemporaryFolder folder;
        ShippedStartUp::CopyData(folder.Path(), {"data/level_tutorial3.data"});
        TTutorialThreeScript& script = s_TutorialThreeScript;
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
