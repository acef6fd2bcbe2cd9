// A tree's chunk (TreeFixture.h): written far away with its stored poses
// only, written lying with its instances and read back into them; and the
// trees' and logs' rows of the game chunk with their cluster handles.
#include "GameLogicFixture.h"
#include "TreeFixture.h"
#include "core/cluster/TClusterHandle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks that a tree's state survives a write and a read, both directly through OnSaveGame and
// OnLoadGame and through the game logic's own chunk. Each test builds its instances first, then
// the trees and logs, then installs the level, and only then saves. The helpers hand the bytes
// over as a plain string, so a test can measure, cut or patch them before reading them back. The
// round-trip tests overwrite the saved values in between, so a load that did nothing would not
// pass.
class TreeChunkTest : public TreeTest
{
protected:
    std::string SaveTree(TTree& tree)
    {
        GameLogicTesting::TBoundedStream stream(1 << 14);
        TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
        EXPECT_EQ(tree.OnSaveGame(context), 0);
        return stream.bytes;
    }
    int LoadTree(TTree& tree, const std::string& bytes)
    {
        // The stream is bounded at exactly the bytes given, so a load that wants more than the
        // chunk holds runs into the end instead of finding spare room.
        GameLogicTesting::TBoundedStream stream(static_cast<int>(bytes.size()), bytes);
        TGameSaveContext context(stream, 0, TGameSaveContext::CommandFilePatchLevel);
        return tree.OnLoadGame(context);
    }
    // The trees' and logs' rows as the game logic writes them, read back.
    std::string SaveRows()
    {
        GameLogicTesting::TBoundedStream stream(1 << 16);
        TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
        EXPECT_EQ(context.RecurseSave(TGameChunk::Game, *logic), 0);
        return stream.bytes;
    }
    int LoadRows(const std::string& bytes)
    {
        GameLogicTesting::TBoundedStream stream(static_cast<int>(bytes.size()), bytes);
        TGameSaveContext context(stream, 0, TGameSaveContext::CommandFilePatchLevel);
        return context.RecurseLoad(TGameChunk::Game, *logic);
    }
    // The game logic holds the fixture's trees and logs.
    void HandTrees()
    {
        // The logic works on the fixture's own objects, which is why a test can change trees[1]
        // after saving and see LoadRows write it back.
        logic->SetArray(TTree::TypeId, &trees[0], static_cast<int32_t>(trees.size()));
        if (!trunks.empty())
            logic->SetArray(TTrunk::TypeId, &trunks[0], static_cast<int32_t>(trunks.size()));
    }
    void TearDown() override
    {
        // The logic lets go of both arrays before the base fixture's teardown, so it holds no
        // pointer to trees or logs from then on.
        logic->SetArray(TTree::TypeId, nullptr, 0);
        logic->SetArray(TTrunk::TypeId, nullptr, 0);
        TreeTest::TearDown();
    }
};

TEST_F(TreeChunkTest, AFarTreeWritesItsStoredPosesAndLoadsWithoutActivating)
{
    StandingInstance();
    LyingInstance(2);
    MakeTrees(1);
    Install();
    TTree& tree = trees[0];
    tree.InitialBodyMatrix = Translation(1, 2, 3);
    tree.CurrentBodyMatrix = Translation(4, 5, 6);
    tree.CurrentImposterBodyMatrix = Translation(7, 8, 9);
    const std::string bytes = SaveTree(tree);
    // Three matrices, four words, no branches, six words and a float, then
    // the flags: no instances, no bodies, the lying prop hidden.
    const size_t flagsAt = 3 * 64 + 4 * 4 + 4 + 6 * 4 + 4;
    // 192 + 16 + 4 + 24 + 4 puts the flags at 240, and the whole chunk is 246 bytes long.
    ASSERT_EQ(bytes.size(), flagsAt + 6);
    // The length is given because the text starts with a zero byte and would otherwise end there.
    // In order: prop active, lying prop active, body, lying body, lying prop and its shown flag.
    // An absent body has no further flags, so six bytes are enough.
    EXPECT_EQ(bytes.substr(flagsAt), std::string("\0\0\0\0\1\0", 6));

    tree.InitialBodyMatrix = TMatrix(1.0f);
    tree.CurrentBodyMatrix = TMatrix(1.0f);
    tree.CurrentImposterBodyMatrix = TMatrix(1.0f);
    ASSERT_EQ(LoadTree(tree, bytes), 0);
    // Element 13 is the y of the translation, so 2, 5 and 8 tell the three matrices apart and
    // would show two of them read in the wrong order.
    EXPECT_FLOAT_EQ(tree.InitialBodyMatrix.m[13], 2.0f);
    EXPECT_FLOAT_EQ(tree.CurrentBodyMatrix.m[13], 5.0f);
    EXPECT_FLOAT_EQ(tree.CurrentImposterBodyMatrix.m[13], 8.0f);
    EXPECT_EQ(tree.pProp->pPropData, nullptr);
    EXPECT_EQ(tree.pImposterProp->pPropData, nullptr);
}

