// The "vehicles" and "vehicle" payloads of saved games.
#include "VehicleManagerFixture.h"
#include "qgame/savegame/SaveContextFixture.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace {

// Payload offsets of the skidder, which has pBody and pAuxBody3.
constexpr size_t BodyFlagAt = 12;
// A present body takes 193 bytes: its flag, a 64-byte world matrix, four 16-byte vectors and a
// 64-byte start matrix. An absent one takes the flag alone, so the secondary body and the first
// two auxiliary ones add three bytes and put this flag at 12 + 193 + 3 = 208.
constexpr size_t AuxBody3FlagAt = 12 + 193 + 3;
constexpr size_t LightsAt = AuxBody3FlagAt + 193 + 2;
// The third auxiliary body's block and two more absent flags put the lights at 403; with one byte
// for each of the three lights, the driving block starts at 406.
constexpr size_t DriveAt = LightsAt + 3;
// 16570 is a vehicle without bodies: 12 bytes of name and types, 7 flags, 3 lights, 16540 of
// driving block and 8 for attribute and td. Each present body adds the 192 bytes behind its flag,
// which makes 16954 here.
constexpr size_t SkidderPayload = 16570 + 2 * 192;

// Sends vehicles through memory streams, either as the manager's whole chunk or as one bare
// payload, and checks the bytes, the error text for a failure at a given offset and what a refused
// load leaves untouched. The tests cut and patch at fixed offsets, so a change to the order or
// size of a saved field has to be carried into the constants above.
class VehicleSaveTest : public VehicleManagerTest
{
protected:
    // The base fixture has to build the vehicles first. The values are chosen to be recognisable,
    // so that a field the load misses shows in the comparisons.
    void SetUp() override
    {
        VehicleManagerTest::SetUp();
        TMatrix world(1.0f);
        world.m[12] = 4.0f;
        world.m[13] = 1.5f;
        world.m[14] = -2.0f;
        nodes[BodyNode].SetWorldTransform(world, TName());
        for (int i = 0; i < 4; ++i)
        {
            body.state[i] = TVector(1.0f + i, -2.0f * i, 0.25f, 0.5f);
            aux.state[i] = TVector(-1.0f, 3.0f + i, 7.0f, 1.0f);
        }
        Skidder().startBodyPosition.m[12] = 9.0f;
        Skidder().aAuxBody[2].startPosition.m[13] = -3.0f;
        Skidder().SetFrontLights(1);
        TDrivingParam& p = Skidder().drivingParam;
        p.gear = 2;
        p.driveTorque = 12.5f;
        p.currentBrakeTorque = 3.0f;
        p.steer = -7.25f;
        // Assigned after SetFrontLights, so the saved attribute is exactly these two flags
        // whatever the switch did to it.
        Skidder().attribute = TVehicle::FrontLights | TVehicle::Throttle;
        Skidder().td = 0.4f;
        Skidder().vehicleEngineType = 3;
    }

    // The vehicle's payload alone, without its chunk.
    std::vector<uint8_t> Payload(TVehicle& vehicle)
    {
        TMemoryStream stream;
        TGameSaveContext context(stream, 1, TGameSaveContext::SavedGamePatchLevel);
        EXPECT_EQ(vehicle.OnSaveGame(context), 0) << LogText();
        return Bytes(stream);
    }
    // Taking the bytes by value keeps the buffer alive until the load has returned, however the
    // stream uses it. A cut at 0 arrives as an empty vector.
    int LoadPayload(TVehicle& vehicle, std::vector<uint8_t> bytes)
    {
        TMemoryStream stream;
        stream.Open(bytes.data(), static_cast<int>(bytes.size()));
        TGameSaveContext context(stream, 0, TGameSaveContext::SavedGamePatchLevel);
        return vehicle.OnLoadGame(context);
    }
    // The last error line that holds the prefix.
    std::string LastError(const std::string& prefix) const
    {
        // Tests that loop over failures log one error after another, so the newest line is the one
        // that belongs to the case at hand. Without a match the caller's search finds nothing and
        // its check fails.
        const std::vector<std::string> lines = LogLinesAt(90, prefix);
        return lines.empty() ? std::string() : lines.back();
    }
    // Copies the value's own bytes to an offset of any alignment. T decides how many are written,
    // so callers pass an int32_t or a float for a 4-byte field, and the offset plus that size must
    // lie inside the vector.
    template <class T>
    static void Put(std::vector<uint8_t>& bytes, size_t at, T value)
    {
        std::memcpy(bytes.data() + at, &value, sizeof(value));
    }
};

