// Images that do not hold together are refused before anything changes.
#include "core/cluster/TClusterImage.h"

#include "ClusterWorld.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace {

// Saves one good image, loads it and records the state that a refused load has to leave unchanged.
// The fixture is its own listener, and both callbacks raise the same counter, so any notification
// during a refusal shows as a count other than 0.
class TClusterImageTest : public ClusterWorldTest, public TClusterMethods
{
protected:
    void SetUp() override
    {
        ClusterWorldTest::SetUp();
        g_Cluster->AddMethods(this);
        // User ids are bound to handles, a type and an index, and not to addresses. Two are needed
        // because one of the cases below swaps the first two entries.
        g_Cluster->AddUserId(TName("Leaf_first"), g_Cluster->GetHandle(&leaves[0]));
        g_Cluster->AddUserId(TName("Node_last"), g_Cluster->GetHandle(&nodes[NodeCount - 1]));
        TName("terrain_block");
        // Saved before the load, while the managers still hold the fixture's own arrays. The name
        // manager adds the one memory record, a key followed by three blocks, hence the 3 passed
        // to Layout.
        image = Save({g_NameManager});
        layout = Layout(image, {3});

        // The state every refused image must leave alone.
        ASSERT_EQ(Load(image), 0);
        // Read after the good load, which has already moved the base and called SetArray. Its
        // notifications are dropped by the reset to 0.
        loadedNodes = nodeManager.base;
        setArrayCalls = nodeManager.setArrayCalls;
        notifications = 0;
    }

    void OnClusterUnload() override { ++notifications; }
    void OnClusterLoad() override { ++notifications; }

    // Comparing the number of SetArray calls as well as the base also catches an array that was
    // taken away and then put back. The reason must appear in the last log line, so a case does
    // not pass when another check refuses the image.
    void ExpectRefused(const std::vector<uint8_t>& bad, const std::string& reason, int flags = 0)
    {
        EXPECT_EQ(Load(bad, flags), 1);
        EXPECT_EQ(nodeManager.base, loadedNodes);
        EXPECT_EQ(nodeManager.setArrayCalls, setArrayCalls);
        EXPECT_EQ(notifications, 0);
        EXPECT_STREQ(TName("terrain_block", 0).asChar(), "terrain_block");
        // The last line of the log gives the reason.
        const std::string log = LogText();
        // Searching backwards finds the start of the last entry; without a match the whole log is
        // taken as the line.
        const size_t lineStart = log.rfind("Add( ", log.size() - 2);
        const std::string line = log.substr(lineStart == std::string::npos ? 0 : lineStart);
        EXPECT_EQ(line.rfind("Add( 90 , ", 0), 0u) << line;
        EXPECT_NE(line.find("\"TCluster::Load(): error: image refused: "), std::string::npos) << line;
        EXPECT_NE(line.find(reason), std::string::npos) << line;
    }

    // Save lists the nodes first, so they are arrays[0]. With that array at 64 and nodes of 48
    // bytes, pParent of node 1 is at 64 + 48 + 0 = 112.
    size_t NodeWord(int element, size_t field) const
    {
        return layout.arrays[0] + element * sizeof(TTestNode) + field;
    }

    std::vector<uint8_t> image;
    TLayout layout;
    TTestNode* loadedNodes = nullptr;
    int setArrayCalls = 0;
    int notifications = 0;
};

// One way to damage the image, with the part of the log message that names the check it must run
// into. The layout is passed along because the records and user ids have no fixed offset.
struct TSpoilCase
{
    const char* what;
    std::function<void(std::vector<uint8_t>&, const ClusterWorldTest::TLayout&)> spoil;
    const char* reason;
};

