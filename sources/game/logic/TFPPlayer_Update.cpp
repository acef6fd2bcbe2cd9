// The player on foot's frame: the sawing animation's timeline, the fall of
// the cut tree seen from above, its landing, the return to walking, the
// cut line the blade draws on the trunk and the search for the tree before
// him.
#include "game/logic/TFPPlayer.h"

#include "core/math/MathFunctions.h"
#include "engine/dynamics/TCollisionManager.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/render/scene/TCamera.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/props/TProp.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/FigureNodes.h"
#include "game/logic/GameSession.h"
#include "game/logic/NodeMath.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameType.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"

#include <algorithm>
#include <cmath>

namespace {

using NodeMath::Translation;

// Frames of the sawing animation: sawdust flies and the saw bites, and
// the cut line grows, in these windows (both ends excluded).
struct TWindow
{
    float from;
    float until;
};
constexpr TWindow SawWindows[] = {{82.0f, 230.0f}, {326.0f, 470.0f}, {660.0f, 810.0f}};
// Each line window opens 20 to 60 frames before the saw window at the same index and closes 20 to
// 50 frames before it. At frame 70 the line grows without sawdust; at frame 200 sawdust flies and
// the line rests. Both tables end before FallFrame (850), so the line no longer grows when the
// fall starts.
constexpr TWindow LineWindows[] = {{62.0f, 180.0f}, {290.0f, 440.0f}, {600.0f, 790.0f}};

// The view from above the falling tree.
constexpr float ViewHeight = 5.0f;
// The falling tree this far above the saw sounds its landing.
constexpr float WalkerLandingSoundHeight = 8.0f;
// The fallen tree lies once it is slower than this, or this long after the
// animation ended.
constexpr float WalkerRestSpeed = 0.05f;
constexpr float LandingTimeout = 20.0f;
// Back to walking this long after the tree lay down.
constexpr float WalkAgainDelay = 5.0f;
// The blade's ray meets trunks (group bit 8) this far ahead.
constexpr uint32_t TrunkMask = 8;
constexpr float BladeReach = 5.0f;
// A hit nearer to the last one adds nothing.
constexpr float MinStep = 0.007f;
// The full width; _AddSegment puts half of it on either side of the line.
constexpr float LineWidth = 0.012f;
constexpr float LineLift = 0.005f;
// The drawing kind of the canvas's textured shader.
constexpr int LineShaderKind = 8;
constexpr float WalkerNoAngle = 180.0f;

bool Within(const TWindow (&windows)[3], float t)
{
    return std::any_of(std::begin(windows), std::end(windows),
                       [t](const TWindow& w) { return t > w.from && t < w.until; });
}

} // namespace

void TFPPlayer::Update(TGameLogicManager& logic, float dt)
{
    // With active at 0 the frame still runs under the orbit view, because the landing and the
    // countdown back to walking are stepped from here.
    if (!IsInitialized() || (!active && logic.GetActiveMachine() != TGameLogicManager::ViewPlayerOrbit))
        return;
    bool growing = false;
    if (IsSawing())
    {
        // Read once before the step, so the saw, the fall and the line growth are all judged by
        // the same animation time.
        const float t = pAniCutting->time;
        _StepSawing(logic, t);
        growing = Within(LineWindows, t);
    }
    else
    {
        FigureNodes::ShowChanged(pParticles, false);
    }
    // Stands before the landing step, so the frame that sets waitforswitch adds no time to the
    // countdown. SetDynamic(1) undoes the SetDynamic(0) with which OnAction held the body.
    if (waitforswitch)
    {
        fallingtimer += dt;
        if (fallingtimer > WalkAgainDelay)
        {
            logic.SwitchMachine(TGameLogicManager::MachinePlayer, 1);
            if (pBody)
                pBody->SetDynamic(1);
            waitforswitch = 0;
        }
    }
    if (fallingtree)
        _StepLanding(logic, dt);
    // _AddSegment has no bound of its own. This test keeps its index at 1020 or below, inside the
    // 1024 slots.
    if (growing && cutlinecount < CutLineLimit)
        _GrowCutLine();
    _SearchTarget(logic);
}

