/*
 * Checks the bytes that __SaveManagers writes and the errors it raises. The tests for good input
 * save the fixture's arrays and read the image back at fixed offsets or through Layout: a 20-byte
 * header, a table of arrays, the aligned arrays, the memory records and the user ids. Pointers are
 * compared in their saved form, as offsets or special negative values. A stream that runs full is
 * reported by return value and log, whereas bad pointers and managers with inconsistent answers
 * end the program, which the death tests match by message.
 */
#include "core/cluster/TCluster.h"

#include "ClusterWorld.h"
#include "FatalMatcher.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

// The fatal text of an address, which differs in the death test's child.
#define EXPECT_FATAL_ADDRESS(statement, function, before, after)                                       \
    EXPECT_EXIT(statement, ::testing::ExitedWithCode(1),                                               \
                FatalPattern(function, before) + "0x[0-9a-f]{8,16}" + EscapeRegex(after))

using TClusterSaveTest = ClusterWorldTest;
using TClusterSaveDeath = ClusterWorldTest;

TEST_F(TClusterSaveTest, AListWithoutManagersWritesOnlyTheHeaderAndTheUserIds)
{
    TMemoryStream stream;
    EXPECT_EQ(g_Cluster->__SaveManagers(&stream, {}), 0);
    // Six fields of 4 bytes: the magic, the version, the data size, the two counts of arrays and
    // memory records, and the user-id count, which is all the data there is.
    ASSERT_EQ(stream.GetSize(), 24);
    const uint8_t* bytes = stream.GetBuffer(0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), "QCMH");
    float version;
    memcpy(&version, bytes + 4, 4);
    EXPECT_EQ(version, 0.5f);
    const std::vector<uint8_t> image(bytes, bytes + 24);
    EXPECT_EQ(ReadInt(image, 8), 4);  // data size: the user-id count
    EXPECT_EQ(ReadInt(image, 12), 0); // arrays
    EXPECT_EQ(ReadInt(image, 16), 0); // memory records
    EXPECT_EQ(ReadInt(image, 20), 0); // user ids
}

TEST_F(TClusterSaveTest, TheTableListsTheArraysInRegistrationOrder)
{
    const std::vector<uint8_t> image = Save();
    EXPECT_EQ(ReadInt(image, 12), 4);
    const std::pair<int, int> table[] = {
        {NodeCount, TestNodeType}, {LeafCount, TestLeafType}, {HolderCount, TestHolderType}, {TwinCount, TestTwinType}};
    for (int i = 0; i < 4; ++i)
    {
        // Rows of 8 bytes, count then type, start right after the 20-byte header; row 1 is at 20
        // and 24 plus 8, that is 28 and 32.
        EXPECT_EQ(ReadInt(image, 20 + 8 * i), table[i].first);
        EXPECT_EQ(ReadInt(image, 24 + 8 * i), table[i].second);
    }
    const TLayout layout = Layout(image);
    // The data size leaves out the header and the table, here 20 + 8 * 4 = 52 bytes.
    EXPECT_EQ(ReadInt(image, 8), static_cast<int>(image.size()) - 20 - 8 * 4);
    for (size_t offset : layout.arrays)
        EXPECT_EQ(offset % TCluster::ArrayAlignment, 0u);
    // Plain data travels as it is.
    TTestNode node;
    // Copied out because the image is only bytes. The pointers in this copy hold saved offsets and
    // must not be followed; only value is read.
    memcpy(&node, image.data() + layout.arrays[0] + 3 * sizeof(TTestNode), sizeof(node));
    EXPECT_EQ(node.value, 103);
}

// A typed pointer is saved as its byte offset in the target type's array, an untyped one with the
// type added above bit 24, null as -1 and an embedded virtual table as -2.
TEST_F(TClusterSaveTest, PointersAreSavedAsOffsets)
{
    // Saving takes the end of an array and the inside of an element too;
    // only a load refuses them.
    nodes[2].pParent = &nodes[NodeCount];
    // The node type is 18, or 0x12, so an untyped pointer 0x40 bytes into the nodes is saved as
    // 0x12 << 24 | 0x40 = 0x12000040.
    nodes[1].pAny = reinterpret_cast<uint8_t*>(nodes) + 0x40;
    const std::vector<uint8_t> image = Save();
    const TLayout layout = Layout(image);
    // Reads one saved 8-byte field, found by array, element and the field's offset within the
    // element.
    const auto word = [&](int array, int element, size_t elementSize, size_t field) {
        return ReadWord(image, layout.arrays[array] + element * elementSize + field);
    };
    const size_t node = sizeof(TTestNode);
    struct TCase
    {
        const char* what;
        int64_t saved;
        int64_t expected;
    } cases[] = {
        {"null", word(0, 0, node, offsetof(TTestNode, pParent)), -1},
        {"typed", word(0, 1, node, offsetof(TTestNode, pParent)), 0},
        {"one past the end", word(0, 2, node, offsetof(TTestNode, pParent)), int64_t(NodeCount * node)},
        {"fill value", word(0, 3, node, offsetof(TTestNode, pParent)), -1},
        {"untyped into the leaves", word(0, 0, node, offsetof(TTestNode, pAny)),
         (int64_t(TestLeafType) << 24) | int64_t(sizeof(TTestLeaf))},
        {"untyped into type 18 at 0x40", word(0, 1, node, offsetof(TTestNode, pAny)), 0x12000040},
        {"untyped into the holders", word(0, 2, node, offsetof(TTestNode, pAny)),
         (int64_t(TestHolderType) << 24) | int64_t(sizeof(TTestHolder))},
        {"second word of a pointer array", word(0, 0, node, offsetof(TTestNode, pLeaves) + 8),
         int64_t(2 * sizeof(TTestLeaf))},
        {"leaf owner", word(1, 2, sizeof(TTestLeaf), offsetof(TTestLeaf, pOwner)), int64_t(2 * node)},
        {"embedded virtual table", word(2, 0, sizeof(TTestHolder), offsetof(TTestHolder, leaf)), -2},
        {"embedded record", word(2, 1, sizeof(TTestHolder), offsetof(TTestHolder, leaf.pOwner)), int64_t(3 * node)},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.saved, c.expected) << c.what;
}

