// The crane's class description, its input, its control step and its
// remote interpolation.
#include "game/logic/TCrane.h"

#include "core/cluster/TClassDescription.h"
#include "core/math/TMatrix.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsJoint.h"
#include "engine/input/TInputAction.h"
#include "engine/input/TInputState.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/render/animation/TSkeletonPose.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/GameSession.h"
#include "game/logic/MachineInput.h"
#include "game/logic/SyncContext.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"
#include "network/multiplayer/TKeyInfo.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"

#include <algorithm>
#include <cmath>

TClassDescription& TCrane::GetDescription()
{
    using F = TFieldDescription;
    static const TRunTimeField runTime[] = {
        {"TCrane::controls", offsetof(TCrane, controls), sizeof(TMachineControls)},
    };
    static const TImageRules rules{runTime, {}, nullptr};
    static TClassDescription description(
        "TCrane", TypeId, sizeof(TCrane), nullptr, 0,
        {
            F(F::Pointer, "TCrane::pCraneSkeleton", offsetof(TCrane, pCraneSkeleton), TSkeleton::TypeId),
            F(F::Pointer, "TCrane::pArmBody", offsetof(TCrane, pArmBody), TDynamicsBody::TypeId),
            F(F::Pointer, "TCrane::pRopeJoint", offsetof(TCrane, pRopeJoint), TDynamicsJoint::TypeId),
            F(F::Pointer, "TCrane::pLeftFork", offsetof(TCrane, pLeftFork), TDynamicsBody::TypeId),
            F(F::Pointer, "TCrane::pRightFork", offsetof(TCrane, pRightFork), TDynamicsBody::TypeId),
            F(F::Pointer, "TCrane::joint1", offsetof(TCrane, joint1), TDynamicsJoint::TypeId),
            F(F::Pointer, "TCrane::joint2", offsetof(TCrane, joint2), TDynamicsJoint::TypeId),
            F(F::Pointer, "TCrane::pPlayer", offsetof(TCrane, pPlayer), TNode::TypeId),
        },
        &rules);
    return description;
}

namespace {

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_CraneDescription = TCrane::GetDescription();

using CraneSlot = TMachineControls;

// One axis of the control step: speed limit, acceleration, deceleration,
// gain and value limits.
constexpr MachineInput::TAxisRule RotationRule{6, 2, 4, 4, false, 0, 0};
constexpr MachineInput::TAxisRule ExtensionRule{2, 2, 2, 4, true, TCrane::ExtensionLow, TCrane::ExtensionHigh};
constexpr MachineInput::TAxisRule ForkTurnRule{3, 2, 4, 4, false, 0, 0};

// The forks' spring drives: spring, damper, target.
struct TForkSpring
{
    float spring;
    float damper;
    float target;
};
// A fork leading the other by more than this, in degrees, is held back.
constexpr float ForkLead = 30.0f;
constexpr TForkSpring CloseFirm1{3000, 800, 5};
constexpr TForkSpring CloseFirm2{3000, 800, -5};
constexpr TForkSpring CloseSoft1{500, 800, 5};
constexpr TForkSpring CloseSoft2{500, 800, -5};
constexpr TForkSpring Open1{3000, 800, -4};
constexpr TForkSpring Open2{3000, 800, 4};

// A request of direction ask for an axis: the axis turns only from rest;
// against the way it moves (held or coasting) the request is ignored.
void Request(int32_t ask, int32_t& held, int32_t& direction)
{
    if (direction == 0 && !held)
        direction = ask;
    if (direction == ask)
        held = 1;
}

bool Held(const uint16_t* keys, CraneSlot::TSlot slot)
{
    return keys && (TInputState::GetState(keys, slot) & TInputState::Down);
}

bool Pressed(const uint16_t* keys, CraneSlot::TSlot slot)
{
    return keys && (TInputState::GetState(keys, slot) & TInputState::Pressed);
}

void SetSpring(TDynamicsJoint* joint, const TForkSpring& spring)
{
    if (joint)
        joint->SetSpring(spring.spring, spring.damper, spring.target, 0);
}

// In the frame of a node whose world matrix is given: the least rotation
// that turns the node's up (0, 1, 0) to the world's up, for row vectors.
// The identity when the node stands level, and when it lies on its side or
// upside down, where no turn is the least.
TMatrix UprightTurn(const TMatrix& world)
{
    TVector up = world.TransformVector(TVector(0.0f, 1.0f, 0.0f, 0.0f));
    up.Normalize();
    TMatrix turn(1.0f);
    const float c = up.y;
    if (!(c > 0.0f) || c >= 1.0f)
        return turn;
    // Rodrigues' formula for the turn from (0, 1, 0) to up, about their
    // cross product v = (up.z, 0, -up.x); the matrix is the transpose of
    // the column-vector one.
    const float v[3] = {up.z, 0.0f, -up.x};
    const float k = 1.0f / (1.0f + c);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            turn.m[i * 4 + j] = (i == j ? c : 0.0f) + k * v[i] * v[j];
    // Minus the skew-symmetric cross-product matrix of v.
    turn.m[0 * 4 + 1] += v[2];
    turn.m[0 * 4 + 2] -= v[1];
    turn.m[1 * 4 + 0] -= v[2];
    turn.m[1 * 4 + 2] += v[0];
    turn.m[2 * 4 + 0] += v[1];
    turn.m[2 * 4 + 1] -= v[0];
    return turn;
}

} // namespace