TEST_F(TClusterImageTest, SpoiledImagesAreRefusedWithTheirReason)
{
    // In the image a typed pointer is a byte offset into the array of its type. Node 3 is 3 * 48 =
    // 144, so 192 is one past the end, and 48 + 8 = 56 (0x38) falls inside node 1.
    const size_t pParent = offsetof(TTestNode, pParent);
    const size_t pAny = offsetof(TTestNode, pAny);
    const size_t pScript = offsetof(TTestNode, pScript);
    const auto node = [&](int element, size_t field) { return NodeWord(element, field); };
    // The header cases write to fixed places: the data size at 8, the array count at 12, and from
    // 20 on a table with an element count and a type id per array. So 24 is the type of the first
    // array and 32 that of the second, where the node type then appears twice.
    const std::vector<TSpoilCase> cases = {
        {"magic", [](auto& i, auto&) { i[0] = 'X'; }, "not a cluster image"},
        {"header cut", [](auto& i, auto&) { i.resize(12); }, "12 bytes hold no header"},
        {"data size beyond the bytes", [](auto& i, auto&) { WriteInt(i, 8, static_cast<int>(i.size())); },
         "bytes announced"},
        {"negative array count", [](auto& i, auto&) { WriteInt(i, 12, -1); }, "invalid header"},
        {"negative data size", [](auto& i, auto&) { WriteInt(i, 8, -4); }, "invalid header"},
        {"negative element count", [](auto& i, auto&) { WriteInt(i, 20, -1); }, "-1 elements do not fit"},
        {"element count beyond the bytes", [](auto& i, auto&) { WriteInt(i, 20, 1000000); },
         "1000000 elements do not fit"},
        {"type beyond the table", [](auto& i, auto&) { WriteInt(i, 24, 5000); }, "beyond the type table"},
        {"type 0", [](auto& i, auto&) { WriteInt(i, 24, 0); }, "beyond the type table"},
        {"type without manager", [](auto& i, auto&) { WriteInt(i, 24, TestPlainType); }, "has no array manager"},
        {"type twice", [](auto& i, auto&) { WriteInt(i, 32, TestNodeType); }, "appears twice"},
        {"typed offset beyond the array",
         [&](auto& i, auto&) { WriteWord(i, node(1, pParent), NodeCount * sizeof(TTestNode) + 8); },
         "lies outside the 192 bytes of type 0x12"},
        {"typed offset one past the end",
         [&](auto& i, auto&) { WriteWord(i, node(1, pParent), NodeCount * sizeof(TTestNode)); },
         "lies outside the 192 bytes of type 0x12"},
        {"typed offset inside an element",
         [&](auto& i, auto&) { WriteWord(i, node(1, pParent), sizeof(TTestNode) + 8); },
         "'TTestNode' #1 field 'TTestNode::pParent': offset 0x38 lies inside an element of 48 bytes of type 0x12"},
        {"untyped offset one past the end",
         [&](auto& i, auto&) {
             // An untyped word carries the type id above bit 24 and the offset below it. Three
             // leaves of 24 bytes end at 72, so this offset is the first one outside.
             WriteWord(i, node(0, pAny), (int64_t(TestLeafType) << 24) | int64_t(LeafCount * sizeof(TTestLeaf)));
         },
         "lies outside"},
        {"untyped offset inside an element",
         [&](auto& i, auto&) { WriteWord(i, node(0, pAny), (int64_t(TestLeafType) << 24) | 8); },
         "lies inside an element"},
        {"untyped offset of another array",
         [&](auto& i, auto&) {
             // 144 would be the start of node 3, but the word names the holders, whose two
             // elements of 32 bytes end at 64. The offset is judged by the array of the type in
             // the word.
             WriteWord(i, node(0, pAny), (int64_t(TestHolderType) << 24) | int64_t(3 * sizeof(TTestNode)));
         },
         "lies outside"},
        {"negative typed offset", [&](auto& i, auto&) { WriteWord(i, node(1, pParent), -5); }, "lies outside"},
        {"untyped word of an unknown type", [&](auto& i, auto&) { WriteWord(i, node(0, pAny), int64_t(99) << 24); },
         "has no description, the word must be null"},
        {"untyped word of type 0", [&](auto& i, auto&) { WriteWord(i, node(0, pAny), 0x40); }, "names no type"},
        {"untyped word beyond the table",
         [&](auto& i, auto&) { WriteWord(i, node(0, pAny), int64_t(5000) << 24); }, "names no type"},
        {"untyped offset beyond the array",
         [&](auto& i, auto&) { WriteWord(i, node(0, pAny), (int64_t(TestNodeType) << 24) | 0xFFFFFF); },
         "lies outside"},
        {"undescribed type not null", [&](auto& i, auto&) { WriteWord(i, node(0, pScript), 0); },
         "'TTestNode' #0 field 'TTestNode::pScript': type 0x3c has no description, the word must be null"},
        {"unknown memory key", [](auto& i, auto& l) { WriteInt(i, l.records, 7); }, "no memory manager has key 7"},
        {"block beyond the bytes", [](auto& i, auto& l) { WriteInt(i, l.records + 4, 1 << 30); },
         "block 0 of 1073741824 bytes does not fit"},
        {"negative block size", [](auto& i, auto& l) { WriteInt(i, l.records + 4, -1); }, "does not fit"},
        {"too many user ids", [](auto& i, auto& l) { WriteInt(i, l.userIds, 257); }, "257 user ids do not fit"},
        {"negative user-id count", [](auto& i, auto& l) { WriteInt(i, l.userIds, -1); }, "user ids do not fit"},
        {"user ids out of order",
         [](auto& i, auto& l) {
             // After the 4-byte count come entries of 8 bytes, an id and its handle. Exchanging
             // the words at 4 and 12 swaps two whole entries, so the handles stay valid and the
             // order alone is wrong.
             const int64_t first = ReadWord(i, l.userIds + 4);
             WriteWord(i, l.userIds + 4, ReadWord(i, l.userIds + 12));
             WriteWord(i, l.userIds + 12, first);
         },
         "user ids are not sorted at #1"},
        {"user id naming no object", [](auto& i, auto& l) { WriteInt(i, l.userIds + 8, (TestLeafType << 16) | 99); },
         "names no object"},
        {"user id of a type without array", [](auto& i, auto& l) { WriteInt(i, l.userIds + 8, 0x00630000); },
         "names no object"},
        {"bytes after the user ids",
         [](auto& i, auto&) {
             // The announced data size grows with the bytes; otherwise the two would disagree and
             // the image would not get as far as this check.
             i.resize(i.size() + 4);
             WriteInt(i, 8, ReadInt(i, 8) + 4);
         },
         "4 bytes follow the user ids"},
    };
    for (const TSpoilCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh copy per case, so that damage does not add up.
        std::vector<uint8_t> bad = image;
        c.spoil(bad, layout);
        ExpectRefused(bad, c.reason);
    }
}

