/*
 * Tests the store that maps name hashes to texts, with a main and a kept half, each a sorted set
 * of pairs plus a pool of characters. The first tests intern names, take and restore snapshots,
 * and fill each store and pool up to its limit and past it. The later ones copy the blocks of one
 * manager out and load them into another, whose kept names have to survive. Spoiled copies of the
 * same blocks must be refused without changing a name.
 */
#include "core/system/TNameManager.h"

#include "FatalMatcher.h"
#include "NameManagerFixture.h"
#include "core/system/TName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using TNameManagerTest = NameManagerTest;
using Death = NameManagerTest;

TEST_F(TNameManagerTest, StartsWithEmptyStoresAndPools)
{
    EXPECT_EQ(g_NameManager->MainStore().Count(), 0);
    EXPECT_EQ(g_NameManager->KeptStore().Count(), 0);
    // An empty pool already counts one byte, the zero that closes it, so every pool count in these
    // tests is 1 plus the bytes of the texts.
    EXPECT_EQ(g_NameManager->MainPool().Count(), 1);
    EXPECT_EQ(g_NameManager->MainPool()[0], 0);
    EXPECT_EQ(g_NameManager->KeptPool().Count(), 1);
}

TEST_F(TNameManagerTest, InterningTwiceKeepsOneEntryAndOneCopy)
{
    TName first("resource_load");
    const int poolCount = g_NameManager->MainPool().Count();
    // The 13 characters of the text and its zero take 14 bytes, on top of the closing zero.
    EXPECT_EQ(poolCount, 1 + 14);
    TName second("resource_load");
    EXPECT_EQ(g_NameManager->MainStore().Count(), 1);
    EXPECT_EQ(g_NameManager->MainPool().Count(), poolCount);
    // Comparing the pointers, not the characters, shows that both names share one copy.
    EXPECT_EQ(first.asChar(), second.asChar());
}

TEST_F(TNameManagerTest, TextsAreCopiedOneAfterAnother)
{
    g_NameManager->Add(NameHash("ab"), "ab");
    g_NameManager->Add(NameHash("c"), "c");
    const auto& pool = g_NameManager->MainPool();
    // "ab" takes 3 bytes and "c" takes 2, and with the closing zero that makes 6. The closing zero
    // moves along behind the last text.
    ASSERT_EQ(pool.Count(), 6);
    EXPECT_EQ(std::string(pool.Data(), 5), std::string("ab\0c\0", 5));
    EXPECT_EQ(pool[5], 0);
}

TEST_F(TNameManagerTest, NamesInternedInAnyOrderAreAllFoundAndSorted)
{
    std::vector<std::string> texts;
    for (int i = 0; i < 500; ++i)
        texts.push_back("name_" + std::to_string(i));
    // The fixed seed repeats the same order on each run, so a failure can be reproduced.
    std::shuffle(texts.begin(), texts.end(), std::mt19937(7));
    for (const auto& text : texts)
        TName(text.c_str());

    // The second argument 0 looks a name up without interning it, so a name that was lost would
    // print empty instead of being added again.
    for (const auto& text : texts)
        EXPECT_STREQ(TName(text.c_str(), 0).asChar(), text.c_str());
    const auto& store = g_NameManager->MainStore();
    ASSERT_EQ(store.Count(), 500);
    // The strict comparison also rules out two entries with the same key.
    for (int i = 1; i < store.Count(); ++i)
        EXPECT_LT(store[i - 1].key, store[i].key);
}

TEST_F(TNameManagerTest, TheFirstTextOfAHashWins)
{
    g_NameManager->Add(0x1234u, "first");
    // A hash that is already present keeps its entry: the second text is dropped, even though it
    // differs.
    g_NameManager->Add(0x1234u, "second");
    EXPECT_STREQ(TName(0x1234u).asChar(), "first");
    EXPECT_EQ(g_NameManager->MainStore().Count(), 1);
}

