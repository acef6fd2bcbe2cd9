// A machine's sync payload and what a change of its driver does. The side
// that simulates the machine writes its pose and drive state; the other
// processes put the pose into their kinematic bodies over the interval and
// take the drive state and the machine's values as they are. Every value a
// peer sent is checked before it is applied: a float that is not finite
// ends the record, a tree index outside the level's trees means none.
#include "game/logic/TGameVehicle.h"

#include "core/system/TSystemLog.h"
#include "core/system/TTimer.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/BodyDynamics.h"
#include "game/logic/FigureNodes.h"
#include "game/logic/GameSession.h"
#include "game/logic/SaveFields.h"
#include "game/logic/SyncContext.h"
#include "game/logic/TChipTruck.h"
#include "game/logic/TCrane.h"
#include "game/logic/TGameLogicManager.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"
#include "qgame/vehicles/TVehicle.h"

#include <cmath>

namespace {

constexpr const char* VehicleSyncSavePrefix = "TGameVehicle::OnSaveSync(): error: ";
constexpr const char* VehicleSyncLoadPrefix = "TGameVehicle::OnLoadSync(): error: ";

using G = TGameLogicManager;

// Each transfer names its field; the first short or non-finite one logs
// and every later one does nothing.
class TRecordReader
{
public:
    explicit TRecordReader(TGameSaveContext& context) : context(context) {}

    bool Int(int32_t& value, const char* field)
    {
        int32_t read = 0;
        if (!_Read(context.ReadInt(read) != 0, "", field))
            return false;
        value = read;
        return true;
    }
    bool Uint(uint32_t& value, const char* field)
    {
        int32_t read = 0;
        if (!Int(read, field))
            return false;
        value = static_cast<uint32_t>(read);
        return true;
    }
    bool Float(float& value, const char* field)
    {
        float read = 0.0f;
        if (!_Read(context.ReadFloat(read) != 0, "", field) || !_Finite(std::isfinite(read), field))
            return false;
        value = read;
        return true;
    }
    bool Vector(TVector& value, const char* field)
    {
        TVector read{};
        if (!_Read(context.ReadVector(read) != 0, "", field))
            return false;
        if (!_Finite(std::isfinite(read.x) && std::isfinite(read.y) && std::isfinite(read.z) && std::isfinite(read.w),
                     field))
            return false;
        value = read;
        return true;
    }
    bool Flag(int32_t& value, const char* field)
    {
        int32_t read = 0;
        if (!_Read(context.ReadFlag(read) != 0, "flag ", field))
            return false;
        value = read ? 1 : 0;
        return true;
    }
    // The record ended here, reported by whoever ended it.
    void Stop() { failed = true; }
    bool Failed() const { return failed; }

private:
    bool _Read(bool shortRead, const char* kind, const char* field)
    {
        if (failed)
            return false;
        if (!shortRead)
            return true;
        failed = true;
        LOG_ERROR(VehicleSyncLoadPrefix, "load context read %serror (%s)", kind, field);
        return false;
    }
    bool _Finite(bool finite, const char* field)
    {
        if (finite)
            return true;
        failed = true;
        LOG_ERROR(VehicleSyncLoadPrefix, "non-finite value (%s)", field);
        return false;
    }

