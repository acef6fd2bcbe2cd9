// The feller's five controls and its fork: the angles from the held keys,
// their matrices in the skeleton's joint modifiers, and the two fork
// animations.
#include "game/logic/TFeller.h"

#include "engine/render/animation/TAnimation.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/render/animation/TSkeletonPose.h"
#include "game/logic/MachineInput.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"

#include <algorithm>

namespace {

using FellerSlot = TMachineControls;

// One control of the table: its keys (direction -1, then +1) and its axis.
struct TControlRule
{
    int negativeKey;
    int positiveKey;
    MachineInput::TAxisRule axis;
};

// The two rotations pass false and a 0 to 0 range, while both booms pass true with their Min and
// Max constants. Each joint's reach is therefore edited in TFeller, not here.
constexpr TControlRule TurretRule{FellerSlot::RotateBodyLeft, FellerSlot::RotateBodyRight, {8, 6, 30, 6, false, 0, 0}};
constexpr TControlRule FirstBoomRule{FellerSlot::MoveForkFar,
                                     FellerSlot::MoveForkClose,
                                     {6, 5, 25, 5, true, TFeller::FirstBoomMin, TFeller::FirstBoomMax}};
// The keys run the other way round from the first boom: here Close is the negative key and Far the
// positive one. Swapping them reverses how the player's keys drive this joint.
constexpr TControlRule SecondBoomRule{FellerSlot::MoveFork2Close,
                                      FellerSlot::MoveFork2Far,
                                      {6, 6, 25, 6, true, TFeller::SecondBoomMin, TFeller::SecondBoomMax}};
constexpr TControlRule HeadRotationRule{FellerSlot::RotateForkRight,
                                        FellerSlot::RotateForkLeft,
                                        {8, 8, 30, 8, false, 0, 0}};
constexpr float TiltRate = 25.0f;

// With neither key held, direction is passed on with its last value, and StepAxis learns from the
// false flag that no key drives the axis. Angle, speed and direction belong to the caller and
// carry over from call to call.
void Step(const TControlRule& rule, const uint16_t* keys, float dt, float& angle, float& speed, int32_t& direction)
{
    const bool negative = MachineInput::IsHeld(keys, rule.negativeKey);
    const bool positive = MachineInput::IsHeld(keys, rule.positiveKey);
    // The second key wins.
    if (negative)
        direction = -1;
    if (positive)
        direction = 1;
    MachineInput::StepAxis(rule.axis, dt, negative || positive, direction, speed, angle);
}

} // namespace

// Only the stepping of the angles depends on apply. The matrices are rebuilt and written in either
// case, so the skeleton follows the stored angles even when input is ignored.
void TFeller::Control(TGameLogicManager& logic, float dt, bool apply)
{
    if (!IsInitialized())
        return;
    if (apply)
    {
        const TGameVehicle* record = logic.GetMachineRecord(TGameLogicManager::MachineFeller);
        const uint16_t* keys = record ? record->keys.words : nullptr;
        Step(TurretRule, keys, dt, turretrotationbuff, turretspeed, turretdirection);
        Step(FirstBoomRule, keys, dt, extendbuff, extendspeed, extenddirection);
        Step(SecondBoomRule, keys, dt, extendbuff2, extend2speed, extend2direction);
        Step(HeadRotationRule, keys, dt, forkrotationbuff, forkrotationspeed, forkrotationdirection);
        // Cleared and set again on each applied call, because Update reads it for the hydraulics
        // sound. A held key counts as movement even when the tilt already stands at its limit.
        forkmoving = 0;
        if (MachineInput::IsHeld(keys, FellerSlot::LiftUp))
        {
            // At 25 per second, a dt of 0.02 moves the tilt by 0.5. Up is handled before down, so
            // with both keys held the two steps cancel out unless a limit cuts one short.
            forkmove = std::max(forkmove - TiltRate * dt, TiltMin);
            forkmoving = 1;
        }
        if (MachineInput::IsHeld(keys, FellerSlot::LiftDown))
        {
            forkmove = std::min(forkmove + TiltRate * dt, TiltMax);
            forkmoving = 1;
        }
    }
    roty.SetRotationY(turretrotationbuff);
    rotx.SetRotationX(-extendbuff);
    rotx2.SetRotationX(extendbuff2);
    rotx3.SetRotationX(forkmove);
    rotz.SetRotationZ(forkrotationbuff);
    WriteModifiers();
}

// The matrices pair with aModifier by index, so their order here must match the order of that
// array. OnLoadGame also calls this, with matrices read from the save and not rebuilt from the
// angles.
void TFeller::WriteModifiers()
{
    TSkeletonPose* pose = pFellerSkeleton ? pFellerSkeleton->pSkeletonPose : nullptr;
    if (!pose)
        return;
    const TMatrix* matrices[ModifierCount] = {&roty, &rotx, &rotx2, &rotx3, &rotz};
    for (int i = 0; i < ModifierCount; ++i)
        // A modifier the skeleton lacks is left out.
        if (aModifier[i] >= 0 && aModifier[i] < pose->GetJointCount())
            pose->SetJointMatrix(aModifier[i], *matrices[i]);
}

bool TFeller::IsForkMoving() const
{
    return (pAniOpen && pAniOpen->state == TAnimation::StatePlaying) ||
           (pAniClose && pAniClose->state == TAnimation::StatePlaying);
}

void TFeller::OpenFork()
{
    if (!pAniOpen)
        return;
    pAniOpen->speed = ForkSpeed;
    pAniOpen->Play(0);
}

// Without a close animation nothing plays, yet OnAction still sets cutting, so _StepCut completes
// the cut on the next Update.
void TFeller::CloseFork()
{
    if (!pAniClose)
        return;
    // The open animation's jaws start from where the closing leaves them.
    if (pAniOpen)
    {
        pAniOpen->Stop();
        pAniOpen->SetTime(0.0f);
    }
    pAniClose->speed = ForkSpeed;
    pAniClose->Play(0);
}