void TFPPlayer::_StepSawing(TGameLogicManager& logic, float t)
{
    TTree* tree = logic.GetTree(closest.tree);
    // The time stays above 850 until the animation ends, so the bodyenabled and dead tests are
    // what keep a tree that is already falling or dead from being started again.
    if (t > FallFrame && tree && !tree->bodyenabled && !tree->dead)
    {
        tree->StartFall();
        if (GameSession::InGame())
            GameSession::TellServer(TGameLogicManager::MachinePlayer, TSpecialCode::TreeFalls, closest.tree);
        logic.SwitchMachine(TGameLogicManager::ViewPlayerOrbit, 0);
        if (g_SoundPlayerManager)
            g_SoundPlayerManager->StopPlayerSaw();
        if (TNode* pivot = logic.FindOrbitCameraNode(TName(OrbitCameraName)); pivot && tree->pProp)
        {
            // The pivot takes the tree's whole placement, raised along y: a tree placed at height
            // 12 puts it at 17.
            TMatrix above = tree->pProp->GetPlacement();
            above.m[13] += ViewHeight;
            pivot->SetWorldTransform(above, TName());
        }
        // The segments are fixed points on the standing trunk and would hang in the air once it
        // moves, so the line is emptied here.
        cutlinecount = 0;
        hasLastHit = 0;
        fallingtimer = 0.0f;
    }
    const bool biting = Within(SawWindows, t);
    FigureNodes::ShowChanged(pParticles, biting);
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->SetPlayerSawActive(biting ? 1 : 0);
}

// Runs from the first frame of sawing, since OnAction already sets fallingtree. The sound may come
// while the animation still plays; the felling itself waits for the animation's end.
void TFPPlayer::_StepLanding(TGameLogicManager& logic, float dt)
{
    TTree* tree = logic.GetTree(closest.tree);
    TDynamicsBody* body = tree ? tree->pBody : nullptr;
    // Only a falling tree lands: the standing trunk is as low at the start.
    if (body && body->pNode && tree->bodyenabled && !fallingtreesounded && pMotorkaNode &&
        body->pNode->worldMatrix.m[13] - pMotorkaNode->worldMatrix.m[13] < WalkerLandingSoundHeight)
    {
        if (g_SoundPlayerManager)
            g_SoundPlayerManager->PlayTreeLanding(body->pNode);
        fallingtreesounded = 1;
    }
    if (IsSawing())
        return;
    // Reached only after the animation has stopped, so the timer measures the wait since then, not
    // the sawing time.
    fallingtimer += dt;
    // Without a body atRest stays false, and only the 20 second timeout ends the wait.
    const bool atRest = body && TVector::Length(body->GetLinearVelocity()) < WalkerRestSpeed;
    if (!atRest && fallingtimer <= LandingTimeout)
        return;
    if (tree)
    {
        tree->FellByChainsaw();
        if (TGameType::Of(logic.parameters.gametype).treeCount == TGameType::TTreeCount::Felled)
            ++logic.parameters.treecount;
    }
    fallingtree = 0;
    fallingtreesounded = 0;
    if (pAniCutting)
        pAniCutting->SetTime(0.0f);
    // The same timer now counts the delay before walking, so it has to start again from zero.
    fallingtimer = 0.0f;
    waitforswitch = 1;
}

