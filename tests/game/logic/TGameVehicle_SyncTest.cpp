// A machine's sync record over memory: what each kind of record writes and
// in which order, how the reader puts a peer's pose into kinematic bodies
// and takes the values, the error line of every short field, the labels
// that go into the game logic's table, and a peer's values that are not
// finite or name no tree.
#include "MachineSyncFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using GameLogicTesting::FloatBytes;
using GameLogicTesting::Int32Bytes;

// Where the fields of the full cutter record lie: dt, the flag, the body
// tree (two bodies, two wheels), the vehicle, the cutter, the feller, the
// lifter, pos and the index.
constexpr int DynamicsAt = 5;
// Each body is a 4x4 float matrix of 64 bytes and each wheel four floats, so the tree takes 128 +
// 32 = 160 bytes and the vehicle starts at 5 + 160 = 165.
constexpr int DynamicsSize = 2 * 64 + 2 * 16;
constexpr int VehicleAt = DynamicsAt + DynamicsSize;
// The vehicle has six values of 4 bytes, which puts the cutter's tree index at 189.
constexpr int CutterAt = VehicleAt + 24;
constexpr int FellerAt = CutterAt + 4;
// The feller has five floats and a tree index, 24 bytes in all, so the lifter's single float lies
// at 217.
constexpr int LifterAt = FellerAt + 24;
constexpr int PosAt = LifterAt + 4;
constexpr int IndexAt = PosAt + 16;
// The sums end at 241 bytes. The offsets are chained, so a field added anywhere above shifts the
// ones behind it, and RecordFields needs an entry for it as well.
constexpr int FullSize = IndexAt + 4;

// The fields after the body tree, with their offsets.
struct TField
{
    // Byte offset in a record that has the feller and the lifter and no separate trailer body.
    int at;
    const char* name;
};
// The names are compared with the log text character for character, so a field renamed in an error
// line must be renamed here too.
constexpr TField RecordFields[] = {
    {VehicleAt, "pGameVehicle->DrivingParam.steeringangle"},
    {VehicleAt + 4, "pGameVehicle->DrivingParam.gear"},
    {VehicleAt + 8, "pGameVehicle->Attribute"},
    {VehicleAt + 12, "pGameVehicle->ClearAttribute"},
    {VehicleAt + 16, "pGameVehicle->lefttrackspeed"},
    {VehicleAt + 20, "pGameVehicle->righttrackspeed"},
    {CutterAt, "pCutter->closestobjectid"},
    {FellerAt, "pFeller->turretrotationbuff"},
    {FellerAt + 4, "pFeller->extendbuff"},
    {FellerAt + 8, "pFeller->extendbuff2"},
    {FellerAt + 12, "pFeller->forkmove"},
    {FellerAt + 16, "pFeller->forkrotationbuff"},
    {FellerAt + 20, "pFeller->closestobjectid"},
    {LifterAt, "pLifter->rotation"},
    {PosAt, "pos"},
    {IndexAt, "vehicleindex"},
};

std::string PoseBytes(const TMatrix& matrix)
{
    // The 64 raw bytes of the matrix in memory order; the translation lies in elements 12 to 14.
    return std::string(reinterpret_cast<const char*>(matrix.m), sizeof(matrix.m));
}

void PutFloat(std::string& bytes, int at, float value)
{
    // Copied bytewise because the flag byte leaves the later fields unaligned (the steering angle
    // is at 165). The string must already reach at + 4; nothing here makes it longer.
    std::memcpy(bytes.data() + at, &value, 4);
}

