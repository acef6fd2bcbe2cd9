// The table overlays: cluster arrays by size, message traffic,
// synchronised objects, started game sounds and resources by type.
#include "DebugFixture.h"
#include "core/cluster/TClassDescription.h"
#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterManager.h"
#include "engine/system/resources/TResource.h"
#include "engine/system/resources/TResourceManager.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/sync/TSyncObject.h"
#include "qgame/sound/TGameSound.h"
#include "qgame/sound/TGameSoundManager.h"

namespace {

// An array manager whose array of its one class has a count the test sets.
class TCountedArray : public TClusterManager
{
public:
    // The description is kept by reference and must outlive the manager; the static ones below do.
    TCountedArray(const char* managerName, TClassDescription& description)
        : name(managerName), description(description)
    {
    }
    TName GetName() override { return name; }
    // Answers only for its own class: another type id gives 1 and leaves the outputs untouched, a
    // match gives 0. The base is null whatever the count, so the overlay must work out sizes from
    // the count and the description without reading an object.
    int GetArray(uint32_t typeId, void** base, int32_t* found, TClassDescription** which) override
    {
        if (typeId != description.GetTypeId())
            return 1;
        *base = nullptr;
        *found = count;
        *which = &description;
        return 0;
    }
    TName name;
    TClassDescription& description;
    int32_t count = 0;
};

// One static description serves every array of this class, so several managers can list the same
// type. Its objects are 100 bytes, which makes a count of 100 come to exactly 10,000.
TClassDescription& SmallClass()
{
    static TClassDescription description = TClassDescription::Init("TDebugSmall", 1001, 100, nullptr, 0);
    return description;
}

// Objects of 1000 bytes, so that a count of 2000 passes the row limit by far and its size is
// printed in megabytes.
TClassDescription& LargeClass()
{
    static TClassDescription description = TClassDescription::Init("TDebugLarge", 1002, 1000, nullptr, 0);
    return description;
}

// Does nothing with a packet. Its presence in an entry is what makes the message count as
// registered.
class TPingHandler : public TNetMessageHandler
{
public:
    int Process(const TNetworkPacket*) override { return 0; }
};

// Returns pointers to its own members, so the names are valid as long as the object lives. Loading
// and saving are empty because the overlay only reads the names and the owner.
class TNamedSyncObject : public TSyncObject
{
public:
    const TName* GetName() override { return &name; }
    const TName* GetObjectName() override { return &objectName; }
    const TName* GetClassName() override { return &className; }
    void OnLoadSync(TSyncStream*) override {}
    int OnSaveSync(TSyncStream*) override { return 0; }
    TName name{"truck"};
    TName objectName{"truck01"};
    TName className{"TTruck"};
};

// Gives each test an empty cluster and multiplayer manager of its own, so the tables show just
// what the test has added. The earlier globals return in TearDown.
class DebugTablesTest : public DebugManagerTest
{
protected:
    void SetUp() override
    {
        DebugManagerTest::SetUp();
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        previousMultiPlayer = g_MultiPlayerManager;
        multiPlayer = TrackedNew<TMultiPlayerManager>();
        g_MultiPlayerManager = multiPlayer;
    }
    void TearDown() override
    {
        // A test may have put a local player in a slot. It is gone by now, so the slots are
        // emptied before the manager is deleted.
        for (TNetPlayer*& player : multiPlayer->players)
            player = nullptr;
        TrackedDelete(multiPlayer);
        g_MultiPlayerManager = previousMultiPlayer;
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        DebugManagerTest::TearDown();
    }

    // Fills the table entry at the message's id and returns a reference into the manager's table,
    // valid until TearDown. The id is used as the index without a check.
    TNetMessageEntry& Register(int id, const char* name, uint32_t size)
    {
        TNetMessageEntry& entry = multiPlayer->messages[id];
        entry.handler = TrackedNew<TPingHandler>();
        entry.name = name;
        entry.size = size;
        return entry;
    }