TEST_F(TNameManagerTest, ASnapshotPutsBothStoresAndPoolsBackExactly)
{
    TName("before");
    // The inner TName interns the text in the main store and Keep() then copies it into the kept
    // store. That is why the counts below are 2 and 1 after the restore.
    TName::Keep(TName("kept_before"));
    TNameManager::TSnapshot snapshot;
    g_NameManager->__Save(&snapshot);
    // The bytes are copied out because the manager goes on writing to this pool before the
    // restore.
    const std::vector<char> pool(g_NameManager->MainPool().Data(),
                                 g_NameManager->MainPool().Data() + g_NameManager->MainPool().Count());

    TName("after");
    TName::Keep(TName("kept_after"));
    g_NameManager->__Restore(snapshot);

    EXPECT_STREQ(TName("before", 0).asChar(), "before");
    EXPECT_STREQ(TName("kept_before", 0).asChar(), "kept_before");
    // This name came after the snapshot, so its hash has no text any more.
    EXPECT_STREQ(TName("after", 0).asChar(), "");
    EXPECT_EQ(g_NameManager->MainStore().Count(), 2);
    EXPECT_EQ(g_NameManager->KeptStore().Count(), 1);
    ASSERT_EQ(g_NameManager->MainPool().Count(), static_cast<int>(pool.size()));
    EXPECT_TRUE(std::equal(pool.begin(), pool.end(), g_NameManager->MainPool().Data()));
    // The pool past its count is zero again, as the next text expects.
    EXPECT_EQ(g_NameManager->MainPool()[static_cast<int>(pool.size())], 0);
    EXPECT_EQ(g_NameManager->KeptPool()[g_NameManager->KeptPool().Count()], 0);
    // Interning once more shows that the restored counts and pools can still be extended.
    TName("again");
    EXPECT_STREQ(TName("again", 0).asChar(), "again");
}

TEST_F(TNameManagerTest, APoolFilledExactlyToItsCapacityIsAccepted)
{
    // A text of L characters takes L + 1; the new pool's count is 1.
    const std::string text(TNameManager::MainPoolCapacity - 2, 'x');
    // With the capacity of 1000000, the text has 999998 characters and takes 999999 bytes; the
    // closing zero fills the last place.
    g_NameManager->Add(1u, text.c_str());
    EXPECT_EQ(g_NameManager->MainPool().Count(), TNameManager::MainPoolCapacity);
    EXPECT_EQ(TName(1u).asChar(), std::string_view(text));
}

TEST_F(Death, OneByteBeyondThePoolIsFatal)
{
    const std::string text(TNameManager::MainPoolCapacity - 2, 'x');
    g_NameManager->Add(1u, text.c_str());
    // Even the empty text needs one byte for its zero, which is one more than the full pool has.
    EXPECT_FATAL(g_NameManager->Add(2u, ""), "SArray<char,1000000,0>::SetCount", "count too big");
}

TEST_F(Death, TheKeptPoolHasItsOwnCapacity)
{
    const std::string text(TNameManager::KeptPoolCapacity - 2, 'k');
    g_NameManager->AddKept(1u, text.c_str());
    EXPECT_EQ(g_NameManager->KeptPool().Count(), TNameManager::KeptPoolCapacity);
    // The limit is the kept pool's own 90112 bytes; the main pool would still have had room.
    EXPECT_FATAL(g_NameManager->AddKept(2u, ""), "SArray<char,90112,0>::SetCount", "count too big");
}

TEST_F(Death, AFullStoreRefusesAnotherPair)
{
    // Each empty text costs a single pool byte, so the 20000 pairs use up the store long before
    // the pool of 1000000 bytes.
    for (uint32_t i = 0; i < TNameManager::MainStoreCapacity; ++i)
        g_NameManager->Add(i + 1, "");
    EXPECT_EQ(g_NameManager->MainStore().Count(), TNameManager::MainStoreCapacity);
    // The key must be a new one, because a hash that is already stored would not be inserted and
    // so could not overflow the store.
    EXPECT_FATAL(g_NameManager->Add(0x7FFFFFFFu, "one more"), "SSet<class TMapKey<int,char *>,20000,int,0>::InsertAt",
                 "count too big");
}

TEST_F(Death, AFullKeptStoreRefusesAnotherPair)
{
    // As with the main store, empty texts make the 2048 pairs run out first and leave most of the
    // 90112 pool bytes unused.
    for (uint32_t i = 0; i < TNameManager::KeptStoreCapacity; ++i)
        g_NameManager->AddKept(i + 1, "");
    EXPECT_FATAL(g_NameManager->AddKept(0x7FFFFFFFu, "one more"), "SSet<class TMapKey<int,char *>,2048,int,0>::InsertAt",
                 "count too big");
}