TEST_F(VehicleSaveTest, AVehiclesChunkComesBackExactly)
{
    manager->SetActiveVehicle(1);
    const std::vector<uint8_t> bytes = SaveVehicles();
    // The chunk, the index, and each vehicle's chunk of 16,570 bytes and
    // 192 per present body.
    ASSERT_EQ(bytes.size(), 8u + 4u + (8u + SkidderPayload) + (8u + 16570u));
    // Bytes 0 to 7 are the manager's chunk header, 8 to 11 the active index and 12 to 19 the first
    // vehicle's chunk header, whose second half is this size. The stored size is four more than
    // the payload, which itself starts at 20.
    int32_t size = 0;
    std::memcpy(&size, bytes.data() + 16, 4);
    EXPECT_EQ(size, static_cast<int32_t>(SkidderPayload) + 4);
    const size_t skidder = 20;
    EXPECT_EQ(bytes[skidder + BodyFlagAt], 1);
    // A missing body is one 0 byte.
    for (size_t at : {BodyFlagAt + 193, BodyFlagAt + 194, BodyFlagAt + 195})
        EXPECT_EQ(bytes[skidder + at], 0) << at;
    EXPECT_EQ(bytes[skidder + AuxBody3FlagAt], 1);
    // The dozer's own 8-byte chunk header lies between the two payloads.
    const size_t dozer = skidder + SkidderPayload + 8;
    for (size_t at = BodyFlagAt; at < BodyFlagAt + 7; ++at)
        EXPECT_EQ(bytes[dozer + at], 0) << at;

    const TDrivingParam saved = Skidder().drivingParam;
    const TMatrix world = nodes[BodyNode].worldMatrix;
    // These copies keep the state vectors as they were saved, since the originals are overwritten
    // before the load.
    TVehicleTestBody expectedBody = body;
    TVehicleTestBody expectedAux = aux;
    // Everything changes before the load.
    manager->SetActiveVehicle(-1);
    Skidder().SetFrontLights(0);
    Skidder().drivingParam = TDrivingParam();
    Skidder().attribute = 0;
    Skidder().td = 0.0f;
    Skidder().vehicleEngineType = 10;
    Skidder().startBodyPosition = TMatrix(1.0f);
    nodes[BodyNode].SetWorldTransform(TMatrix(1.0f), TName());
    for (TVector& v : body.state)
        v = TVector(0, 0, 0, 1);
    for (TVector& v : aux.state)
        v = TVector(0, 0, 0, 1);
    // The lamp must be dark at this point, or the enabled checks after the load would prove
    // nothing.
    ASSERT_FALSE(nodes[Lamp0Node].flags & TNode::FlagEnabled);

    ASSERT_EQ(LoadVehicles(bytes), 0) << LogText();
    EXPECT_EQ(manager->GetActiveVehicle(), &Dozer());
    // Compared as raw bytes: the floats have to come back bit for bit, not merely close.
    EXPECT_EQ(std::memcmp(&Skidder().drivingParam, &saved, sizeof(saved)), 0);
    EXPECT_EQ(Skidder().drivingParam.gear, 2);
    EXPECT_EQ(Skidder().drivingParam.steer, -7.25f);
    EXPECT_EQ(Skidder().attribute, TVehicle::FrontLights | TVehicle::Throttle);
    EXPECT_EQ(Skidder().td, 0.4f);
    EXPECT_EQ(Skidder().vehicleEngineType, 3);
    EXPECT_EQ(Skidder().name, TName("skidder"));
    EXPECT_EQ(std::memcmp(nodes[BodyNode].worldMatrix.m, world.m, sizeof(world.m)), 0);
    EXPECT_EQ(Skidder().startBodyPosition.m[12], 9.0f);
    EXPECT_EQ(Skidder().aAuxBody[2].startPosition.m[13], -3.0f);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(std::memcmp(&body.state[i], &expectedBody.state[i], sizeof(TVector)), 0) << i;
        EXPECT_EQ(std::memcmp(&aux.state[i], &expectedAux.state[i], sizeof(TVector)), 0) << i;
    }
    // The front lights are on again, nodes and flare.
    EXPECT_EQ(Skidder().frontlights, 1);
    EXPECT_TRUE(nodes[Lamp0Node].flags & TNode::FlagEnabled);
    EXPECT_TRUE(nodes[Lamp1Node].flags & TNode::FlagEnabled);
    EXPECT_TRUE(nodes[FlareNode].flags & TNode::FlagEnabled);
}