void TFPPlayer::_GrowCutLine()
{
    if (!g_CollisionManager || !pRayLineLocator)
        return;
    const TMatrix& blade = pRayLineLocator->worldMatrix;
    const TVector origin = Translation(blade);
    const TVector along = TVector::Normalized(TVector(blade.m[8], blade.m[9], blade.m[10], 0.0f));
    TCollisionRay ray;
    ray.origin[0] = origin.x;
    ray.origin[1] = origin.y;
    ray.origin[2] = origin.z;
    ray.unused = 1.0f;
    ray.direction[0] = along.x;
    ray.direction[1] = along.y;
    ray.direction[2] = along.z;
    ray.distance = BladeReach;
    // The group mask travels in the result record, so it must be set after the record is zeroed
    // and before the cast. A miss leaves lastHit alone: the next hit, even in a later window, is
    // joined to it by one straight segment.
    TCollisionResult result{};
    result.mask = TrunkMask;
    if (g_CollisionManager->RaycastClosest(&ray, &result) == 0 || !result.hit)
        return;
    const TVector hit(result.point.x, result.point.y, result.point.z, 1.0f);
    // lastHit stays put on a short step, so small moves add up. With hits at 0, 0.005 and 0.010
    // along the trunk, the second is skipped and the third gives one segment from 0 to 0.010.
    if (hasLastHit && TVector::Distance(hit, lastHit) <= MinStep)
        return;
    // The first hit of a cut only sets the starting point; a segment needs two.
    if (hasLastHit)
    {
        TVector normal(result.normal.x, result.normal.y, result.normal.z, 0.0f);
        // A zero normal has no direction to normalise, so the side facing the blade stands in for
        // it.
        if (TVector::Length(normal) == 0.0f)
            normal = TVector(-along.x, -along.y, -along.z, 0.0f);
        _AddSegment(lastHit, hit, TVector::Normalized(normal));
    }
    lastHit = hit;
    hasLastHit = 1;
}

void TFPPlayer::_AddSegment(const TVector& from, const TVector& to, const TVector& normal)
{
    const TVector step = TVector::Subtract(to, from);
    // Perpendicular to both the line and the trunk's normal, so the strip lies flat on the bark.
    // It is scaled to 0.006: v = 0 gives -0.006 and v = 1 gives +0.006, 0.012 in all. A step
    // parallel to the normal yields a zero side and a strip without width.
    TVector side = TVector::Cross(step, normal);
    const float length = TVector::Length(side);
    side = length > 0.0f ? TVector::Multiply(side, 0.5f * LineWidth / length) : TVector(0.0f, 0.0f, 0.0f, 0.0f);
    const TVector lift = TVector::Multiply(normal, LineLift);
    // (u, v): u along the line, v across it.
    const auto corner = [&](float u, float v) {
        TVector p = TVector::Add(from, TVector::Multiply(step, u));
        p = TVector::Add(p, TVector::Multiply(side, 2.0f * v - 1.0f));
        return TVector::Add(p, lift);
    };
    // Two triangles sharing the diagonal from (0,0) to (1,1). The same pairs serve as texture
    // coordinates, so each segment shows the texture once along its length.
    constexpr float Corners[TCutLineSegment::VertexCount][2] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};
    TCutLineSegment& segment = aCutLine[cutlinecount++];
    for (int i = 0; i < TCutLineSegment::VertexCount; ++i)
    {
        const TVector p = corner(Corners[i][0], Corners[i][1]);
        segment.aVertex[i] = TCanvasVertex{p.x, p.y, p.z, Corners[i][0], Corners[i][1], 0xffffffffu};
    }
}

void TFPPlayer::_ClearTarget()
{
    // closest.tree is left as it is: while the orbit view is active, _StepSawing and _StepLanding
    // still find the cut tree through it.
    closest.shown = 0;
    closest.distance = TClosestObject::NoDistance;
    alignmentangle = WalkerNoAngle;
    guide1 = 0.0f;
    guide2 = 0.0f;
    treeTarget = -1;
}

