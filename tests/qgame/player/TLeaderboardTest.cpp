/*
 * Checks the leaderboard's file format, ranking, duplicate handling, ownership of items and
 * initialisation. StoredEntry and StoredBoard build files by hand, which a board then reads while
 * it is being created; added entries are written back at once, so the tests compare the lists in
 * memory with the file on disk. Creating a board again on the same file serves as the reload.
 */
#include "LeaderboardFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace LeaderboardTesting;

// One stored entry of the current format with a score.
std::string StoredEntry(const std::u16string& name, int64_t stamp, int32_t score)
{
    // The sizes are 4 for the count, 2 per name unit, 8 for the stamp and 4 for the score, so the
    // entry "E" takes 18 bytes.
    std::string bytes = PlayerTest::Int32(static_cast<int32_t>(name.size()));
    bytes.append(reinterpret_cast<const char*>(name.data()), name.size() * 2);
    return bytes + PlayerTest::Int64(stamp) + PlayerTest::Int32(score);
}

// A board file of the current format whose lists hold the given entry counts,
// each entry "E" with stamp 1 and score 0.
std::string StoredBoard(const std::vector<int>& counts)
{
    // The part before the first list is 14 bytes: 8 header, 2 marker and 4 for the number of
    // lists. Tests that cut or splice these bytes rely on that offset.
    std::string bytes = PlayerTest::Header() + PlayerTest::Bytes({0xFF, 0x01}) +
                        PlayerTest::Int32(static_cast<int32_t>(counts.size()));
    for (int count : counts)
    {
        // The count is written as given even when it is negative; the loop then adds no entries,
        // so {-1} yields a board that ends right after the bad count.
        bytes += PlayerTest::Int32(count);
        for (int i = 0; i < count; ++i)
            bytes += StoredEntry(u"E", 1, 0);
    }
    return bytes;
}