TEST_F(VehicleSaveTest, AStreamCutShortNamesTheFieldItStoppedAt)
{
    const std::vector<uint8_t> payload = Payload(Skidder());
    ASSERT_EQ(payload.size(), SkidderPayload);
    struct TCut
    {
        size_t at;
        const char* text;
    };
    // Each offset is the length that remains, so the text names the first field that no longer
    // fits. With 16539 of its 16540 bytes the driving block still fails as a whole; one byte more
    // completes it and the error moves on to the attribute.
    const TCut cuts[] = {
        {0, "load context read error (Name)"},
        {4, "load context read error (VehicleType)"},
        {8, "load context read error (VehicleEngineType)"},
        {BodyFlagAt, "load context read flag error (flag)"},
        {BodyFlagAt + 1, "load context read error (m)"},
        {BodyFlagAt + 65, "load context read error (v)"},
        {BodyFlagAt + 113, "load context read error (v)"},
        {BodyFlagAt + 129, "load context read error (StartBodyPosition)"},
        {BodyFlagAt + 193, "load context read flag error (flag)"},
        {AuxBody3FlagAt + 129, "load context read error (StartAuxBody3Position)"},
        {LightsAt, "load context read error (frontlights)"},
        {LightsAt + 1, "load context read error (stoplights)"},
        {LightsAt + 2, "load context read error (reverselights)"},
        {DriveAt, "load context read error (DrivingParam)"},
        {DriveAt + 16539, "load context read error (DrivingParam)"},
        {DriveAt + 16540, "load context read error (Attribute)"},
        {DriveAt + 16544, "load context read error (td)"},
    };
    for (const TCut& cut : cuts)
    {
        // This vehicle is given no bodies, yet cuts inside the body blocks still expect the errors
        // of the body's fields: the loader has to read through data it has no body for.
        TVehicle vehicle;
        EXPECT_EQ(LoadPayload(vehicle, std::vector<uint8_t>(payload.begin(), payload.begin() + cut.at)), 1)
            << cut.at;
        EXPECT_NE(LastError("TVehicle::OnLoadGame(): error: ").find(std::string("TVehicle::OnLoadGame(): error: ") +
                                                                    cut.text),
                  std::string::npos)
            << cut.at << ": " << LastError("TVehicle::OnLoadGame(): error: ");
    }

    const TCut writes[] = {
        {0, "save context write error (Name)"},
        {4, "save context write error (VehicleType)"},
        {8, "save context write error (VehicleEngineType)"},
        {BodyFlagAt, "save context write flag error (pBody ? 1 : 0)"},
        {BodyFlagAt + 1, "save context write error (pBody->GetNode()->GetWorld())"},
        {BodyFlagAt + 65, "save context write error (pBody->GetLinearVelocity())"},
        {BodyFlagAt + 113, "save context write error (pBody->GetAngularMomentum())"},
        {BodyFlagAt + 129, "save context write error (StartBodyPosition)"},
        {BodyFlagAt + 193, "save context write flag error (pSecondaryBody ? 1 : 0)"},
        {AuxBody3FlagAt + 1, "save context write error (pAuxBody3->GetNode()->GetWorld())"},
        {AuxBody3FlagAt + 129, "save context write error (StartAuxBody3Position)"},
        {LightsAt + 2, "save context write error (reverselights)"},
        {DriveAt, "save context write error (DrivingParam)"},
        {DriveAt + 16540, "save context write error (Attribute)"},
        {DriveAt + 16544, "save context write error (td)"},
    };
    // The skidder itself is saved, because the fields inside a body block are written only for a
    // body that is present. The stream gets the offset as its room, so writing runs out where the
    // named field begins.
    for (const TCut& cut : writes)
    {
        TRoomStream stream(static_cast<int>(cut.at));
        TGameSaveContext context(stream, 1, TGameSaveContext::SavedGamePatchLevel);
        EXPECT_EQ(Skidder().OnSaveGame(context), 1) << cut.at;
        EXPECT_NE(LastError("TVehicle::OnSaveGame(): error: ").find(std::string("TVehicle::OnSaveGame(): error: ") +
                                                                    cut.text),
                  std::string::npos)
            << cut.at << ": " << LastError("TVehicle::OnSaveGame(): error: ");
    }
}

