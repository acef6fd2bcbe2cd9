// The spectator camera: switching to and from it, and flying it.
#include "core/cluster/TCluster.h"
#include "core/math/TMatrix.h"
#include "core/system/TSystemLog.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputAction.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/scene/TViewport.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/variables/TVariable.h"
#include "qgame/debug/DebugVariables.h"
#include "qgame/debug/TDebugManager.h"

#include <algorithm>

namespace {

// The slower key cannot take the camera speed below this.
constexpr float MinimumSpeed = 0.1f;
// With sensitivity 1, a frame of 0.02 s and an action value of 1, the turn is 1 * 0.02 * 200 = 4.
constexpr float DegreesPerUnit = 200.0f;

// Sets the viewport's, the main and the active camera together so that they agree. The caller has
// already checked the viewport, the camera and the camera manager.
void MakeCurrent(TViewport* viewport, TCamera* camera)
{
    viewport->SetCamera(camera);
    g_CameraManager->SetMainCamera(camera);
    g_CameraManager->SetActiveCamera(camera);
}

float ActionValue(const TInputAction* action)
{
    // Actions are null between a cluster's unload and the next load.
    return action ? action->GetValue() : 0.0f;
}

bool IsHeld(TInput* input)
{
    return input && input->IsDown();
}

bool WasPressed(TInput* input)
{
    return input && input->WasPressed();
}

} // namespace

void TDebugManager::CameraEnable(int flag)
{
    TViewport* viewport = MainViewport();
    if (!viewport || !g_CameraManager)
        return;
    if (flag)
    {
        // Switching on again must not remember the spectator itself, or
        // switching off could never return to the game's camera.
        if (spectatorActive)
            return;
        // Must be read before MakeCurrent below replaces the main camera.
        pRememberedCamera = g_CameraManager->GetMainCamera();
        TCamera* spectator = g_CameraManager->FindCamera(TName("spectator"));
        if (!spectator)
        {
            LOG_ERROR("TDebugManager::CameraEnable(): error: ", "unable to find 'spectator' camera");
            return;
        }
        // Set only once the camera is found, so a failed search leaves the flag at 0 and OnInput
        // idle.
        spectatorActive = 1;
        pSpectator = spectator;
        // Both cameras are cluster records: an unload forgets them.
        if (g_Cluster)
        {
            g_Cluster->AddPointer(&pSpectator);
            g_Cluster->AddPointer(&pRememberedCamera);
        }
        MakeCurrent(viewport, spectator);
        spectator->UpdateMatrices();
        return;
    }
    spectatorActive = 0;
    // Null when no camera was remembered or its cluster has gone; the current camera then stays.
    if (pRememberedCamera)
        MakeCurrent(viewport, pRememberedCamera);
}

void TDebugManager::OnInput(float dt)
{
    if (!spectatorActive)
        return;
    // An unload can clear this pointer while spectatorActive is still set.
    TCamera* camera = pSpectator;
    if (!camera || !camera->pNode)
        return;
    // The input manager hands over the timer's frame time.
    const float frameTime = dt;

    // Opposite actions cancel out: 1 for left and 1 for right give 0.
    const float yaw = ActionValue(aAction[RotateLeft]) - ActionValue(aAction[RotateRight]);
    const float pitch = ActionValue(aAction[RotateForward]) - ActionValue(aAction[RotateBackward]);
    const float side = ActionValue(aAction[MoveLeft]) - ActionValue(aAction[MoveRight]);
    float ahead = ActionValue(aAction[MoveUp]) - ActionValue(aAction[MoveDown]);
    float rise = 0.0f;
    // Control turns the ahead and back actions into up and down, so the two never add up in one
    // frame.
    if (IsHeld(aRawInput[KeyControl]))
    {
        rise = ahead;
        ahead = 0.0f;
    }

    TVariable& speedVariable = GetCameraSpeedVariable();
    // The factors 1.5 and 2/3 undo each other: 1.0 goes to 1.5 and back. From 0.12 the slower key
    // would give 0.08, so the minimum of 0.1 applies.
    if (WasPressed(aRawInput[KeyFaster]))
        speedVariable.SetFloat(GetCameraSpeed() * 1.5f);
    if (WasPressed(aRawInput[KeySlower]))
        speedVariable.SetFloat(std::max(GetCameraSpeed() * 2.0f / 3.0f, MinimumSpeed));

    float speed = GetCameraSpeedModifier() * GetCameraSpeed();
    if (IsHeld(aRawInput[KeyShift]))
        speed *= 2.0f;
    // With modifier 1, speed 1.5 and shift held, speed is 3, and a frame of 0.02 s gives a step of
    // 0.12.
    const float step = frameTime * speed * 2.0f;

    TNode* node = camera->pNode;
    // A copy, because the old position is still needed after the turn.
    const TMatrix old = node->worldMatrix;
    const float turn = GetCameraMouseSensitivity() * frameTime * DegreesPerUnit;
    TMatrix aboutX;
    aboutX.SetRotationX(turn * pitch);
    TMatrix aboutY;
    aboutY.SetRotationY(turn * yaw);
    TMatrix moved = TMatrix::MultiplyAffine(TMatrix::MultiplyAffine(aboutX, aboutY), old);
    moved.SetRow(3, old.GetRow(3));

    // Level: the first row lies in the ground plane.
    const TVector up(0.0f, 1.0f, 0.0f, 0.0f);
    const TVector forward = moved.GetRow(2);
    // With up as (0, 1, 0) the cross product has no y part, which removes any roll. A forward of
    // (0, 0, 1) gives right (1, 0, 0) and upward (0, 1, 0).
    TVector right = TVector::Normalized(TVector::Cross(up, forward));
    TVector upward = TVector::Normalized(TVector::Cross(forward, right));
    right.w = 0.0f;
    upward.w = 0.0f;
    moved.SetRow(0, right);
    moved.SetRow(1, upward);

    TVector position = old.GetRow(3);
    // Starts from the old position but moves along the new axes, so a turn already steers this
    // frame's step.
    position.x += right.x * side * step + upward.x * rise * step + forward.x * ahead * step;
    position.y += right.y * side * step + upward.y * rise * step + forward.y * ahead * step;
    position.z += right.z * side * step + upward.z * rise * step + forward.z * ahead * step;
    position.w = 1.0f;
    moved.SetRow(3, position);
    node->SetWorldTransform(moved, TName());
}