TEST_F(LeaderboardTest, TheBoardIsStoredByteForByte)
{
    // The bare item stores no score, so the expected bytes show only what the board and the item's
    // base class write.
    board->itemFactory = NewBareItem;
    ASSERT_EQ(board->_Create(2, 1, 40), 0);
    auto* item = new TBareItem;
    item->name.Set(u"Bo");
    item->timeStamp = 5;
    ASSERT_EQ(board->AddItem(0, item), 0);
    // In order: header, marker, 2 lists, 1 entry, name length 2, "Bo" in two-byte units, stamp 5
    // in eight bytes, and a zero count for the second list. That makes 38 bytes; the stamp set by
    // the caller is stored unchanged.
    EXPECT_EQ(ReadWholeFile(BoardFile()),
              PlayerTest::Bytes({0x30, 0x30, 0x30, 0x31, 0x06, 0x00, 0x00, 0x00, 0xFF, 0x01, 0x02, 0x00, 0x00,
                                 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x42, 0x00, 0x6F, 0x00,
                                 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));

    // And read back by a board of its own.
    TLeaderboard again;
    again.itemFactory = NewBareItem;
    ASSERT_EQ(again._Create(2, 1, 40), 0);
    ASSERT_EQ(again.GetList(0)->Count(), 1);
    EXPECT_EQ(std::u16string((*again.GetList(0))[0]->name.Text()), u"Bo");
    EXPECT_EQ((*again.GetList(0))[0]->timeStamp, 5);
    EXPECT_EQ(again.GetList(1)->Count(), 0);
}

TEST_F(LeaderboardTest, EntriesRankBehindTheirEqualsAndTrimTheList)
{
    ASSERT_EQ(Create(12, 1, 3), 0);
    EXPECT_EQ(board->AddItem(0, Item(u"A", 10)), 0);
    EXPECT_EQ(board->AddItem(0, Item(u"B", 10)), 0); // equal: behind
    EXPECT_EQ(board->AddItem(0, Item(u"C", 20)), 0); // better than the first: front
    EXPECT_EQ(Entries(0), std::vector<std::string>({"C:20", "A:10", "B:10"}));

    // A full list: an entry ranking last is inserted, trimmed and destroyed;
    // the file is written again with the same content.
    const std::string before = ReadWholeFile(BoardFile());
    // AddItem reports success although D does not stay: with room for three, it lands fourth and
    // is trimmed.
    EXPECT_EQ(board->AddItem(0, Item(u"D", 1)), 0);
    EXPECT_EQ(Destroyed(), 1);
    EXPECT_EQ(Entries(0), std::vector<std::string>({"C:20", "A:10", "B:10"}));
    EXPECT_EQ(ReadWholeFile(BoardFile()), before);
    // E:15 goes between 20 and the tens, which pushes out B, the later of the two equals.
    EXPECT_EQ(board->AddItem(0, Item(u"E", 15)), 0);
    EXPECT_EQ(Entries(0), std::vector<std::string>({"C:20", "E:15", "A:10"}));
    EXPECT_EQ(Entries(1), std::vector<std::string>());

    // A new entry stamps the local time.
    EXPECT_GT((*board->GetList(0))[1]->timeStamp, 0);
    // An item starts with stamp -1, so the positive value above was set on the way into the list.
    EXPECT_EQ(TScoreItem().timeStamp, -1);
}

TEST_F(LeaderboardTest, DuplicatesAreKeptOrReplaced)
{
    struct TCase
    {
        int32_t keep;
        std::vector<std::string> entries;
    };
    // Names match without regard to case. With keep 0, Ann:20 replaces ann:30, and ANN:5 later
    // replaces Ann:20, leaving Bo:15 ahead of ANN:5.
    const TCase cases[] = {
        {1, {"ann:30", "Ann:20", "Bo:15", "ANN:5"}},
        // The older entry of the name goes, even when it ranked better.
        {0, {"Bo:15", "ANN:5"}},
    };
    for (const TCase& test : cases)
    {
        ASSERT_EQ(Create(1, test.keep, 40), 0);
        board->AddItem(0, Item(u"ann", 30));
        board->AddItem(0, Item(u"Ann", 20));
        board->AddItem(0, Item(u"Bo", 15));
        board->AddItem(0, Item(u"ANN", 5));
        EXPECT_EQ(Entries(0), test.entries) << test.keep;
        // Creating a board reads the stored file, so a leftover one would bring this case's
        // entries into the next.
        std::filesystem::remove(BoardFile());
    }
}

TEST_F(LeaderboardTest, FilesAreReadWithinTheBoard)
{
    struct TCase
    {
        const char* what;
        std::string bytes;
        int result;
        size_t entriesRead;
    };
    std::vector<int> fourteen(14, 1);
    // The earlier format has no marker after the header and stores names as single bytes. This one
    // holds one list of two entries, the first with a 40-byte name.
    std::string earlier = PlayerTest::Header() + PlayerTest::Int32(1) + PlayerTest::Int32(2);
    earlier += PlayerTest::Int32(40) + std::string(40, 'x') + PlayerTest::Int64(7) + PlayerTest::Int32(3);
    earlier += PlayerTest::Int32(2) + "Bo" + PlayerTest::Int64(8) + PlayerTest::Int32(2);
    // Surplus lists are dropped without failure, but a count above the maximum or below zero fails
    // before any entry is read. The 32-unit case keeps the 14 leading bytes and puts a count of 1
    // in place of the 0. The cut case shortens 54 bytes to 51, inside the second entry's score,
    // and the first entry stays loaded despite the failure.
    const TCase cases[] = {
        {"14 lists into 12", StoredBoard(fourteen), 0, 12},
        {"41 entries", StoredBoard({41}), 1, 0},
        {"40 entries", StoredBoard({40}), 0, 40},
        {"negative list count", PlayerTest::Header() + PlayerTest::Bytes({0xFF, 0x01}) + PlayerTest::Int32(-1), 1, 0},
        {"negative entry count", StoredBoard({-1}), 1, 0},
        {"name of 32 units", StoredBoard({0}).substr(0, 14) + PlayerTest::Int32(1) + StoredEntry(std::u16string(32, u'n'), 1, 0), 1, 0},
        {"cut in the second entry", StoredBoard({2}).substr(0, StoredBoard({2}).size() - 3), 1, 1},
        {"earlier format", earlier, 0, 2},
    };
    for (const TCase& test : cases)
    {
        PlayerTest::WriteFile(BoardFile(), test.bytes);
        EXPECT_EQ(Create(12, 1, 40), test.result) << test.what;
        size_t read = 0;
        // Counts over all lists, so the 14-list file gives 12: one entry from each list that the
        // board has.
        for (int list = 0; list < board->GetListCount(); ++list)
            read += board->GetList(list)->Count();
        EXPECT_EQ(read, test.entriesRead) << test.what;
    }
    // The earlier format's long name keeps its first 31 characters.
    EXPECT_EQ(Entries(0), std::vector<std::string>({std::string(31, 'x') + ":3", "Bo:2"}));
}

TEST_F(LeaderboardTest, NamesOfThirtyOneUnitsRoundTrip)
{
    ASSERT_EQ(Create(1, 1, 40), 0);
    const std::u16string longest(31, u'\u00D6');
    ASSERT_EQ(board->AddItem(0, Item(longest.c_str(), 1)), 0);
    // Creating the board a second time discards the lists in memory, so the name checked below
    // comes from the file.
    ASSERT_EQ(Create(1, 1, 40), 0);
    ASSERT_EQ(board->GetList(0)->Count(), 1);
    EXPECT_EQ(std::u16string((*board->GetList(0))[0]->name.Text()), longest);
}

TEST_F(LeaderboardTest, RefusedItemsStayTheCallers)
{
    ASSERT_EQ(Create(12, 1, 40), 0);
    TScoreItem* item = Item(u"Ann", 1);
    // With 12 lists, index 12 is one past the end and gives 2, while a negative index or a null
    // item gives 1.
    EXPECT_EQ(board->AddItem(12, item), 2);
    EXPECT_EQ(board->AddItem(-1, item), 1);
    EXPECT_EQ(board->AddItem(0, nullptr), 1);
    EXPECT_EQ(Destroyed(), 0);
    EXPECT_EQ(std::u16string(item->name.Text()), u"Ann");
    // A refused item still belongs to the caller, who has to delete it; an accepted one belongs to
    // the board, even if it is trimmed at once.
    delete item;
    EXPECT_FALSE(std::filesystem::exists(BoardFile()));
}

TEST_F(LeaderboardTest, AFailedSaveKeepsTheOldFileAndTheEntry)
{
    ASSERT_EQ(Create(1, 1, 40), 0);
    ASSERT_EQ(board->AddItem(0, Item(u"Ann", 1)), 0);
    const std::string before = ReadWholeFile(BoardFile());
    TScoreItem* failing = Item(u"Bo", 2);
    failing->failSave = true;
    // Here 1 means that the save failed after the item had been inserted. The board owns it,
    // unlike an item refused with the same result for a negative index, so the caller must not
    // delete it.
    EXPECT_EQ(board->AddItem(0, failing), 1);
    EXPECT_EQ(Entries(0), std::vector<std::string>({"Bo:2", "Ann:1"}));
    EXPECT_EQ(ReadWholeFile(BoardFile()), before);
    // Only the board file is in the folder, so the failed attempt left no partial file behind.
    EXPECT_EQ(Tree(Root() / "save"), std::vector<std::string>({"leaderboard"}));

    // A board that cannot be written at all: a folder in the file's place.
    failing->failSave = false;
    // The item's own failure is switched off first, so the error below can come only from the
    // path, which is now taken by a folder that is not empty.
    std::filesystem::remove(BoardFile());
    std::filesystem::create_directories(BoardFile() / "x");
    EXPECT_EQ(board->AddItem(0, Item(u"Cy", 3)), 1);
    EXPECT_EQ(LogLinesHolding("TLeaderboard::_Save(): error: Can't save leaderboard to save/leaderboard.").size(), 1u);
}

TEST_F(LeaderboardTest, InitializeNeedsTheItemFactoryAndRunsOnce)
{
    EXPECT_EQ(board->Initialize(12, 1, 40), 1);
    EXPECT_EQ(LogLinesHolding("TLeaderboard::Initialize(): error: Item factory not registered.").size(), 1u);
    EXPECT_EQ(board->GetListCount(), 0);

    TLeaderboard::RegisterItemFactory(NewScoreItem);
    // A nonzero keep value such as 5 is stored as 1.
    EXPECT_EQ(board->Initialize(12, 5, 40), 0);
    EXPECT_EQ(board->GetListCount(), 12);
    EXPECT_EQ(board->keepDuplicates, 1);
    EXPECT_EQ(board->maximumEntries, 40);
    EXPECT_EQ(board->Initialize(12, 1, 40), 1);
    // Three calls were made so far, one successful and two refused, and each logged both its start
    // and its end.
    EXPECT_EQ(LogLinesHolding("TLeaderboard::Initialize(): start").size(), 3u);
    EXPECT_EQ(LogLinesHolding("TLeaderboard::Initialize(): end").size(), 3u);

    // Released lists stay released; the board stays initialised.
    board->AddItem(3, Item(u"Ann", 1));
    board->ClearLists();
    EXPECT_EQ(board->GetList(3)->Count(), 0);
    // ClearLists empties the lists but keeps them, while ReleaseLists removes them, after which
    // GetList returns null even for index 0.
    board->ReleaseLists();
    EXPECT_EQ(board->GetListCount(), 0);
    EXPECT_EQ(board->GetList(0), nullptr);
    EXPECT_EQ(board->Initialize(12, 1, 40), 1);
}

} // namespace
