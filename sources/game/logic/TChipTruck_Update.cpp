// The chip truck's frame: the chip machine fills the truck parked under it
// from the logs fed to it, and the factory empties the full truck parked
// in it. The host (or a program alone) decides when a sequence starts and
// counts; every process plays the sequences.
#include "game/logic/TChipTruck.h"

#include "core/math/MathFunctions.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/FigureNodes.h"
#include "game/logic/GameSession.h"
#include "game/logic/MachineInput.h"
#include "game/logic/NodeMath.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TTrunk.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"

#include <algorithm>
#include <cmath>

namespace {

using NodeMath::Position;
using NodeMath::BodyNode;


// The angle in degrees between the two nodes' z axes (the third rows of
// their world matrices).
float AxisAngle(const TNode& a, const TNode& b)
{
    const float* p = &a.worldMatrix.m[8];
    const float* q = &b.worldMatrix.m[8];
    const double dot = double(p[0]) * q[0] + double(p[1]) * q[1] + double(p[2]) * q[2];
    const double lengths = std::sqrt((double(p[0]) * p[0] + double(p[1]) * p[1] + double(p[2]) * p[2]) *
                                     (double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2]));
    // Written as a negated test so that a NaN also ends here. 180 lies above both parking angles,
    // so a node without a usable axis never counts as parked.
    if (!(lengths > 0.0))
        return 180.0f;
    // Rounding can push the quotient slightly past 1, where acos would give NaN.
    return static_cast<float>(std::acos(std::clamp(dot / lengths, -1.0, 1.0))) * g_RadiansToDegrees;
}

bool IsRunning(const TAnimation* animation)
{
    // A missing animation counts as finished, so a sequence waiting for it moves on instead of
    // standing still for good.
    return animation && animation->state == TAnimation::StatePlaying;
}

// Plays at the speed from the time: Play would start a stopped animation
// at 0.
void PlayFrom(TAnimation* animation, float speed, float time)
{
    if (!animation)
        return;
    animation->speed = speed;
    animation->Play(-1);
    animation->SetTime(time);
}

// Backwards from its end.
void PlayBackFromEnd(TAnimation* animation)
{
    if (animation)
        PlayFrom(animation, -1.0f, static_cast<float>(animation->GetLength()));
}

TSoundPlayerManager* Sounds()
{
    return g_SoundPlayerManager;
}

} // namespace

void TChipTruck::Input(TGameLogicManager& logic)
{
    if (IsInitialized())
        MachineInput::DriveVehicle(logic, TGameLogicManager::MachineChipTruck, controls);
}

bool TChipTruck::_IsParkedAt(const TNode* target, float angle, float& distance) const
{
    if (!pChipTruckLocator || !target)
        return false;
    // Written even when the truck turns out not to be parked, but left alone when a locator is
    // missing. A truck 0.4 away and turned by 30 degrees is parked for the factory's 45 but not
    // for the machine's 20.
    distance = TVector::Distance(Position(*pChipTruckLocator), Position(*target));
    return distance < ParkReach && AxisAngle(*pChipTruckLocator, *target) < angle;
}

void TChipTruck::Update(TGameLogicManager& logic, float dt)
{
    if (!IsInitialized())
        return;
    if (Sounds())
        Sounds()->SetChipMachineIdleEmitter(pChipMachineLocator);
    const bool decides = GameSession::Decides();
    float distance = 0.0f;
    // Tested before _StepFactory so that the sequence takes its first step in this same frame. For
    // whole numbers the fill test means 100 or more.
    if (decides && fill > FullLoad - 1 && FactoryState == fsIdle &&
        _IsParkedAt(pWoodChipFactoryLocator, FactoryAngle, distance))
        FactoryState = fsEnter;
    _StepFactory(logic, dt);

    // Both locators are checked here because _IsParkedAt would otherwise leave distance at an
    // earlier value, which would then be stored as the machine's.
    if (decides && pChipTruckLocator && pChipMachineLocator)
    {
        const bool parked = _IsParkedAt(pChipMachineLocator, MachineAngle, distance);
        machinedistance = distance;
        if (fill < FullLoad && MachineState == cmsIdle && parked)
            MachineState = cmsOpen;
    }
    // Runs in every process, with the distance measured above or received by OnLoadSync. The angle
    // plays no part, so turning on the spot does not end the filling.
    if (machinedistance > ParkReach && MachineState != cmsIdle)
    {
        // The truck drove away: the container closes from where it stood.
        _StopChipping();
        if (pChipTruckDoorAni)
            PlayFrom(pChipTruckDoorAni, -1.0f, pChipTruckDoorAni->time);
        MachineState = cmsIdle;
    }
    _StepMachine(dt);
    // Independent of the machine's state: logs fed while no truck is parked wait in
    // machinecontent. Coming after _StepMachine, they are worked from the next frame on.
    if (decides)
        _TakeLogs(logic);
}

