// The orbit camera's input and placement.
#include "game/logic/TOrbitCamera.h"

#include "core/math/MathFunctions.h"
#include "core/math/TMatrix.h"
#include "engine/dynamics/TCollisionManager.h"
#include "engine/input/TInputAction.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/variables/TVariable.h"
#include "game/logic/GameVariables.h"
#include "game/logic/MachineInput.h"
#include "game/logic/NodeMath.h"

#include <algorithm>
#include <cmath>

namespace {

using MachineInput::ActionDown;
using MachineInput::ActionValue;
using NodeMath::Translation;

// Not saved; nothing listens to its changes.
TVariable s_OrbitCameraLock("orbitcamera_lock", "Lock the orbit cam to the vehicle", TVariable::FlagNeverSaved,
                            TVariableValue::Int(0));

constexpr float GroundRayLift = 50.0f;
constexpr float GroundRayLength = 60.0f;
constexpr uint32_t GroundRayMask = 2048;
// How far the camera stays above the ground.
constexpr float GroundClearance = 0.5f;

// Moves offset towards target by the difference, at most by step.
void StepTowards(TVector& offset, const TVector& target, float step)
{
    TVector difference = TVector::Subtract(target, offset);
    const float length = TVector::Length(difference);
    if (length > step && length > 0.0f)
        difference.Scale(step / length);
    offset = TVector::Add(offset, difference);
    offset.w = 1.0f;
}

TVector Lerp(const TVector& from, const TVector& to, float share)
{
    TVector result = TVector::Add(from, TVector::Multiply(TVector::Subtract(to, from), share));
    result.w = from.w;
    return result;
}

void SetTranslation(TMatrix& matrix, const TVector& position)
{
    matrix.SetRow(3, TVector(position.x, position.y, position.z, 1.0f));
}

// Rows made unit length and perpendicular again, the z axis kept.
void Orthonormalise(TMatrix& matrix)
{
    const TVector position = Translation(matrix);
    matrix.SetBasis(matrix.GetRow(2), matrix.GetRow(1));
    SetTranslation(matrix, position);
}

} // namespace

void TOrbitCamera::SetLock(int value)
{
    s_OrbitCameraLock.SetInt(value);
}

void TOrbitCamera::ToggleLock()
{
    SetLock(GetLock() == 1 ? 0 : 1);
}

int TOrbitCamera::GetLock()
{
    return s_OrbitCameraLock.GetValue().ToInt();
}

void TOrbitCamera::OnInput(float dt)
{
    // Neither the zoom keys' steps nor the mouse's turn depends on the
    // frame's time.
    (void)dt;
    if (!pNodeX)
        return;
    ClampTargets();

    if (targetcount > 0)
    {
        if (flags & FlagFreeMode)
        {
            if (ActionDown(pZoomIn))
                StepTowards(freeoffset, aPreset[0], freestep);
            if (ActionDown(pZoomOut))
                StepTowards(freeoffset, aPreset[targetcount - 1], freestep);
        }
        else
        {
            if (ActionDown(pZoomIn))
                currenttarget = std::max(currenttarget - 1, 0);
            if (ActionDown(pZoomOut))
                currenttarget = std::min(currenttarget + 1, targetcount - 1);
        }
    }

    if (pCamMode && pCamMode->WasPressed())
        ToggleLock();

    if (!ActionDown(pMouseRightKey))
        return;
    // The mouse's values are the distance it moved this frame: a turn by
    // them alone is the same at any frame rate (scaled by the frame time
    // too, a sweep across the desk turned the camera a few degrees at 60
    // frames a second).
    const float factor = GameVariables::Reading("device_mouse_sensitivity") / 6.0f + 0.16666667f;
    yaw += (ActionValue(pRotateLeft) - ActionValue(pRotateRight)) * factor;
    float pitchChange = (ActionValue(pRotateUp) - ActionValue(pRotateDown)) * factor;
    if (GameVariables::Reading("device_invert_axis") != 0.0f)
        pitchChange = -pitchChange;
    pitch += pitchChange;
}

