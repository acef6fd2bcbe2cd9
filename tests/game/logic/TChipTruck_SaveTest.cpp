// The chip truck's saved payload (both sequences, their timers and the three
// animations resumed at their times), states and amounts out of range from
// a file, its sync payload inside machine record 8, and short transfers
// naming their fields.
#include "ChipTruckFixture.h"
#include "GameLogicFixture.h"

#include "game/logic/BodyDynamics.h"
#include "network/sync/TSyncStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using C = TChipTruck;
using GameLogicTesting::TBoundedStream;

// The payload of a level with a chip truck: six values, two matrices, two
// timers and three animations of a flag, a time and a speed.
constexpr size_t PayloadSize = 4 + 5 * 4 + 2 * 64 + 2 * 4 + 3 * 9;
// Byte offsets into the saved payload. The initialized flag fills bytes 0 to 3 and the values
// follow as four-byte integers, so a change in the order of the saved fields must be made here
// too.
constexpr size_t FactoryStateAt = 4;
constexpr size_t MachineStateAt = 8;
constexpr size_t FillAt = 12;
constexpr size_t ContentAt = 16;
// The sync payload: two flags, the fill, the content and the distance.
constexpr size_t SyncValues = 14;
// Sixteen floats; the sync payload ends with one such matrix when it carries the pose.
constexpr size_t MatrixSize = 64;

// Works on its own copy, so one saved payload can serve many cases. The four bytes from at must
// lie inside the string.
std::string PatchedPayload(std::string bytes, size_t at, int32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
}

class ChipTruckSaveTest : public ChipTruckTest
{
protected:
    std::string Save()
    {
        // Starts at 1, so the check below passes only if the save really reports 0.
        int result = 1;
        std::string bytes = GameLogicTesting::SavedPayload(chipTruck, result);
        EXPECT_EQ(result, 0);
        return bytes;
    }
    // Hands back the reader's answer unchecked, because some tests expect the load to fail.
    int Load(const std::string& bytes) { return GameLogicTesting::LoadPayload(chipTruck, bytes); }

    // The writer's answer goes to syncResult, not to the caller, so a test that cuts the capacity
    // reads it there.
    std::string SaveSync(int capacity = 1 << 12)
    {
        TBoundedStream stream(capacity);
        TGameSaveContext context(stream, 1, TGameSaveContext::SavedGamePatchLevel);
        syncResult = chipTruck.OnSaveSync(context);
        return stream.bytes;
    }
    int LoadSync(const std::string& bytes, float dt = 0.1f)
    {
        TBoundedStream stream(static_cast<int>(bytes.size()), bytes);
        TGameSaveContext context(stream, 0, TGameSaveContext::SavedGamePatchLevel);
        const int result = chipTruck.OnLoadSync(context, dt);
        // Set after a failed read as well; on success it shows whether the reader took the whole
        // payload.
        consumed = stream.position;
        return result;
    }

    // Before the first SaveSync() this is neither 0 nor 1, the two answers the tests look for.
    int syncResult = -1;
    int consumed = 0;
};

