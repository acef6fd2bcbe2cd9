/*
 * Plays one scripted exercise with the lifter and measures where the log goes. RunLifterGrab
 * points the script at a static record and runs the program; Play then gets the menu and the game
 * logic pass after pass, works on the current step and writes into the record what it measures.
 * The steps build on one another: the ground height found while the log is laid is the zero for
 * the later heights. A run that stops early leaves the fields of the steps it did not reach at
 * their initial values.
 */
#include "LifterGrabRun.h"

#include "FixedStepClock.h"
#include "ProgramRunScript.h"
#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "engine/dynamics/TCollisionManager.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsJoint.h"
#include "engine/system/nodes/TNode.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIItem.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TLifter.h"
#include "game/logic/TTrunk.h"
#include "qgame/vehicles/TVehicle.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int LifterGrabCode = 24;
// Passes a step may wait (a tenth of a second of game each).
constexpr int LifterGrabStepPasses = 600;
// The jaws' feet stop this high over the ground before the grab closes
// (m); the log, 0.5 thick, lies on the ground under them.
constexpr float LifterGrabFeetOverGround = 0.12f;
constexpr float LifterGrabLogHalf = 0.25f;
// The trailer's sides reach this high over the ground it stands on: its
// node 0.73 over the ground, the bed's top 0.53 over that and the sides 0.6
// over the bed.
constexpr float LifterGrabSideTop = 1.86f;
// Passes the closing grab and the raised log are given.
constexpr int LifterGrabClosePasses = 20;
// At 0.1 s a pass this makes five seconds of watching; LifterGrabProgramTest asks for at least
// 4.9.
constexpr int LifterGrabHoldPasses = 50;

TVector LifterGrabRow(const TNode& node, int row)
{
    return node.worldMatrix.GetRow(row);
}

// The middle between the jaws' feet (their plates' lower edges).
TVector LifterGrabFeet(const TLifter& lifter)
{
    // Each jaw adds half of its own foot, so the sum is their average: two jaws at height 2 with
    // their up axis vertical add 0.75 each, which gives 1.5. The fourth component stays 1, as for
    // a point.
    TVector sum(0.0f, 0.0f, 0.0f, 1.0f);
    for (TDynamicsJoint* hinge : {lifter.joint1, lifter.joint2})
    {
        const TNode& jaw = *hinge->GetBodyA()->pNode;
        const TVector at = LifterGrabRow(jaw, 3);
        const TVector up = LifterGrabRow(jaw, 1);
        sum.x += 0.5f * (at.x - 0.5f * up.x);
        sum.y += 0.5f * (at.y - 0.5f * up.y);
        sum.z += 0.5f * (at.z - 0.5f * up.z);
    }
    return sum;
}

// The ground's height under the raised grab: a ray from just under the
// jaws' feet straight down.
bool LifterGrabGround(const TVector& feet, float& height)
{
    TCollisionRay ray{};
    // The upper end starts 0.2 below the feet to keep the jaws' plates out of the ray. Ground more
    // than 20 below the feet is not found, and height then keeps its old value.
    ray.SetFromPoints(TVector(feet.x, feet.y - 20.0f, feet.z, 1.0f), TVector(feet.x, feet.y - 0.2f, feet.z, 1.0f));
    TCollisionResult result{};
    result.mask = 0xFFFFFFFFu;
    if (!g_CollisionManager || g_CollisionManager->RaycastClosest(&ray, &result) == 0 || !result.hit)
        return false;
    height = result.point.y;
    return true;
}

// The HUD's warning box is up with the empty grab's text.
bool LifterGrabSaidEmpty(TGameMenuManager& menu)
{
    const TUIItem* box = menu.hud.pWarningBG;
    const TUIItem* label = menu.hud.pWarningLabel;
    return box && label && box->IsVisible() && std::string(label->text.c_str()) == "HUDWarningGrabEmpty";
}

class TLifterGrabScript : public TProgramRunScript
{
public:
    // In order of play, since Play compares steps by value. The first three have no case in its
    // switch: StartLevel comes before it.
    enum TStep
    {
        StepMenu,
        StepNewGame,
        StepLevel,
        StepRunning,
        StepRaise,
        StepLayLog,
        StepLower,
        StepClose,
        StepLift,
        StepHold,
    };

    TLifterGrabScript() : TProgramRunScript("LifterGrab: ", LifterGrabStepPasses)
    {
        UseFixedStep(0.1f);
        UseWindowSize(320, 200);
    }