    TGameSaveContext& context;
    bool failed = false;
};

TNode* VehicleRoot(const TVehicle* vehicle)
{
    return vehicle ? SyncContext::BodyParent(vehicle->pBody) : nullptr;
}

// The node of the vehicle's second body when that body stands apart from
// the body tree of the root: the truck's trailer, a root node of its own
// hitched to the tractor. Its pose travels and is applied with the
// tractor's, and it simulates where the tractor does; left to itself on a
// client it stayed behind when the tractor moved. Null otherwise.
TNode* ApartNode(const TVehicle* vehicle, const TNode* root)
{
    TDynamicsBody* body = vehicle && root ? vehicle->pSecondaryBody : nullptr;
    TNode* node = body ? body->pNode : nullptr;
    if (!node || node == root || TNode::IsAncestor(node, root))
        return nullptr;
    return node;
}

// The feller's and the lifter's values travel in every full record of a
// level that has the machine.
TFeller* LevelFeller()
{
    TFeller* feller = g_GameLogicManager ? g_GameLogicManager->GetFeller() : nullptr;
    return feller && feller->initialized ? feller : nullptr;
}

TLifter* LevelLifter()
{
    TLifter* lifter = g_GameLogicManager ? g_GameLogicManager->GetLifter() : nullptr;
    return lifter && lifter->initialized ? lifter : nullptr;
}

// A tree index from a peer: one of the level's trees, or none (-1).
int32_t CheckedTree(int32_t index)
{
    const int count = g_GameLogicManager ? g_GameLogicManager->GetTreeCount() : 0;
    return index >= 0 && index < count ? index : -1;
}

bool IsPlayerId(int32_t id)
{
    return id >= 0 && id < G::MaxPlayers;
}

void SetLabel(int32_t id, const TVector& pos)
{
    if (g_GameLogicManager && IsPlayerId(id))
        g_GameLogicManager->aPlayerLabel[id] = pos;
}

} // namespace

TVector TGameVehicle::LabelOffset() const
{
    // The last machine object in this order wins.
    TVector offset(0.0f, 0.0f, 0.0f, 0.0f);
    if (pCrane)
        offset = TVector(0.3f, 5.0f, 0.0f, 0.0f);
    if (pCutter)
        offset = TVector(0.0f, 3.5f, 0.0f, 0.0f);
    if (pFeller)
        offset = TVector(0.0f, 4.0f, 0.0f, 0.0f);
    if (pLifter || pPuller)
        offset = TVector(0.0f, 4.0f, -0.4f, 0.0f);
    if (pTruck)
        offset = TVector(0.0f, 4.0f, 1.0f, 0.0f);
    return offset;
}

int TGameVehicle::MachineIndex() const
{
    if (g_GameLogicManager)
        for (int i = 0; i < g_GameLogicManager->GetMachineRecordCount(); ++i)
            if (g_GameLogicManager->GetMachineRecord(i) == this)
                return i;
    return syncIndex;
}

int TGameVehicle::OnSaveSync(TSyncStream* stream)
{
    if (!stream || !stream->stream)
        return 1;
    TGameSaveContext context = SyncContext::Over(*stream);
    SaveFields::TWriter out(context, VehicleSyncSavePrefix);
    out.Float(SyncContext::SinceLastWrite(lastsynctime), "pTimer->GetTime() - lastsynctime");
    // A client's own machine is simulated here only to be driven: the host
    // sends its state back.
    const bool inputonly = GameSession::IsClient() && controlPlayerId == GameSession::LocalPlayerId();
    out.Flag(inputonly, "inputonly");
    if (!inputonly)
    {
        TVehicle* vehicle = pGameVehicle;
        TNode* root = pChipTruck ? nullptr : VehicleRoot(vehicle);
        if (root && !out.Failed() && _SaveDynamics(root, context))
        {
            LOG_ERROR(VehicleSyncSavePrefix, "save context write error (_SaveDynamics())");
            return 1;
        }
        if (TNode* apart = ApartNode(vehicle, root); apart && !out.Failed() && _SaveBodyDynamics(apart, context))
        {
            LOG_ERROR(VehicleSyncSavePrefix, "save context write error (_SaveDynamics(pSecondaryBody))");
            return 1;
        }
        if (vehicle)
        {
            out.Float(vehicle->drivingParam.steer, "pGameVehicle->DrivingParam.steeringangle");
            out.Int(vehicle->drivingParam.gear, "pGameVehicle->DrivingParam.gear");
            out.Int(static_cast<int32_t>(vehicle->attribute), "pGameVehicle->Attribute");
            out.Int(static_cast<int32_t>(vehicle->releaseBits), "pGameVehicle->ClearAttribute");
            out.Float(vehicle->leftTrackSpeed, "pGameVehicle->lefttrackspeed");
            out.Float(vehicle->rightTrackSpeed, "pGameVehicle->righttrackspeed");
        }
        if (pCrane && !out.Failed() && _SaveCrane(context))
            return 1;
        if (pCutter)
            out.Int(pCutter->closest.tree, "pCutter->closestobjectid");
        if (const TFeller* feller = LevelFeller())
        {
            out.Float(feller->turretrotationbuff, "pFeller->turretrotationbuff");
            out.Float(feller->extendbuff, "pFeller->extendbuff");
            out.Float(feller->extendbuff2, "pFeller->extendbuff2");
            out.Float(feller->forkmove, "pFeller->forkmove");
            out.Float(feller->forkrotationbuff, "pFeller->forkrotationbuff");
            out.Int(feller->closest.tree, "pFeller->closestobjectid");
        }
        if (const TLifter* lifter = LevelLifter())
            out.Float(lifter->rotation, "pLifter->rotation");
        if (pPuller)
            out.Float(pPuller->driveposition, "pPuller->driveposition");
        if (pChipTruck && !out.Failed() && pChipTruck->OnSaveSync(context))
            return 1;
    }
    TVector pos = LabelOffset();
    pos.w = static_cast<float>(syncIndex);
    out.Vector(pos, "pos");
    out.Int(syncIndex, "vehicleindex");
    if (out.Failed())
        return 1;
    if (GameSession::Decides())
        SetLabel(controlPlayerId, pos);
    return 0;
}