TEST_F(TClusterSaveTest, MemoryBlocksFollowTheArraysUnderTheirKey)
{
    TName("terrain_block");
    const std::vector<uint8_t> image = Save({g_NameManager});
    EXPECT_EQ(ReadInt(image, 16), 1);
    // The 3 tells Layout how many blocks the single record has, since their sizes stand before
    // their data.
    const TLayout layout = Layout(image, {3});
    EXPECT_EQ(ReadInt(image, layout.records), TNameManager::ClusterKey);
    // Between the record's start and the user ids lie a 4-byte key, three 4-byte sizes and the
    // data, so subtracting the first two leaves the data size.
    EXPECT_EQ(static_cast<int>(layout.userIds - layout.records - 4 - 3 * 4), g_NameManager->GetDataSize());
}

TEST_F(TClusterSaveTest, AStreamThatFillsUpIsReported)
{
    // A stream that takes no more than 40 bytes.
    class TFullStream : public TMemoryStream
    {
    public:
        int Write(const void* data, int size) override
        {
            // Refuses a whole write that would pass 40 bytes and returns 0. The header and one
            // table row already take 28, so the nodes cannot fit.
            return GetPosition() + size > 40 ? 0 : TMemoryStream::Write(data, size);
        }
    } stream;
    EXPECT_EQ(g_Cluster->__SaveManagers(&stream, {&nodeManager}), 1);
    EXPECT_NE(LogText().find("TCluster::__SaveManagers(): error: the stream did not take the whole image"),
              std::string::npos);
}

TEST_F(TClusterSaveDeath, APointerBeyondOnePastTheEndIsFatal)
{
    // One past the end is still accepted, so one byte further is the nearest address that must be
    // refused.
    nodes[1].pParent = reinterpret_cast<TTestNode*>(reinterpret_cast<uint8_t*>(nodes) + sizeof(nodes) + 1);
    EXPECT_FATAL_ADDRESS(Save(), "TCluster::_Save", "'TTestNode':'TTestNode' address ", " is out of base array range");
}

TEST_F(TClusterSaveDeath, APointerToAnUndescribedTypeIsFatal)
{
    int script = 0;
    // The pointer's target type has no description, hence no array to measure against, and the
    // message shows an empty name for it.
    nodes[0].pScript = &script;
    EXPECT_FATAL_ADDRESS(Save(), "TCluster::_Save", "'TTestNode':'' address ", " is out of base array range");
}

TEST_F(TClusterSaveDeath, AnUntypedPointerIntoNoArrayIsFatal)
{
    // For an untyped pointer all arrays are candidates; a local variable lies in none, and the
    // message names the field instead of a target type.
    int loose = 0;
    nodes[0].pAny = &loose;
    EXPECT_FATAL_ADDRESS(Save(), "TCluster::_Save", "'TTestNode':'TTestNode::pAny' address ", " is in no cluster array");
}

TEST_F(TClusterSaveDeath, AnUndeclaredArrayIsFatal)
{
    // Registered for the plain type, but it answers only for the twins.
    TTestArrayManager<TTestTwin> confused(&g_TestTwinDescription);
    // The save asks for the type it was registered with, plain, and gets no array for it.
    g_Cluster->AddManager(&confused, &g_TestPlainDescription);
    EXPECT_FATAL(Save({&confused}), "TCluster::__SaveManagers", "'TTestPlain': undeclared array");
}

TEST_F(TClusterSaveDeath, MemoryBlocksWithoutAKeyAreFatal)
{
    class TKeylessManager : public TClusterManager
    {
    public:
        TName GetName() override { return TName("Keyless"); }
        // Announces a block but leaves the memory key at the base class's default, so a load could
        // not tell whose record it is.
        int GetBlockCount() override { return 1; }
    } keyless;
    EXPECT_FATAL(Save({&keyless}), "TCluster::__SaveManagers", "manager 'Keyless' has memory blocks but no memory key");
}

} // namespace