class MachineSyncRecordTest : public MachineSyncTest
{
protected:
    // The cutter's and the other machines' values a full record carries.
    void SetValues()
    {
        // Neighbouring fields get different values and signs, so that two fields written in
        // swapped order change the bytes.
        vehicle.drivingParam.steer = 0.25f;
        vehicle.drivingParam.gear = 2;
        vehicle.attribute = 0x21;
        vehicle.releaseBits = 0x4;
        vehicle.leftTrackSpeed = 1.5f;
        vehicle.rightTrackSpeed = -1.5f;
        cutter.closest.tree = 1;
        feller.turretrotationbuff = 10.0f;
        feller.extendbuff = -20.0f;
        feller.extendbuff2 = 5.0f;
        feller.forkmove = 30.0f;
        feller.forkrotationbuff = 45.0f;
        feller.closest.tree = 2;
        lifter.rotation = -30.0f;
    }
    // A full cutter record from a peer: its chassis at (4, 2, -3), the arm
    // above it, blended over half a second; the feller's values only when
    // the level has the feller.
    std::string PeerRecord(bool withFeller = true) const
    {
        // The wheels follow the chassis pose directly and come before the arm's pose: a body's
        // wheels are written before the next body of the tree.
        std::string wheels;
        for (int i = 0; i < 2; ++i)
            wheels += FloatBytes(0.1f) + FloatBytes(20.0f) + FloatBytes(5.0f) + FloatBytes(3.0f);
        const std::string fellerBytes = FloatBytes(1.0f) + FloatBytes(2.0f) + FloatBytes(3.0f) + FloatBytes(4.0f) +
                                        FloatBytes(5.0f) + Int32Bytes(0);
        // Each vehicle, cutter, feller and lifter value differs from the one SetValues() stores,
        // so a field the reader passes over keeps a value the checks can tell apart. Without the
        // feller the record is 24 bytes shorter, 217 instead of 241.
        return FloatBytes(0.5f) + std::string(1, '\0') + PoseBytes(Translation(4, 2, -3)) + wheels +
               PoseBytes(Translation(4, 5, -3)) + FloatBytes(-0.5f) + Int32Bytes(3) + Int32Bytes(0x11) +
               Int32Bytes(0x2) + FloatBytes(2.0f) + FloatBytes(-2.0f) + Int32Bytes(2) +
               (withFeller ? fellerBytes : std::string()) + FloatBytes(-12.0f) + VectorBytes(0, 3.5f, 0, 0) +
               Int32Bytes(0);
    }
};

TEST_F(MachineSyncRecordTest, ARecordWithoutMachineAndAClientsOwnMachineWriteOnlyTheirLabelAndIndex)
{
    struct TCase
    {
        int record;
        int localPlayer;
        int controller;
        char inputonly;
        std::string pos;
    };
    // A level without feller and lifter: their values would ride along.
    const TCase cases[] = {
        {TGameLogicManager::MachinePlayer, 0, 0, 0, VectorBytes(0, 0, 0, 7)},
        {TGameLogicManager::MachinePlayer, 2, 3, 0, VectorBytes(0, 0, 0, 7)},
        {Cutter, 2, 2, 1, VectorBytes(0, 3.5f, 0, 0)},
    };
    SetValues();
    // These flags decide whether the feller's and the lifter's values go into a record, whichever
    // machine the record itself belongs to.
    feller.initialized = lifter.initialized = 0;
    for (const TCase& item : cases)
    {
        InGameAs(item.localPlayer);
        TGameVehicle& record = records[item.record];
        record.controlPlayerId = item.controller;
        // Set again in each case because the first two share one record, and a time kept from the
        // earlier write would give an interval other than 0.
        record.lastsynctime = -1.0f;
        // The first write after a load carries no interval.
        const std::string expected =
            FloatBytes(0.0f) + std::string(1, item.inputonly) + item.pos + Int32Bytes(item.record);
        // Preset to the failure value, so that the 0 checked below must come from the write
        // itself.
        int result = 1;
        EXPECT_EQ(Written(record, result), expected) << item.record << " as " << item.localPlayer;
        EXPECT_EQ(result, 0);
        // 4 bytes of dt, 1 of the flag, 16 of pos and 4 of the index.
        EXPECT_EQ(expected.size(), 25u);
    }
    // The client's own machine leaves out the level's feller and lifter too.
    feller.initialized = lifter.initialized = 1;
    // The last case still holds here: player 2 writes the cutter that player 2 controls. With the
    // feller's 24 and the lifter's 4 bytes the record would have 53.
    EXPECT_EQ(Written(records[Cutter]).size(), 25u);
}

