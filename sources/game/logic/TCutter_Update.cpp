// The cutter's frame and its "action": the input record, the cut's
// timeline on the animation's frames, the cut tree's landing and the search
// for the tree in front of the tool.
#include "game/logic/TCutter.h"

#include "core/math/MathFunctions.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/render/props/TProp.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/FigureNodes.h"
#include "game/logic/GameSession.h"
#include "game/logic/MachineInput.h"
#include "game/logic/NodeMath.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameMenuMethods.h"
#include "game/logic/TGameType.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"
#include "qgame/vehicles/TVehicle.h"

#include <algorithm>
#include <cmath>

namespace {

using NodeMath::Translation;

// The cut's timeline, in animation frames.
constexpr float FallFrame = 400.0f;
// The three saw marks split the timeline: at frame 200 the saw is active, at 400 it is inactive,
// and past 460 its sound is stopped.
constexpr float SawActiveFrom = 125.0f;
constexpr float SawActiveUntil = 370.0f;
constexpr float SawStopFrame = 460.0f;
// The chips fly within the saw's active span, starting 6 frames after it and ending 30 frames
// before it.
constexpr float CutterChipsFrom = 131.0f;
constexpr float ChipsUntil = 340.0f;
// The falling tree's body this far above the tool sounds its landing.
constexpr float CutterLandingSoundHeight = 8.0f;
// The fallen tree lies once its body is slower than this.
constexpr float CutterRestSpeed = 0.05f;
// The aim point is this far above the tree's foot.
constexpr float AimHeight = 1.0f;
// Far above MaxCutAngle, so IsInPosition fails while the angle holds this value.
constexpr float CutterNoAngle = 180.0f;

} // namespace

bool TCutter::IsCutting() const
{
    return pAniCutting && pAniCutting->state == TAnimation::StatePlaying;
}

// Both distance limits are exclusive: 1.0 at an angle of 10 passes, while exactly 0.8 or 1.4 does
// not.
bool TCutter::IsInPosition() const
{
    return closest.distance > MinCutDistance && closest.distance < MaxCutDistance && alignmentangle < MaxCutAngle;
}

// The input record is refreshed first because _StepCut drives from its keys. The cut and the
// landing come before the search, since both use the tree index that the search may replace.
void TCutter::Update(TGameLogicManager& logic)
{
    if (!IsInitialized())
        return;
    const bool controlled = logic.GetActiveMachine() == TGameLogicManager::MachineCutter;
    TGameVehicle* record = logic.GetMachineRecord(TGameLogicManager::MachineCutter);
    const uint16_t* keys = MachineInput::BeginFrame(logic, TGameLogicManager::MachineCutter, controls);

    _StepCut(logic, keys);
    // A landing that ended the cut skips the search for this frame, so the tutorial page it set is
    // not replaced at once.
    if (fallingtree && GameSession::Decides() && _StepLanding(logic))
        return;
    _SearchTarget(logic, controlled, record);
    if (closest.shown && IsInPosition())
        logic.SetTutorialPage(3);
}

void TCutter::_StepCut(TGameLogicManager& logic, const uint16_t* keys)
{
    // The driving keys reach the vehicle only while no cut plays, so the tractor gets no new input
    // during the animation. The keys may be null.
    if (!IsCutting())
    {
        if (TVehicle* vehicle = logic.GetMachineVehicle(TGameLogicManager::MachineCutter); vehicle && keys)
            vehicle->ApplyInput(keys);
        return;
    }
    const float t = pAniCutting->time;
    // Reached on each frame past 400 while the animation plays, so StartFall is called repeatedly
    // for one tree.
    if (t > FallFrame && GameSession::Decides())
        if (TTree* tree = logic.GetTree(closest.tree))
            tree->StartFall();
    if (TSoundPlayerManager* sound = g_SoundPlayerManager)
    {
        if (t > SawActiveFrom && t < SawActiveUntil)
            sound->SetCutterSawActive(1);
        else if (t > SawActiveUntil && t < SawStopFrame)
            sound->SetCutterSawActive(0);
        else if (t > SawStopFrame)
            sound->StopCutterSaw();
    }
    // Evaluated throughout the cut, so the chips are hidden again once frame 340 is reached.
    FigureNodes::ShowChanged(pParticles, t > CutterChipsFrom && t < ChipsUntil);
}