    // Play writes through this without a check, so it has to be set before Run.
    TLifterGrabRun* run = nullptr;

private:
    void Play(TGameMenuManager* menu, TGameLogicManager* logic) override
    {
        if (!FixedStepClock::IsRunning())
            FixedStepClock::Start();
        const TLevelEntry entry{"LevelTutorial4Title", 0, LifterGrabCode,
                                [](TGameLogicManager& game) { return game.GetLifter()->IsInitialized(); }};
        if (StartLevel(menu, logic, entry))
            return;
        TLifter& lifter = *logic->GetLifter();
        TTrunk* trunk = logic->GetTrunkCount() > 0 ? logic->GetTrunk(0) : nullptr;
        TNode* log = trunk && trunk->pBody ? trunk->pBody->pNode : nullptr;
        const TVehicle* tractor = logic->GetMachineVehicle(TGameLogicManager::MachineLifter);
        // StepRunning uses none of these and is let through. In a later step a missing one makes
        // the pass do nothing, and the step goes on waiting within its limit.
        if (step > StepRunning && (!log || !tractor || !tractor->pBody || !lifter.joint1 || !lifter.joint2))
            return;
        switch (step)
        {
        case StepRunning:
            if (LevelRunning(menu, logic))
            {
                run->levelRunning = true;
                run->activeMachine = logic->GetActiveMachine();
                Hold(SDL_SCANCODE_R, true);
                Next();
            }
            break;
        case StepRaise:
            if (lifter.rotation < TLifter::ArmHigh)
                break;
            Hold(SDL_SCANCODE_R, false);
            Next();
            break;
        case StepLayLog:
        {
            // Across the tractor's way, under the middle between the feet.
            const TVector feet = LifterGrabFeet(lifter);
            const TVector across = LifterGrabRow(*tractor->pBody->pNode, 0);
            if (!LifterGrabGround(feet, ground))
                break;
            // The log's x axis is the tractor's sideways axis with its height dropped, so the log
            // lies level even if the tractor leans; the cross product completes a right-angled
            // frame. The middle is put half a thickness and 0.02 over the ground, at 1.27 for
            // ground at 1, so the log does not start inside it.
            TMatrix laid(1.0f);
            laid.SetRow(0, TVector::Normalized(TVector(across.x, 0.0f, across.z, 0.0f)));
            laid.SetRow(1, TVector(0.0f, 1.0f, 0.0f, 0.0f));
            laid.SetRow(2, TVector::Cross(laid.GetRow(0), laid.GetRow(1)));
            laid.SetRow(3, TVector(feet.x, ground + LifterGrabLogHalf + 0.02f, feet.z, 1.0f));
            log->SetWorldTransform(laid, TName());
            trunk->pBody->SetLinearVelocity(TVector(0.0f, 0.0f, 0.0f, 0.0f));
            trunk->pBody->SetAngularVelocity(TVector(0.0f, 0.0f, 0.0f, 0.0f));
            Hold(SDL_SCANCODE_F, true);
            Next();
            break;
        }
        case StepLower:
            // Whichever comes first ends the lowering: feet near the ground, or the arm at its
            // lowest.
            if (LifterGrabFeet(lifter).y > ground + LifterGrabFeetOverGround && lifter.rotation > TLifter::ArmLow)
                break;
            Hold(SDL_SCANCODE_F, false);
            run->logHeightBefore = LifterGrabRow(*log, 3).y - ground;
            Press(SDL_SCANCODE_E);
            break;
        case StepClose:
            if (KeyUp())
                break;
            run->grabClosed = lifter.gear.close;
            // The warning may be up for just some of these passes, so one sighting is kept;
            // grabClosed holds the latest reading instead.
            run->saidEmpty = run->saidEmpty || LifterGrabSaidEmpty(*menu);
            if (frame < stepFrame + LifterGrabClosePasses)
                break;
            Hold(SDL_SCANCODE_R, true);
            Next();
            break;
        case StepLift:
            if (lifter.rotation < TLifter::ArmHigh)
                break;
            Hold(SDL_SCANCODE_R, false);
            run->logHeightLifted = LifterGrabRow(*log, 3).y - ground;
            // A middle lifted to 2.5 has its underside at 2.25, which is 0.39 over the sides.
            run->overTrailerSides = run->logHeightLifted - LifterGrabLogHalf - LifterGrabSideTop;
            run->heldStray = 0.0f;
            Next();
            break;
        case StepHold:
        {
            // The grab may hold the log anywhere along its length: the
            // distance from the feet's middle to the log's axis.
            const TVector feet = LifterGrabFeet(lifter);
            const TVector at = LifterGrabRow(*log, 3);
            const TVector axis = LifterGrabRow(*log, 0);
            const TVector off(feet.x - at.x, feet.y - at.y, feet.z - at.z, 0.0f);
            const float along = off.x * axis.x + off.y * axis.y + off.z * axis.z;
            // Pythagoras: the part of the offset along the log is taken out of its full length. An
            // offset of (0.3, 0.4, 2) from a log along z leaves the root of 4.25 - 4, a stray of
            // 0.5. Rounding can bring the difference just under zero, hence the max before the
            // root.
            const float stray = std::sqrt(std::max(0.0f, off.x * off.x + off.y * off.y + off.z * off.z - along * along));
            run->heldStray = std::max(run->heldStray, stray);
            run->heldSeconds = 0.1f * static_cast<float>(frame - stepFrame);
            if (frame >= stepFrame + LifterGrabHoldPasses)
                Close();
            break;
        }
        default:
            break;
        }
    }

    float ground = 0.0f;
};

TLifterGrabScript s_LifterGrabScript;

} // namespace

const TLifterGrabRun& RunLifterGrab()
{
    static TLifterGrabRun run;
    // The initializer of a static runs once, so later calls return the record without another run.
    static const bool ran = [] {
        TemporaryFolder folder;
        ShippedStartUp::CopyData(folder.Path(), {"data/level_tutorial4.data"});
        s_LifterGrabScript.run = &run;
        const ShippedStartUp::TResult result = s_LifterGrabScript.Run(folder.Path(), &run.lastStep);
        run.result = result.result;
        run.log = result.log;
        s_LifterGrabScript.run = nullptr;
        return true;
    }();
    (void)ran;
    return run;
}