TEST_F(ChipTruckSaveTest, AGameSavedWhileEmptyingComesBackWithItsAnimationsAtTheirTimes)
{
    // Both sequences are put in the middle of their work at once, and the fields get values that
    // differ from one another, so a mix-up in the order would show.
    chipTruck.FactoryState = C::fsEmptying;
    chipTruck.MachineState = C::cmsChipping;
    chipTruck.fill = 65;
    chipTruck.machinecontent = 30;
    chipTruck.machinework = 1;
    chipTruck.p1 = Translation(1, 2, 3);
    chipTruck.p2 = Translation(4, 5, 6);
    chipTruck.openwaittimer = 3.5f;
    chipTruck.machinetimer = 0.25f;
    container.Play(0);
    container.SetTime(12.0f);
    // The pile gets a time but is not played, so the stored flag has to keep a stopped animation
    // apart from a running one.
    pile.SetTime(40.0f);
    door.speed = -1.0f;
    door.Play(0);
    door.SetTime(7.5f);
    const std::string bytes = Save();
    EXPECT_EQ(bytes.size(), PayloadSize);

    // Everything saved is cleared first, the door's backward speed included, so the values checked
    // below can come only from the load.
    chipTruck.FactoryState = C::fsIdle;
    chipTruck.MachineState = C::cmsIdle;
    chipTruck.fill = chipTruck.machinecontent = chipTruck.machinework = 0;
    chipTruck.p1 = chipTruck.p2 = TMatrix(1.0f);
    chipTruck.openwaittimer = chipTruck.machinetimer = 0.0f;
    for (TAnimation* animation : {&container, &pile, &door})
    {
        animation->Stop();
        animation->SetTime(0.0f);
        animation->speed = 1.0f;
    }
    ASSERT_EQ(Load(bytes), 0);

    EXPECT_EQ(chipTruck.FactoryState, C::fsEmptying);
    EXPECT_EQ(chipTruck.MachineState, C::cmsChipping);
    EXPECT_EQ(chipTruck.fill, 65);
    EXPECT_EQ(chipTruck.machinecontent, 30);
    EXPECT_EQ(chipTruck.machinework, 1);
    // Element 13 is the y of p1's translation, 2, and element 14 below is the z of p2's, 6.
    EXPECT_FLOAT_EQ(chipTruck.p1.m[13], 2.0f);
    EXPECT_FLOAT_EQ(chipTruck.p2.m[14], 6.0f);
    EXPECT_FLOAT_EQ(chipTruck.openwaittimer, 3.5f);
    EXPECT_FLOAT_EQ(chipTruck.machinetimer, 0.25f);
    EXPECT_EQ(container.state, TAnimation::StatePlaying);
    EXPECT_FLOAT_EQ(container.time, 12.0f);
    EXPECT_NE(pile.state, TAnimation::StatePlaying);
    EXPECT_FLOAT_EQ(pile.time, 40.0f);
    EXPECT_EQ(door.state, TAnimation::StatePlaying);
    EXPECT_FLOAT_EQ(door.time, 7.5f);
    EXPECT_FLOAT_EQ(door.speed, -1.0f);
    // The loaded states restart their particles.
    EXPECT_TRUE(chips.running);
    EXPECT_TRUE(dump.running);
}

TEST_F(ChipTruckSaveTest, ALevelWithoutAChipTruckStoresOnlyItsFlag)
{
    // Without a truck the payload is four zero bytes, with none of the fields after them.
    chipTruck.initialized = 0;
    EXPECT_EQ(Save(), GameLogicTesting::Int32Bytes(0));
    chipTruck.initialized = 1;
    chipTruck.fill = 40;
    ASSERT_EQ(Load(GameLogicTesting::Int32Bytes(0)), 0);
    EXPECT_EQ(chipTruck.initialized, 0);
    // The load stops at the flag: the truck counts as absent, but its other fields keep what they
    // had.
    EXPECT_EQ(chipTruck.fill, 40);
}

