// Trees' and logs' sync payloads (TreeFixture.h): written by one object and
// read into another, their bytes, what a reader without a free instance
// does inside a stream of sync records, and how control changes them.
#include "GameLogicFixture.h"
#include "TreeFixture.h"
#include "core/stream/TMemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks what one tree or log sends about itself and what a second one does with it. SaveSync
// writes an object into a string, the test measures it by offset, and LoadSync reads it into
// another object of the same kind, so the reader's new state must have come from the payload. To
// take over a landed tree or a log in play, the reader needs an instance of its own to bind. The
// last two tests go through the sync managers and through a change of the controlling player
// instead.
class TreeSyncTest : public TreeTest
{
protected:
    static std::string SaveSync(TSyncObject& object)
    {
        GameLogicTesting::TBoundedStream stream(1 << 14);
        TSyncStream sync(&stream, 1);
        EXPECT_EQ(object.OnSaveSync(&sync), 0);
        return stream.bytes;
    }
    template <class TObject>
    static int LoadSync(TObject& object, const std::string& bytes)
    {
        GameLogicTesting::TBoundedStream stream(static_cast<int>(bytes.size()), bytes);
        TSyncStream sync(&stream, 0);
        return object.LoadSync(&sync);
    }
    static int32_t Word(const std::string& bytes, size_t at)
    {
        // One-byte flags lie between the fields, so an offset need not be aligned; copying the
        // bytes avoids a misaligned read.
        int32_t value = 0;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    }
    static float Float(const std::string& bytes, size_t at)
    {
        float value = 0.0f;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    }
    static const float* Target(TDynamicsBody* body)
    {
        // The second key is the pose the body is heading for, which its node need not have reached
        // yet. The cast is unchecked and needs a body created as a TNxDynamicsBody.
        return static_cast<TNxDynamicsBody*>(body)->interpolation.keys[1].translation;
    }
};

constexpr size_t MatrixBytes = 64;

TEST_F(TreeSyncTest, ALandedTreesPayloadLaysTheOtherTreeDownWhereTheFirstLies)
{
    // Three branches and the lying body make four poses, so the payload comes to 4 + 4 + 64 + 256
    // + 1 + 192 = 521 bytes.
    const int branches = 3;
    // One standing and one lying instance for each tree, so the reader can bind a body of its own
    // while the writer keeps its own.
    for (int i = 0; i < 2; ++i)
    {
        StandingInstance();
        LyingInstance(branches);
    }
    MakeTrees(2);
    Install();
    TTree& writer = trees[0];
    TTree& reader = trees[1];
    writer.pProp->Activate(2);
    writer.StartFall();
    writer.Land();
    writer.pImposterBody->pNode->SetWorldTransform(Translation(2, 0.4f, 11), TName());
    const std::string bytes = SaveSync(writer);

    // Time, attributes (dead, both bodies, the lying prop, landed), the
    // lying prop's pose, one pose per body of the lying instance, the shown
    // flag and three matrices.
    ASSERT_EQ(bytes.size(), 4 + 4 + MatrixBytes + (1 + branches) * MatrixBytes + 1 + 3 * MatrixBytes);
    EXPECT_EQ(Float(bytes, 0), 0.0f);
    EXPECT_EQ(Word(bytes, 4), 0x02 | 0x04 | 0x08 | 0x10 | 0x20);
    EXPECT_GE(writer.lastsynctime, 0.0f);

    ASSERT_EQ(LoadSync(reader, bytes), 0);
    EXPECT_EQ(reader.dead, 1);
    ASSERT_NE(reader.pImposterBody, nullptr);
    const TMatrix& lying = writer.pImposterProp->pNode->worldMatrix;
    EXPECT_FLOAT_EQ(reader.pImposterProp->pNode->worldMatrix.m[12], lying.m[12]);
    EXPECT_FLOAT_EQ(reader.pImposterProp->pNode->worldMatrix.m[14], lying.m[14]);
    EXPECT_TRUE(reader.pImposterProp->pNode->IsEnabled());
    // The lying body moves to the writer's body pose.
    EXPECT_FLOAT_EQ(Target(reader.pImposterBody)[0], 2.0f);
    EXPECT_FLOAT_EQ(Target(reader.pImposterBody)[1], 0.4f);
    EXPECT_FLOAT_EQ(Target(reader.pImposterBody)[2], 11.0f);
    EXPECT_FLOAT_EQ(reader.CurrentBodyMatrix.m[13], writer.CurrentBodyMatrix.m[13]);
}