void TOrbitCamera::Update()
{
    if (!pNodeX || !pNode)
        return;
    ClampTargets();
    const TVector pivot = Translation(pNode->worldMatrix);
    const bool hasPresets = targetcount > 0;

    if (hasPresets)
    {
        const TVector& target = (flags & FlagFreeMode) ? freeoffset : aPreset[currenttarget];
        const TVector offset(target.x, target.y, target.z, 0.0f);
        const float length = TVector::Length(offset);
        const TVector direction = length > 0.0f ? TVector::Multiply(offset, 1.0f / length) : TVector(0, 0, 0, 0);
        smootheddirection = Lerp(smootheddirection, direction, smoothing);
        distance += (length - distance) * smoothing;
    }

    // The ground below the arm's end; a camera with no arm length has no
    // angle to the ground and keeps its minimum.
    groundpitch = pitchmin;
    if (g_CollisionManager)
    {
        const TVector arm = Translation(pNodeX->worldMatrix);
        TCollisionRay ray;
        ray.origin[0] = arm.x;
        ray.origin[1] = arm.y + GroundRayLift;
        ray.origin[2] = arm.z;
        ray.unused = 1.0f;
        ray.direction[0] = 0.0f;
        ray.direction[1] = -1.0f;
        ray.direction[2] = 0.0f;
        ray.distance = GroundRayLength;
        TCollisionResult result{};
        result.mask = GroundRayMask;
        if (g_CollisionManager->RaycastClosest(&ray, &result) != 0 && result.hit && distance != 0.0f)
        {
            // Ground out of the arm's reach would give no angle at all.
            const float sine = std::clamp((result.point.y + GroundClearance - pivot.y) / distance, -1.0f, 1.0f);
            groundpitch = std::asin(sine) * g_RadiansToDegrees;
        }
    }

    if (yawmax > yawmin)
        yaw = std::clamp(yaw, yawmin, yawmax);
    // Ground above the pitch maximum leaves the maximum: the limit wins.
    if (pitchmax > pitchmin)
        pitch = std::min(std::max(pitch, std::max(pitchmin, groundpitch)), pitchmax);

    const float t = std::clamp(pitch / -60.0f, 0.1f, 1.0f);

    TMatrix yawRotation;
    yawRotation.SetRotationY(yaw);
    TNode* parent = pNode->GetParent();
    if (GetLock() == 1 && parent)
    {
        const TVector z = parent->worldMatrix.GetRow(2);
        const TVector heading(-z.x, 0.0f, -z.z, 0.0f);
        if (TVector::Length(heading) > 0.0f)
        {
            TMatrix facing(1.0f);
            facing.SetBasis(heading, TVector(0.0f, 1.0f, 0.0f, 0.0f));
            yawRotation = TMatrix::MultiplyAffine(yawRotation, facing);
        }
    }

    TMatrix pitchRotation;
    pitchRotation.SetRotationX((1.0f - t) * pitch);
    TMatrix pivotWorld = TMatrix::MultiplyAffine(pitchRotation, yawRotation);
    SetTranslation(pivotWorld, pivot);
    Orthonormalise(pivotWorld);
    TMatrix pivotLocal = parent ? TMatrix::MultiplyInverseRigid(pivotWorld, parent->worldMatrix) : pivotWorld;
    SetTranslation(pivotLocal, Translation(pNode->localMatrix));
    pNode->SetLocalTransform(pivotLocal, TName());

    // Without presets the arm keeps its place; only the pivot turns.
    if (!hasPresets)
        return;
    TMatrix armLocal;
    armLocal.SetRotationX(t * pitch);
    SetTranslation(armLocal, TVector::Multiply(smootheddirection, distance));
    pNodeX->SetLocalTransform(armLocal, TName());
}