TEST_F(ChipTruckSaveTest, StatesOutsideTheTablesLoadAsIdleAndAmountsComeIntoRange)
{
    const std::string bytes = Save();
    struct TCase
    {
        size_t at;
        int32_t value;
        const char* line;
    };
    const TCase states[] = {
        {FactoryStateAt, 9, "TChipTruck::OnLoadGame(): error: invalid state 9 (FactoryState)"},
        {FactoryStateAt, -1, "TChipTruck::OnLoadGame(): error: invalid state -1 (FactoryState)"},
        {MachineStateAt, 5, "TChipTruck::OnLoadGame(): error: invalid state 5 (MachineState)"},
    };
    for (const TCase& item : states)
    {
        // Both states start away from idle, so the 0 checked below must come from the load.
        chipTruck.FactoryState = C::fsDoorClosing;
        chipTruck.MachineState = C::cmsOpening;
        // An invalid state does not fail the load; it is logged and replaced, and reading goes on.
        ASSERT_EQ(Load(PatchedPayload(bytes, item.at, item.value)), 0) << item.line;
        EXPECT_EQ(item.at == FactoryStateAt ? chipTruck.FactoryState : chipTruck.MachineState, 0) << item.line;
        EXPECT_EQ(LogLinesAt(90, item.line).size(), 1u) << item.line;
    }
    // The fill is held between 0 and 100, and 100 itself passes unchanged.
    const std::pair<int32_t, int32_t> fills[] = {{250, 100}, {-3, 0}, {100, 100}};
    for (const auto& [stored, loaded] : fills)
    {
        ASSERT_EQ(Load(PatchedPayload(bytes, FillAt, stored)), 0);
        EXPECT_EQ(chipTruck.fill, loaded) << stored;
    }
    // The content has a lower bound but is not cut at 100: seven logs of 25 units make 175, and
    // that must survive a load.
    ASSERT_EQ(Load(PatchedPayload(bytes, ContentAt, -50)), 0);
    EXPECT_EQ(chipTruck.machinecontent, 0);
    ASSERT_EQ(Load(PatchedPayload(bytes, ContentAt, 175)), 0);
    EXPECT_EQ(chipTruck.machinecontent, 175);
}

TEST_F(ChipTruckSaveTest, AShortSaveOrLoadLogsItsField)
{
    const std::string whole = Save();
    struct TCase
    {
        int size;
        const char* field;
    };
    // Each size is the offset of the named field, so the fields before it fit and it is the first
    // that does not. The matrices take 64 bytes each, from 24 to 88 and on to 152. Each animation
    // takes 9 bytes from 160 on: its flag at 160, time at 161, speed at 165. The last case, 178,
    // is the third animation's flag, at 160 + 2 * 9.
    const TCase cases[] = {
        {0, "error (initialized)"},     {4, "error (FactoryState)"},    {8, "error (MachineState)"},
        {12, "error (fill)"},           {16, "error (machinecontent)"}, {20, "error (machinework)"},
        {24, "error (p1)"},             {88, "error (p2)"},             {152, "error (openwaittimer)"},
        {156, "error (machinetimer)"},  {160, "flag error (animationplaying)"},
        {161, "error (frame)"},         {165, "error (speed)"},         {178, "flag error (animationplaying)"},
    };
    for (const TCase& item : cases)
    {
        const std::string saved = std::string("TChipTruck::OnSaveGame(): error: save context write ") + item.field;
        const std::string loaded = std::string("TChipTruck::OnLoadGame(): error: load context read ") + item.field;
        // Counted before and after, because the cases at 160 and 178 log the same text and a fixed
        // count of one would fail for the second.
        const size_t savedBefore = LogLinesAt(90, saved).size();
        const size_t loadedBefore = LogLinesAt(90, loaded).size();
        TBoundedStream stream(item.size);
        TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
        EXPECT_EQ(chipTruck.OnSaveGame(context), 1) << item.field;
        EXPECT_EQ(LogLinesAt(90, saved).size(), savedBefore + 1) << item.field;
        EXPECT_EQ(Load(whole.substr(0, static_cast<size_t>(item.size))), 1) << item.field;
        EXPECT_EQ(LogLinesAt(90, loaded).size(), loadedBefore + 1) << item.field;
    }
}

