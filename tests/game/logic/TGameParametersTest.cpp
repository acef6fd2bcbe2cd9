/*
 * Checks the record of a level's parameters: its texts, its construction values, the layout of its
 * memory block and its three stream forms, which are the raw record (120 bytes), the synchronised
 * fields (28) and the summary (44). The stream tests compare the written bytes with an expected
 * record, read them back into a fresh object, and use bounded streams to cut a transfer short. The
 * object's identity, controlPlayerId and syncIndex, stays its own through assignment, raw reads
 * and block copies.
 */
#include "GameLogicFixture.h"
#include "core/system/PlatformFixture.h"
#include "core/stream/TMemoryStream.h"
#include "game/logic/TGameParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using GameLogicTesting::FloatBytes;
using GameLogicTesting::Int32Bytes;
using GameLogicTesting::TBoundedStream;

namespace {

struct TGameTimeCase
{
    float seconds;
    const char* text;
};

// The count 3 and the target 5 are the same for logs, trees and chips, so one expected text serves
// all three and shows whether the target was added.
TGameParameters CountedParameters(int32_t gametype)
{
    TGameParameters parameters;
    parameters.gametype = gametype;
    parameters.logcount = 3;
    parameters.targetlogs = 5;
    parameters.treecount = 3;
    parameters.targettrees = 5;
    parameters.chipcount = 3;
    parameters.targetchips = 5;
    return parameters;
}

// The seven synchronised fields set to telling values.
TGameParameters SyncedParameters()
{
    TGameParameters parameters;
    parameters.elapsedtime = 12.5f;
    parameters.logcount = 7;
    parameters.treecount = 8;
    parameters.chipcount = 9;
    parameters.remotelogstack = 4;
    parameters.raintime = 99.0f;
    parameters.nextweatherchange = 250.0f;
    return parameters;
}

// The order must be that of the transfer, because the short-transfer test uses an index here as
// the field's place in the stream.
const char* const s_SyncFieldNames[] = {"elapsedtime", "logcount",  "treecount",        "chipcount",
                                        "remotelogstack", "raintime", "nextweatherchange"};

} // namespace

// For the tests that compare names or read the log; the others need no platform and use plain
// TEST.
class GameParametersTest : public PlatformTest
{
};

TEST(GameParameters, FormatsGameTime)
{
    // Fractions are cut, not rounded, so 59.9 gives 59 seconds. 90061 is 86400 + 3600 + 60 + 1,
    // one of each unit from days down. 1e30 is held to 2147483520, the largest float below 2^31:
    // 24855 days, 3 hours and 12 minutes. Negative times and not-a-number give zero.
    const TGameTimeCase cases[] = {
        {59.9f, "0:59"}, {3600.0f, "1:00:00"}, {90061.0f, "1:01:01:01"}, {0.0f, "0:00"}, {-0.5f, "0:00"},
        // Clocks read from files: out of range and not a number.
        {std::nanf(""), "0:00"}, {1e30f, "24855:03:12:00"},
    };
    for (const TGameTimeCase& item : cases)
        EXPECT_EQ(FormatGameTime(item.seconds), item.text) << item.seconds;
}

TEST(GameParameters, TimeTextCountsDownInTimedTypesOnly)
{
    TGameParameters parameters;
    parameters.timelimit = 300.0f;
    // Type 1 shows what is left, 300 - 120.5 = 179.5, cut to 2:59. Type 0 shows the elapsed 120.5,
    // cut to 2:00, and ignores the limit.
    parameters.elapsedtime = 120.5f;
    parameters.gametype = 1;
    EXPECT_EQ(parameters.GetTimeText(), "2:59");
    parameters.gametype = 0;
    EXPECT_EQ(parameters.GetTimeText(), "2:00");
}

TEST(GameParameters, CountTextsShowTheTargetOutsideFreePlay)
{
    const TGameParameters quantity = CountedParameters(0);
    EXPECT_EQ(quantity.GetLogCountText(), "3/5");
    EXPECT_EQ(quantity.GetTreeCountText(), "3/5");
    EXPECT_EQ(quantity.GetChipCountText(), "3/5");
    // The target is also left out for -1, so a negative type must not be taken for one with a
    // target.
    for (int32_t type : {2, 11, -1})
    {
        const TGameParameters free = CountedParameters(type);
        EXPECT_EQ(free.GetLogCountText(), "3") << type;
        EXPECT_EQ(free.GetTreeCountText(), "3") << type;
        EXPECT_EQ(free.GetChipCountText(), "3") << type;
    }
}

TEST_F(GameParametersTest, GameTypeKeysAndClassName)
{
    TGameParameters parameters;
    // A new record has gametype 0, so this is the key for type 0.
    EXPECT_EQ(parameters.GetGameTypeName(), TName("GameTypeQuantity"));
    parameters.gametype = 9;
    EXPECT_EQ(parameters.GetGameTypeName(), TName("GameTypeTimedFeller"));
    parameters.gametype = 11;
    EXPECT_EQ(parameters.GetGameTypeName(), TName("GameTypeFree"));
    EXPECT_STREQ(parameters.GetClassName()->asChar(), "TGameParameter");
    EXPECT_EQ(*parameters.GetName(), TName("TGameParameter"));
}