float TValueSmoother::Fraction(float now, float low, float high) const
{
    const float interval = end - start;
    if (!(interval >= 0.0001f))
        return 0.0f;
    return std::clamp((now - start) / interval, low, high);
}

int TCrane::GetMachine(TGameLogicManager& logic) const
{
    const TGameVehicle* record = logic.GetMachineRecord(TGameLogicManager::MachineSawmillCrane);
    // A record without a crane leaves it to the crane's name.
    const bool sawmill = record && record->pCrane ? record->pCrane == this : Name == TName(SawmillCraneName);
    return sawmill ? TGameLogicManager::MachineSawmillCrane : TGameLogicManager::MachineTruckCrane;
}

uint16_t* TCrane::_BeginFrame(TGameLogicManager& logic, bool pack)
{
    TGameVehicle* record = logic.GetMachineRecord(GetMachine(logic));
    uint16_t* keys = TMachineControls::BeginRecord(record);
    if (!keys)
        return nullptr;
    // The crane's actions stand first in its record.
    if (pack)
        TKeyInfo(&record->keys).UpdateActions(CraneSlot::SlotCount, controls.aAction, record);
    return keys;
}

void TCrane::OnInput(TGameLogicManager& logic)
{
    const uint16_t* keys = _BeginFrame(logic, true);
    if (!keys)
        return;
    TCraneControls& c = Controls;
    bool asked = false;
    const bool shift = Held(keys, CraneSlot::Shift);
    const bool left = Held(keys, CraneSlot::MoveLeft);
    const bool right = Held(keys, CraneSlot::MoveRight);
    if (left && !shift)
        Request(-1, c.rotationheld, c.rotationdirection);
    if (right && !shift)
        Request(1, c.rotationheld, c.rotationdirection);
    if (!left && !right)
        c.rotationheld = 0;
    asked |= (left || right) && !shift;

    const bool down = Held(keys, CraneSlot::MoveDown);
    const bool up = Held(keys, CraneSlot::MoveUp);
    if (down)
        Request(-1, c.extensionheld, c.extensiondirection);
    if (up)
        Request(1, c.extensionheld, c.extensiondirection);
    if (!down && !up)
        c.extensionheld = 0;
    asked |= down || up;

    if (Held(keys, CraneSlot::LiftUp))
    {
        c.hoistdirection = 1;
        c.hoistactive = 1;
        asked = true;
    }
    if (Held(keys, CraneSlot::LiftDown))
    {
        c.hoistdirection = -1;
        c.hoistactive = 1;
        asked = true;
    }

    const bool turnLeft = Held(keys, CraneSlot::RotateForkLeft);
    const bool turnRight = Held(keys, CraneSlot::RotateForkRight);
    if (turnLeft)
        Request(-1, c.forkheld, c.forkturndirection);
    if (turnRight)
        Request(1, c.forkheld, c.forkturndirection);
    if (!turnLeft && !turnRight)
        c.forkheld = 0;
    asked |= turnLeft || turnRight;

    if (Pressed(keys, CraneSlot::Action))
    {
        c.forkdirection = c.forkdirection == -1 ? 1 : -1;
        c.forkrequest = 1;
        c.forkactive = 1;
        asked = true;
    }
    if (asked)
        _WakeArm();
}

void TCrane::_WakeArm()
{
    if (pArmBody)
        pArmBody->WakeUp(WakeSeconds);
}

bool TCrane::_IsMoving() const
{
    const TCraneControls& c = Controls;
    return c.rotationheld || c.extensionheld || c.hoistactive || c.forkactive || c.forkheld;
}

void TCrane::_SetHoist(float value)
{
    Controls.springval = value;
    if (pRopeJoint)
        pRopeJoint->SetDrivePosition(TVector(value, 0.0f, 0.0f, 0.0f));
}

