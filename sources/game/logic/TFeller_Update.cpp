// The feller's frame and its "action": the input record, the hydraulics,
// the cut on the close animation's frames, and the state machine that
// searches a tree, grabs it, holds it and puts it down.
#include "game/logic/TFeller.h"

#include "core/math/MathFunctions.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/render/props/TProp.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/BodyDynamics.h"
#include "game/logic/FigureNodes.h"
#include "game/logic/GameSession.h"
#include "game/logic/MachineInput.h"
#include "game/logic/NodeMath.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameMenuMethods.h"
#include "game/logic/TGameType.h"
#include "game/logic/TGameVehicle.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"
#include "qgame/vehicles/TVehicle.h"

#include <algorithm>
#include <cmath>

namespace {

using NodeMath::Translation;

constexpr int Machine = TGameLogicManager::MachineFeller;
// The cut's timeline on the close animation, in frames.
constexpr float SawFrom = 12.0f;
// The chips start seven frames before the saw sound, at 5 against 12, and both stop at 37. The
// comparisons are strict, so frame 5 itself shows no chips yet.
constexpr float FellerChipsFrom = 5.0f;
constexpr float CutUntil = 37.0f;
// The standing body this far above the head sounds its landing.
constexpr float FellerLandingSoundHeight = 8.0f;
// The cut tree is taken once its standing body is slower than this.
constexpr float FellerRestSpeed = 0.05f;
// The markers' distances beyond the held tree's ends.
constexpr float MarkerBeyondEnd = 6.0f;
// Kept positive here and negated by _Take, which moves this marker backwards along the axis of its
// end locator.
constexpr float MarkerBeforeStart = 5.0f;
// A measured tilt is an angle of 0 to 180 degrees less 90, so it lies between -90 and 90. The
// value 180 can therefore only mean that no tree was measured.
constexpr float NoTilt = 180.0f;

// Returns a row of the rotation part at unit length, which takes out any scale. Row 1 starts at
// m[4] and is the node's Y axis.
TVector Axis(const TMatrix& m, int row)
{
    return TVector::Normalized(TVector(m.m[row * 4], m.m[row * 4 + 1], m.m[row * 4 + 2], 0.0f));
}

// Rounding can push the dot product of two unit vectors slightly past 1, for which acos gives NaN;
// the clamp prevents that.
float Degrees(float cosine)
{
    return std::acos(std::clamp(cosine, -1.0f, 1.0f)) * g_RadiansToDegrees;
}

// Accepts the open middle third of the 0 to 3 guide scale. The bounds themselves fail, and 1.5 is
// the centre.
bool Between1And2(float value)
{
    return value > 1.0f && value < 2.0f;
}

} // namespace

// Four of the five guides must be centred; aGuide[1], the sideways offset, is not tested. Guides
// cleared to 0 by _Search fail as well, so an idle feller is never in position.
bool TFeller::IsInPosition() const
{
    return closest.distance < 1.0f && Between1And2(aGuide[0]) && Between1And2(aGuide[2]) &&
           Between1And2(aGuide[3]) && Between1And2(aGuide[4]);
}

// Runs the feller's frame in a fixed order: input, sound, cut, then one step of the state machine.
// Grabbing, holding and releasing advance only where GameSession::Decides() holds, while the
// search runs without that test.
void TFeller::Update(TGameLogicManager& logic)
{
    if (!IsInitialized())
        return;
    const uint16_t* keys = MachineInput::BeginFrame(logic, Machine, controls);
    if (TVehicle* vehicle = logic.GetMachineVehicle(Machine); vehicle && keys)
        vehicle->ApplyInput(keys);
    if (TSoundPlayerManager* sound = g_SoundPlayerManager)
    {
        const bool moving = turretdirection || extenddirection || extend2direction || forkrotationdirection || forkmoving;
        if (moving)
            sound->StartFellerHydraulics(bigheadlocator);
        else
            sound->StopFellerHydraulics();
    }
    // Must come before the switch: when the close animation ends, this clears cutting, and _Grab
    // in the same call can go on to check the fallen tree.
    _StepCut(logic);

    const bool controlled = logic.GetActiveMachine() == Machine;
    TGameVehicle* record = logic.GetMachineRecord(Machine);
    const bool decides = GameSession::Decides();
    switch (fellerState)
    {
    case StateSearching:
        // A remotely controlled feller in a session still searches and fills the guides, but
        // controlled stays false for it, so _Search marks no target and turns no tutorial page.
        _Search(logic, controlled, controlled || (GameSession::InGame() && record && record->IsRemoteControlled()));
        break;
    case StateGrabbing:
        if (decides)
            _Grab(logic);
        break;
    case StateHolding:
        // The body is set onto the locator each frame, so it follows the head whatever the physics
        // did to it in between.
        if (decides && pImposterBody && pImposterBody->pNode && pFellerTreeLocator)
            pImposterBody->pNode->SetWorldTransform(pFellerTreeLocator->worldMatrix, TName());
        break;
    case StatePuttingDown:
    case StateDropping:
        if (decides)
            _Release(logic, fellerState == StatePuttingDown);
        break;
    default:
        break;
    }
}

