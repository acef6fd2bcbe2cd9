/*
 * Tests who controls a synchronised object and how object state travels as records in a stream.
 * Registration gives an object its index, and that index is what a record carries and what the
 * reader uses to find the object again. Control ids are player slots, with -1 for nobody, and the
 * manager keeps a separate list of the objects the local player controls. Most answers depend on
 * being in a game, so tests call EnterGame before they write or read.
 */
#include "network/MultiPlayerFixture.h"
#include "core/stream/TMemoryStream.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TSyncObjectTest : public MultiPlayerTest
{
protected:
    // In a game as the given slot: a client record is taken (nothing is
    // connected).
    void EnterGame(int slot)
    {
        // LeaveGame resets only the slot and keeps the client record, so a later EnterGame must
        // not take another one.
        if (!mp->client)
            mp->client = manager->AddClient();
        mp->SetLocalPlayerId(slot);
    }
    void LeaveGame() { mp->SetLocalPlayerId(-1); }
};

TEST_F(TSyncObjectTest, QueriesAnswerByTheControlIdInAGameAndYesOutsideOne)
{
    struct Case
    {
        int localSlot;  // -1: outside a game
        int controlId;
        bool remote, uncontrolled, local, server;
    };
    // In a game, an id equal to the local slot means local, another slot's id means remote, and -1
    // means uncontrolled. Id 0 also counts as the server's: slot 2 sees it as remote and server,
    // slot 0 as local and server. Outside a game the control id plays no part.
    const Case cases[] = {
        {-1, -1, false, false, true, true}, {-1, 3, false, false, true, true}, {2, 0, true, false, false, true},
        {2, 2, false, false, true, false},  {2, -1, false, true, false, false}, {0, 0, false, false, true, true},
    };
    for (const Case& test : cases)
    {
        if (test.localSlot >= 0)
            EnterGame(test.localSlot);
        else
            LeaveGame();
        TTestSyncObject object;
        object.controlPlayerId = test.controlId;
        const std::string what = std::to_string(test.localSlot) + "/" + std::to_string(test.controlId);
        EXPECT_EQ(object.IsRemoteControlled(), test.remote) << what;
        EXPECT_EQ(object.IsUncontrolled(), test.uncontrolled) << what;
        EXPECT_EQ(object.IsLocallyControlled(), test.local) << what;
        EXPECT_EQ(object.IsServerControlled(), test.server) << what;
    }
}

TEST_F(TSyncObjectTest, ControlChangesKeepTheLocalListAndLogOnlyRealChanges)
{
    EnterGame(2);
    TTestSyncObject object;
    mp->AddSyncObject(&object);
    // A new object already has -1, so this is no change and must write no line.
    object.SetControlPlayerId(-1);
    EXPECT_TRUE(LogLinesHolding("TSyncObject::SetControlPlayerId()").empty());
    object.SetControlPlayerId(2);
    EXPECT_EQ(mp->localControlCount, 1);
    EXPECT_EQ(LogLinesHolding("TSyncObject::SetControlPlayerId(): obj #0 id (-1)->(2)=(2)").size(), 1u);
    // Setting the same id again must not enter the object in the local list a second time.
    object.SetControlPlayerId(2);
    EXPECT_EQ(mp->localControlCount, 1);
    object.SetControlPlayerId(-1);
    EXPECT_EQ(mp->localControlCount, 0);
    // Four calls were made, but only -1 to 2 and 2 to -1 changed anything.
    EXPECT_EQ(LogLinesHolding("TSyncObject::SetControlPlayerId()").size(), 2u);

    EXPECT_EQ(mp->RequestControl(&object), 0);
    EXPECT_EQ(mp->ReleaseControl(&object), 0);
    EXPECT_TRUE(Called("OnRequestControl"));
    EXPECT_TRUE(Called("OnReleaseControl"));
    LeaveGame();
    EXPECT_EQ(mp->RequestControl(&object), 1);
}

TEST_F(TSyncObjectTest, RegistrationReleasesAControlledObjectAndRefusesThe1025th)
{
    TTestSyncObject controlled;
    // Set directly in the field, so the log line expected below can only come from the
    // registration.
    controlled.controlPlayerId = 3;
    mp->AddSyncObject(&controlled);
    EXPECT_EQ(controlled.controlPlayerId, -1);
    EXPECT_EQ(controlled.syncIndex, 0);
    EXPECT_EQ(LogLinesHolding("TSyncObject::SetControlPlayerId(): obj #0 id (3)->(-1)=(-1)").size(), 1u);

    // With the object above this makes 1025 registrations for 1024 places, so the last one is
    // refused and keeps index -1. The vector gets its full size at once because the manager hands
    // back the addresses of these elements.
    std::vector<TTestSyncObject> objects(TMultiPlayerManager::MaxSyncObjects);
    for (TTestSyncObject& object : objects)
        mp->AddSyncObject(&object);
    EXPECT_EQ(mp->syncObjectCount, TMultiPlayerManager::MaxSyncObjects);
    EXPECT_EQ(objects.back().syncIndex, -1);
    EXPECT_EQ(LogLinesHolding("TMultiPlayerManager::AddSyncObject(): error: more than 1024").size(), 1u);
    // Index 0 went to the object registered first, so each later index is one ahead of its place
    // in the vector.
    EXPECT_EQ(mp->FindSyncObject(1023), &objects[1022]);
    EXPECT_EQ(mp->FindSyncObject(1024), nullptr);
    EXPECT_EQ(mp->FindSyncObject(-1), nullptr);

    EnterGame(1);
    controlled.SetControlPlayerId(1);
    // The refused object takes control too: 1025 objects ask for 1024 places in the local list,
    // which gives exactly one error line.
    for (TTestSyncObject& object : objects)
        object.SetControlPlayerId(1);
    EXPECT_EQ(mp->localControlCount, TMultiPlayerManager::MaxSyncObjects);
    EXPECT_EQ(LogLinesHolding("TMultiPlayerManager::AddLocalControl(): error: ").size(), 1u);
    mp->ReleasePlayerObjects(1);
    EXPECT_EQ(mp->localControlCount, 0);
    EXPECT_EQ(objects[5].controlPlayerId, -1);
}