void TFPPlayer::_SearchTarget(TGameLogicManager& logic)
{
    if (logic.GetActiveMachine() != TGameLogicManager::MachinePlayer || !pCamera || !pCamera->pNode)
    {
        _ClearTarget();
        return;
    }
    const TMatrix& view = pCamera->pNode->worldMatrix;
    const TVector eye = Translation(view);
    // Height is dropped so that looking up or down does not change the angle. A view straight up
    // or down leaves no level direction, and +z is used.
    TVector facing(view.m[8], 0.0f, view.m[10], 0.0f);
    facing = TVector::Length(facing) > 0.0f ? TVector::Normalized(facing) : TVector(0.0f, 0.0f, 1.0f, 0.0f);
    closest.distance = TClosestObject::NoDistance;
    closest.shown = 0;
    alignmentangle = WalkerNoAngle;
    const int32_t cutterTarget = logic.GetCutter()->treeTarget;
    const int32_t fellerTarget = logic.GetFeller()->treeTarget;
    for (int i = 0; i < logic.GetTreeCount(); ++i)
    {
        TTree& tree = *logic.GetTree(i);
        if (tree.dead || !tree.cuttingenabled || !tree.pProp)
            continue;
        const TVector foot = Translation(tree.pProp->GetPlacement());
        const TVector toward(foot.x - eye.x, 0.0f, foot.z - eye.z, 0.0f);
        const float distance = TVector::Length(toward);
        // Only a strictly nearer tree replaces the current one, so of two equally distant trees
        // the lower index stays. The angle and guides are overwritten each time and end up
        // belonging to the nearest.
        if (distance >= closest.distance)
            continue;
        const TVector direction =
            distance > 0.0f ? TVector::Multiply(toward, 1.0f / distance) : TVector(0.0f, 0.0f, 0.0f, 0.0f);
        // Rounding can push the dot product just past 1, where acos gives NaN; the clamp prevents
        // it. A tree exactly at the eye has a zero direction and reads 90 degrees.
        alignmentangle = std::acos(std::clamp(TVector::Dot(direction, facing), -1.0f, 1.0f)) * g_RadiansToDegrees;
        // The sign tells the side: facing +z, a tree towards +x gives -1 here and so a negative
        // angle.
        if (direction.z * facing.x - facing.z * direction.x < 0.0f)
            alignmentangle = -alignmentangle;
        // Straight ahead reads 1.5, the middle of the scale; 7.5 degrees to either side reaches
        // its end.
        guide1 = std::clamp(alignmentangle / 5.0f + 1.5f, 0.0f, 3.0f);
        // The saw's range fills the middle third: 2.8 gives 1 and 3.2 gives 2.
        guide2 = std::clamp(distance * 2.5f - 6.0f, 0.0f, 3.0f);
        closest.tree = i;
        closest.distance = distance;
        closest.position = TVector(foot.x, 0.0f, foot.z, 0.0f);
        if (distance < TargetReach && cutterTarget != i && fellerTarget != i)
        {
            closest.shown = 1;
            treeTarget = i;
        }
        else
            closest.shown = 0;
    }
    // Outside a session, a nearest tree that is not shown clears the target. Within one, the
    // target is cleared here only when it is itself the nearest tree and lies 20 or more away.
    if ((!closest.shown && !GameSession::InGame()) ||
        (treeTarget == closest.tree && closest.distance >= TargetReach))
        treeTarget = -1;
}

void TFPPlayer::RenderCutLine()
{
    // fallingtree stays set until the landing, but _StepSawing empties the line when the tree
    // starts to fall, so from then on the count stops the drawing.
    if (!fallingtree || cutlinecount <= 0 || !g_CanvasManager)
        return;
    TShader* shader = g_CanvasManager->GetTextureShader(pRayLineTexture, LineShaderKind);
    for (int i = 0; i < cutlinecount && i < MaxCutLineSegments; ++i)
        g_CanvasManager->DrawTexturedVertices(TCutLineSegment::VertexCount, aCutLine[i].aVertex, shader);
    g_CanvasManager->Flush();
}