// The three blocks of a name manager, copied out as a cluster image holds them.
struct TImage
{
    // The index matters: 0 is the main store, 1 is the main pool and 2 is the address that the
    // pool had when it was saved.
    std::vector<std::vector<char>> blocks;
};

// Copies the bytes of each block, so the image outlives the manager it came from. The sizes have
// to add up to GetDataSize().
TImage SaveBlocks(TNameManager& manager)
{
    TImage image;
    int total = 0;
    EXPECT_EQ(manager.GetBlockCount(), 3);
    for (int i = 0; i < manager.GetBlockCount(); ++i)
    {
        const void* data = nullptr;
        int32_t size = 0;
        EXPECT_EQ(manager.GetBlock(i, &data, &size), 0);
        const char* bytes = static_cast<const char*>(data);
        image.blocks.emplace_back(bytes, bytes + size);
        total += size;
    }
    EXPECT_EQ(manager.GetDataSize(), total);
    return image;
}

// Hands over the blocks in index order and returns how many were refused. It goes on after a
// refusal, so the manager also has to cope with the blocks that follow a bad one.
int LoadBlocks(TNameManager& manager, const TImage& image)
{
    int failures = 0;
    for (int i = 0; i < static_cast<int>(image.blocks.size()); ++i)
        failures += manager.SetBlock(i, image.blocks[i].data(), static_cast<int32_t>(image.blocks[i].size()));
    return failures;
}

// Prepares an image from a manager that is gone by the time the image is loaded. The text pointers
// inside it therefore refer to a pool that no longer exists, and loading must shift them to the
// new pool.
class TNameManagerBlocks : public NameManagerTest
{
protected:
    void SetUp() override
    {
        NameManagerTest::SetUp();
        saving = TrackedNew<TNameManager>();
        // The texts are added to this manager directly, because TName would intern them in
        // g_NameManager.
        for (const char* text : {"terrain", "vehicle/truck", "level01", "a"})
            saving->Add(NameHash(text), text);
        image = SaveBlocks(*saving);
        TrackedDelete(saving);
        saving = nullptr;

        // The loading side starts with one name that is kept and one that is only in the main
        // store, to tell what a load preserves from what it replaces.
        TName kept("action_forward");
        TName::Keep(kept);
        TName("transient");
    }

    TNameManager* saving = nullptr;
    TImage image;
};

TEST_F(TNameManagerBlocks, ALoadedImageReplacesTheStoreAndKeepsTheKeptNames)
{
    ASSERT_EQ(LoadBlocks(*g_NameManager, image), 0);
    for (const char* text : {"terrain", "vehicle/truck", "level01", "a"})
        EXPECT_STREQ(TName(text, 0).asChar(), text);
    EXPECT_STREQ(TName("action_forward", 0).asChar(), "action_forward");
    // The main store was replaced as a whole, so a name that was not kept is gone.
    EXPECT_STREQ(TName("transient", 0).asChar(), "");

    // The shifted pointers point into this manager's own pool.
    const auto& pool = g_NameManager->MainPool();
    const auto& store = g_NameManager->MainStore();
    for (int i = 0; i < store.Count(); ++i)
    {
        // Each pointer must lie from the pool's first byte up to, but not including, the byte at
        // its count.
        EXPECT_GE(store[i].value, pool.Data());
        EXPECT_LT(store[i].value, pool.Data() + pool.Count());
    }
}

TEST_F(TNameManagerBlocks, BlocksWithAnotherIndexFail)
{
    const void* data = nullptr;
    int32_t size = 0;
    // The valid indices are 0 to 2, so the checks use the nearest value on either side.
    EXPECT_EQ(g_NameManager->GetBlock(3, &data, &size), 1);
    EXPECT_EQ(g_NameManager->GetBlock(-1, &data, &size), 1);
    EXPECT_EQ(g_NameManager->SetBlock(3, image.blocks[0].data(), 4), 1);
}