// While the close animation plays, its time drives the sound and the chips. The first call after
// it has ended finishes the cut, and clearing cutting makes that happen once per grab.
void TFeller::_StepCut(TGameLogicManager& logic)
{
    TSoundPlayerManager* sound = g_SoundPlayerManager;
    if (pAniClose && pAniClose->state == TAnimation::StatePlaying)
    {
        const float t = pAniClose->time;
        if (sound && t > SawFrom && t < CutUntil)
            sound->SetCutterSawActive(1);
        FigureNodes::ShowChanged(pParticles, t > FellerChipsFrom && t < CutUntil);
        return;
    }
    if (!cutting)
        return;
    if (sound)
    {
        sound->SetCutterSawActive(0);
        sound->StopCutterSaw();
    }
    FigureNodes::ShowChanged(pParticles, false);
    // closest.tree still names the tree chosen in OnAction, because _Search does not run in the
    // grabbing state.
    if (GameSession::Decides())
        if (TTree* tree = logic.GetTree(closest.tree))
            tree->StartFall();
    cutting = 0;
}

// Finds the nearest standing tree by horizontal distance and rates the head's pose against it in
// aGuide. OnAction and IsInPosition then work from closest and aGuide, so both are refreshed here
// in each searching frame.
void TFeller::_Search(TGameLogicManager& logic, bool controlled, bool searching)
{
    if (!searching)
    {
        closest.shown = 0;
        closest.distance = TClosestObject::NoDistance;
        std::fill(std::begin(aGuide), std::end(aGuide), 0.0f);
        return;
    }
    closest.shown = 0;
    closest.distance = TClosestObject::NoDistance;
    bigheadtilt = smallheadtilt = NoTilt;
    if (!pFellerLocator || !smallheadlocator || !bigheadlocator)
        return;
    const TVector T = Translation(pFellerLocator->worldMatrix);
    const TVector X = Axis(pFellerLocator->worldMatrix, 0);
    const TVector Z = Axis(pFellerLocator->worldMatrix, 2);
    const TVector S = Axis(smallheadlocator->worldMatrix, 2);
    const TVector B = Axis(bigheadlocator->worldMatrix, 0);
    // The cutter's target is never marked as the feller's own, which keeps the two machines off
    // the same tree.
    const int32_t cutterTarget = logic.GetCutter()->treeTarget;
    for (int i = 0; i < logic.GetTreeCount(); ++i)
    {
        TTree& tree = *logic.GetTree(i);
        if (tree.dead || !tree.cuttingenabled || !tree.pProp)
            continue;
        const TMatrix placement = tree.pProp->GetPlacement();
        const TVector F = Translation(placement);
        const float J = std::hypot(F.x - T.x, F.z - T.z);
        // Guides and tilts are overwritten for each nearer tree, so after the loop they describe
        // the nearest one. Of two trees at equal distance the first stays.
        if (J >= closest.distance)
            continue;
        const TVector U = Axis(placement, 1);
        // The flat unit direction from the locator to the tree. At distance 0 there is none, and X
        // stands in for it to avoid a division by zero.
        const TVector N = J > 0.0f ? TVector((F.x - T.x) / J, 0.0f, (F.z - T.z) / J, 0.0f) : X;
        // A head axis square to the trunk gives 0. A tilt of 5 degrees makes its guide 3 - (5 *
        // 0.2 + 1.5) = 0.5, out of position; the accepted band lies within 2.5 degrees either way.
        bigheadtilt = Degrees(TVector::Dot(U, B)) - 90.0f;
        smallheadtilt = Degrees(TVector::Dot(U, S)) - 90.0f;
        const float a = std::acos(std::clamp(TVector::Dot(X, N), -1.0f, 1.0f));
        float lateral = std::sin(a) * J;
        if (Degrees(TVector::Dot(N, Z)) > 90.0f)
            lateral = -lateral;
        // A plain cosine, not scaled by J. Its guide is centred while the value lies between -0.5
        // and 0.5, that is, while the tree direction is 60 to 120 degrees from the locator's X
        // axis.
        float forward = std::cos(a);
        if (TVector::Cross(N, X).y < 0.0f)
            forward = -forward;
        aGuide[0] = std::clamp(forward + 1.5f, 0.0f, 3.0f);
        aGuide[1] = 3.0f - std::clamp(lateral + 1.5f, 0.0f, 3.0f);
        aGuide[2] = 3.0f - std::clamp(bigheadtilt * 0.2f + 1.5f, 0.0f, 3.0f);
        aGuide[3] = 3.0f - std::clamp(smallheadtilt * 0.2f + 1.5f, 0.0f, 3.0f);
        // Rates the locator's height above the tree's origin. A height of 1.25 gives (1.25 - 0.75)
        // / 0.2 - 1 = 1.5, the centre; the accepted band runs from 1.15 to 1.35.
        aGuide[4] = 3.0f - std::clamp((T.y - F.y + 0.25f - 1.0f) / 0.2f - 1.0f, 0.0f, 3.0f);
        closest.tree = i;
        closest.distance = J;
        closest.position = TVector(F.x, T.y, F.z, 1.0f);
        if (J < TargetReach && cutterTarget != i && controlled)
        {
            closest.shown = 1;
            logic.SetTutorialPage(2);
            treeTarget = i;
        }
    }
    // Outside a session the target falls as soon as nothing is shown. Within one it is dropped
    // here only when it is the nearest tree and out of reach, so a target not set by this search
    // can last.
    if ((!closest.shown && !GameSession::InGame()) ||
        (treeTarget == closest.tree && closest.distance >= TargetReach))
        treeTarget = -1;
    // The saw starts once per tree: canplaysound stays 0, even if the head leaves the position and
    // returns, until _Take sets it again.
    if (closest.shown && IsInPosition() && canplaysound)
    {
        logic.SetTutorialPage(3);
        if (g_SoundPlayerManager)
            g_SoundPlayerManager->StartCutterSaw(pFellerLocator);
        canplaysound = 0;
    }
}

