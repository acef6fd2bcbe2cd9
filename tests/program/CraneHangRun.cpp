/*
 * Plays level 6 in one scripted run and records, for two cranes in turn, where the grapple comes
 * to rest. RunCraneHang makes that run on its first call and hands out the same stored result
 * afterwards. Play is a step machine: it goes no further while StartLevel returns true, then
 * takes, swings, lowers and rests crane 0 and goes back to StepTakeCrane for crane 1. What it
 * measures goes straight into the result through the script's run pointer, so that pointer must be
 * set before Run.
 */
#include "CraneHangRun.h"

#include "ProgramRunScript.h"
#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "FixedStepClock.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsJoint.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/TCraneManager.h"
#include "game/logic/TGameLogicManager.h"

#include <cmath>

namespace {

// Passes a step may wait (a tenth of a second of game each) before the
// script gives up and closes the window.
constexpr int CraneHangStepPasses = 900;
constexpr int CraneHangLevel = 6;
// Passes the crane turns and reaches out before its grapple goes down.
constexpr int CraneHangSwingPasses = 20;
// The grapple rests once it stays this near one place (m) for this many
// passes in a row.
constexpr float CraneHangRestMove = 0.05f;
constexpr int CraneHangRestPasses = 10;

struct TCraneHangTurn
{
    SDL_Scancode key;
    int machine;
};
// The position in this table is also the index for GetCrane and for the result's arrays, so the
// order must stay that of the crane manager.
constexpr TCraneHangTurn CraneHangTurns[2] = {
    {SDL_SCANCODE_4, TGameLogicManager::MachineSawmillCrane},
    {SDL_SCANCODE_6, TGameLogicManager::MachineTruckCrane},
};

class TCraneHangScript : public TProgramRunScript
{
public:
    enum TStep
    {
        StepMenu,
        StepNewGame,
        StepLevel,
        StepRunning,
        StepTakeCrane,
        StepSwing,
        StepLower,
        StepRest,
    };

    TCraneHangScript() : TProgramRunScript("CraneHang: ", CraneHangStepPasses)
    {
        // With a tenth of a second a pass, the 20 swing passes make two seconds of game and the 10
        // rest passes one second.
        UseFixedStep(0.1f);
        UseWindowSize(320, 200);
    }

    // Not owned: it points at RunCraneHang's static result during the run and is null outside it.
    // Play uses it without a check.
    TCraneHangRun* run = nullptr;

private:
    void Play(TGameMenuManager* menu, TGameLogicManager* logic) override
    {
        // Started once only: another Start would set the clock back to the monotonic time and lose
        // the steps added so far.
        if (!FixedStepClock::IsRunning())
            FixedStepClock::Start();
        const TLevelEntry entry{"Level6Title", 0, CraneHangLevel,
                                [](TGameLogicManager&) {
                                    return g_CraneManager && g_CraneManager->GetCraneCount() == 2;
                                }};
        if (StartLevel(menu, logic, entry))
            return;
        const TCraneHangTurn& turn = CraneHangTurns[crane];
        TCrane* record = g_CraneManager->GetCrane(crane);
        TDynamicsBody* grapple = record->pRopeJoint ? record->pRopeJoint->GetBodyB() : nullptr;
        switch (step)
        {
        case StepRunning:
            if (LevelRunning(menu, logic))
            {
                run->levelRunning = true;
                Press(turn.key);
            }
            break;
        case StepTakeCrane:
            // After the first crane its machine can still be the active one for a while, so the
            // step waits for this turn's own machine.
            if (KeyUp() || logic->GetActiveMachine() != turn.machine)
                break;
            run->machine[crane] = turn.machine;
            // The crane turns and reaches out first, as a player's does.
            Hold(SDL_SCANCODE_A, true);
            Hold(SDL_SCANCODE_W, true);
            Next();
            break;
        case StepSwing:
            if (frame < stepFrame + CraneHangSwingPasses)
                break;
            Hold(SDL_SCANCODE_A, false);
            Hold(SDL_SCANCODE_W, false);
            run->turned[crane] = record->Controls.rotation;
            // Lowering is measured from the hoist's value at this moment, whatever it is: from 1.0
            // the rope is let out until the value reaches 3.5.
            from = record->Controls.springval;
            Hold(SDL_SCANCODE_F, true);
            Next();
            break;
        case StepLower:
            if (record->Controls.springval < from + TCraneHangRun::LowerBy)
                break;
            Hold(SDL_SCANCODE_F, false);
            still = 0;
            Next();
            break;
        case StepRest:
        {
            if (!grapple || !grapple->pNode || !record->pArmBody || !record->pArmBody->pNode)
                break;
            // Pressed onto the ground the grapple trembles by a centimetre
            // or so: it rests once it stays this near one place.
            const TVector now = grapple->pNode->worldMatrix.GetRow(3);
            // The distance is taken from the last place noted, not from the last pass, so a slow
            // drift counts too: at 0.02 m a pass the third pass is 0.06 m away and starts the
            // count again.
            const float moved = std::sqrt((now.x - was.x) * (now.x - was.x) + (now.y - was.y) * (now.y - was.y) +
                                          (now.z - was.z) * (now.z - was.z));
            if (moved < CraneHangRestMove)
                ++still;
            else
            {
                was = now;
                still = 0;
            }
            if (still < CraneHangRestPasses)
                break;
            const TVector at = grapple->pNode->worldMatrix.GetRow(3);
            const TVector tip = record->pArmBody->pNode->worldMatrix.GetRow(3);
            // Sideways distance leaves out the height: a tip at (0, 8, 0) and a grapple at (0.3,
            // 5, 0.4) give 0.5 aside and 3 below.
            run->aside[crane] = std::hypot(at.x - tip.x, at.z - tip.z);
            run->below[crane] = tip.y - at.y;
            run->springval[crane] = record->Controls.springval;
            if (++crane == 2)
            {
                Close();
                break;
            }
            // The level is running already, so the second crane's key is pressed here and
            // StepRunning is not gone through again.
            Press(CraneHangTurns[crane].key);
            GoTo(StepTakeCrane);
            break;
        }
        default:
            break;
        }
    }

    int crane = 0;
    float from = 0.0f;
    int still = 0;
    // The place the rest is measured from. It is kept between cranes, so a second grapple hanging
    // elsewhere first replaces it and then starts counting.
    TVector was{0.0f, 0.0f, 0.0f, 1.0f};
};

TCraneHangScript s_CraneHangScript;

} // namespace

const TCraneHangRun& RunCraneHang()
{
    static TCraneHangRun run;
    static const bool ran = [] {
        TemporaryFolder folder;
        ShippedStartUp::CopyData(folder.Path(), {"data/level6.data"});
        InsertStartUpLines(folder.Path(), OpenAllLevelsLines);
        s_CraneHangScript.run = &run;
        const ShippedStartUp::TResult result = s_CraneHangScript.Run(folder.Path(), &run.lastStep);
        run.result = result.result;
        run.log = result.log;
        s_CraneHangScript.run = nullptr;
        return true;
    }();
    (void)ran;
    return run;
}