bool TCutter::_StepLanding(TGameLogicManager& logic)
{
    TTree* tree = logic.GetTree(closest.tree);
    if (!tree)
    {
        // The index names no tree: nothing can land, the cut is over.
        if (!IsCutting())
            _EndCut();
        return false;
    }
    TDynamicsBody* body = tree->pBody;
    // Element 13 of the world matrix is the height. A body at 12 over a tool at 5 is 7 above it
    // and sounds; the flag then keeps the sound from repeating each frame.
    if (body && body->pNode && !fallingtreesounded &&
        body->pNode->worldMatrix.m[13] - pCutterLocator->worldMatrix.m[13] < CutterLandingSoundHeight)
    {
        if (g_SoundPlayerManager)
            g_SoundPlayerManager->PlayTreeLanding(body->pNode);
        fallingtreesounded = 1;
    }
    // The tree lands only when the animation is over and its body is slower than the rest speed;
    // until then the cut stays open and is tried again next frame.
    if (IsCutting() || !body || TVector::Length(body->GetLinearVelocity()) >= CutterRestSpeed)
        return false;
    tree->Land();
    TGameParameters& parameters = logic.parameters;
    // The count goes up before it is compared with the goal: at 4 of 5 trees, this landing makes
    // it 5 and the page becomes 0.
    if (TGameType::Of(parameters.gametype).treeCount == TGameType::TTreeCount::Felled)
        ++parameters.treecount;
    logic.SetTutorialPage(parameters.treecount < parameters.targettrees ? 1 : 0);
    _EndCut();
    return true;
}

// Called only once the animation has stopped playing. Clearing both flags lets OnAction start
// another cut and lets the next tree sound its landing.
void TCutter::_EndCut()
{
    fallingtree = 0;
    fallingtreesounded = 0;
    pAniCutting->SetTime(0.0f);
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->StopCutterSaw();
}