void TCrane::_DriveForks()
{
    const int32_t direction = Controls.forkdirection;
    if (direction == 1)
    {
        const float a1 = joint1 ? joint1->GetAngle() : 0.0f;
        const float a2 = joint2 ? joint2->GetAngle() : 0.0f;
        // The forks close towards opposite angles: a fork ahead of the
        // other by more than the lead is held back until the other comes
        // up, so that the grapple closes round the middle of its load.
        if (a1 - -a2 > ForkLead)
        {
            SetSpring(joint1, CloseSoft1);
            SetSpring(joint2, CloseFirm2);
        }
        else if (-a2 - a1 > ForkLead)
        {
            SetSpring(joint1, CloseFirm1);
            SetSpring(joint2, CloseSoft2);
        }
        else
        {
            SetSpring(joint1, CloseFirm1);
            SetSpring(joint2, CloseFirm2);
        }
    }
    else if (direction == -1)
    {
        SetSpring(joint1, Open1);
        SetSpring(joint2, Open2);
    }
}

void TCrane::_ControlStep(float dt)
{
    TCraneControls& c = Controls;
    MachineInput::StepAxis(RotationRule, dt, c.rotationheld != 0, c.rotationdirection, c.rotationspeed, c.rotation);
    MachineInput::StepAxis(ExtensionRule, dt, c.extensionheld != 0, c.extensiondirection, c.extensionspeed, c.extension);
    MachineInput::StepAxis(ForkTurnRule, dt, c.forkheld != 0, c.forkturndirection, c.forkspeed, c.fork);
    if (c.hoistactive)
    {
        if (c.hoistdirection == 1)
            _SetHoist(std::max(c.springval - dt, HoistLow));
        else if (c.hoistdirection == -1)
            _SetHoist(std::min(c.springval + dt, HoistHigh));
    }
    _DriveForks();
    if (_IsMoving())
        _WakeArm();
}

void TCrane::_Hydraulics(TGameLogicManager& logic, bool on)
{
    if (!g_SoundPlayerManager)
        return;
    const bool sawmill = IsSawmillCrane(logic);
    if (on)
    {
        TNode* at = pArmBody ? pArmBody->pNode : nullptr;
        if (sawmill)
            g_SoundPlayerManager->StartCraneHydraulics2(at);
        else
            g_SoundPlayerManager->StartCraneHydraulics1(at);
    }
    else if (sawmill)
        g_SoundPlayerManager->StopCraneHydraulics2();
    else
        g_SoundPlayerManager->StopCraneHydraulics1();
}

void TCrane::WriteModifiers()
{
    TSkeletonPose* pose = pCraneSkeleton ? pCraneSkeleton->pSkeletonPose : nullptr;
    if (!pose)
        return;
    TMatrix matrices[ModifierCount];
    matrices[0].SetRotationY(Controls.rotation);
    matrices[1].SetRotationX(-Controls.extension);
    matrices[2].SetRotationX(2.0f * Controls.extension);
    for (int i = 0; i < ModifierCount && i < pose->GetJointCount(); ++i)
        pose->SetJointMatrix(i, matrices[i]);
    pCraneSkeleton->Evaluate(TSkeleton::EvaluateFromBack | TSkeleton::EvaluatePose);
    _LevelArm();
}

void TCrane::_LevelArm()
{
    TNode* node = pArmBody ? pArmBody->pNode : nullptr;
    TSkeleton* skeleton = pCraneSkeleton;
    TSkeletonPose* pose = skeleton ? skeleton->__GetWritablePose() : nullptr;
    if (!node || !pose || !pose->backModel)
        return;
    // The arm's bone: the one whose node is the arm body's.
    const int bones = skeleton->__GetBoneCount();
    const int pairs = std::min<int>(skeleton->nodeMap.Count(), TSkeleton::MaxNodes);
    int bone = -1;
    for (int i = 0; i < pairs && bone < 0; ++i)
        if (skeleton->nodeMap[i].value == node && skeleton->nodeMap[i].key >= 0 && skeleton->nodeMap[i].key < bones)
            bone = skeleton->nodeMap[i].key;
    if (bone < 0)
        return;
    // The boom's and the jib's modifiers both turn about their bones' x
    // axes, which the arm's bones keep parallel: together they tilt the tip
    // by the extension. The arm body takes the tip's place with that tilt
    // taken back, so that the rope hangs from it straight down at every
    // boom angle, as it does at rest; the grapple would lean with the jib
    // otherwise, and a log held in it slide out. The matrix is the bone's
    // own each frame: nothing accumulates.
    TMatrix untilt;
    untilt.SetRotationX(-Controls.extension);
    TMatrix arm = TMatrix::Multiply(untilt, pose->backModel[bone]);
    // The crane's base need not stand level: the truck's trailer parks on
    // slopes. The arm turns further by the least rotation that brings the
    // base's up to the world's, so that the rope hangs plumb; about the
    // vertical it keeps the heading the slewing gives it.
    if (const TNode* base = node->GetParent())
    {
        const TMatrix turn = UprightTurn(base->worldMatrix);
        for (int row = 0; row < 3; ++row)
        {
            TVector axis = turn.RotateVector(arm.GetRow(row));
            axis.w = 0.0f;
            arm.SetRow(row, axis);
        }
    }
    node->SetLocalTransform(arm, TName());
}