// One way to damage an image. The function changes the image it is given, so it must get a copy.
struct BadBlockCase
{
    const char* what;
    void (*spoil)(TImage&);
};

// Overwrites four bytes at a byte offset. Copying them avoids any alignment demand on the
// character block, which must reach at least four bytes past the offset.
void SetWord(std::vector<char>& block, size_t offset, int32_t value)
{
    memcpy(block.data() + offset, &value, sizeof(value));
}

// Each entry breaks one rule that loading relies on. The saved image has 4 pairs, so a store count
// of 5 is one too many. Its pool holds 8 + 14 + 8 + 2 bytes of text and the closing zero, 33 in
// all, so a pool count of 1000 is far too large.
const BadBlockCase badBlocks[] = {
    {"store shorter than its header", [](TImage& i) { i.blocks[0].resize(4); }},
    {"store size not a whole number of pairs", [](TImage& i) { i.blocks[0].push_back(0); }},
    {"store count larger than its pairs",
     [](TImage& i) { SetWord(i.blocks[0], TNameManager::TMainStore::CountOffset(), 5); }},
    {"store count negative", [](TImage& i) { SetWord(i.blocks[0], TNameManager::TMainStore::CountOffset(), -1); }},
    {"store hashes out of order",
     [](TImage& i) {
         // Exchanges the first two pairs, which breaks the ascending order of the hashes while
         // count and size stay valid.
         std::swap_ranges(i.blocks[0].begin() + TNameManager::TMainStore::PairsOffset(),
                          i.blocks[0].begin() + TNameManager::TMainStore::PairsOffset() + sizeof(TNameManager::TEntry),
                          i.blocks[0].begin() + TNameManager::TMainStore::PairsOffset() + sizeof(TNameManager::TEntry));
     }},
    {"pool count larger than its bytes", [](TImage& i) { SetWord(i.blocks[1], 0, 1000); }},
    {"pool count zero", [](TImage& i) { SetWord(i.blocks[1], 0, 0); }},
    {"pool without its final zero", [](TImage& i) { i.blocks[1].back() = 'z'; }},
    {"pool address of the wrong size", [](TImage& i) { i.blocks[2].resize(4); }},
    {"text pointers outside the pool",
     [](TImage& i) {
         // The saved pool address is raised by 4096. As the pool has only 33 bytes, each text
         // pointer now lies before the start that the image claims.
         uintptr_t address;
         memcpy(&address, i.blocks[2].data(), sizeof(address));
         address += 4096;
         memcpy(i.blocks[2].data(), &address, sizeof(address));
     }},
};

// GoogleTest finds this overload by argument lookup and prints the description instead of the raw
// bytes of the structure.
void PrintTo(const BadBlockCase& c, std::ostream* os)
{
    *os << c.what;
}

class TNameManagerBadBlocks : public TNameManagerBlocks, public ::testing::WithParamInterface<BadBlockCase>
{
};

TEST_P(TNameManagerBadBlocks, AreRefusedAndLeaveTheNamesAlone)
{
    // Swapping needs two pairs; the fixture saved four.
    TImage spoiled = image;
    GetParam().spoil(spoiled);
    // One refusal is enough, since which block is refused depends on the kind of damage.
    EXPECT_GE(LoadBlocks(*g_NameManager, spoiled), 1) << GetParam().what;
    EXPECT_STREQ(TName("transient", 0).asChar(), "transient");
    EXPECT_STREQ(TName("action_forward", 0).asChar(), "action_forward");
    // A name of the spoiled image must not show up either, so a refused load leaves no partial
    // result.
    EXPECT_STREQ(TName("terrain", 0).asChar(), "");
}

INSTANTIATE_TEST_SUITE_P(Spoiled, TNameManagerBadBlocks, ::testing::ValuesIn(badBlocks));

TEST_F(TNameManagerBlocks, TheAddressBlockAloneIsRefused)
{
    // The address is only of use together with a store and a pool handed over before it, so on its
    // own it fails and changes nothing.
    EXPECT_EQ(g_NameManager->SetBlock(2, image.blocks[2].data(), static_cast<int32_t>(image.blocks[2].size())), 1);
    EXPECT_STREQ(TName("transient", 0).asChar(), "transient");
}

} // namespace