TEST_F(ChipTruckSaveTest, TheSyncPayloadCarriesTheSequencesAmountsAndThePoseUnlessBothRun)
{
    LogsInPlay(0);
    chipTruck.MachineState = C::cmsChipping;
    chipTruck.fill = 40;
    chipTruck.machinecontent = 50;
    chipTruck.machinedistance = 0.25f;
    const std::string bytes = SaveSync();
    ASSERT_EQ(syncResult, 0);
    // 14 bytes of values and 64 of pose make 78; the factory is idle, so the pose is sent.
    ASSERT_EQ(bytes.size(), SyncValues + MatrixSize);
    // The flags are single bytes, factory first, and say only whether a sequence runs, not which
    // state it is in. The length is given because the string begins with a zero byte.
    EXPECT_EQ(bytes.substr(0, 2), std::string("\x00\x01", 2));
    EXPECT_EQ(bytes.substr(2, 4), GameLogicTesting::Int32Bytes(40));
    EXPECT_EQ(bytes.substr(6, 4), GameLogicTesting::Int32Bytes(50));
    EXPECT_EQ(bytes.substr(10, 4), GameLogicTesting::FloatBytes(0.25f));

    // A peer idle at both, its truck elsewhere: the machine starts, the
    // amounts are taken and the body blends to the pose.
    chipTruck.MachineState = C::cmsIdle;
    chipTruck.fill = 3;
    chipTruck.machinecontent = 0;
    body->pNode->SetWorldTransform(Translation(5, 1, -5), TName());
    ASSERT_EQ(LoadSync(bytes), 0);
    EXPECT_EQ(consumed, static_cast<int>(bytes.size()));
    // The sender was chipping, but the peer begins at the sequence's first state, since the flag
    // tells it no more than that.
    EXPECT_EQ(chipTruck.MachineState, C::cmsOpen);
    EXPECT_EQ(chipTruck.FactoryState, C::fsIdle);
    EXPECT_EQ(chipTruck.fill, 40);
    EXPECT_EQ(chipTruck.machinecontent, 50);
    EXPECT_FLOAT_EQ(chipTruck.machinedistance, 0.25f);
    // The body is kinematic while it blends to the received pose.
    EXPECT_EQ(body->GetDynamic(), 0u);

    // The factory starts on a peer's flag only with a load; with both
    // sequences running no pose travels.
    chipTruck.FactoryState = C::fsEmptying;
    // The machine sequence is still running from the load above, so both run now and the payload
    // is just the 14 bytes of values.
    const std::string both = SaveSync();
    EXPECT_EQ(both.size(), SyncValues);
    chipTruck.FactoryState = C::fsIdle;
    chipTruck.fill = 0;
    // The fill at offset 2 is patched to 0 and the local fill is 0 too, so the factory has nothing
    // to unload.
    ASSERT_EQ(LoadSync(PatchedPayload(both, 2, 0)), 0);
    EXPECT_EQ(chipTruck.FactoryState, C::fsIdle);
    // Now there is a load on both sides: 1 here and 40 in the payload.
    chipTruck.fill = 1;
    ASSERT_EQ(LoadSync(both), 0);
    EXPECT_EQ(chipTruck.FactoryState, C::fsEnter);
    EXPECT_EQ(consumed, static_cast<int>(SyncValues));
}