TEST_F(TreeSyncTest, AFarTreeSendsItsStoredMatricesWithOrthonormalRotations)
{
    StandingInstance();
    LyingInstance(1);
    MakeTrees(2);
    Install();
    TTree& writer = trees[0];
    TMatrix stretched = Translation(1, 2, 3);
    // Doubles the nine rotation elements, leaving out 3 and 7, and does not touch the translation
    // at 12 to 14. The diagonal therefore arrives as 1 although 2 was stored, while y and z stay 2
    // and 3.
    for (int i = 0; i < 11; ++i)
        stretched.m[i] *= (i % 4 == 3) ? 1.0f : 2.0f;
    writer.CurrentBodyMatrix = stretched;
    const std::string bytes = SaveSync(writer);
    // Only the lying prop is there: no pose, no record.
    ASSERT_EQ(bytes.size(), 4 + 4 + 1 + 3 * MatrixBytes);
    EXPECT_EQ(Word(bytes, 4), 0x08);
    // With no pose in between, the shown flag directly follows the eight bytes of time and
    // attributes; the payload is 201 bytes long.
    EXPECT_EQ(bytes[8], 0);

    TTree& reader = trees[1];
    ASSERT_EQ(LoadSync(reader, bytes), 0);
    EXPECT_EQ(reader.dead, 0);
    EXPECT_FLOAT_EQ(reader.CurrentBodyMatrix.m[0], 1.0f);
    EXPECT_FLOAT_EQ(reader.CurrentBodyMatrix.m[5], 1.0f);
    EXPECT_FLOAT_EQ(reader.CurrentBodyMatrix.m[10], 1.0f);
    EXPECT_FLOAT_EQ(reader.CurrentBodyMatrix.m[13], 2.0f);
    EXPECT_FLOAT_EQ(reader.CurrentBodyMatrix.m[14], 3.0f);
}

TEST_F(TreeSyncTest, ALogsPayloadPutsTheOtherLogInPlayWhereTheFirstIs)
{
    LogInstance();
    LogInstance();
    MakeLogs(2);
    Install();
    TTrunk& writer = trunks[0];
    TTrunk& reader = trunks[1];
    writer.pProp->Activate(2);
    writer.Spawn();
    writer.Release();
    // Placed after Spawn, which would put the body back at its spawn pose.
    writer.pBody->pNode->SetWorldTransform(Translation(6, 1, -4), TName());
    const std::string bytes = SaveSync(writer);
    // Time, bound flag, the instance's one body, three words, shown flag.
    ASSERT_EQ(bytes.size(), 4 + 1 + MatrixBytes + 3 * 4 + 1);
    // The flag tells the reader that a 64-byte pose follows; the whole payload is 82 bytes long.
    EXPECT_EQ(bytes[4], 1);

    ASSERT_EQ(LoadSync(reader, bytes), 0);
    EXPECT_EQ(reader.active, 1);
    EXPECT_EQ(reader.sleeping, 0);
    EXPECT_EQ(reader.wakeup, 0);
    EXPECT_TRUE(reader.pProp->pNode->IsEnabled());
    ASSERT_NE(reader.pBody, nullptr);
    EXPECT_FLOAT_EQ(Target(reader.pBody)[0], 6.0f);
    EXPECT_FLOAT_EQ(Target(reader.pBody)[2], -4.0f);
}

TEST_F(TreeSyncTest, AShortPayloadNamesTheFieldItLacks)
{
    struct TCase
    {
        bool tree;
        size_t keep;
        const char* line;
    };
    // Each length ends inside or just before the named field. For the tree, 6 bytes cut the
    // attributes in half, and 73 hold the first of the three matrices but not the second. For the
    // log, 2 bytes cut the time in half, and 9 hold the time, the bound flag and one word, with
    // active next, as an unbound log sends no pose.
    const TCase cases[] = {
        {true, 6, "TTree::OnLoadSync(): error: load context read error (attributes)"},
        {true, 8 + 1 + 64, "TTree::OnLoadSync(): error: load context read error (CurrentImposterBodyMatrixLocal)"},
        {false, 2, "TTrunk::OnLoadSync(): error: load context read error (time)"},
        {false, 5 + 4, "TTrunk::OnLoadSync(): error: load context read error (active)"},
    };
    StandingInstance();
    LyingInstance(1);
    MakeTrees(2);
    MakeLogs(2);
    Install();
    const std::string treeBytes = SaveSync(trees[0]);
    const std::string logBytes = SaveSync(trunks[0]);
    for (const TCase& item : cases)
    {
        const int result = item.tree ? LoadSync(trees[1], treeBytes.substr(0, item.keep))
                                     : LoadSync(trunks[1], logBytes.substr(0, item.keep));
        EXPECT_EQ(result, 1) << item.line;
        EXPECT_EQ(LogLinesHolding(item.line).size(), 1u) << item.line;
    }
}