TEST(GameParameters, ConstructionValues)
{
    const TGameParameters& parameters = TGameParameters::Default();
    EXPECT_EQ(parameters.machine, 2);
    EXPECT_FLOAT_EQ(parameters.timeofday, 0.28f);
    // The weather timers are in seconds: 1500 is 25 minutes until the first clouds.
    EXPECT_FLOAT_EQ(parameters.nextweatherchange, 1500.0f);
    EXPECT_FLOAT_EQ(parameters.raintime, 360.0f);
    EXPECT_FLOAT_EQ(parameters.cloudtransition, 300.0f);
    EXPECT_FLOAT_EQ(parameters.transitiontime, 10.0f);
    EXPECT_FLOAT_EQ(parameters.raintransition, 30.0f);
    EXPECT_EQ(parameters.rainnext, 1);
    EXPECT_EQ(parameters.gametype, 0);
    EXPECT_EQ(parameters.tutorialpage, 0);
}

TEST(GameParameters, BlockOffsetsFollowTheStoredLayout)
{
    TGameParameters parameters;
    const uint8_t* block = parameters.Block();
    // Stored offsets less the 4 reserved bytes.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&parameters.syncIndex) - block, 4);
    // The first 8 bytes are the identity, and the fields that copying carries over start here. The
    // copy test's comparison begins at the same offset.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&parameters.gametype) - block, 8);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&parameters.timelimit) - block, 44);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&parameters.playtime) - block, 76);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&parameters.tutorialpage) - block, 108);
    // This is the last byte of the 116-byte block. A field added or resized before it would shift
    // the later ones and break the reading of stored records.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&parameters.truckcranelightsset) - block, 115);
}

TEST(GameParameters, CopyingKeepsTheTargetsIdentity)
{
    TGameParameters source = SyncedParameters();
    source.controlPlayerId = 3;
    source.syncIndex = 7;
    TGameParameters target;
    target.controlPlayerId = 1;
    target.syncIndex = 2;
    // The identities differ beforehand, 1 and 2 against 3 and 7, so an assignment that copied the
    // whole block would show.
    target = source;
    EXPECT_EQ(target.controlPlayerId, 1);
    EXPECT_EQ(target.syncIndex, 2);
    EXPECT_EQ(std::memcmp(target.Block() + 8, source.Block() + 8, TGameParameters::BlockSize - 8), 0);
}

TEST(GameParameters, RawRecordIsFourZeroBytesAndTheBlock)
{
    TGameParameters source = SyncedParameters();
    source.controlPlayerId = 5;
    source.syncIndex = 6;
    TMemoryStream stream;
    ASSERT_EQ(source.WriteRaw(&stream), 0);
    // 4 reserved bytes and the block's 116.
    ASSERT_EQ(stream.GetSize(), 120);
    const uint8_t* bytes = static_cast<const uint8_t*>(stream.GetBuffer(0));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), std::string(4, '\0'));
    EXPECT_EQ(std::memcmp(bytes + 4, source.Block(), TGameParameters::BlockSize), 0);

    // A read keeps the record's own identity, not the stored one: a
    // joiner's parameters stay at their place in its table of synchronised
    // objects, where the host's clock reaches them.
    TGameParameters target;
    target.controlPlayerId = -1;
    target.syncIndex = 9;
    // Writing left the stream at its end, so it goes back to the start for the read.
    stream.Seek(0, 0);
    ASSERT_EQ(target.ReadRaw(&stream), 0);
    EXPECT_EQ(target.controlPlayerId, -1);
    EXPECT_EQ(target.syncIndex, 9);
    EXPECT_EQ(target.logcount, 7);
    EXPECT_FLOAT_EQ(target.nextweatherchange, 250.0f);

    // So does a level's block.
    TGameParameters level;
    level.controlPlayerId = 0;
    level.syncIndex = 9;
    // The source block starts with the identity 5 and 6, which SetBlock must pass over while it
    // takes the rest.
    level.SetBlock(source.Block());
    EXPECT_EQ(level.controlPlayerId, 0);
    EXPECT_EQ(level.syncIndex, 9);
    EXPECT_EQ(level.logcount, 7);

    // The stream holds all 120 bytes but gives out only 60, so the read fails on the limit and
    // answers 1.
    TBoundedStream shortStream(60, std::string(reinterpret_cast<const char*>(bytes), 120));
    EXPECT_EQ(TGameParameters().ReadRaw(&shortStream), 1);
}