// Called on each deciding frame of the grabbing state. It waits for the cut to end, then for the
// standing body to come to rest, and hands the tree to _Take.
void TFeller::_Grab(TGameLogicManager& logic)
{
    TTree* tree = logic.GetTree(closest.tree);
    if (!tree)
    {
        // The index names no tree: there is nothing to grab.
        _EndGrab();
        return;
    }
    treeInHand = closest.tree;
    TDynamicsBody* body = tree->pBody;
    // Element 13 is the world height. The sound plays once per grab, when the body's node first
    // comes within 8 above the locator, and can do so while the jaws are still closing.
    if (body && body->pNode && !fallingtreesounded && pFellerLocator &&
        body->pNode->worldMatrix.m[13] - pFellerLocator->worldMatrix.m[13] < FellerLandingSoundHeight)
    {
        if (g_SoundPlayerManager)
            g_SoundPlayerManager->PlayTreeLanding(body->pNode);
        fallingtreesounded = 1;
    }
    // The tree is taken once the close animation has cut it.
    if (cutting || (pAniClose && pAniClose->state == TAnimation::StatePlaying))
        return;
    if (!body || !tree->cutted)
    {
        // The cut found no standing body to fell.
        _EndGrab();
        return;
    }
    if (TVector::Length(body->GetLinearVelocity()) < FellerRestSpeed)
    {
        // _Take falls back to searching when it gets no lying body, hence the state test before
        // the tutorial page is turned.
        _Take(*tree);
        // The tree stands cut in the head: the tutorial's next step is to
        // lay it down.
        if (fellerState == StateHolding)
            logic.SetTutorialPage(PutDownPage);
    }
}

void TFeller::_Take(TTree& tree)
{
    TDynamicsBody* body = tree.TakeByFeller();
    fallingtree = 0;
    fallingtreesounded = 0;
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->StopCutterSaw();
    canplaysound = 1;
    if (!body || !body->pNode)
    {
        // No lying body could be bound: the head stays empty.
        _EndGrab();
        return;
    }
    fellerState = StateHolding;
    pImposterBody = body;
    // The locator is moved to where the body lies now. Update copies it back onto the body each
    // frame, so without this step the tree would jump to the locator's old place.
    if (pFellerTreeLocator)
        pFellerTreeLocator->SetWorldTransform(body->pNode->worldMatrix, TName());
    SetBodyGroup(*body, HeldGroup, 0);
    // Moves a marker along the end locator's Y axis and keeps the marker's own rotation, as only
    // the position row changes. With an upright axis, an end at height 1 and distance 6 put it at
    // height 7.
    const auto place = [](TNode* marker, const TNode* end, float distance) {
        if (!marker || !end)
            return;
        const TVector along = Axis(end->worldMatrix, 1);
        const TVector at = Translation(end->worldMatrix);
        TMatrix m = marker->worldMatrix;
        m.SetRow(3, TVector(at.x + along.x * distance, at.y + along.y * distance, at.z + along.z * distance, 1.0f));
        marker->SetWorldTransform(m, TName());
        FigureNodes::ShowChanged(marker, true);
    };
    place(pTreeNode, tree.pTreeEndLocator2, MarkerBeyondEnd);
    place(pTreeNodeExtended, tree.pTreeEndLocator1, -MarkerBeforeStart);
}