// The receiver's lying instance binds no body: its tree reads no record of
// a body it does not have, and the record's length takes the reading on to
// the next object.
TEST_F(TreeSyncTest, WithoutAFreeInstanceTheReaderStopsAndTheNextRecordIsRead)
{
    StandingInstance();
    StandingInstance();
    LyingInstance(2);
    LogInstance();
    LogInstance();
    MakeTrees(4);
    MakeLogs(2);
    Install();
    // Each side registers its tree first and its log second, so a record written for trees[0] is
    // expected to come back as trees[1].
    TTreeGameSide host(0), client(2);
    for (TSyncObject* object : {static_cast<TSyncObject*>(&trees[0]), static_cast<TSyncObject*>(&trunks[0])})
        host.manager.AddSyncObject(object);
    for (TSyncObject* object : {static_cast<TSyncObject*>(&trees[1]), static_cast<TSyncObject*>(&trunks[1])})
        client.manager.AddSyncObject(object);
    trees[0].pProp->Activate(2);
    trees[0].StartFall();
    trees[0].Land();
    trunks[0].pProp->Activate(2);
    trunks[0].Spawn();
    trunks[0].Release();

    TMemoryStream stream;
    TSyncStream out(&stream, 1);
    ASSERT_EQ(host.manager.WriteSyncObject(&trees[0], &out), 0);
    ASSERT_EQ(host.manager.WriteSyncObject(&trunks[0], &out), 0);
    const std::string sent(reinterpret_cast<const char*>(stream.GetBuffer(0)), static_cast<size_t>(stream.GetSize()));
    // Deleted only after writing, since the landed tree needs this body for its payload. It
    // belongs to the one lying instance, so the reader then finds no body to bind.
    lyingBodies[0]->pNode->DeleteObject(lyingBodies[0]);
    GameLogicTesting::TBoundedStream received(static_cast<int>(sent.size()), sent);
    TSyncStream in(&received, 0);
    // Set to a known value that the payload would overwrite if the reading went on past the
    // dynamics record.
    trees[1].CurrentImposterBodyMatrixLocal = Translation(-7, 0, 0);
    EXPECT_EQ(client.manager.ReadSyncObject(&in), &trees[1]);
    EXPECT_EQ(trees[1].pImposterBody, nullptr);
    EXPECT_EQ(LogLinesHolding("TTree::OnLoadSync(): error: no pImposterBody bound for its dynamics record").size(), 1u);
    // Nothing after the record was taken.
    EXPECT_FLOAT_EQ(trees[1].CurrentImposterBodyMatrixLocal.m[12], -7.0f);

    EXPECT_EQ(client.manager.ReadSyncObject(&in), &trunks[1]);
    EXPECT_EQ(trunks[1].active, 1);
    EXPECT_TRUE(trunks[1].pProp->pNode->IsEnabled());
    // Both records are used up to the last byte, so skipping by length neither stops short nor
    // runs over.
    EXPECT_EQ(received.position, static_cast<int>(sent.size()));
}

TEST_F(TreeSyncTest, ATreeGivenUpSleepsAndOneControlledElsewhereFollowsTheHost)
{
    struct TCase
    {
        int local;
        int32_t id;
        bool sleeping;
        uint32_t lyingDynamic;
    };
    // Given up; another player's on the host (simulated there); the host's
    // on a client (kinematic, following the payloads).
    const TCase cases[] = {{0, -1, true, 1}, {0, 2, false, 1}, {2, 0, false, 0}};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        StandingInstance();
        LyingInstance(1);
    }
    MakeTrees(static_cast<int>(std::size(cases)));
    Install();
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const TCase& item = cases[i];
        InGameAs(item.local);
        TTree& tree = trees[i];
        tree.pProp->Activate(2);
        tree.StartFall();
        tree.Land();
        // The body is awake, the standing instance let go and the controlling player different
        // from all three ids, so each result below comes from the change of control.
        tree.pImposterBody->WakeUp(10.0f);
        tree.pProp->Deactivate(false);
        tree.controlPlayerId = 5;
        tree._SetControlPlayerId(item.id);
        EXPECT_EQ(tree.controlPlayerId, item.id) << i;
        EXPECT_EQ(static_cast<TNxDynamicsBody*>(tree.pImposterBody)->actor->isSleeping(), item.sleeping) << i;
        // Only the tree given up, with id -1, has an idle time above zero; it is the same case in
        // which the body sleeps.
        EXPECT_EQ(tree.mpidletime > 0.0f, item.sleeping) << i;
        // The standing instance is held again for a tree not controlled here.
        EXPECT_NE(tree.pProp->pPropData, nullptr) << i;
        EXPECT_EQ(tree.pImposterBody->GetDynamic() != 0, item.lyingDynamic != 0) << i;
    }
}

} // namespace