TEST_F(TClusterImageTest, EveryCutOfTheImageIsRefused)
{
    // The header, where it is still whole, announces the full size here, so these cuts disagree
    // with it.
    for (size_t size = 0; size < image.size(); ++size)
    {
        std::vector<uint8_t> cut(image.begin(), image.begin() + size);
        EXPECT_EQ(Load(cut), 1) << size;
    }
    // Cuts whose header agrees with them fail further in.
    const size_t tableEnd = 20 + 8 * 4;
    for (size_t size = tableEnd; size < image.size(); ++size)
    {
        std::vector<uint8_t> cut(image.begin(), image.begin() + size);
        // The data size counts the bytes after the table, which ends at 52. A cut to 100 bytes
        // announces 48 and so agrees with its length, which leaves the refusal to the checks of
        // the contents.
        WriteInt(cut, 8, static_cast<int>(size - tableEnd));
        EXPECT_EQ(Load(cut), 1) << size;
    }
    EXPECT_EQ(nodeManager.base, loadedNodes);
    EXPECT_EQ(notifications, 0);
}

TEST_F(TClusterImageTest, AnImageUsedInPlaceMustBeAligned)
{
    // The 32 extra bytes leave room to move the image 8 bytes off the 16-byte boundary that Place
    // provides.
    std::vector<uint8_t> block(image.size() + 32);
    uint8_t* misaligned = Place(block) + 8;
    memcpy(misaligned, image.data(), image.size());
    EXPECT_EQ(g_Cluster->Load(misaligned, image.size(), 0), 1);
    EXPECT_NE(LogText().find("is not aligned for use in place"), std::string::npos);
    // Copied into the existing arrays, it needs no alignment.
    EXPECT_EQ(g_Cluster->Load(misaligned, image.size(), TCluster::LoadCopy | TCluster::LoadSilent), 0);
}

TEST_F(TClusterImageTest, ACopyingLoadNeedsArraysOfTheSameSize)
{
    // The image still has 4 nodes, while the manager now reports 3 * 48 = 144 bytes. A copying
    // load writes into existing memory, so four nodes would run past the reported end.
    nodeManager.count = NodeCount - 1;
    ExpectRefused(image, "array #0 (type 0x12): 4 elements for an existing array of 144 bytes",
                  TCluster::LoadCopy | TCluster::LoadSilent);

    TMemoryStream stream;
    // 30 bytes end inside the array table: 20 of header, one entry of 8 and 2 bytes of the next.
    // The seek lets the load read from the start.
    stream.Write(image.data(), 30);
    stream.Seek(0, StreamOriginStart);
    EXPECT_EQ(g_Cluster->LoadFromStream(&stream), 1);
    EXPECT_NE(LogText().find("TCluster::LoadFromStream(): error: the stream holds no whole cluster image"),
              std::string::npos);
}

TEST_F(TClusterImageTest, AfterRefusalsAGoodImageStillLoads)
{
    std::vector<uint8_t> bad = image;
    WriteInt(bad, layout.records, 7);
    EXPECT_EQ(Load(bad), 1);
    EXPECT_EQ(Load(image), 0);
    // The earlier image is still allocated, so the new one cannot have the same address.
    EXPECT_NE(nodeManager.base, loadedNodes);
    EXPECT_EQ(notifications, 2); // one unload, one load
}

} // namespace