    TCluster* previousCluster = nullptr;
    TMultiPlayerManager* multiPlayer = nullptr;
    TMultiPlayerManager* previousMultiPlayer = nullptr;
};

TEST_F(DebugTablesTest, ArraysOfTenThousandBytesCountInTheTotalButHaveNoRow)
{
    TCountedArray small("Small", SmallClass());
    TCountedArray large("Large", LargeClass());
    small.count = 100;  // exactly 10,000 bytes
    large.count = 2000; // 2,000,000 bytes
    g_Cluster->AddManager(&small, &SmallClass());
    g_Cluster->AddManager(&large, &LargeClass());
    Set(TDebugSwitch::InfoObjects, 1);
    Frame();
    // A row needs more than 10,000 bytes; exactly that many is not enough.
    EXPECT_EQ(canvas.FindText("Small::TDebugSmall"), nullptr);
    const TDebugCall* row = canvas.FindText("Large::TDebugLarge");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->x, 100.0f);
    EXPECT_EQ(row->y, 100.0f);
    const TDebugCall* objectSize = canvas.FindText("1000b");
    ASSERT_NE(objectSize, nullptr);
    EXPECT_EQ(objectSize->x, 400.0f);
    EXPECT_EQ(objectSize->alignment, 2);
    const TDebugCall* count = canvas.FindText("2000");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->x, 450.0f);
    // 2,000,000 / 1,048,576 = 1.907. With the small array's 10,000 bytes the sum is 1.917, so the
    // two rounded texts, 1.91 and 1.92, tell whether the total includes it.
    const TDebugCall* size = canvas.FindText("1.91 Mb");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->y, 100.0f);
    // The total stands below the last row and holds the small array too.
    const TDebugCall* total = canvas.FindText("1.92 Mb");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->x, 550.0f);
    // One row height of 15 below the only row. A row for the small array would have pushed the
    // total to 130.
    EXPECT_EQ(total->y, 115.0f);
}

TEST_F(DebugTablesTest, ALargerArrayMovesUpOnePlaceAFrame)
{
    TCountedArray first("First", SmallClass());
    TCountedArray second("Second", SmallClass());
    TCountedArray third("Third", SmallClass());
    // The sizes are 20,000, 30,000 and 40,000 bytes, all above the row limit, and added smallest
    // first, the worst order for a list with the largest on top.
    first.count = 200;
    second.count = 300;
    third.count = 400;
    for (TCountedArray* array : {&first, &second, &third})
        g_Cluster->AddManager(array, &SmallClass());
    Set(TDebugSwitch::InfoObjects, 1);
    // The result is used without a null check, so the array asked for must have a row in the
    // latest frame.
    auto rowOf = [&](const char* name) { return canvas.FindText(std::string(name) + "::TDebugSmall")->y; };
    // The first frame still shows the order in which the managers were added.
    Frame();
    EXPECT_LT(rowOf("First"), rowOf("Second"));
    EXPECT_LT(rowOf("Second"), rowOf("Third"));
    Frame();
    // One bubble pass: the smallest went to the end.
    EXPECT_EQ(rowOf("Second"), 100.0f);
    EXPECT_EQ(rowOf("Third"), 115.0f);
    EXPECT_EQ(rowOf("First"), 130.0f);
    // The order carries over from frame to frame, so the second pass starts from Second, Third,
    // First and only has to swap the first two.
    Frame();
    EXPECT_EQ(rowOf("Third"), 100.0f);
    EXPECT_EQ(rowOf("Second"), 115.0f);
}

