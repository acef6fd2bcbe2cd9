// The lifter's frame and controls: its input record, the arm's angle, the
// grab's springs, the steering auto-centre and the tutorial's hints about
// the logs.
#include "game/logic/TLifter.h"

#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/dynamics/TDynamicsJoint.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/GameSession.h"
#include "game/logic/MachineInput.h"
#include "game/logic/NodeMath.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameMenuMethods.h"
#include "game/logic/TGameType.h"
#include "qgame/vehicles/TVehicle.h"

#include <algorithm>

namespace {

using NodeMath::Position;

// The grab's springs: spring, damper and the target angle of each half.
struct TGrabSpring
{
    float spring;
    float damper;
    float target1;
    float target2;
};
// The halves turn in opposite directions: opening sends joint1 to -0.7 and joint2 to 0.7, and
// closing swaps the signs with a smaller angle.
constexpr TGrabSpring GrabOpen{3000.0f, 600.0f, -0.7f, 0.7f};
constexpr TGrabSpring GrabClosed{3000.0f, 600.0f, 0.4f, -0.4f};

void SetGrab(TDynamicsJoint* joint1, TDynamicsJoint* joint2, const TGrabSpring& spring)
{
    // Each joint is checked by itself, so a missing half does not keep the other from moving.
    if (joint1)
        joint1->SetSpring(spring.spring, spring.damper, spring.target1, 0);
    if (joint2)
        joint2->SetSpring(spring.spring, spring.damper, spring.target2, 0);
}

} // namespace

void TLifter::Input(TGameLogicManager& logic)
{
    if (IsInitialized())
        MachineInput::DriveVehicle(logic, TGameLogicManager::MachineLifter, gear.controls);
}

void TLifter::Control(TGameLogicManager& logic)
{
    TGameVehicle* record = logic.GetMachineRecord(TGameLogicManager::MachineLifter);
    if (!IsInitialized() || !record)
        return;
    // The keys come from the record and not from the input actions, so a record merged from a
    // remote player drives the arm and the grab in the same way.
    const uint16_t* keys = record->keys.words;
    const auto state = [&](TMachineControls::TSlot slot) { return TMachineControls::SlotState(keys, slot); };
    // Tests the held state: ten steps with the key down take the arm from 0 to -5 degrees, and it
    // stops at -80. With both keys held the two changes cancel out, except at the lower limit,
    // where the arm settles at -79.5.
    if (state(TMachineControls::LiftDown) & TInputState::Down)
        rotation = std::max(rotation - ArmStep, ArmLow);
    if (state(TMachineControls::LiftUp) & TInputState::Down)
        rotation = std::min(rotation + ArmStep, ArmHigh);
    // Driven on every step: the joint holds the arm where the angle says.
    if (pHand)
        pHand->SetDriveOrientation(TVector(1.0f, 0.0f, 0.0f, rotation));
    // Tests the press edge, since the held state would flip the grab on every step while the key
    // is down.
    if (state(TMachineControls::Action) & TInputState::Pressed)
    {
        // The two flags hold the last order given. With both 0 the first press opens the grab;
        // after that, presses close and open it in turn.
        if (!gear.open)
        {
            SetGrab(joint1, joint2, GrabOpen);
            gear.open = 1;
            gear.close = 0;
        }
        else if (!gear.close)
        {
            SetGrab(joint1, joint2, GrabClosed);
            gear.open = 0;
            gear.close = 1;
            // Closing on nothing says so, and how to reach a log.
            if (!_LogInGrab(logic))
                GameMenu()->ShowWarning("HUDWarningGrabEmpty");
        }
    }
    if (TGameType::Of(logic.parameters.gametype).hintedMachine == TGameLogicManager::MachineLifter)
        _Hints(logic);
}