void TChipTruck::_StepFactory(TGameLogicManager& logic, float dt)
{
    const bool inGame = GameSession::InGame();
    TNode* factory = pWoodChipFactoryLocator;
    switch (FactoryState)
    {
    case fsIdle:
        FigureNodes::RunExhaust(pChipFactorySmoke, false);
        break;
    case fsEnter:
    {
        PlayFrom(pChipFactoryDoorAni, 1.0f, 0.0f);
        // From here until fsLeave the bodies are no longer dynamic, and _Hold places them.
        _SetBodiesDynamic(0);
        logic.SwitchMachine(TGameLogicManager::ViewChipFactory, 0);
        if (Sounds())
            Sounds()->StartChipTruckHydraulics(factory);
        // Each pose is stored relative to the factory, world times inverse frame, and _Hold
        // multiplies the frame back on. Without a locator the frame is the identity and _Hold does
        // nothing.
        const TMatrix frame = factory ? factory->worldMatrix : TMatrix(1.0f);
        if (const TNode* body = BodyNode(pBody))
            p1 = TMatrix::Multiply(body->worldMatrix, TMatrix::Inverse(frame));
        if (const TNode* trailer = BodyNode(pTrailerBody))
            p2 = TMatrix::Multiply(trailer->worldMatrix, TMatrix::Inverse(frame));
        FactoryState = fsDoorOpening;
        break;
    }
    case fsDoorOpening:
        _Hold();
        if (!IsRunning(pChipFactoryDoorAni))
        {
            if (Sounds())
                Sounds()->StopChipTruckHydraulics();
            PlayFrom(pChipTruckDoorAni, 1.0f, 0.0f);
            FigureNodes::RunExhaust(pChipFactorySmoke, true);
            FactoryState = fsContainerOpening;
        }
        break;
    case fsContainerOpening:
        if (inGame)
            _Hold();
        if (!IsRunning(pChipTruckDoorAni))
        {
            openwaittimer = 0.0f;
            if (Sounds())
                Sounds()->SetUnloadingSawdustEmitter(factory);
            FactoryState = fsEmptying;
        }
        break;
    case fsEmptying:
        openwaittimer += dt;
        if (openwaittimer <= EmptyingTime)
        {
            // Derived from the elapsed time, not counted down, and cut to a whole number: 2.5
            // seconds give 75, 9.95 seconds give 0.
            fill = static_cast<int32_t>((1.0f - openwaittimer / EmptyingTime) * 100.0f);
            if (inGame)
                _Hold();
            break;
        }
        if (Sounds())
            Sounds()->SetUnloadingSawdustEmitter(nullptr);
        FigureNodes::RunExhaust(pChipFactorySmoke, false);
        // Counted only where decisions are made, although every process passes through this step.
        if (GameSession::Decides())
            ++logic.parameters.chipcount;
        if (pChipPileAni)
            pChipPileAni->SetTime(0.0f);
        // The formula above may not have reached 0: a long frame from 8 to 10.5 seconds would
        // leave the fill at 20.
        fill = 0;
        FactoryState = fsEmptied;
        break;
    case fsEmptied:
        if (inGame)
            _Hold();
        if (!IsRunning(pChipTruckDoorAni))
        {
            PlayBackFromEnd(pChipTruckDoorAni);
            FactoryState = fsContainerClosing;
        }
        break;
    case fsContainerClosing:
        if (inGame)
            _Hold();
        if (!IsRunning(pChipTruckDoorAni))
        {
            PlayBackFromEnd(pChipFactoryDoorAni);
            if (Sounds())
                Sounds()->StartChipTruckHydraulics(factory);
            FactoryState = fsDoorClosing;
        }
        break;
    case fsDoorClosing:
        _Hold();
        if (!IsRunning(pChipFactoryDoorAni))
            FactoryState = fsLeave;
        break;
    case fsLeave:
        // A client's bodies follow the host's.
        if (GameSession::Decides())
            _SetBodiesDynamic(1);
        if (Sounds())
            Sounds()->StopChipTruckHydraulics();
        // Idle first: asked for while it unloads, the chip truck gives its
        // factory's view.
        FactoryState = fsIdle;
        // Only a player still at the factory's view is taken back to the truck; one who has
        // switched elsewhere stays there.
        if (logic.GetActiveMachine() == TGameLogicManager::ViewChipFactory)
            logic.SwitchMachine(TGameLogicManager::MachineChipTruck, 1);
        break;
    default:
        break;
    }
}