void TCrane::Update(TGameLogicManager& logic, float dt, bool reset)
{
    if (!pArmBody || !pArmBody->pNode || !pArmBody->pNode->IsEnabled())
        return;
    TCraneControls& c = Controls;
    if (reset)
    {
        c.forkrequest = 0;
        c.forkactive = 0;
        c.hoistactive = 0;
        return;
    }
    if (pCraneSkeleton && logic.gameState.inGame && logic.parameters.state == TLevelState::Running)
    {
        _ControlStep(dt);
        _Hydraulics(logic, _IsMoving());
        TGameVehicle* record = logic.GetMachineRecord(GetMachine(logic));
        if (!(record && GameSession::InGame() && record->IsRemoteControlled()))
        {
            c.forkheld = 0;
            c.rotationheld = 0;
            c.extensionheld = 0;
        }
        WriteModifiers();
        if (pRopeJoint)
            pRopeJoint->SetDriveOrientation(TVector(1.0f, 0.0f, 0.0f, c.fork));
        return;
    }
    c.forkactive = 0;
    c.forkheld = 0;
    c.forkrequest = 0;
    c.hoistactive = 0;
    c.extensionheld = 0;
    c.rotationheld = 0;
    _Hydraulics(logic, false);
    // Nothing else evaluates the crane's skeleton: its pose follows the
    // controls in every state.
    if (pCraneSkeleton)
        WriteModifiers();
}

void TCrane::ToggleLights(TGameLogicManager& logic, TCrane* crane, bool check)
{
    if (!crane)
        return;
    if (check)
    {
        TInputAction* toggle = logic.aAction[TGameLogicManager::ActionToggleLights];
        if (!toggle || !toggle->WasPressed())
            return;
    }
    const int machine = crane->GetMachine(logic);
    uint8_t& flag = machine == TGameLogicManager::MachineSawmillCrane ? logic.parameters.sawmillcranelights
                                                                      : logic.parameters.truckcranelights;
    flag = flag ? 0 : 1;
    if (!check || !GameSession::InGame())
        return;
    TGameVehicle* record = logic.GetMachineRecord(machine);
    if (record && record->IsLocallyControlled())
        GameSession::TellServer(machine, TSpecialCode::CraneLights, 0);
}

void TCrane::SetRemoteControls(const TCraneControls& received, float interval)
{
    const float now = SyncContext::Now();
    // What the network brings goes into the joints and the skeleton: keep
    // it inside the ranges the keys can reach, and finite.
    const auto held = [](float value, float low, float high) {
        return std::isfinite(value) ? std::clamp(value, low, high) : 0.0f;
    };
    const float rotation = std::isfinite(received.rotation) ? received.rotation : Controls.rotation;
    const float extension = held(received.extension, ExtensionLow, ExtensionHigh);
    const float springval = held(received.springval, HoistLow, HoistHigh);
    const float end = now + (std::isfinite(interval) ? std::max(interval, 0.0f) : 0.0f);
    TCraneControls& c = Controls;
    const bool moved = rotation != c.rotation || extension != c.extension;
    rotationSmoother = {c.rotation, rotation, now, end};
    extensionSmoother = {c.extension, extension, now, end};
    springSmoother = {c.springval, springval, now, end};
    c.hoistdirection = received.hoistdirection;
    c.hoistactive = received.hoistactive;
    c.forkdirection = received.forkdirection;
    c.rotationheld = received.rotationheld;
    c.extensionheld = received.extensionheld;
    c.forkheld = received.forkheld;
    c.forkactive = moved ? 1 : 0;
}

void TCrane::HoldRemote()
{
    // A held value needs no times; without the clock's the cranes' records
    // are the same at every level build.
    rotationSmoother = {Controls.rotation, Controls.rotation, 0.0f, 0.0f};
    extensionSmoother = {Controls.extension, Controls.extension, 0.0f, 0.0f};
    springSmoother = {Controls.springval, Controls.springval, 0.0f, 0.0f};
}

void TCrane::UpdateRemote(TGameLogicManager& logic, float dt)
{
    (void)dt;
    const float now = SyncContext::Now();
    TCraneControls& c = Controls;
    c.rotation = rotationSmoother.Value(now, RemoteFractionLow, RemoteFractionHigh);
    c.extension = extensionSmoother.Value(now, RemoteFractionLow, RemoteFractionHigh);
    c.springval = springSmoother.Value(now, RemoteFractionLow, RemoteFractionHigh);
    _BeginFrame(logic, true);
    _Hydraulics(logic, _IsMoving());
    WriteModifiers();
}