TEST(GameParameters, SyncWritesTheSevenFieldsInOrder)
{
    TGameParameters parameters = SyncedParameters();
    TMemoryStream stream;
    // The second argument sets the direction: 1 writes and 0 reads.
    TSyncStream sync(&stream, 1);
    ASSERT_EQ(parameters.OnSaveSync(&sync), 0);
    // Seven values of 4 bytes each, with neither identity nor field names between them, so both
    // ends must agree on the order.
    const std::string expected = FloatBytes(12.5f) + Int32Bytes(7) + Int32Bytes(8) + Int32Bytes(9) + Int32Bytes(4) +
                                 FloatBytes(99.0f) + FloatBytes(250.0f);
    ASSERT_EQ(stream.GetSize(), 28);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.GetBuffer(0)), 28), expected);

    TGameParameters target;
    stream.Seek(0, 0);
    TSyncStream reading(&stream, 0);
    ASSERT_EQ(target.LoadSync(&reading), 0);
    EXPECT_EQ(target.treecount, 8);
    EXPECT_FLOAT_EQ(target.raintime, 99.0f);
}

TEST_F(GameParametersTest, ShortSyncTransfersStopAtTheirField)
{
    for (int field = 0; field < 7; ++field)
    {
        TGameParameters parameters = SyncedParameters();
        // The limit falls in the middle of the field under test. For field 2 it is 10 bytes:
        // elapsedtime and logcount take 8, and treecount finds only 2 of its 4.
        TBoundedStream writing(field * 4 + 2);
        TSyncStream save(&writing, 1);
        EXPECT_EQ(parameters.OnSaveSync(&save), 1) << field;
        const std::string saveLine = std::string("TGameParameters::OnSaveSync(): error: save context write error (") +
                                     s_SyncFieldNames[field] + ")";
        // Exactly one line, since the transfer stops at the first field that fails and does not go
        // on to report the later ones.
        EXPECT_EQ(LogLinesAt(90, saveLine).size(), 1u) << saveLine;

        std::string whole;
        TMemoryStream full;
        TSyncStream fullSync(&full, 1);
        ASSERT_EQ(parameters.OnSaveSync(&fullSync), 0);
        // The reading stream gets a complete record, so only its limit can make the load fail.
        whole.assign(reinterpret_cast<const char*>(full.GetBuffer(0)), 28);
        TBoundedStream reading(field * 4 + 2, whole);
        TSyncStream load(&reading, 0);
        TGameParameters target;
        // A failed load is not rolled back: the target keeps the fields read so far, and the
        // caller has to go by the answer. The log line names OnLoadSync although the call is
        // LoadSync.
        EXPECT_EQ(target.LoadSync(&load), 1) << field;
        const std::string loadLine = std::string("TGameParameters::OnLoadSync(): error: load context read error (") +
                                     s_SyncFieldNames[field] + ")";
        EXPECT_EQ(LogLinesAt(90, loadLine).size(), 1u) << loadLine;
        // Fields before the short one arrived.
        if (field > 1)
        {
            // logcount is field 1 and ends at byte 8, so it is whole from field 2 on, where the
            // limit is at least 10.
            EXPECT_EQ(target.logcount, 7);
        }
    }
}

TEST(GameParameters, SummaryIsElevenValues)
{
    TGameParameters parameters;
    // The values differ from each other, so two fields written in the wrong order would show.
    // Running is stored as 2.
    parameters.gametype = 1;
    parameters.state = TLevelState::Running;
    parameters.machine = 3;
    parameters.logstack = 4;
    parameters.camera = 5;
    parameters.targetlogs = 6;
    parameters.targettrees = 7;
    parameters.timelimit = 8.5f;
    parameters.logcount = 9;
    parameters.treecount = 10;
    parameters.elapsedtime = 11.5f;
    TMemoryStream stream;
    ASSERT_EQ(parameters.WriteSummary(&stream), 0);
    const std::string expected = Int32Bytes(1) + Int32Bytes(2) + Int32Bytes(3) + Int32Bytes(4) + Int32Bytes(5) +
                                 Int32Bytes(6) + Int32Bytes(7) + FloatBytes(8.5f) + Int32Bytes(9) + Int32Bytes(10) +
                                 FloatBytes(11.5f);
    ASSERT_EQ(stream.GetSize(), 44);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.GetBuffer(0)), 44), expected);

    TGameParameters target;
    // The limit is exactly the summary's 44 bytes, so a read that asked for more would fail.
    TBoundedStream reading(44, expected);
    ASSERT_EQ(target.ReadSummary(&reading), 0);
    EXPECT_EQ(target.targettrees, 7);
    EXPECT_FLOAT_EQ(target.elapsedtime, 11.5f);

    // 40 bytes hold ten of the eleven values, so only the last, elapsedtime, has no room.
    TBoundedStream shortWrite(40);
    EXPECT_EQ(parameters.WriteSummary(&shortWrite), 1);
    TBoundedStream shortRead(40, expected);
    EXPECT_EQ(TGameParameters().ReadSummary(&shortRead), 1);
}