// A failure inside a vehicle is reported twice: the vehicle names its own field, and the manager
// adds a line that only says "vehicle". The cut at 20 + DriveAt falls inside the first vehicle's
// payload and checks that the failure is passed up.
TEST_F(VehicleSaveTest, TheManagersOwnFailuresNameTheirField)
{
    const std::vector<uint8_t> bytes = SaveVehicles();
    struct TCut
    {
        size_t at;
        const char* text;
    };
    // After the chunk's marker and size.
    for (const TCut& cut : {TCut{8, "load context read error (activevehicle)"},
                            TCut{12, "recursive load context read error (vehicle)"},
                            TCut{20 + DriveAt, "recursive load context read error (vehicle)"}})
    {
        std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + cut.at);
        EXPECT_EQ(LoadVehicles(shorter), 1) << cut.at;
        EXPECT_TRUE(LogHas(std::string("TVehicleManager::OnLoadGame(): error: ") + cut.text)) << cut.at;
    }
    for (const TCut& cut : {TCut{8, "save context write error (activevehicle)"},
                            TCut{12, "recursive save context write error (vehicle)"}})
    {
        // Room for 8 bytes takes the chunk header alone; 12 takes the active index too, so the
        // first vehicle's chunk is what fails.
        TRoomStream stream(static_cast<int>(cut.at));
        TGameSaveContext context(stream, 1, TGameSaveContext::SavedGamePatchLevel);
        EXPECT_EQ(context.RecurseSave(TGameChunk::Vehicles, *manager), 1) << cut.at;
        EXPECT_TRUE(LogHas(std::string("TVehicleManager::OnSaveGame(): error: ") + cut.text)) << cut.at;
    }
}

TEST_F(VehicleSaveTest, AnActiveIndexOutsideTheArrayIsRefused)
{
    manager->SetActiveVehicle(0);
    // With two vehicles, 2 is the first index past the end. -1 stands for no vehicle and is valid,
    // so -2 is the first one below the range.
    for (int32_t index : {2, -2, 1000})
    {
        std::vector<uint8_t> bytes = SaveVehicles();
        Put(bytes, 8, index);
        EXPECT_EQ(LoadVehicles(bytes), 1) << index;
        EXPECT_TRUE(LogHas("TVehicleManager::OnLoadGame(): error: invalid active vehicle " + std::to_string(index) +
                           " (2 vehicles)"))
            << LogText();
        // The vehicle made active before the load must stay so when the index is refused.
        EXPECT_EQ(manager->GetActiveIndex(), 0);
    }
}

TEST_F(VehicleSaveTest, AnActiveIndexKeptFromALargerLevelSavesAsNoVehicle)
{
    // The active index survives the change to a level of one vehicle.
    manager->SetActiveVehicle(1);
    // Only the first vehicle is left, so the active index 1 now points one past the end.
    manager->SetArray(TVehicle::TypeId, content.vehicles.data(), 1);
    ASSERT_EQ(manager->GetActiveIndex(), 1);
    std::vector<uint8_t> bytes = SaveVehicles();
    int32_t stored = 0;
    std::memcpy(&stored, bytes.data() + 8, 4);
    EXPECT_EQ(stored, -1);
    // A real vehicle is made active first, so that the -1 seen afterwards can only come from the
    // load.
    manager->SetActiveVehicle(0);
    EXPECT_EQ(LoadVehicles(bytes), 0) << LogText();
    EXPECT_EQ(manager->GetActiveIndex(), -1);
}