TEST_F(ChipTruckSaveTest, ASyncPayloadShortAtAFieldOrWithADistanceNotFiniteLogsIt)
{
    LogsInPlay(0);
    const std::string whole = SaveSync();
    struct TCase
    {
        int size;
        const char* saved;
        const char* loaded;
    };
    // The sizes are the offsets of the five values: two one-byte flags, then three four-byte
    // values from offset 2. The writer and the reader name the flags differently in their
    // messages, hence two texts per case.
    const TCase cases[] = {
        {0, "flag error (FactoryState != fsIdle ? 1 : 0)", "flag error (factorystateflag)"},
        {1, "flag error (MachineState != cmsIdle ? 1 : 0)", "flag error (machinestateflag)"},
        {2, "error (fill)", "error (fill)"},
        {6, "error (machinecontent)", "error (machinecontent)"},
        {10, "error (machinedistance)", "error (machinedistance)"},
    };
    for (const TCase& item : cases)
    {
        const std::string saved = std::string("TChipTruck::OnSaveSync(): error: save context write ") + item.saved;
        const std::string loaded = std::string("TChipTruck::OnLoadSync(): error: load context read ") + item.loaded;
        SaveSync(item.size);
        EXPECT_EQ(syncResult, 1) << item.saved;
        EXPECT_EQ(LogLinesAt(90, saved).size(), 1u) << item.saved;
        EXPECT_EQ(LoadSync(whole.substr(0, static_cast<size_t>(item.size))), 1) << item.loaded;
        EXPECT_EQ(LogLinesAt(90, loaded).size(), 1u) << item.loaded;
    }
    chipTruck.fill = 7;
    std::string bad = whole;
    // Offset 10 is the distance. The payload has its full length, so the value alone must make the
    // reader refuse it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(bad.data() + 10, &nan, 4);
    const size_t before = LogLinesAt(90, "load context read error (machinedistance)").size();
    EXPECT_EQ(LoadSync(bad), 1);
    EXPECT_EQ(LogLinesAt(90, "load context read error (machinedistance)").size(), before + 1);
    // The received fill is not taken either: the values are stored only after the distance has
    // passed its check.
    EXPECT_EQ(chipTruck.fill, 7);
    // A pose cut short is refused after the values.
    SaveSync(static_cast<int>(SyncValues) + 10);
    // The capacity of 24 bytes holds the 14 bytes of values and 10 of the matrix's 64, so the
    // failure falls in the pose.
    EXPECT_EQ(syncResult, 1);
    EXPECT_EQ(LogLinesAt(90, "TChipTruck::OnSaveSync(): error: save context write error (_SaveDynamics())").size(), 1u);
    EXPECT_EQ(LoadSync(whole.substr(0, SyncValues + 10)), 1);
    EXPECT_EQ(LogLinesAt(90, "TChipTruck::OnLoadSync(): error: load context read error (_LoadDynamics())").size(), 1u);
}

TEST_F(ChipTruckSaveTest, MachineRecordEightCarriesTheChipTrucksPayloadAfterTheVehicleFields)
{
    LogsInPlay(0);
    chipTruck.MachineState = C::cmsChipping;
    chipTruck.fill = 12;
    records[Machine].syncIndex = Machine;
    TBoundedStream stream(1 << 12);
    TSyncStream sync(&stream, 1);
    ASSERT_EQ(records[Machine].OnSaveSync(&sync), 0);
    // dt, the flag, 24 vehicle bytes, the chip truck's own, pos and index.
    const std::string own = SaveSync();
    ASSERT_EQ(stream.bytes.size(), 4 + 1 + 24 + own.size() + 16 + 4);
    // The truck's part starts at 4 + 1 + 24 = 29. With the pose it is 78 bytes long, and the
    // position and index after it bring the record to 127.
    EXPECT_EQ(stream.bytes.substr(29, own.size()), own);

    chipTruck.MachineState = C::cmsIdle;
    chipTruck.fill = 0;
    TBoundedStream back(static_cast<int>(stream.bytes.size()), stream.bytes);
    TSyncStream reading(&back, 0);
    ASSERT_EQ(records[Machine].LoadSync(&reading), 0);
    // The reader must end exactly at the record's end; stopping early or late in the truck's part
    // would shift the position and index behind it.
    EXPECT_EQ(back.position, static_cast<int>(stream.bytes.size()));
    EXPECT_EQ(chipTruck.MachineState, C::cmsOpen);
    EXPECT_EQ(chipTruck.fill, 12);
    // Cut inside the chip truck's payload: the record stops there.
    TBoundedStream cut(31, stream.bytes);
    TSyncStream shortSync(&cut, 0);
    // 31 bytes reach just past the truck's two flags at 29 and 30, so the read fails at the fill
    // and the record passes that failure on.
    EXPECT_EQ(records[Machine].LoadSync(&shortSync), 1);
}

} // namespace
