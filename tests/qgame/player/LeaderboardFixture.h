#pragma once
// The leaderboard tests' fixture: over the player fixture, a board of the
// test's own and an entry class whose data is an int32 score (a higher score
// ranks first). A bare entry stores no data; any entry can be told to fail
// its save after writing a byte. Destroyed entries are counted.
#include "PlayerFixture.h"
#include "qgame/player/TLeaderboard.h"
#include "qgame/player/TLeaderboardItem.h"

namespace LeaderboardTesting {

inline int& Destroyed()
{
    static int count = 0;
    return count;
}

class TScoreItem : public TLeaderboardItem
{
public:
    TScoreItem() = default;
    TScoreItem(const char16_t* itemName, int32_t itemScore) : TLeaderboardItem(itemName), score(itemScore) {}
    ~TScoreItem() override { ++Destroyed(); }

    int OnLoad(int32_t level, TStream* stream) override
    {
        (void)level;
        return stream->Read(&score, 4) == 4 ? 0 : 1;
    }
    int OnSave(TStream* stream) override
    {
        if (failSave)
            return PlayerTesting::WritePayload(stream, "", true);
        return stream->Write(&score, 4) == 4 ? 0 : 1;
    }
    int Compare(const TLeaderboardItem* other) const override
    {
        return static_cast<const TScoreItem*>(other)->score - score;
    }

    int32_t score = 0;
    bool failSave = false;
};

class TBareItem : public TLeaderboardItem
{
public:
    int OnLoad(int32_t level, TStream* stream) override
    {
        (void)level;
        (void)stream;
        return 0;
    }
    int OnSave(TStream* stream) override
    {
        (void)stream;
        return 0;
    }
    int Compare(const TLeaderboardItem* other) const override
    {
        (void)other;
        return 0;
    }
};

inline TLeaderboardItem* NewScoreItem() { return new TScoreItem; }
inline TLeaderboardItem* NewBareItem() { return new TBareItem; }

} // namespace LeaderboardTesting

class LeaderboardTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        LeaderboardTesting::Destroyed() = 0;
        board = new TLeaderboard;
    }
    void TearDown() override
    {
        delete board;
        TLeaderboard::RegisterItemFactory(nullptr);
        PlayerTest::TearDown();
    }

    // Lists made and the file read, with the score entries.
    int Create(int32_t lists, int32_t keepDuplicates, int32_t maximumEntries)
    {
        board->itemFactory = LeaderboardTesting::NewScoreItem;
        return board->_Create(lists, keepDuplicates, maximumEntries);
    }
    // A new score entry; the board owns it once added.
    static LeaderboardTesting::TScoreItem* Item(const char16_t* name, int32_t score)
    {
        return new LeaderboardTesting::TScoreItem(name, score);
    }
    // The names and scores of a list, as "name:score" texts.
    std::vector<std::string> Entries(int list) const
    {
        std::vector<std::string> entries;
        const TLeaderboard::TList* items = board->GetList(list);
        for (int i = 0; items && i < items->Count(); ++i)
        {
            const auto* item = static_cast<const LeaderboardTesting::TScoreItem*>((*items)[i]);
            entries.push_back(PlayerPaths::Utf8(item->name.Text()) + ":" + std::to_string(item->score));
        }
        return entries;
    }
    std::filesystem::path BoardFile() const { return Root() / "save" / "leaderboard"; }

    TLeaderboard* board = nullptr;
};