TEST_F(MachineSyncRecordTest, ACutterRecordCarriesItsPoseVehicleAndTheLevelsFellerAndLifter)
{
    SetValues();
    // Spelled out field by field instead of being cut from the offsets above, so that it fixes the
    // order independently of them.
    const std::string expected =
        FloatBytes(0.0f) + std::string(1, '\0') + Dynamics() + FloatBytes(0.25f) + Int32Bytes(2) + Int32Bytes(0x21) +
        Int32Bytes(0x4) + FloatBytes(1.5f) + FloatBytes(-1.5f) + Int32Bytes(1) + FloatBytes(10.0f) +
        FloatBytes(-20.0f) + FloatBytes(5.0f) + FloatBytes(30.0f) + FloatBytes(45.0f) + Int32Bytes(2) +
        FloatBytes(-30.0f) + VectorBytes(0, 3.5f, 0, 0) + Int32Bytes(0);
    // The offsets rest on this hand-counted size. If the fixture's body tree changes, the test
    // ends here instead of reporting differences in the fields behind it.
    ASSERT_EQ(Dynamics().size(), static_cast<size_t>(DynamicsSize));
    int result = 1;
    const std::string written = Written(records[Cutter], result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(written.size(), static_cast<size_t>(FullSize));
    EXPECT_EQ(written, expected);
}

TEST_F(MachineSyncRecordTest, TheReaderBlendsKinematicBodiesOverTheIntervalAndTakesEveryValue)
{
    // Without the feller the vehicle's drive state stays as it came.
    feller.initialized = 0;
    // Copied before the read, because the blend has to start from the pose the body had at that
    // moment.
    const TMatrix before = bodyRoot->worldMatrix;
    // The record has no mark for the feller, so both sides must agree on whether the level has
    // one. If the peer sent its values here, the reader would take their first float, 1, as the
    // lifter's rotation instead of -12.
    ASSERT_EQ(Read(records[Cutter], PeerRecord(false)), 0);

    for (TNxDynamicsBody* body : {chassis, arm})
    {
        // 0 means kinematic: the body follows the blend and is not moved by the simulation.
        EXPECT_EQ(body->GetDynamic(), 0u);
        const TTransformLerp& lerp = body->interpolation;
        // The distance between the keys is checked and not their times, since those depend on the
        // clock at the moment of the read.
        EXPECT_FLOAT_EQ(lerp.keys[1].time - lerp.keys[0].time, 0.5f);
    }
    const TTransformLerp& lerp = chassis->interpolation;
    // Element 14 is z. At the first key the chassis still stands where it was, at the second it
    // has reached the peer's -3.
    EXPECT_NEAR(lerp.Get(lerp.keys[0].time).m[14], before.m[14], 1e-5f);
    EXPECT_NEAR(lerp.Get(lerp.keys[1].time).m[14], -3.0f, 1e-5f);

    EXPECT_FLOAT_EQ(vehicle.drivingParam.steer, -0.5f);
    EXPECT_EQ(vehicle.drivingParam.gear, 3);
    EXPECT_EQ(vehicle.attribute, 0x11u);
    EXPECT_EQ(vehicle.releaseBits, 0x2u);
    EXPECT_FLOAT_EQ(vehicle.leftTrackSpeed, 2.0f);
    EXPECT_FLOAT_EQ(vehicle.rightTrackSpeed, -2.0f);
    EXPECT_EQ(cutter.closest.tree, 2);
    EXPECT_FLOAT_EQ(lifter.rotation, -12.0f);

    // With the feller its values come too.
    feller.initialized = 1;
    // The same cutter record, now with all 241 bytes; the 24 feller bytes lie between the cutter's
    // index and the lifter's angle.
    ASSERT_EQ(Read(records[Cutter], PeerRecord()), 0);
    EXPECT_FLOAT_EQ(feller.turretrotationbuff, 1.0f);
    EXPECT_FLOAT_EQ(feller.extendbuff, 2.0f);
    EXPECT_FLOAT_EQ(feller.extendbuff2, 3.0f);
    EXPECT_FLOAT_EQ(feller.forkmove, 4.0f);
    EXPECT_FLOAT_EQ(feller.forkrotationbuff, 5.0f);
    EXPECT_EQ(feller.closest.tree, 0);
}

// The truck's trailer stands on a root node of its own, hitched to the
// tractor: its pose (and its wheels) travel in the tractor's record right
// after the tractor's body tree, and a client puts it where the record has
// it over the same interval, so that it stays on its hitch.
TEST_F(MachineSyncRecordTest, ASecondBodyApartFromTheBodyTreeTravelsInTheRecord)
{
    // A node without the tractor as its parent, so walking the tractor's body tree does not reach
    // it.
    TNode& trailerNode = MakeNode(0, 1, 16);
    auto* trailer = static_cast<TNxDynamicsBody*>(dynamics->CreateBody(&trailerNode));
    trailer->__CreateGeometry(&trailerNode, TDynamicsGeometry::KindBox)->SetSize(TVector(1, 0.25f, 2, 1));
    TNode& hub = MakeNode(0.9f, 0, 15.5f);
    hub.SetParent(&trailerNode);
    // The wheel shape adds 16 bytes to the trailer's part of the record, which shows that wheels
    // of the second body travel too.
    trailer->__CreateGeometry(&hub, TDynamicsGeometry::KindWheel)->SetSize(TVector(0.4f, 0.3f, 0, 1));
    dynamics->OnClusterLoad();
    vehicle.pSecondaryBody = trailer;
    SetValues();

    // 64 KiB is far more than the 80 bytes needed, so the stream's bound plays no part here.
    GameLogicTesting::TBoundedStream stream(1 << 16);
    TGameSaveContext context(stream, 1, TGameSaveContext::SavedGamePatchLevel);
    // The expected bytes come from saving the trailer's node by itself; the record must contain
    // exactly the same run.
    ASSERT_EQ(_SaveBodyDynamics(&trailerNode, context), 0);
    const std::string trailerPose = stream.bytes;
    ASSERT_EQ(trailerPose.size(), 64u + 16u);
    int result = 1;
    const std::string written = Written(records[Cutter], result);
    EXPECT_EQ(result, 0);
    // 241 + 80 = 321 bytes: the trailer adds its own part and changes the length of nothing else.
    ASSERT_EQ(written.size(), FullSize + trailerPose.size());
    EXPECT_EQ(written.substr(DynamicsAt, DynamicsSize), Dynamics());
    EXPECT_EQ(written.substr(DynamicsAt + DynamicsSize, trailerPose.size()), trailerPose);

    std::string peer = PeerRecord();
    const std::string peerTrailer =
        PoseBytes(Translation(4, 2, 3)) + FloatBytes(0.1f) + FloatBytes(20.0f) + FloatBytes(5.0f) + FloatBytes(3.0f);
    // Inserted at 165, which moves the vehicle's fields to 245. A reader that did not take the
    // trailer would read the steering angle from its matrix.
    peer.insert(DynamicsAt + DynamicsSize, peerTrailer);
    ASSERT_EQ(Read(records[Cutter], peer), 0);
    EXPECT_EQ(trailer->GetDynamic(), 0u);
    const TTransformLerp& lerp = trailer->interpolation;
    EXPECT_FLOAT_EQ(lerp.keys[1].time - lerp.keys[0].time, 0.5f);
    // The trailer goes to z = 3 while the chassis goes to -3, both over half a second, so their
    // distance holds at the end of the blend.
    EXPECT_NEAR(lerp.Get(lerp.keys[1].time).m[14], 3.0f, 1e-5f);
    // The fields after it were read in their places.
    EXPECT_FLOAT_EQ(vehicle.drivingParam.steer, -0.5f);
    EXPECT_FLOAT_EQ(lifter.rotation, -12.0f);

    // A second body inside the tree travels with the tree alone.
    vehicle.pSecondaryBody = arm;
    // The arm's pose is already among the 160 bytes of the tree. Written a second time, it would
    // make the record 64 bytes longer, 305 instead of 241.
    EXPECT_EQ(Written(records[Cutter]).size(), static_cast<size_t>(FullSize));
    vehicle.pSecondaryBody = nullptr;
}

TEST_F(MachineSyncRecordTest, AShortStreamNamesTheFieldItStoppedIn)
{
    SetValues();
    // Used for both directions: its length confirms the offsets, and its beginnings are the cut
    // records the reader gets.
    const std::string full = Written(records[Cutter]);
    ASSERT_EQ(full.size(), static_cast<size_t>(FullSize));
    const std::string save = "TGameVehicle::OnSaveSync(): error: save context write ";
    const std::string load = "TGameVehicle::OnLoadSync(): error: load context read ";
    struct TCase
    {
        int length;
        std::string saveLine;
        std::string loadLine;
    };
    // 2 ends inside dt, 4 directly before the flag byte, and 15 inside the chassis's matrix.
    std::vector<TCase> cases = {
        {2, save + "error (pTimer->GetTime() - lastsynctime)", load + "error (dt)"},
        {4, save + "flag error (inputonly)", load + "flag error (inputonly)"},
        {DynamicsAt + 10, save + "error (_SaveDynamics())", load + "error (_LoadDynamics())"},
    };
    // Two bytes into the field, so everything before it fits and this one does not. For the gear
    // at 169 the stream ends after 171 bytes.
    for (const TField& field : RecordFields)
        cases.push_back({field.at + 2, save + "error (" + field.name + ")", load + "error (" + field.name + ")"});

    for (const TCase& item : cases)
    {
        // The log keeps the lines of earlier cases, so the count before is taken and exactly one
        // more is expected.
        const size_t savedBefore = LogLinesAt(90, item.saveLine).size();
        int result = 0;
        // The last argument bounds the stream to item.length bytes; result starts at 0, so the 1
        // has to come from the write.
        Written(records[Cutter], result, item.length);
        EXPECT_EQ(result, 1) << item.saveLine;
        EXPECT_EQ(LogLinesAt(90, item.saveLine).size(), savedBefore + 1) << item.saveLine;

        const size_t loadedBefore = LogLinesAt(90, item.loadLine).size();
        // The reader gets the same number of bytes and must stop in the same field, though its
        // lines for dt and the body tree are worded differently.
        EXPECT_EQ(Read(records[Cutter], full.substr(0, static_cast<size_t>(item.length))), 1) << item.loadLine;
        EXPECT_EQ(LogLinesAt(90, item.loadLine).size(), loadedBefore + 1) << item.loadLine;
    }
}

TEST_F(MachineSyncRecordTest, APeersValueThatIsNotFiniteEndsTheRecordBeforeItIsApplied)
{
    struct TCase
    {
        int at;
        const char* field;
        // Null where no member of a machine takes the value; dt and pos are covered by the label
        // check alone.
        float* value;
    };
    const TCase cases[] = {
        {0, "dt", nullptr},
        {VehicleAt, "pGameVehicle->DrivingParam.steeringangle", &vehicle.drivingParam.steer},
        {VehicleAt + 16, "pGameVehicle->lefttrackspeed", &vehicle.leftTrackSpeed},
        {VehicleAt + 20, "pGameVehicle->righttrackspeed", &vehicle.rightTrackSpeed},
        {FellerAt, "pFeller->turretrotationbuff", &feller.turretrotationbuff},
        {FellerAt + 4, "pFeller->extendbuff", &feller.extendbuff},
        {FellerAt + 8, "pFeller->extendbuff2", &feller.extendbuff2},
        {FellerAt + 12, "pFeller->forkmove", &feller.forkmove},
        {FellerAt + 16, "pFeller->forkrotationbuff", &feller.forkrotationbuff},
        {LifterAt, "pLifter->rotation", &lifter.rotation},
        {PosAt + 4, "pos", nullptr},
    };
    InGameAs(2);
    // Player 2 is a client and the cutter belongs to player 3, so a record read to its end would
    // write entry 3 of the label table.
    records[Cutter].controlPlayerId = 3;
    for (const TCase& item : cases)
    {
        // Set anew for each case, because fields that lie before the bad one may already have been
        // taken from the previous record.
        SetValues();
        logic->aPlayerLabel[3] = TVector(9, 9, 9, 9);
        const float kept = item.value ? *item.value : 0.0f;
        std::string bytes = PeerRecord();
        // dt gets an infinity and the other fields a NaN, so both kinds of non-finite value are
        // covered.
        PutFloat(bytes, item.at, item.at == 0 ? std::numeric_limits<float>::infinity()
                                              : std::numeric_limits<float>::quiet_NaN());
        const std::string line = std::string("TGameVehicle::OnLoadSync(): error: non-finite value (") + item.field + ")";
        const size_t before = LogLinesAt(90, line).size();

        EXPECT_EQ(Read(records[Cutter], bytes), 1) << item.field;
        EXPECT_EQ(LogLinesAt(90, line).size(), before + 1) << item.field;
        if (item.value)
        {
            // Compared exactly on purpose: a NaN that got through would be unequal to any number,
            // itself included, and fail here.
            EXPECT_EQ(*item.value, kept) << item.field;
        }
        // pos and the index end the record, so the label must be untouched wherever the bad value
        // stands.
        EXPECT_EQ(logic->aPlayerLabel[3].x, 9.0f) << item.field;
    }

    // A pose that is not finite moves no body.
    chassis->SetDynamic(1);
    std::string bytes = PeerRecord();
    // Byte 57, element 13 of the chassis's matrix: its y position.
    PutFloat(bytes, DynamicsAt + 13 * 4, std::numeric_limits<float>::quiet_NaN());
    // A bad pose is reported as a failed read of the body tree and not with the non-finite line of
    // the single values.
    const std::string line = "TGameVehicle::OnLoadSync(): error: load context read error (_LoadDynamics())";
    const size_t before = LogLinesAt(90, line).size();
    EXPECT_EQ(Read(records[Cutter], bytes), 1);
    EXPECT_EQ(LogLinesAt(90, line).size(), before + 1);
    EXPECT_NE(chassis->GetDynamic(), 0u);
    EXPECT_FALSE(std::isnan(bodyRoot->worldMatrix.m[13]));
}

TEST_F(MachineSyncRecordTest, AReceivedTreeIndexOutsideTheLevelsTreesMeansNone)
{
    // 2 is taken and 3 is not, so 2 is the last tree of this level; whatever lies outside becomes
    // -1.
    const int32_t indices[][2] = {{3, -1}, {-7, -1}, {2, 2}, {-1, -1}};
    for (const auto& [sent, taken] : indices)
    {
        std::string bytes = PeerRecord();
        std::memcpy(bytes.data() + CutterAt, &sent, 4);
        // The feller's index follows its five floats, at 193 + 20 = 213.
        std::memcpy(bytes.data() + FellerAt + 20, &sent, 4);
        // Unlike a non-finite value, a wrong index does not end the record: the read succeeds and
        // the rest is applied.
        ASSERT_EQ(Read(records[Cutter], bytes), 0) << sent;
        EXPECT_EQ(cutter.closest.tree, taken) << sent;
        EXPECT_EQ(feller.closest.tree, taken) << sent;
    }
}

TEST_F(MachineSyncRecordTest, TheLabelOffsetFollowsTheLastMachineObject)
{
    // Only whether the record has a crane counts for the offset.
    alignas(8) static char craneStandIn[8];
    // This pointer may be compared with null but must not be followed, as no TCrane was ever
    // constructed in those eight bytes.
    TCrane* crane = reinterpret_cast<TCrane*>(craneStandIn);
    TPuller puller;
    TTruckAutopilot truck;
    struct TCase
    {
        const char* machine;
        TCrane* crane;
        TCutter* cutter;
        TFeller* feller;
        TLifter* lifter;
        TPuller* puller;
        TTruckAutopilot* truck;
        TVector offset;
    };
    // One case for each machine, one for none, and two with a pair of them: the cutter wins over
    // the crane and the truck over the cutter, so offsets are replaced and not added up.
    const TCase cases[] = {
        {"crane", crane, nullptr, nullptr, nullptr, nullptr, nullptr, TVector(0.3f, 5, 0, 0)},
        {"cutter", nullptr, &cutter, nullptr, nullptr, nullptr, nullptr, TVector(0, 3.5f, 0, 0)},
        {"feller", nullptr, nullptr, &feller, nullptr, nullptr, nullptr, TVector(0, 4, 0, 0)},
        {"lifter", nullptr, nullptr, nullptr, &lifter, nullptr, nullptr, TVector(0, 4, -0.4f, 0)},
        {"puller", nullptr, nullptr, nullptr, nullptr, &puller, nullptr, TVector(0, 4, -0.4f, 0)},
        {"truck", nullptr, nullptr, nullptr, nullptr, nullptr, &truck, TVector(0, 4, 1, 0)},
        {"none", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, TVector(0, 0, 0, 0)},
        {"crane and cutter", crane, &cutter, nullptr, nullptr, nullptr, nullptr, TVector(0, 3.5f, 0, 0)},
        {"cutter and truck", nullptr, &cutter, nullptr, nullptr, nullptr, &truck, TVector(0, 4, 1, 0)},
    };
    for (const TCase& item : cases)
    {
        // A new record per case, so no machine pointer is left over from the one before.
        TGameVehicle record;
        record.pCrane = item.crane;
        record.pCutter = item.cutter;
        record.pFeller = item.feller;
        record.pLifter = item.lifter;
        record.pPuller = item.puller;
        record.pTruck = item.truck;
        const TVector offset = record.LabelOffset();
        EXPECT_FLOAT_EQ(offset.x, item.offset.x) << item.machine;
        EXPECT_FLOAT_EQ(offset.y, item.offset.y) << item.machine;
        EXPECT_FLOAT_EQ(offset.z, item.offset.z) << item.machine;
    }
}

TEST_F(MachineSyncRecordTest, TheLabelEntryIsWrittenAloneOrOnTheHostAndReadOnAClient)
{
    struct TCase
    {
        const char* what;
        int localPlayer; // -1: alone
        bool writing;
        int controller;
        bool labelled;
    };
    // 15 still gets its label and 16 does not: an id past the table must be left out both when
    // writing and when reading.
    const TCase cases[] = {
        {"alone, writing", -1, true, 4, true},
        {"host, writing", 0, true, 15, true},
        {"host, writing for id 16", 0, true, 16, false},
        {"client, writing", 2, true, 4, false},
        {"client, reading", 2, false, 4, true},
        {"client, reading for id 16", 2, false, 16, false},
        {"host, reading", 0, false, 4, false},
    };
    // The flag is 1, so pos follows at once and the record is complete with 25 bytes, without pose
    // or machine values.
    const std::string peer = FloatBytes(0.25f) + std::string(1, '\1') + VectorBytes(0, 3.5f, 0, 0) + Int32Bytes(0);
    for (const TCase& item : cases)
    {
        PlayAs(item.localPlayer);
        // No label in this test has a 9, so an entry that still shows it was not written.
        for (TVector& label : logic->aPlayerLabel)
            label = TVector(9, 9, 9, 9);
        TGameVehicle& record = records[Cutter];
        record.controlPlayerId = item.controller;
        if (item.writing)
            Written(record);
        else
            ASSERT_EQ(Read(record, peer), 0) << item.what;
        // All entries are checked and not just the controller's, so that a label put under a wrong
        // id is found.
        for (int id = 0; id < TGameLogicManager::MaxPlayers; ++id)
        {
            const TVector& label = logic->aPlayerLabel[id];
            const bool expected = item.labelled && id == item.controller;
            // 3.5 is the height of the cutter's offset. Writing takes it from the machine and
            // reading from the peer's pos, so both give the same number.
            EXPECT_EQ(label.y, expected ? 3.5f : 9.0f) << item.what << " id " << id;
            EXPECT_EQ(label.w, expected ? 0.0f : 9.0f) << item.what << " id " << id;
        }
    }
}

} // namespace