TEST_F(DebugTablesTest, TrafficRowsOnlyForRegisteredMessagesWithRatesAfterFiveSeconds)
{
    TNetMessageEntry& ping = Register(7, "Ping", 20);
    // It has a name but no handler, so it must not get a row.
    multiPlayer->messages[9].name = "Unregistered";
    for (int i = 0; i < 10; ++i)
        ping.CountReceived(20);
    // A single message of 1000 bytes. The sent rate counts messages, not bytes, which is why 0.2
    // is expected below.
    ping.CountSent(1000);
    Set(TDebugSwitch::InfoMultiplayerTraffic, 1);
    Frame();
    const TDebugCall* row = canvas.FindText("Ping:7");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->y, 125.0f);
    EXPECT_EQ(canvas.FindText("Unregistered:9"), nullptr);
    const TDebugCall* received = canvas.FindText("10");
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->x, 490.0f);
    EXPECT_EQ(received->color, TDebugCanvas::Green);
    // The bytes add up over the ten messages of 20 each.
    const TDebugCall* bytes = canvas.FindText("200 b");
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes->x, 590.0f);
    // No rate is drawn until a whole interval has passed; until then only the totals are there.
    EXPECT_EQ(canvas.FindText("2.0"), nullptr);
    EXPECT_EQ(canvas.Of("Line").size(), 4u);

    // Completes the five-second interval: 10 received / 5 = 2.0 and 1 sent / 5 = 0.2 messages a
    // second.
    Advance(5.0);
    Frame();
    const TDebugCall* rate = canvas.FindText("2.0");
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->x, 790.0f);
    EXPECT_EQ(rate->color, TDebugCanvas::Green);
    const TDebugCall* sentRate = canvas.FindText("0.2");
    ASSERT_NE(sentRate, nullptr);
    EXPECT_EQ(sentRate->x, 925.0f);
    EXPECT_EQ(sentRate->color, TDebugCanvas::Blue);
    // Working out the rates empties the interval counter, so the next rate covers new messages
    // only, while the running total keeps its 10.
    EXPECT_EQ(ping.traffic[TNetMessageEntry::IntervalReceivedCount], 0.0f);
    EXPECT_EQ(ping.traffic[TNetMessageEntry::ReceivedCount], 10.0f);
}

TEST_F(DebugTablesTest, SynchronisedObjectsOfPlayersInUseGetRows)
{
    TNetPlayer host;
    host.state = TNetPlayer::StatePlaying;
    host.SetName(u"Ann");
    multiPlayer->players[0] = &host;
    TNamedSyncObject owned;
    owned.controlPlayerId = 0;
    owned.syncIndex = 4;
    TNamedSyncObject nobody;
    // No player controls this object. The one below names slot 3, where no player stands, and both
    // must be passed over.
    nobody.controlPlayerId = -1;
    TNamedSyncObject emptySlot;
    emptySlot.controlPlayerId = 3;
    multiPlayer->syncObjects[0] = &nobody;
    multiPlayer->syncObjects[1] = &owned;
    multiPlayer->syncObjects[2] = &emptySlot;
    multiPlayer->syncObjectCount = 3;
    Set(TDebugSwitch::InfoMultiplayerObject, 1);
    Frame();
    const std::vector<TDebugCall> texts = canvas.Of("Text");
    ASSERT_EQ(texts.size(), 1u);
    // The 4 is the object's syncIndex and not its place in the array, which is 1.
    EXPECT_EQ(texts[0].text, "0:4 truck(truck01):TTruck  Ann:0");
    EXPECT_EQ(texts[0].x, 100.0f);
    // The skipped object in front of it takes up no line, so the row stands at the top.
    EXPECT_EQ(texts[0].y, 100.0f);
}

