// The player on foot's walking: stepping out at a place on the ground,
// the walking keys and the mouse view, and the "action" that starts the saw.
#include "game/logic/TFPPlayer.h"

#include "engine/dynamics/TCollisionManager.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/input/TInputAction.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/render/scene/TViewport.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/GameVariables.h"
#include "game/logic/MachineInput.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameMenuMethods.h"
#include "qgame/debug/TDebugManager.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"

#include <algorithm>
#include <cmath>

namespace {

using MachineInput::ActionDown;
using MachineInput::ActionValue;

// The ground probe: from this height straight down, this far.
constexpr float ProbeHeight = 500.0f;
// The ray runs from 500 down to -500; ground outside that band is not found.
constexpr float ProbeLength = 1000.0f;
constexpr uint32_t AllGroups = 0xffffffffu;
// The body's centre stands this far above the ground.
constexpr float StandingHeight = 1.6f;
// "shift" walks this many times harder.
constexpr float RunFactor = 4.0f;
constexpr float MaxPush = 4.0f;
// A walking push is 1 * 5 = 5, with "shift" 4 * 5 = 20.
constexpr float PushScale = 5.0f;
// NX_SMOOTH_IMPULSE: the push is spread over the simulation step.
constexpr int PushMode = 3;
constexpr float MinPitch = -80.0f;
constexpr float MaxPitch = 15.0f;

// An axis of the matrix laid level; zero when the axis stands upright.
TVector LevelAxis(const TMatrix& matrix, int axis)
{
    // Axis n occupies m[4n] to m[4n + 2], so axis 2 reads m[8] and m[10]. Normalising keeps the
    // walking push the same however steeply the camera looks down.
    const TVector level(matrix.m[4 * axis], 0.0f, matrix.m[4 * axis + 2], 0.0f);
    return TVector::Length(level) > 0.0f ? TVector::Normalized(level) : TVector(0.0f, 0.0f, 0.0f, 0.0f);
}

// The node's local rotation replaced, its position kept.
void SetLocalRotation(TNode* node, float pitch, float yaw)
{
    if (!node)
        return;
    // Built from a fresh matrix, so of the old local transform only the translation in elements 12
    // to 14 survives.
    TMatrix local(1.0f);
    local.SetRotationPitchYaw(pitch, yaw);
    for (int k = 12; k < 15; ++k)
        local.m[k] = node->localMatrix.m[k];
    node->SetLocalTransform(local, TName());
}

} // namespace

bool TFPPlayer::IsSawing() const
{
    // Goes by the animation's own state, so sawing ends when the animation stops playing; a player
    // without the animation never saws.
    return pAniCutting && pAniCutting->state == TAnimation::StatePlaying;
}

bool TFPPlayer::IsInPosition() const
{
    // Works on what the last _SearchTarget left behind. All limits are excluded: 3.0 away at -9
    // degrees passes, 3.2 away or exactly 10 degrees does not. With no tree found the angle is
    // 180, so the test fails.
    return closest.distance > MinCutDistance && closest.distance < MaxCutDistance &&
           std::fabs(alignmentangle) < MaxCutAngle;
}

void TFPPlayer::Activate()
{
    if (pBody)
    {
        if (pBody->pNode)
            pBody->pNode->Enable(TNode::On, TNode::Own);
        // Motion left from before would otherwise carry the body away from the place it was put.
        pBody->SetLinearVelocity(TVector(0.0f, 0.0f, 0.0f, 0.0f));
        pBody->SetAngularVelocity(TVector(0.0f, 0.0f, 0.0f, 0.0f));
    }
    if (pCamera)
    {
        if (TViewport* viewport = TDebugManager::MainViewport())
            viewport->SetCamera(pCamera);
        if (g_CameraManager)
            g_CameraManager->SetMainCamera(pCamera);
    }
    // Set even when the body or the camera is absent.
    active = 1;
}

void TFPPlayer::ActivateAt(const TVector& position)
{
    // The fallback when the probe finds nothing; only then does the caller's height count.
    TVector place(position.x, position.y, position.z, 1.0f);
    if (g_CollisionManager)
    {
        TCollisionRay ray;
        ray.origin[0] = position.x;
        ray.origin[1] = ProbeHeight;
        ray.origin[2] = position.z;
        ray.unused = 1.0f;
        ray.direction[0] = 0.0f;
        ray.direction[1] = -1.0f;
        ray.direction[2] = 0.0f;
        ray.distance = ProbeLength;
        TCollisionResult result{};
        // With every group in the mask, the highest surface at this x and z is the one he stands
        // on: a hit at 12 puts the body at 13.6.
        result.mask = AllGroups;
        if (g_CollisionManager->RaycastClosest(&ray, &result) != 0 && result.hit)
            place = TVector(result.point.x, result.point.y + StandingHeight, result.point.z, 1.0f);
    }
    if (pBody && pBody->pNode)
    {
        // Starts from the current matrix so the body keeps its rotation, and moves before Activate
        // shows it.
        TMatrix world = pBody->pNode->worldMatrix;
        world.m[12] = place.x;
        world.m[13] = place.y;
        world.m[14] = place.z;
        pBody->pNode->SetWorldTransform(world, TName());
    }
    Activate();
}