void TCutter::_SearchTarget(TGameLogicManager& logic, bool controlled, TGameVehicle* record)
{
    const bool inGame = GameSession::InGame();
    // A remote player's cutter is searched as well, because its position decides whether his
    // action may start a cut. In the reset below closest.tree is left alone, as a running cut
    // still looks its tree up by it.
    if (!controlled && !(inGame && record && record->IsRemoteControlled()))
    {
        closest.shown = 0;
        closest.distance = TClosestObject::NoDistance;
        alignmentangle = CutterNoAngle;
        guide1 = 0.0f;
        guide2 = 0.0f;
        return;
    }
    const TMatrix& frame = pCutterLocator->worldMatrix;
    const TVector tool = Translation(frame);
    const TVector side = TVector::Normalized(TVector(frame.m[0], frame.m[1], frame.m[2], 0.0f));
    closest.distance = TClosestObject::NoDistance;
    closest.shown = 0;
    alignmentangle = CutterNoAngle;
    const int32_t fellerTarget = logic.GetFeller()->treeTarget;
    for (int i = 0; i < logic.GetTreeCount(); ++i)
    {
        TTree& tree = *logic.GetTree(i);
        if (tree.dead || !tree.cuttingenabled || !tree.pProp)
            continue;
        const TVector foot = Translation(tree.pProp->GetPlacement());
        const TVector aim(foot.x, foot.y + AimHeight, foot.z);
        const float distance = TVector::Distance(tool, aim);
        // Only a nearer tree gets past this, and it overwrites all the results, so what remains
        // after the loop describes the nearest one.
        if (distance >= closest.distance)
            continue;
        const TVector toward = TVector::Normalized(TVector(aim.x - tool.x, aim.y - tool.y, aim.z - tool.z, 0.0f));
        // Rounding can push the product slightly beyond 1, for which acos would give NaN.
        const float cosine = std::clamp(TVector::Dot(toward, side), -1.0f, 1.0f);
        // Zero when the tree lies square to the locator's side axis: a cosine of 0 gives 90 - 90 =
        // 0, and one of about -0.342 gives 20.
        alignmentangle = std::acos(cosine) * g_RadiansToDegrees - 90.0f;
        // The sign of the horizontal cross product tells which side of the tool the tree is on;
        // the wrong side gets the angle that can never be in position.
        if (toward.z * side.x - side.z * toward.x < 0.0f)
            alignmentangle = CutterNoAngle;
        // An angle of 0 sits in the middle at 1.5, with -40 and 40 at the ends 0 and 3.
        guide1 = std::clamp(alignmentangle * 1.5f / 40.0f + 1.5f, 0.0f, 3.0f);
        // The cutting distances 0.8 and 1.4 map to 1 and 2, so the tool's reach is the middle
        // third of the guide.
        guide2 = std::clamp((distance - 0.2f) / 0.6f, 0.0f, 3.0f);
        closest.tree = i;
        closest.distance = distance;
        closest.position = foot;
        // A tree the feller has already targeted is not offered. The else branch withdraws an
        // offer made for a farther tree earlier in the loop.
        if (distance < TargetReach && fellerTarget != i)
        {
            if (controlled)
            {
                closest.shown = 1;
                logic.SetTutorialPage(2);
                treeTarget = i;
            }
        }
        else
            closest.shown = 0;
    }
    // In multiplayer a hidden tree does not clear the target by itself, since shown stays 0 for a
    // remote driver; there the target goes once it is the nearest tree and out of reach.
    if ((!closest.shown && !inGame) || (treeTarget == closest.tree && closest.distance >= TargetReach))
        treeTarget = -1;
}

void TCutter::OnAction(TGameLogicManager& logic)
{
    // Decides keeps the start of a cut, and its refusal, with the side that rules the game.
    if (logic.parameters.state != TLevelState::Running || !pAniCutting || IsCutting() || !GameSession::Decides())
        return;
    const TVehicle* vehicle = logic.GetMachineVehicle(TGameLogicManager::MachineCutter);
    const bool handbrake = vehicle && (vehicle->attribute & TVehicle::HandbrakeLatched);
    const bool inPosition = IsInPosition();
    const bool inGame = GameSession::InGame();
    if (inPosition && handbrake && !fallingtree)
    {
        if (inGame)
            GameSession::TellServer(TGameLogicManager::MachineCutter, TSpecialCode::CutStarted, GameSession::NoValue);
        pAniCutting->Play(0);
        fallingtree = 1;
        treeTarget = -1;
        if (g_SoundPlayerManager)
            g_SoundPlayerManager->StartCutterSaw(pCutterLocator);
        return;
    }
    // The handbrake is named only when it is the one thing missing for a shown tree; any other
    // refusal gives the position warning.
    const bool handbrakeWarning = inPosition && !handbrake && !fallingtree && closest.shown;
    TGameVehicle* record = logic.GetMachineRecord(TGameLogicManager::MachineCutter);
    // The driver sits at another machine, so the warning is sent to him and not shown on this
    // screen.
    if (inGame && record && record->IsRemoteControlled())
    {
        GameSession::TellServer(TGameLogicManager::MachineCutter, TSpecialCode::CutterWarning, handbrakeWarning ? WarningHandbrake : WarningPosition);
        return;
    }
    GameMenu()->ShowWarning(handbrakeWarning ? "HUDWarningHandbrake" : "HUDWarningPosition");
}