TEST_F(TSyncObjectTest, RecordsCarryIndexControlIdLengthAndPayload)
{
    TTestSyncObject object;
    TMemoryStream stream;
    // Mode 1 is the writing direction; the reading tests below pass 0.
    TSyncStream sync(&stream, 1);
    EXPECT_EQ(mp->WriteSyncObject(&object, &sync), 1) << "outside a game";
    EXPECT_EQ(stream.GetSize(), 0);

    EnterGame(1);
    TTestSyncObject other;
    // Takes index 0, so that the object under test has index 1 and its index shows in the bytes.
    mp->AddSyncObject(&other);
    mp->AddSyncObject(&object);
    object.value = 0x11223344;
    // What the object's own saving answers is passed on as the answer of WriteSyncObject.
    object.saveResult = 7;
    object.controlPlayerId = -1;
    EXPECT_EQ(mp->WriteSyncObject(&object, &sync), 7);
    // Low byte first: index 1 in 16 bits, control id -1 as FF FF, the payload length 4 in 32 bits,
    // then the value.
    const std::vector<uint8_t> expected{1, 0, 0xFF, 0xFF, 4, 0, 0, 0, 0x44, 0x33, 0x22, 0x11};
    ASSERT_EQ(stream.GetSize(), 12);
    EXPECT_EQ(std::vector<uint8_t>(stream.GetBuffer(0), stream.GetBuffer(0) + 12), expected);
}

// The bytes of records, each {index, control id, payload words}, with an
// optional length in place of the true one.
std::vector<uint8_t> Records(const std::vector<std::vector<uint32_t>>& records, int lastLength = -1)
{
    std::vector<uint8_t> bytes;
    for (size_t r = 0; r < records.size(); ++r)
    {
        const std::vector<uint32_t>& record = records[r];
        // The true length is four bytes for each word after the index and control id: {0, 0, 10,
        // 11} gives 8. Only the last record can be given a false one.
        const uint32_t length = r + 1 == records.size() && lastLength >= 0 ? static_cast<uint32_t>(lastLength)
                                                                           : static_cast<uint32_t>(4 * (record.size() - 2));
        // The index goes in the low half and the control id in the high half, so {1, 0xFFFF}
        // becomes 01 00 FF FF on a little-endian machine, as the manager writes it.
        const uint32_t head[2] = {(record[0] & 0xFFFF) | (record[1] << 16), length};
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(head), reinterpret_cast<const uint8_t*>(head) + 8);
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(record.data() + 2),
                     reinterpret_cast<const uint8_t*>(record.data() + record.size()));
    }
    return bytes;
}

TEST_F(TSyncObjectTest, ReadingSkipsUnknownObjectsAndGivesEachReaderOnlyItsOwnPayload)
{
    TTestSyncObject first;
    TTestSyncObject second;
    mp->AddSyncObject(&first);
    mp->AddSyncObject(&second);
    std::vector<uint8_t> bytes = Records({{9, 0, 5}, {0, 0, 10, 11}, {1, 0xFFFF, 20}});
    TMemoryStream stream;
    stream.Open(bytes.data(), static_cast<int>(bytes.size()));
    TSyncStream sync(&stream, 0);
    // A refused read must leave the stream where it was, because the reads below go on with the
    // same stream from its first record.
    EXPECT_EQ(mp->ReadSyncObject(&sync), nullptr) << "outside a game";

    EnterGame(1);
    first.readWords = 1;   // a short reader
    second.readWords = 2;  // a long one
    EXPECT_EQ(mp->ReadSyncObject(&sync), nullptr) << "unknown index 9";
    EXPECT_EQ(mp->ReadSyncObject(&sync), &first);
    EXPECT_EQ(mp->ReadSyncObject(&sync), &second);
    // One of the record's two words was read. The 11 left over has to be skipped, or the next
    // record's head would be read from the wrong place.
    EXPECT_EQ(first.loads, std::vector<uint32_t>{10});
    // The record holds one word but two are asked for. The second read gets 0 and the result 1,
    // not bytes from beyond the record.
    EXPECT_EQ(second.loads, (std::vector<uint32_t>{20, 0}));
    EXPECT_EQ(second.readResults, (std::vector<int>{0, 1}));
    EXPECT_EQ(mp->ReadSyncObject(&sync), nullptr) << "nothing left";
}

TEST_F(TSyncObjectTest, ALengthPastTheEndEndsTheReading)
{
    EnterGame(1);
    TTestSyncObject object;
    mp->AddSyncObject(&object);
    // The second record claims 5 bytes of payload while only 4 are left in the stream.
    std::vector<uint8_t> bytes = Records({{0, 0, 1}, {0, 0, 2}}, 5);
    TMemoryStream stream;
    stream.Open(bytes.data(), static_cast<int>(bytes.size()));
    TSyncStream sync(&stream, 0);
    EXPECT_EQ(mp->ReadSyncObject(&sync), &object);
    // Drops what the good first record loaded, so that anything found later came from the bad one.
    object.loads.clear();
    EXPECT_EQ(mp->ReadSyncObject(&sync), nullptr);
    EXPECT_TRUE(object.loads.empty());
    // The position moves to the end, so a caller that reads until nothing is left does not take
    // the remaining bytes for another record.
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
}

} // namespace
