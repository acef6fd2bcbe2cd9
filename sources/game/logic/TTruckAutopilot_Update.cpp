// The truck's delivery cycle: started at its loading place, handed to its
// driver with the arrow over the delivery point, unloaded and counted on
// arrival, and put back at its start for the next load.
#include "game/logic/TTruckAutopilot.h"

#include "core/math/TCurve.h"
#include "core/system/TSystemLog.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/input/TInputState.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/FigureNodes.h"
#include "game/logic/MachineInput.h"
#include "game/logic/NodeMath.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameType.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"
#include "qgame/vehicles/TVehicle.h"

namespace {

using NodeMath::Position;
using NodeMath::BodyNode;

// A path without a curve is reported once a start.
bool s_ReportedNoCurve = false;

} // namespace

bool TTruckAutopilot::DeliveryPoint(TVector& point) const
{
    const TCurve* curve = PathCurve(curve2);
    if (!curve)
    {
        // A record without the node at all never passes the level's check.
        if (curve2 && !s_ReportedNoCurve)
        {
            s_ReportedNoCurve = true;
            LOG_ERROR("TTruckAutopilot::Update(): error: ", "'%s' has no curve", curve2->name.asChar());
        }
        return false;
    }
    point = curve->Sample(1.0f);
    return true;
}

void TTruckAutopilot::Start()
{
    if (!IsInitialized())
        return;
    s_ReportedNoCurve = false;
    working = 1;
    if (pVehicle)
    {
        pVehicle->attribute |= TVehicle::FrontLights;
        pVehicle->manualControl = 0;
    }
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->PlayCutterEngineOn(BodyNode(pBody));
    stopping = 0;
}

void TTruckAutopilot::Input(TGameLogicManager& logic)
{
    if (IsInitialized())
        MachineInput::DriveVehicle(logic, TGameLogicManager::MachineTruck, controls);
}

void TTruckAutopilot::Update(TGameLogicManager& logic, float dt)
{
    (void)dt;
    if (!IsInitialized())
        return;
    if (!working && activecurve == curve2)
    {
        TVector end;
        const TNode* truck = BodyNode(pBody);
        const bool arrived =
            truck && DeliveryPoint(end) && TVector::Distance(Position(*truck), end) < ArrivalReach;
        if (arrived)
            _Switch(logic);
        FigureNodes::ShowChanged(pArrow, logic.GetActiveMachine() == TGameLogicManager::MachineTruck);
        // Started again at its start: it waits for its driver from the
        // next update on.
        if (arrived)
            return;
    }
    if (working && activecurve == curve1)
    {
        FigureNodes::ShowChanged(pArrow, false);
        if (curveposition == 0.0f && pVehicle)
            pVehicle->StoreStartPosition();
        working = 0;
        stopping = 0;
        if (pVehicle)
            pVehicle->attribute &= ~TVehicle::FrontLights;
        if (g_SoundPlayerManager)
            g_SoundPlayerManager->PlayCutterEngineOff(BodyNode(pBody));
        _Switch(logic);
    }
}

void TTruckAutopilot::_Switch(TGameLogicManager& logic)
{
    if (activecurve == curve1)
    {
        activecurve = curve2;
        _PlaceArrow();
        // The truck waits for its driver parked: while the autopilot held
        // it, every step cleared its control bits, the handbrake's latch
        // among them, and its idle brake alone lets it roll down a slope.
        if (pVehicle)
        {
            pVehicle->manualControl = 1;
            pVehicle->attribute |= TVehicle::Handbrake | TVehicle::HandbrakeLatched;
        }
        // The driver starts from released keys.
        if (TGameVehicle* record = logic.GetMachineRecord(TGameLogicManager::MachineTruck))
            for (int action = 0; action < RecordActionCount; ++action)
                TInputState::SetState(record->keys.words, action, 0);
    }
    else
    {
        Unload(logic);
        logic.SetTutorialPage(logic.parameters.logcount < logic.parameters.targetlogs ? 1 : 0);
        activecurve = curve1;
        if (pVehicle)
            pVehicle->ResetToStartPosition();
        Start();
        logic.SwitchMachine(logic.GetCutter()->IsInitialized() ? TGameLogicManager::MachineCutter
                                                               : TGameLogicManager::MachineTruckCrane,
                            0);
    }
    curveposition = 0.0f;
}

void TTruckAutopilot::_PlaceArrow()
{
    TVector end;
    if (!pArrow || !DeliveryPoint(end))
        return;
    // The arrow keeps its turn.
    TMatrix world = pArrow->worldMatrix;
    world.m[12] = end.x;
    world.m[13] = end.y + ArrowHeight;
    world.m[14] = end.z;
    pArrow->SetWorldTransform(world, TName());
}

void TTruckAutopilot::Unload(TGameLogicManager& logic)
{
    const TNode* trailer = BodyNode(pTrailerBody);
    if (!IsInitialized() || !trailer)
        return;
    const TVector at = Position(*trailer);
    for (int i = 0; i < logic.GetTrunkCount(); ++i)
    {
        TTrunk& trunk = *logic.GetTrunk(i);
        const TNode* log = trunk.active ? BodyNode(trunk.pBody) : nullptr;
        if (!log || TVector::Distance(Position(*log), at) >= LoadReach)
            continue;
        trunk.Consume();
        ++logic.parameters.logcount;
    }
    // A game type that counts its trees as they are felled, put down or
    // delivered at the sawmill has counted these already.
    const bool countsTrees =
        TGameType::Of(logic.parameters.gametype).treeCount == TGameType::TTreeCount::None;
    for (int i = 0; i < logic.GetTreeCount(); ++i)
    {
        TTree& tree = *logic.GetTree(i);
        TNode* lying = tree.dead ? BodyNode(tree.pImposterBody) : nullptr;
        if (!lying || !lying->IsEnabled() || TVector::Distance(Position(*lying), at) >= LoadReach)
            continue;
        tree.Remove();
        if (countsTrees)
            ++logic.parameters.treecount;
    }
}