// Leaves the grab without a tree. Clearing cutting also keeps _StepCut from starting a fall for
// it.
void TFeller::_EndGrab()
{
    fellerState = StateSearching;
    fallingtree = 0;
    fallingtreesounded = 0;
    treeInHand = -1;
    pImposterBody = nullptr;
    cutting = 0;
}

// Serves both ways of letting go and lasts one frame, since it ends in the searching state. The
// held body is optional; without one the fork still opens, but nothing is counted.
void TFeller::_Release(TGameLogicManager& logic, bool putDown)
{
    OpenFork();
    forkIsOpened = 1;
    if (pImposterBody)
    {
        FigureNodes::ShowChanged(pTreeNode, false);
        FigureNodes::ShowChanged(pTreeNodeExtended, false);
        // Putting down returns the markers to their initial local transforms, whereas dropping
        // only hides them.
        if (putDown)
        {
            if (pTreeNode)
                pTreeNode->SetLocalTransform(initTreeNodeMatrix, TName());
            if (pTreeNodeExtended)
                pTreeNodeExtended->SetLocalTransform(initTreeNodeExtendedMatrix, TName());
        }
        SetBodyGroup(*pImposterBody, FelledGroup, 1);
        TGameParameters& parameters = logic.parameters;
        // Counts the tree here only for game types that count at put-down. The page below uses the
        // new count: with a target of 5, the fifth tree turns page 0 and earlier ones page 1.
        if (TGameType::Of(parameters.gametype).treeCount == TGameType::TTreeCount::PutDown)
            ++parameters.treecount;
        logic.SetTutorialPage(parameters.treecount < parameters.targettrees ? 1 : 0);
        if (g_SoundPlayerManager)
            g_SoundPlayerManager->PlayTreeLanding(pImposterBody->pNode);
        pImposterBody = nullptr;
    }
    treeInHand = -1;
    if (!putDown && logic.GetActiveMachine() == Machine)
        if (TVehicle* vehicle = logic.GetMachineVehicle(Machine))
            vehicle->ResetToStartPosition();
    fellerState = StateSearching;
}

// Starts a grab or a put-down, or else warns. It is refused while either fork animation plays, so
// the jaws cannot be reversed halfway. A put-down only sets the state here; the next Update
// carries it out.
void TFeller::OnAction(TGameLogicManager& logic)
{
    if (!IsInitialized() || logic.parameters.state != TLevelState::Running || IsForkMoving() || !GameSession::Decides())
        return;
    const bool inGame = GameSession::InGame();
    if (treeInHand != -1)
    {
        if (!forkIsOpened)
        {
            fellerState = StatePuttingDown;
            if (inGame)
                GameSession::TellServer(Machine, TSpecialCode::ForkOpen, GameSession::NoValue);
        }
        return;
    }
    if (!forkIsOpened)
        return;
    const TVehicle* vehicle = logic.GetMachineVehicle(Machine);
    const bool handbrake = vehicle && (vehicle->attribute & TVehicle::HandbrakeLatched);
    const bool inPosition = IsInPosition();
    if (inPosition && handbrake && !fallingtree)
    {
        forkIsOpened = 0;
        fellerState = StateGrabbing;
        if (inGame)
            GameSession::TellServer(Machine, TSpecialCode::ForkClose, GameSession::NoValue);
        // Blocks a second grab until _Take or _EndGrab clears it. closest.tree is left alone, as
        // the cut and _Grab still need it.
        fallingtree = 1;
        treeTarget = -1;
        closest.shown = 0;
        // The fork closes once per grab: the cut is pending until it has.
        CloseFork();
        cutting = 1;
        return;
    }
    // In position with no tree falling, the grab above can only have failed on the handbrake, so
    // that is the warning; otherwise the position is at fault.
    const bool handbrakeWarning = inPosition && !fallingtree && closest.shown;
    TGameVehicle* record = logic.GetMachineRecord(Machine);
    if (inGame && record && record->IsRemoteControlled())
    {
        // The player of a remote machine sits elsewhere, so the warning goes through the server
        // and not onto this screen.
        GameSession::TellServer(Machine, TSpecialCode::FellerWarning, handbrakeWarning ? WarningHandbrake : WarningPosition);
        return;
    }
    GameMenu()->ShowWarning(handbrakeWarning ? "HUDWarningHandbrake" : "HUDWarningPosition");
}