void TChipTruck::_StepMachine(float dt)
{
    switch (MachineState)
    {
    case cmsIdle:
        FigureNodes::RunExhaust(pChipMachineEffect, false);
        break;
    case cmsOpen:
        // Starts from the present time because the door may still be closing after an earlier fill
        // or departure; it then turns back without a jump.
        if (pChipTruckDoorAni)
            PlayFrom(pChipTruckDoorAni, 1.0f, pChipTruckDoorAni->time);
        MachineState = cmsOpening;
        break;
    case cmsOpening:
        if (!IsRunning(pChipTruckDoorAni))
            MachineState = cmsChipping;
        break;
    case cmsChipping:
        // Tested before any work, and the fill grows by one at a time, so chipping stops at
        // exactly 100.
        if (fill >= FullLoad)
        {
            MachineState = cmsFull;
            break;
        }
        // Passed once per run of work: machinework keeps the effect, the sound and the timer from
        // being restarted each frame.
        if (!machinework && machinecontent > 0)
        {
            FigureNodes::RunExhaust(pChipMachineEffect, true);
            machinetimer = 0.0f;
            machinework = 1;
            if (Sounds())
                Sounds()->SetChipMachineActiveEmitter(pChipMachineLocator);
        }
        // The state stays cmsChipping, so the truck keeps its door open and the next log starts
        // the work again.
        if (machinecontent < 1)
            _StopChipping();
        if (!machinework)
            break;
        machinetimer += dt;
        if (pChipPileAni)
        {
            const float length = static_cast<float>(pChipPileAni->GetLength());
            // The running second is added to the fill so that the pile rises smoothly: fill 40 and
            // half a second show 40.5 percent of the animation. The upper bound is needed at the
            // end, where 99 and 1.02 seconds would pass its length.
            pChipPileAni->SetTime(std::min((static_cast<float>(fill) + machinetimer) / 100.0f * length, length));
        }
        // At most one unit moves per call, and time beyond the second is dropped. A log's 25 units
        // thus take slightly over 25 seconds, and four logs fill an empty truck.
        if (machinetimer > SecondsPerUnit && GameSession::Decides())
        {
            --machinecontent;
            ++fill;
            machinetimer = 0.0f;
        }
        break;
    case cmsFull:
        _StopChipping();
        if (pChipTruckDoorAni)
            PlayFrom(pChipTruckDoorAni, -1.0f, pChipTruckDoorAni->time);
        MachineState = cmsIdle;
        break;
    default:
        break;
    }
}

void TChipTruck::_StopChipping()
{
    // Also reached on every frame in which the open machine has nothing to chip, so the steps here
    // must bear repeating. The machine's content is kept, and what is left goes into the next
    // truck that parks.
    FigureNodes::RunExhaust(pChipMachineEffect, false);
    if (Sounds())
        Sounds()->SetChipMachineActiveEmitter(nullptr);
    machinework = 0;
}

void TChipTruck::_TakeLogs(TGameLogicManager& logic)
{
    if (!pChipMachineTrunkLocator)
        return;
    const TVector feed = Position(*pChipMachineTrunkLocator);
    for (int i = 0; i < logic.GetTrunkCount(); ++i)
    {
        TTrunk& trunk = *logic.GetTrunk(i);
        const TNode* log = trunk.active ? BodyNode(trunk.pBody) : nullptr;
        // The bound is exclusive: a log exactly 1.0 away is not taken. The loop goes on after a
        // hit, so two logs within reach add 50 in one frame.
        if (!log || TVector::Distance(Position(*log), feed) >= TrunkReach)
            continue;
        trunk.Consume();
        machinecontent += ContentPerLog;
    }
}

void TChipTruck::_Hold()
{
    if (!pWoodChipFactoryLocator)
        return;
    // The factory's matrix is read anew on each call, so the bodies would follow the factory if it
    // moved.
    const TMatrix& frame = pWoodChipFactoryLocator->worldMatrix;
    if (TNode* body = BodyNode(pBody))
        body->SetWorldTransform(TMatrix::Multiply(p1, frame), TName());
    if (TNode* trailer = BodyNode(pTrailerBody))
        trailer->SetWorldTransform(TMatrix::Multiply(p2, frame), TName());
}

void TChipTruck::_SetBodiesDynamic(int dynamic)
{
    // Each body is checked by itself, so a missing trailer does not keep the truck from being
    // switched.
    for (TDynamicsBody* body : {pBody, pTrailerBody})
        if (body)
            body->SetDynamic(dynamic);
}