void TGameVehicle::OnLoadSync(TSyncStream* stream)
{
    LoadSync(stream);
}

int TGameVehicle::LoadSync(TSyncStream* stream)
{
    if (!stream || !stream->stream)
        return 1;
    TGameSaveContext context = SyncContext::Over(*stream);
    TRecordReader in(context);
    float dt = 0.0f;
    int32_t inputonly = 0;
    if (!in.Float(dt, "dt") || !in.Flag(inputonly, "inputonly"))
        return 1;
    if (!inputonly)
    {
        TVehicle* vehicle = pGameVehicle;
        TNode* root = pChipTruck ? nullptr : VehicleRoot(vehicle);
        // A pose short or not finite is refused before any of its body moves.
        if (root && _LoadDynamics(root, context, dt))
        {
            LOG_ERROR(VehicleSyncLoadPrefix, "load context read error (_LoadDynamics())");
            return 1;
        }
        // The trailer in the same record, over the same interval: it stays
        // on its hitch.
        if (TNode* apart = ApartNode(vehicle, root); apart && _LoadBodyDynamics(apart, context, dt))
        {
            LOG_ERROR(VehicleSyncLoadPrefix, "load context read error (_LoadDynamics(pSecondaryBody))");
            return 1;
        }
        if (vehicle)
        {
            TDrivingParam& drive = vehicle->drivingParam;
            if (!in.Float(drive.steer, "pGameVehicle->DrivingParam.steeringangle") ||
                !in.Int(drive.gear, "pGameVehicle->DrivingParam.gear") ||
                !in.Uint(vehicle->attribute, "pGameVehicle->Attribute") ||
                !in.Uint(vehicle->releaseBits, "pGameVehicle->ClearAttribute") ||
                !in.Float(vehicle->leftTrackSpeed, "pGameVehicle->lefttrackspeed") ||
                !in.Float(vehicle->rightTrackSpeed, "pGameVehicle->righttrackspeed"))
                return 1;
        }
        if (pCrane && _LoadCrane(context, dt))
            return 1;
        if (pCutter)
        {
            int32_t closest = -1;
            if (!in.Int(closest, "pCutter->closestobjectid"))
                return 1;
            pCutter->closest.tree = CheckedTree(closest);
        }
        if (TFeller* feller = LevelFeller())
        {
            int32_t closest = -1;
            if (!in.Float(feller->turretrotationbuff, "pFeller->turretrotationbuff") ||
                !in.Float(feller->extendbuff, "pFeller->extendbuff") ||
                !in.Float(feller->extendbuff2, "pFeller->extendbuff2") ||
                !in.Float(feller->forkmove, "pFeller->forkmove") ||
                !in.Float(feller->forkrotationbuff, "pFeller->forkrotationbuff") ||
                !in.Int(closest, "pFeller->closestobjectid"))
                return 1;
            feller->closest.tree = CheckedTree(closest);
            if (vehicle)
                vehicle->UpdateDrive(g_Timer ? g_Timer->GetFrameTime() : 0.0f);
        }
        if (TLifter* lifter = LevelLifter())
            if (!in.Float(lifter->rotation, "pLifter->rotation"))
                return 1;
        if (pPuller && !in.Float(pPuller->driveposition, "pPuller->driveposition"))
            return 1;
        if (pChipTruck && pChipTruck->OnLoadSync(context, dt))
            return 1;
    }
    TVector pos{};
    int32_t vehicleindex = 0;
    if (!in.Vector(pos, "pos") || !in.Int(vehicleindex, "vehicleindex"))
        return 1;
    if (GameSession::IsClient())
        SetLabel(controlPlayerId, pos);
    return 0;
}