void TLifter::_Hints(TGameLogicManager& logic)
{
    if (!pPlayer)
        return;
    // The operator's place and the trailer stay the same for the whole loop, so they are looked up
    // once before it.
    const TVector operatorAt = Position(*pPlayer);
    const TDynamicsBody* trailer = logic.GetTruck()->pTrailerBody;
    const TNode* trailerNode = trailer ? trailer->pNode : nullptr;
    for (int i = 0; i < logic.GetTrunkCount(); ++i)
    {
        const TTrunk& trunk = *logic.GetTrunk(i);
        if (!trunk.active || !trunk.pBody || !trunk.pBody->pNode)
            continue;
        const TVector logAt = Position(*trunk.pBody->pNode);
        // The two distance tests are independent: a log near both places asks for page 2 and then
        // for page 3. The loop goes on after a hit, so a later log can ask again.
        if (TVector::Distance(logAt, operatorAt) < OperatorHintReach)
            logic.SetTutorialPage(2);
        if (trailerNode && TVector::Distance(logAt, Position(*trailerNode)) < TrailerHintReach)
            logic.SetTutorialPage(3);
    }
}

// Takes the middle between the two jaw bodies and looks for an active log whose axis passes within
// GrabReach of it. Without both jaws and their nodes the answer is false.
bool TLifter::_LogInGrab(TGameLogicManager& logic)
{
    TDynamicsBody* jaws[2] = {joint1 ? joint1->GetBodyA() : nullptr, joint2 ? joint2->GetBodyA() : nullptr};
    if (!jaws[0] || !jaws[1] || !jaws[0]->pNode || !jaws[1]->pNode)
        return false;
    const TVector middle = TVector::Multiply(TVector::Add(Position(*jaws[0]->pNode), Position(*jaws[1]->pNode)), 0.5f);
    for (int i = 0; i < logic.GetTrunkCount(); ++i)
    {
        const TTrunk& trunk = *logic.GetTrunk(i);
        if (!trunk.active || !trunk.pBody || !trunk.pBody->pNode)
            continue;
        // The log's box lies along its x axis: the nearest point of that
        // axis within the box's length.
        TDynamicsGeometry* box = trunk.pBody->GetGeometryCount() > 0 ? trunk.pBody->GetGeometry(0) : nullptr;
        // Without a box the length is 0, and the log counts as a single point at its centre.
        const float halfLength = box ? box->GetSize().x : 0.0f;
        const TMatrix& m = trunk.pBody->pNode->worldMatrix;
        const TVector axis(m.m[0], m.m[1], m.m[2], 0.0f);
        const TVector centre = Position(*trunk.pBody->pNode);
        // The projection gives the place along the axis nearest to the middle, and the clamp keeps
        // it on the log. With a halfLength of 3, a middle 5 units along the axis is measured from
        // 3, so it is at least 2 away and not in the grab.
        const float along = std::clamp(TVector::Dot(TVector::Subtract(middle, centre), axis), -halfLength, halfLength);
        if (TVector::Distance(middle, TVector::Add(centre, TVector::Multiply(axis, along))) < GrabReach)
            return true;
    }
    return false;
}

void TLifter::SetAutoCenter(TGameLogicManager& logic, int state)
{
    // With -1 a stored 0 becomes 1 and anything else becomes 0; other values are stored as given.
    gear.autocenter = state == -1 ? (gear.autocenter ? 0 : 1) : state;
    if (TVehicle* vehicle = logic.GetMachineVehicle(TGameLogicManager::MachineLifter))
        vehicle->SetSteeringLock(static_cast<float>(gear.autocenter));
    if (!GameSession::InGame())
        return;
    TGameVehicle* record = logic.GetMachineRecord(TGameLogicManager::MachineLifter);
    // A remotely controlled lifter is not reported from here; one without a record still is.
    if (!(record && record->IsRemoteControlled()))
        GameSession::TellServer(TGameLogicManager::MachineLifter, TSpecialCode::SteeringLock, gear.autocenter);
}