void TFPPlayer::Deactivate()
{
    // The camera set by Activate is not taken back here.
    active = 0;
    if (pBody && pBody->pNode)
        pBody->pNode->Enable(TNode::Off, TNode::Own);
}

void TFPPlayer::Move(TGameLogicManager& logic)
{
    using G = TGameLogicManager;
    if (!IsInitialized() || !pBody)
        return;
    // fallingtree outlasts the animation, so walking and turning stay locked until the tree has
    // landed.
    const bool sawing = IsSawing() || fallingtree;
    const float factor = ActionDown(logic.aAction[G::ActionShift]) ? RunFactor : 1.0f;
    const float forward = ActionDown(logic.aAction[G::ActionMoveUp]) ? factor : 0.0f;
    const float back = ActionDown(logic.aAction[G::ActionMoveDown]) ? factor : 0.0f;
    const float left = ActionDown(logic.aAction[G::ActionMoveLeft]) ? factor : 0.0f;
    const float right = ActionDown(logic.aAction[G::ActionMoveRight]) ? factor : 0.0f;
    TNode* view = pCamera ? pCamera->pNode : nullptr;
    if (!sawing && view)
    {
        if (forward != 0.0f || back != 0.0f)
        {
            // Opposite keys cancel: both held give 1 - 1 = 0 and no push.
            const float push = std::clamp(forward - back, -MaxPush, MaxPush) * PushScale;
            pBody->AddForce(TVector::Multiply(LevelAxis(view->worldMatrix, 2), push), PushMode, 1);
        }
        if (left != 0.0f || right != 0.0f)
        {
            // Left counts as positive along the camera's axis 0.
            const float push = std::clamp(left - right, -MaxPush, MaxPush) * PushScale;
            pBody->AddForce(TVector::Multiply(LevelAxis(view->worldMatrix, 0), push), PushMode, 1);
        }
    }

    if (ActionDown(logic.aAction[G::ActionMouseAction2]))
    {
        // A sensitivity of 5 gives a factor of 1, 0 gives 3/13 (about 0.23), and a missing
        // setting, read as -1, gives 1/13.
        const float s = (GameVariables::Reading("device_mouse_sensitivity") * 2.0f + 3.0f) / 13.0f;
        float pitchChange =
            (ActionValue(logic.aAction[G::ActionMouseUp]) - ActionValue(logic.aAction[G::ActionMouseDown])) * s;
        // A missing setting reads -1: inverted, as a set one.
        if (GameVariables::Reading("device_invert_axis") != 0.0f)
            pitchChange = -pitchChange;
        // Clamping the stored angle, not just the matrix, lets the view turn back at once after
        // the mouse was pushed past a limit.
        Rotation[0] = std::clamp(Rotation[0] + pitchChange, MinPitch, MaxPitch);
        if (!sawing)
            Rotation[1] +=
                (ActionValue(logic.aAction[G::ActionMouseLeft]) - ActionValue(logic.aAction[G::ActionMouseRight])) * s;
        SetLocalRotation(view, Rotation[0], Rotation[1]);
        // The chainsaw follows only the yaw and stays level while the camera looks up or down.
        SetLocalRotation(pMotorkaNode, 0.0f, Rotation[1]);
    }

    // Only this frame's push moves the player across the ground; he still
    // falls.
    const TVector momentum = pBody->GetLinearMomentum();
    // Comes after AddForce: the new push acts during the coming simulation step, so only the
    // motion left from earlier frames is removed. The y part is kept for falling.
    pBody->SetLinearMomentum(TVector(0.0f, momentum.y, 0.0f, 0.0f));
}

void TFPPlayer::OnAction(TGameLogicManager& logic)
{
    // The fallingtree test also refuses a new cut between the animation's end and the tree's
    // landing.
    if (logic.parameters.state != TLevelState::Running || !pAniCutting || IsSawing() || fallingtree)
        return;
    if (!IsInPosition())
    {
        GameMenu()->ShowWarning("HUDWarningPosition");
        return;
    }
    if (pPlayerSkeleton)
    {
        TSkeletonFunction& function = pPlayerSkeleton->function;
        // Reset first, so nothing from an earlier blend remains beside the sawing animation in
        // slot 0.
        function = TSkeletonFunction();
        function.aAnimation[0] = pAniCutting;
        pPlayerSkeleton->AddAnimationBlend(TSkeleton::RegisterBase, 0);
    }
    pAniCutting->Play(0);
    pAniCutting->SetTime(0.0f);
    fallingtimer = 0.0f;
    // Set as the saw starts, not when the tree tips: it switches on RenderCutLine and _StepLanding
    // and locks walking in Move.
    fallingtree = 1;
    treeTarget = -1;
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->StartPlayerSaw(pMotorkaNode);
    cutlinecount = 0;
    hasLastHit = 0;
    // Holds the player in place for the cut; Update makes the body dynamic again 5 seconds after
    // the tree has landed.
    if (pBody)
        pBody->SetDynamic(0);
}