TEST_F(TreeChunkTest, ALyingTreeComesBackLyingWhereItWas)
{
    StandingInstance();
    LyingInstance(3);
    MakeTrees(1);
    Install();
    TTree& tree = trees[0];
    tree.pProp->Activate(2);
    tree.StartFall();
    tree.Land();
    // Moved after landing, so the pose read back can only come from the chunk and not from where
    // Land leaves the tree.
    lyingBodies[0]->pNode->SetWorldTransform(Translation(3, 0.3f, 12), TName());
    const std::string bytes = SaveTree(tree);

    tree.Remove();
    tree.dead = 0;
    lyingBodies[0]->pNode->SetWorldTransform(Translation(0, 0, 0), TName());
    ASSERT_EQ(LoadTree(tree, bytes), 0);
    EXPECT_EQ(tree.dead, 1);
    EXPECT_EQ(tree.cuttingVehicle, 0);
    ASSERT_EQ(tree.pImposterBody, lyingBodies[0]);
    EXPECT_NE(lyingBodies[0]->GetDynamic(), 0u);
    EXPECT_TRUE(tree.pImposterProp->pNode->IsEnabled());
    EXPECT_FLOAT_EQ(lyingBodies[0]->pNode->worldMatrix.m[12], 3.0f);
    EXPECT_FLOAT_EQ(lyingBodies[0]->pNode->worldMatrix.m[14], 12.0f);
    EXPECT_EQ(LogLinesAt(0, "Something is not right").size(), 0u);
}

TEST_F(TreeChunkTest, ABodyTheLoadedLevelLacksIsReportedAndItsFlagsSkipped)
{
    // No standing instance and the lying one without a body: nothing binds.
    LyingInstance(0);
    lyingBodies[0]->pNode->DeleteObject(lyingBodies[0]);
    MakeTrees(1);
    Install();
    TTree& tree = trees[0];
    const std::string far = SaveTree(tree);
    const size_t flagsAt = far.size() - 6;
    struct TCase
    {
        std::string flags;
        const char* line;
    };
    // Active, active, body (shown), lying body (shown, enabled), lying prop
    // (shown).
    const TCase cases[] = {
        {std::string("\1\0\1\1\0\1\1", 7), "TTree::OnLoadGame(): pBody-TreeLoad: Something is not right."},
        {std::string("\0\1\0\1\1\1\1\1", 8),
         "TTree::OnLoadGame(): pImposterBody-TreeLoad: Something is not right."},
    };
    for (const TCase& item : cases)
    {
        EXPECT_EQ(LoadTree(tree, far.substr(0, flagsAt) + item.flags), 0) << item.line;
        EXPECT_EQ(LogLinesAt(0, item.line).size(), 1u) << item.line;
        // The lying prop's shown flag is the last byte, so it is read rightly only if the flags of
        // the unbound body were consumed. In the first case, leaving the body's shown byte unread
        // would make that 1 pass for the lying body's flag.
        EXPECT_TRUE(tree.pImposterProp->pNode->IsEnabled()) << item.line;
    }
}

TEST_F(TreeChunkTest, TheGameChunkStoresEachTreeAndLogBehindItsHandle)
{
    StandingInstance();
    LyingInstance(1);
    LogInstance();
    MakeTrees(2);
    MakeLogs(1);
    Install();
    HandTrees();
    // The second tree is marked, so its value returns only if the reader gets past the first
    // tree's row.
    trees[1].mpmessage = TTree::MessageRemoved;
    trunks[0].wakeupmovingdistance = 3.0f;
    const std::string bytes = SaveRows();
    // After the parameters, the transition, three words and the vehicles.
    const size_t treesAt = 8 + TGameParameters::RawSize + 720 + 12 + 12;
    uint32_t handle = 0;
    std::memcpy(&handle, bytes.data() + treesAt, 4);
    EXPECT_EQ(handle, TClusterHandle::Make(TTree::TypeId, 0).Value());
    uint32_t marker = 0;
    std::memcpy(&marker, bytes.data() + treesAt + 4, 4);
    EXPECT_EQ(marker, GameChunkName(TGameChunk::Tree).Value());

    trees[1].mpmessage = 0;
    trunks[0].wakeupmovingdistance = 0.0f;
    ASSERT_EQ(LoadRows(bytes), 0);
    EXPECT_EQ(trees[1].mpmessage, TTree::MessageRemoved);
    EXPECT_EQ(trunks[0].wakeupmovingdistance, 3.0f);
}

TEST_F(TreeChunkTest, AHandleThatNamesNoTreeOfTheLevelIsRefused)
{
    StandingInstance();
    LyingInstance(1);
    MakeTrees(2);
    Install();
    HandTrees();
    const std::string bytes = SaveRows();
    const size_t treesAt = 8 + TGameParameters::RawSize + 720 + 12 + 12;
    // Two trees exist, with indices 0 and 1, so index 2 is the first one past the end. The other
    // two values are a log's handle in a tree's place and zero.
    const uint32_t wrong[] = {TClusterHandle::Make(TTree::TypeId, 2).Value(),
                              TClusterHandle::Make(TTrunk::TypeId, 0).Value(), 0u};
    for (uint32_t handle : wrong)
    {
        std::string changed = bytes;
        std::memcpy(changed.data() + treesAt, &handle, 4);
        EXPECT_EQ(LoadRows(changed), 1);
        char text[64];
        std::snprintf(text, sizeof(text), "invalid cluster handle 0x%08x (obj)", handle);
        EXPECT_EQ(LogLinesAt(90, std::string("TGameLogicManager::OnLoadGame(): error: ") + text).size(), 1u) << text;
    }
}

} // namespace