int TGameVehicle::_SaveCrane(TGameSaveContext& context)
{
    if (TCrane::WriteControls(context, pCrane->Controls))
    {
        LOG_ERROR(VehicleSyncSavePrefix, "save context write error (pCrane->Controls)");
        return 1;
    }
    if (TNode* root = pCrane->GetBodyTreeRoot(); root && _SaveDynamics(root, context))
    {
        LOG_ERROR(VehicleSyncSavePrefix, "save context write error (_SaveDynamics())");
        return 1;
    }
    return 0;
}

int TGameVehicle::_LoadCrane(TGameSaveContext& context, float dt)
{
    TCraneControls received{};
    if (TCrane::ReadControls(context, received))
    {
        LOG_ERROR(VehicleSyncLoadPrefix, "load context read error (updcontrols)");
        return 1;
    }
    if (!TCrane::IsFinite(received))
    {
        LOG_ERROR(VehicleSyncLoadPrefix, "non-finite value (updcontrols)");
        return 1;
    }
    pCrane->SetRemoteControls(received, dt);
    if (TNode* root = pCrane->GetBodyTreeRoot(); root && _LoadDynamics(root, context, dt))
    {
        LOG_ERROR(VehicleSyncLoadPrefix, "load context read error (_LoadDynamics())");
        return 1;
    }
    return 0;
}

void TGameVehicle::_SetControlPlayerId(int32_t id)
{
    controlPlayerId = id;
    const int machine = MachineIndex();
    const bool crane = machine == G::MachineSawmillCrane || machine == G::MachineTruckCrane;
    if (machine == G::MachinePlayer && !GameSession::InGame())
        return;
    // A crane's bodies are its own, not a vehicle's.
    TVehicle* vehicle = crane ? nullptr : pGameVehicle;
    TNode* root = crane ? (pCrane ? pCrane->GetBodyTreeRoot() : nullptr) : VehicleRoot(vehicle);
    // The trailer's body alone: the truck crane on it has bodies of its own.
    TDynamicsBody* apart = NodeBody(ApartNode(vehicle, root));
    if (!GameSession::InGame())
    {
        if (vehicle)
            vehicle->enabled = 1;
        if (root)
            _SetBodiesDynamic(root, 1);
        if (apart)
            apart->SetDynamic(1);
        return;
    }

    // The driver's figure shows while somebody drives the machine.
    const bool shown = id != -1;
    if (crane)
        FigureNodes::Show(pPlayer, shown);
    else if (machine != G::MachinePlayer)
    {
        if (machine != G::MachineTruck && machine != G::MachineChipTruck)
            FigureNodes::Show(pSpotLight, shown);
        FigureNodes::RunExhaust(pExhaustParticle, shown);
        FigureNodes::RunExhaust(pExhaustParticle2, shown);
        FigureNodes::Show(pPlayer, shown);
    }

    // The host simulates every machine; clients follow its sync.
    const int simulated = GameSession::LocalPlayerId() == 0 ? 1 : 0;
    if (vehicle)
        vehicle->enabled = simulated;
    if (root)
        _SetBodiesDynamic(root, simulated);
    if (apart)
        apart->SetDynamic(simulated);

    if (!g_SoundPlayerManager)
        return;
    TNode* emitter = pGameVehicle && pGameVehicle->pBody ? pGameVehicle->pBody->pNode : nullptr;
    if (!pGameVehicle && g_GameLogicManager)
        if (const TOrbitCamera* camera = g_GameLogicManager->GetCurrentOrbitCamera())
            emitter = camera->pNode;
    g_SoundPlayerManager->SetPlayerVehicle(machine, emitter);
}