// Spoils one value at a time in an otherwise good payload and expects the load to fail with the
// vehicle's driving block unchanged. Counts and the gear have to lie in range and the floats have
// to be finite.
TEST_F(VehicleSaveTest, ADrivingBlockThatCannotDriveIsRefusedWhole)
{
    const std::vector<uint8_t> payload = Payload(Skidder());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct TPatch
    {
        size_t offset;
        int32_t integer;
        float real;
        bool isReal;
    };
    // The count sits in a curve nested in the driving block, so its offset is the curve's place in
    // the block plus the count's place in the curve.
    const size_t curveCount = offsetof(TDrivingParam, inclineCurve) + offsetof(TCurve, count);
    const TPatch patches[] = {
        {offsetof(TDrivingParam, gearCount), 5, 0, false},
        {offsetof(TDrivingParam, gearCount), -1, 0, false},
        {offsetof(TDrivingParam, gear), 5, 0, false},
        {offsetof(TDrivingParam, gear), -1, 0, false},
        {curveCount, 1, 0, false},
        {offsetof(TDrivingParam, maxForwardSpeed), 0, nan, true},
        {offsetof(TDrivingParam, aGear) + 16, 0, infinity, true},
        {offsetof(TDrivingParam, incline), 0, -infinity, true},
        {offsetof(TDrivingParam, speedLimitFactor), 0, nan, true},
    };
    TVehicle& dozer = Dozer();
    const TDrivingParam before = dozer.drivingParam;
    for (const TPatch& patch : patches)
    {
        // A new copy for each patch keeps the earlier bad values out, so the error can only come
        // from this one.
        std::vector<uint8_t> bytes = payload;
        if (patch.isReal)
            Put(bytes, DriveAt + patch.offset, patch.real);
        else
            Put(bytes, DriveAt + patch.offset, patch.integer);
        EXPECT_EQ(LoadPayload(dozer, bytes), 1) << patch.offset;
        EXPECT_NE(LastError("TVehicle::OnLoadGame(): error: ").find("invalid DrivingParam"), std::string::npos)
            << patch.offset;
        // The payload carries the skidder's values, so even a partly copied block would differ
        // from the dozer's own.
        EXPECT_EQ(std::memcmp(&dozer.drivingParam, &before, sizeof(before)), 0) << patch.offset;
    }
    // A td that is not finite never reaches the stabiliser.
    std::vector<uint8_t> bytes = payload;
    // td follows the driving block, which is valid here, so its own check is the one that has to
    // refuse the load. The payload's td was 0.4, and the dozer's 0.5 shows that nothing was
    // stored.
    Put(bytes, DriveAt + 16544, nan);
    dozer.td = 0.5f;
    EXPECT_EQ(LoadPayload(dozer, bytes), 1);
    EXPECT_NE(LastError("TVehicle::OnLoadGame(): error: ").find("invalid td"), std::string::npos);
    EXPECT_EQ(dozer.td, 0.5f);
}

TEST_F(VehicleSaveTest, ABodyStateThatIsNotFiniteLeavesTheBodyAlone)
{
    std::vector<uint8_t> payload = Payload(Skidder());
    const TMatrix world = nodes[BodyNode].worldMatrix;
    // These are float 5 of the world matrix, the third component of the linear velocity and the
    // last float of the start matrix. The last one ends the body's block, so a loader that moved
    // the body before reading and checking the whole block would fail here.
    for (size_t at : {BodyFlagAt + 1 + 4 * 5, BodyFlagAt + 65 + 8, BodyFlagAt + 129 + 60})
    {
        std::vector<uint8_t> bytes = payload;
        Put(bytes, at, std::numeric_limits<float>::quiet_NaN());
        for (TVector& v : body.state)
            v = TVector(5, 5, 5, 5);
        // The fives differ from the saved vectors, so a load that applied any of them would show
        // against this copy.
        const TVehicleTestBody changed = body;
        EXPECT_EQ(LoadPayload(Skidder(), bytes), 1) << at;
        EXPECT_NE(LastError("TVehicle::OnLoadGame(): error: ").find("invalid body state"), std::string::npos) << at;
        EXPECT_EQ(std::memcmp(nodes[BodyNode].worldMatrix.m, world.m, sizeof(world.m)), 0) << at;
        EXPECT_EQ(std::memcmp(body.state, changed.state, sizeof(body.state)), 0) << at;
    }
}

// A missing body is no error: its block is read to keep the stream in step and then dropped, while
// the name, the driving block and td are still taken over.
TEST_F(VehicleSaveTest, ABodyTheVehicleLacksIsReadAndSkipped)
{
    // The skidder's payload names two bodies the dozer does not have.
    const std::vector<uint8_t> payload = Payload(Skidder());
    ASSERT_EQ(LoadPayload(Dozer(), payload), 0) << LogText();
    EXPECT_EQ(Dozer().pBody, nullptr);
    EXPECT_EQ(Dozer().drivingParam.gear, 2);
    EXPECT_EQ(Dozer().td, 0.4f);
    // The payload holds 9 at this place. The start position belongs to the body's block and is
    // dropped along with it.
    EXPECT_EQ(Dozer().startBodyPosition.m[12], 0.0f);
    EXPECT_EQ(Dozer().name, TName("skidder"));
}

} // namespace
