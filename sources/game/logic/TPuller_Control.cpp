// The puller's frame and controls: its input record, the rope's winding,
// the jaws' springs, the lock and the steering auto-centre, and the
// tutorial's hints about the lying tree.
#include "game/logic/TPuller.h"

#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsJoint.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/GameSession.h"
#include "game/logic/MachineInput.h"
#include "game/logic/NodeMath.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameType.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"
#include "qgame/vehicles/TVehicle.h"

#include <algorithm>

namespace {

using NodeMath::Translation;

// The jaws' springs: spring, damper and the target angle of each jaw.
struct TJawSpring
{
    float spring;
    float damper;
    float target1;
    float target2;
};
// The targets have opposite signs, so the jaws turn against each other, and closing reverses both:
// joint1 goes from 1.7 to -0.7 while joint2 goes from -1.7 to 0.7.
constexpr TJawSpring JawsOpen{1000.0f, 600.0f, 1.7f, -1.7f};
constexpr TJawSpring JawsClosed{2000.0f, 300.0f, -0.7f, 0.7f};

// Both jaws share the spring and damper and differ only in target. A missing joint is skipped and
// the other is still set.
void SetJaws(TDynamicsJoint* joint1, TDynamicsJoint* joint2, const TJawSpring& spring)
{
    if (joint1)
        joint1->SetSpring(spring.spring, spring.damper, spring.target1, 0);
    if (joint2)
        joint2->SetSpring(spring.spring, spring.damper, spring.target2, 0);
}

// In a game, and the puller's record is not another player's.
bool TellsOthers(TGameLogicManager& logic)
{
    if (!GameSession::InGame())
        return false;
    TGameVehicle* record = logic.GetMachineRecord(TGameLogicManager::MachinePuller);
    // A missing record counts as not remote, so the change is still sent.
    return !(record && record->IsRemoteControlled());
}

} // namespace

void TPuller::Input(TGameLogicManager& logic)
{
    if (IsInitialized())
        MachineInput::DriveVehicle(logic, TGameLogicManager::MachinePuller, gear.controls);
}

void TPuller::Control(TGameLogicManager& logic, float dt)
{
    TGameVehicle* record = logic.GetMachineRecord(TGameLogicManager::MachinePuller);
    // Without a record there are no keys to read, so the hints at the end are skipped as well.
    if (!IsInitialized() || !record)
        return;
    const uint16_t* keys = record->keys.words;
    const auto held = [&](TMachineControls::TSlot slot) {
        return (TMachineControls::SlotState(keys, slot) & TInputState::Down) != 0;
    };
    // Held is true in each call while the key's Down bit is set, which suits the winding; the lock
    // and the jaws go by the separate Pressed bit instead.
    const auto pressed = [&](TMachineControls::TSlot slot) {
        return (TMachineControls::SlotState(keys, slot) & TInputState::Pressed) != 0;
    };
    const bool up = held(TMachineControls::LiftUp);
    const bool down = held(TMachineControls::LiftDown);
    if (up)
        driveposition = std::min(driveposition + dt, RopeHigh);
    // Each direction is clamped at once. With dt 0.02 at position 0.15 and both keys held, up
    // stays at 0.15 and down then gives 0.13; away from the limits the two cancel out.
    if (down)
        driveposition = std::max(driveposition - dt, RopeLow);
    if ((up || down) && pRopeJoint)
        pRopeJoint->SetDrivePosition(TVector(driveposition, 0.0f, 0.0f, 0.0f));
    // Driving forward lets the tree go.
    if (pressed(TMachineControls::MoveUp))
        SetJointLock(logic, 0);
    if (pressed(TMachineControls::Action))
    {
        // A fresh gear has open and close both 0, so the first press opens the jaws; later presses
        // alternate.
        if (!gear.open)
        {
            // The lock holds the jaws together: opening against it would
            // wrench the held trunk round, so opening lets it go first.
            SetJointLock(logic, 0);
            SetJaws(joint1, joint2, JawsOpen);
            gear.open = 1;
            gear.close = 0;
        }
        else if (!gear.close)
        {
            // Closing does not lock the joint again; the lock stays as it is.
            SetJaws(joint1, joint2, JawsClosed);
            gear.open = 0;
            gear.close = 1;
        }
    }
    if (TGameType::Of(logic.parameters.gametype).hintedMachine == TGameLogicManager::MachinePuller)
        _Hints(logic);
}

// Goes through all trees without stopping at the first match. A tree 20 from the operator and 40
// from the entrance asks for page 2 and then page 3; one 35 from the operator asks for neither,
// however near the entrance it lies.
void TPuller::_Hints(TGameLogicManager& logic)
{
    if (!pPlayer)
        return;
    const TVector operatorAt = Translation(pPlayer->worldMatrix);
    for (int i = 0; i < logic.GetTreeCount(); ++i)
    {
        const TTree& tree = *logic.GetTree(i);
        // pImposterBody is bound only while the lying prop is active, so a felled tree without its
        // instance is passed over.
        const TNode* lying = tree.dead && tree.pImposterBody ? tree.pImposterBody->pNode : nullptr;
        if (!lying || !lying->IsEnabled())
            continue;
        const TVector treeAt = Translation(lying->worldMatrix);
        if (TVector::Distance(treeAt, operatorAt) >= HintReach)
            continue;
        logic.SetTutorialPage(2);
        if (logic.pSawmillEntrance &&
            TVector::Distance(treeAt, Translation(logic.pSawmillEntrance->worldMatrix)) < EntranceHintReach)
            logic.SetTutorialPage(3);
    }
}

void TPuller::SetJointLock(TGameLogicManager& logic, int state)
{
    // A repeated request ends here, before the sound and the message. A toggle gets past, since
    // this method stores only 0 or 1 in jointlocked, never -1.
    if (state == jointlocked)
        return;
    // The toggle goes by the node and not by jointlocked; a missing node counts as free, so -1
    // then locks.
    const bool lock = state == -1 ? !(pLockJointNode && pLockJointNode->IsEnabled()) : state != 0;
    if (pLockJointNode && pLockJointNode->IsEnabled() != lock)
        pLockJointNode->Enable(lock, TNode::Own);
    jointlocked = lock ? 1 : 0;
    if (TellsOthers(logic))
        GameSession::TellServer(TGameLogicManager::MachinePuller, TSpecialCode::JointLock, state);
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->PlayPullerJointLock(nullptr);
}

void TPuller::SetAutoCenter(TGameLogicManager& logic, int state)
{
    // A toggle turns any value other than 0 into 0, and 0 into 1.
    gear.autocenter = state == -1 ? (gear.autocenter ? 0 : 1) : state;
    if (TVehicle* vehicle = logic.GetMachineVehicle(TGameLogicManager::MachinePuller))
        vehicle->SetSteeringLock(static_cast<float>(gear.autocenter));
    // Sends the stored value, so a toggle goes out as its resulting 0 or 1 and not as -1. It is
    // sent even when no vehicle was there to take the setting.
    if (TellsOthers(logic))
        GameSession::TellServer(TGameLogicManager::MachinePuller, TSpecialCode::SteeringLock, gear.autocenter);
}