TEST_F(DebugTablesTest, StartedGameSoundsAreListedWithTheirNodesAxes)
{
    TGameSoundManager sounds;
    TGameSoundManager* previous = g_GameSoundManager;
    g_GameSoundManager = &sounds;
    TGameSound records[3];
    TNode node;
    node.worldMatrix = TMatrix(1.0f);
    node.worldMatrix.m[12] = 5.0f;
    // The record carries its sound's name as the numeric value of a TName, which the overlay has
    // to turn back into text.
    records[0].reserved0 = static_cast<int32_t>(TName("engine_idle").Value());
    records[0].started = 1;
    records[0].pNode = &node;
    records[1].reserved0 = static_cast<int32_t>(TName("quiet").Value());
    records[2].reserved0 = static_cast<int32_t>(TName("brake").Value());
    // Started but without a node: it gets a row, but no axes and no access through the null
    // pointer.
    records[2].started = 1;
    sounds.SetArray(111, records, 3);
    Set(TDebugSwitch::InfoSound, 1);
    Frame();
    // The records are local, so the manager gives them up before the checks can end the test.
    sounds.SetArray(111, nullptr, 0);
    g_GameSoundManager = previous;
    const std::vector<TDebugCall> texts = canvas.Of("Text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "engine_idle");
    EXPECT_EQ(texts[0].y, 100.0f);
    EXPECT_EQ(texts[1].text, "brake");
    // The quiet sound leaves no gap: the second started one is 20 below the first.
    EXPECT_EQ(texts[1].y, 120.0f);
    const std::vector<TDebugCall> axes = canvas.Of("Axes");
    ASSERT_EQ(axes.size(), 1u);
    EXPECT_EQ(axes[0].text, "10.000000");
    // The axes stand at the node's translation, the 5 in element 12.
    EXPECT_EQ(axes[0].x, 5.0f);
}

TEST_F(DebugTablesTest, ResourcesAreCountedByTypeAndRefreshedEveryThreeSeconds)
{
    TResourceManager* previous = g_ResourceManager;
    TResourceManager* resources = TrackedNew<TResourceManager>();
    g_ResourceManager = resources;
    TResource texture;
    // The kind is also the number of the type's row, so this resource is expected in row 5 and the
    // mesh in row 2.
    texture.kind = 5;
    texture.size = 2 * 1048576;
    texture.state = TResource::StateLoaded;
    TResource mesh;
    mesh.kind = 2;
    mesh.size = 1048576;
    resources->__ResourceAdd(&texture);
    resources->__ResourceAdd(&mesh);
    Set(TDebugSwitch::InfoResources, 1);
    Frame();
    const std::vector<TDebugCall> texts = canvas.Of("Text");
    // Six heads, then six cells for each of the 23 types and the total.
    ASSERT_EQ(texts.size(), 6u + 6u * 24u);
    EXPECT_EQ(texts[0].text, "Name");
    EXPECT_EQ(texts[5].text, "Max size (MB)");
    // Cuts the six cells of one row out of the texts, after the six heads: row 5 is cells 36 to
    // 41, and 23 is the total. It reads the copy taken from the first frame, so later frames have
    // to ask the canvas again.
    auto row = [&](int type) { return std::vector<TDebugCall>(texts.begin() + 6 + 6 * type, texts.begin() + 12 + 6 * type); };
    const std::vector<TDebugCall> textures = row(5);
    EXPECT_EQ(textures[0].text, "Texture");
    EXPECT_EQ(textures[0].y, 215.0f + 15.0f * 5);
    EXPECT_EQ(textures[1].text, "1");
    EXPECT_EQ(textures[2].text, "1");
    EXPECT_EQ(textures[3].text, "2.00");
    EXPECT_EQ(textures[5].text, "2.00");
    const std::vector<TDebugCall> meshes = row(2);
    EXPECT_EQ(meshes[0].text, "Mesh");
    // The mesh has not been marked as loaded, so the loaded count is 0 although its size is
    // already in the cell checked next.
    EXPECT_EQ(meshes[1].text, "0");
    EXPECT_EQ(meshes[4].text, "1.00");
    const std::vector<TDebugCall> total = row(23);
    EXPECT_EQ(total[0].text, "Total");
    EXPECT_EQ(total[2].text, "2");
    EXPECT_EQ(total[4].text, "3.00");
    EXPECT_EQ(total[5].text, "2.00");
    EXPECT_EQ(row(22)[0].text, "User4");
    EXPECT_EQ(row(6)[0].text, "Render target");

    mesh.state = TResource::StateLoaded;
    // Still within three seconds of the first count, so the table shows the old 0 for the mesh
    // although its state has changed. The further 0.2 makes 3.1 and brings a new count.
    Advance(2.9);
    Frame();
    EXPECT_EQ(canvas.Of("Text")[6 + 6 * 2 + 1].text, "0");
    Advance(0.2);
    Frame();
    EXPECT_EQ(canvas.Of("Text")[6 + 6 * 2 + 1].text, "1");

    // Both resources are local, so they are taken out while the manager still exists and is the
    // global one.
    resources->__ResourceDelete(&mesh);
    resources->__ResourceDelete(&texture);
    g_ResourceManager = previous;
    TrackedDelete(resources);
}

} // namespace
