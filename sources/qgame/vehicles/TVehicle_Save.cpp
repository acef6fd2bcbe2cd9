// The vehicle's saved-game payload ("vehicle" chunk), little-endian:
// Name, VehicleType, VehicleEngineType; per body slot (pBody,
// pSecondaryBody, pAuxBody1-5) a present flag and, when present, the node's
// world matrix, linear and angular velocity, linear and angular momentum
// and the start matrix (192 bytes); the three light bytes; DrivingParam
// whole; Attribute; td.
#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "core/stream/TStream.h"
#include "core/system/TSystemLog.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/savegame/SavedBodyPose.h"
#include "qgame/savegame/TGameSaveContext.h"
#include "qgame/vehicles/TVehicle.h"

#include <cmath>
#include <string>

namespace {

constexpr const char* VehicleSavePrefix = "TVehicle::OnSaveGame(): error: ";
constexpr const char* VehicleLoadPrefix = "TVehicle::OnLoadGame(): error: ";
// Must match the number of entries Slots fills: the two main bodies and the auxiliary ones.
constexpr int BodySlots = 2 + TVehicle::AuxBodyCount;

// One body slot of the vehicle with the names its errors use.
struct TBodySlot
{
    // Both pointers lead into the live vehicle, so a slot is a view for the length of one save or
    // load and owns neither.
    TDynamicsBody* pBody;
    TMatrix* startPosition;
    std::string bodyName;
    std::string startName;
};

// Saving and loading both take their order from here, which makes this order part of the format.
// Index i fills slot 2 + i but is named from 1, so aAuxBody[0] is slot 2 and "pAuxBody1".
void Slots(TVehicle& vehicle, TBodySlot (&slots)[BodySlots])
{
    slots[0] = {vehicle.pBody, &vehicle.startBodyPosition, "pBody", "StartBodyPosition"};
    slots[1] = {vehicle.pSecondaryBody, &vehicle.startSecBodyPosition, "pSecondaryBody", "StartSecBodyPosition"};
    for (int i = 0; i < TVehicle::AuxBodyCount; ++i)
    {
        const std::string number = std::to_string(i + 1);
        slots[2 + i] = {vehicle.aAuxBody[i].pBody, &vehicle.aAuxBody[i].startPosition, "pAuxBody" + number,
                        "StartAuxBody" + number + "Position"};
    }
}

// A body's saved state: world, linear and angular velocity, linear and
// angular momentum, start matrix.
struct TBodyState
{
    // The defaults are finite, so parts never reached by a short read pass LoadBody's check.
    TMatrix world{1.0f};
    TVector vectors[4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    TMatrix start{1.0f};
};

const char* const VectorNames[4] = {"GetLinearVelocity()", "GetAngularVelocity()", "GetLinearMomentum()",
                                    "GetAngularMomentum()"};

bool Finite(const TMatrix& m)
{
    for (float value : m.m)
        if (!std::isfinite(value))
            return false;
    return true;
}

bool Finite(const TVector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// Logs and returns 1, the failure value of the save methods, so a caller can report and leave in
// one statement. LoadError does the same for loading.
int SaveError(const std::string& what)
{
    LOG_ERROR(VehicleSavePrefix, "%s", what.c_str());
    return 1;
}

int LoadError(const std::string& what)
{
    LOG_ERROR(VehicleLoadPrefix, "%s", what.c_str());
    return 1;
}

int SaveBody(TGameSaveContext& context, const TBodySlot& slot)
{
    // The flag is written even for an empty slot, since the reader needs it to know whether 192
    // bytes follow.
    if (context.WriteFlag(slot.pBody ? 1 : 0))
        return SaveError("save context write flag error (" + slot.bodyName + " ? 1 : 0)");
    if (!slot.pBody)
        return 0;
    TDynamicsBody* body = slot.pBody;
    // A body without a node stands where it started.
    const TMatrix world = body->pNode ? body->pNode->worldMatrix : *slot.startPosition;
    if (context.WriteMatrix(world))
        return SaveError("save context write error (" + slot.bodyName + "->GetNode()->GetWorld())");
    const TVector vectors[4] = {body->GetLinearVelocity(), body->GetAngularVelocity(), body->GetLinearMomentum(),
                                body->GetAngularMomentum()};
    for (int i = 0; i < 4; ++i)
        if (context.WriteVector(vectors[i]))
            return SaveError("save context write error (" + slot.bodyName + "->" + VectorNames[i] + ")");
    if (context.WriteMatrix(*slot.startPosition))
        return SaveError("save context write error (" + slot.startName + ")");
    return 0;
}

// Applies the first `read` parts of the state (world, four vectors, start)
// to the slot's body.
void ApplyBody(const TBodySlot& slot, const TBodyState& state, int read)
{
    TDynamicsBody* body = slot.pBody;
    if (!body)
        return;
    // The count works as a threshold: with read 3 the body is placed and given both velocities,
    // while its momenta and start matrix stay untouched. The momenta are set after the velocities,
    // in the order of the file.
    if (read > 0)
        PlaceSavedBody(body, state.world);
    if (read > 1)
        body->SetLinearVelocity(state.vectors[0]);
    if (read > 2)
        body->SetAngularVelocity(state.vectors[1]);
    if (read > 3)
        body->SetLinearMomentum(state.vectors[2]);
    if (read > 4)
        body->SetAngularMomentum(state.vectors[3]);
    if (read > 5)
        *slot.startPosition = state.start;
}

// Reads one slot in the order SaveBody wrote it. The data is read in full even if this vehicle has
// no body in the slot, because ApplyBody makes that test only afterwards; the stream therefore
// stays in step for the next slot.
int LoadBody(TGameSaveContext& context, const TBodySlot& slot)
{
    int32_t flag = 0;
    if (context.ReadFlag(flag))
        return LoadError("load context read flag error (flag)");
    // Any flag but 1 counts as an empty slot, and nothing more is read for it.
    if (flag != 1)
        return 0;
    TBodyState state;
    int read = 0;
    std::string failed;
    if (context.ReadMatrix(state.world))
        failed = "load context read error (m)";
    else
        read = 1;
    // A failure text ends the loop and also skips the start matrix. After vector i the count is 2
    // + i, so all four vectors give 5 and the start matrix makes it 6.
    for (int i = 0; i < 4 && failed.empty(); ++i)
    {
        if (context.ReadVector(state.vectors[i]))
            failed = "load context read error (v)";
        else
            read = 2 + i;
    }
    if (failed.empty())
    {
        if (context.ReadMatrix(state.start))
            failed = "load context read error (" + slot.startName + ")";
        else
            read = 6;
    }
    // A body state that is not finite would reach the physics whole.
    bool finite = Finite(state.world) && Finite(state.start);
    for (const TVector& v : state.vectors)
        finite = finite && Finite(v);
    if (!finite)
        return LoadError("invalid body state");
    // What was read before a failure is still applied, then the failure is reported.
    ApplyBody(slot, state, read);
    return failed.empty() ? 0 : LoadError(failed);
}

} // namespace

// Writes the fields in exactly the order OnLoadGame reads them; a change to one needs the same
// change in the other. The first failed write ends the save with 1.
int TVehicle::OnSaveGame(TGameSaveContext& context)
{
    if (context.WriteInt(static_cast<int32_t>(name.Value())))
        return SaveError("save context write error (Name)");
    if (context.WriteInt(vehicleType))
        return SaveError("save context write error (VehicleType)");
    if (context.WriteInt(vehicleEngineType))
        return SaveError("save context write error (VehicleEngineType)");
    TBodySlot slots[BodySlots];
    Slots(*this, slots);
    for (const TBodySlot& slot : slots)
        if (SaveBody(context, slot))
            return 1;
    if (context.WriteByte(frontlights))
        return SaveError("save context write error (frontlights)");
    if (context.WriteByte(stoplights))
        return SaveError("save context write error (stoplights)");
    if (context.WriteByte(reverselights))
        return SaveError("save context write error (reverselights)");
    if (context.WriteVehicleData(&drivingParam))
        return SaveError("save context write error (DrivingParam)");
    if (context.WriteInt(static_cast<int32_t>(attribute)))
        return SaveError("save context write error (Attribute)");
    if (context.WriteFloat(td))
        return SaveError("save context write error (td)");
    return 0;
}

// Fields are taken over as they are read, so a failure halfway returns 1 with the earlier ones
// already replaced.
int TVehicle::OnLoadGame(TGameSaveContext& context)
{
    int32_t value = 0;
    if (context.ReadInt(value))
        return LoadError("load context read error (Name)");
    name = TName(static_cast<uint32_t>(value));
    if (context.ReadInt(vehicleType))
        return LoadError("load context read error (VehicleType)");
    if (context.ReadInt(vehicleEngineType))
        return LoadError("load context read error (VehicleEngineType)");
    // The slots point to the bodies the vehicle has now; loading changes their state and creates
    // none.
    TBodySlot slots[BodySlots];
    Slots(*this, slots);
    for (const TBodySlot& slot : slots)
        if (LoadBody(context, slot))
            return 1;
    uint8_t light = 0;
    if (context.ReadByte(light))
        return LoadError("load context read error (frontlights)");
    // Any non-zero byte becomes 1. The lights go through their setters here, and the next Update
    // sets them again from the attribute bits.
    SetFrontLights(light ? 1 : 0);
    if (context.ReadByte(light))
        return LoadError("load context read error (stoplights)");
    SetStopLights(light ? 1 : 0);
    if (context.ReadByte(light))
        return LoadError("load context read error (reverselights)");
    SetReverseLights(light ? 1 : 0);
    // Read into a local block first, so that drivingParam changes only after a full read that
    // passes IsValid.
    TDrivingParam block;
    if (context.GetStream().Read(&block, TGameSaveContext::VehicleDataSize) != TGameSaveContext::VehicleDataSize)
        return LoadError("load context read error (DrivingParam)");
    if (!block.IsValid())
        return LoadError("invalid DrivingParam");
    drivingParam = block;
    if (context.ReadInt(value))
        return LoadError("load context read error (Attribute)");
    // Replaces all control bits at once, so the next step starts with the controls held at the
    // time of the save.
    attribute = static_cast<uint32_t>(value);
    // Held in a local until it proves finite; td keeps its old value otherwise.
    float delay = 0.0f;
    if (context.ReadFloat(delay))
        return LoadError("load context read error (td)");
    // The stabiliser divides by td and hands the result to the physics.
    if (!std::isfinite(delay))
        return LoadError("invalid td");
    td = delay;
    return 0;
}
