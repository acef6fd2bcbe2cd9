/*
 * Draws the list of players in a session and reads back the text runs it makes. The fixture places
 * the list and a book item side by side under one HUD item; a test fills the player slots with
 * Session, may then change a slot or show the book, and draws again.
 */
#include "game/frontend/TUIPlayerList.h"

#include "ChatFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PlayerListTest : public ChatTest
{
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        hud = ui->CreateItem("TUIButton", "Hud", 800.0f, 600.0f);
        list = hud->CreateChild("PlayerList", "TUIPlayerList");
        list->SetPosition(TVector(600.0f, 20.0f, 0.0f, 1.0f));
        book = hud->CreateChild("Info Open", "TUIButton");
        // The book has to start hidden, because the list draws nothing while it is shown.
        book->Hide(TUIItem::AtOnce);
        hud->UpdateLayout();
    }

    TUIItem* hud = nullptr;
    TUIItem* list = nullptr;
    TUIItem* book = nullptr;
};

TEST_F(PlayerListTest, EveryOccupiedSlotIsDrawnInSlotOrderUnderTheHeading)
{
    // Free slots lie between the occupied ones.
    Session({{5, u"Eve"}, {0, u"Ann"}, {3, u"Dan"}});
    const std::vector<TDrawnText> runs = Drawn(list);
    ASSERT_EQ(Texts(runs), (std::vector<std::u16string>{u"Online", u"Ann", u"Dan", u"Eve"}));
    EXPECT_EQ(runs[0].x, 600.0f);
    EXPECT_EQ(runs[0].y, 20.0f);
    EXPECT_NEAR(runs[0].color.r, 220.0f / 255.0f, 1e-3f);
    EXPECT_NEAR(runs[0].color.a, 1.0f, 1e-3f);
    for (int i = 1; i < 4; ++i)
    {
        EXPECT_EQ(runs[i].x, 600.0f);
        // Rows are 24 apart and have no gaps for free slots: Dan in slot 3 is the second name, at
        // 20 + 48 = 68.
        EXPECT_EQ(runs[i].y, 20.0f + 24.0f * static_cast<float>(i));
        EXPECT_NEAR(runs[i].color.r, Dim, 1e-3f);
        EXPECT_NEAR(runs[i].color.a, 1.0f, 1e-3f);
    }
}

// A player who left is off the list at once, though the host keeps his
// slot for the leaving time.
TEST_F(PlayerListTest, APlayerWhoIsLeavingIsNoLongerListed)
{
    Session({{0, u"Ann"}, {1, u"Bob"}, {2, u"Cid"}});
    players[1].state = TNetPlayer::StateLeaving;
    EXPECT_EQ(Texts(Drawn(list)), (std::vector<std::u16string>{u"Online", u"Ann", u"Cid"}));
    char16_t names[TMultiPlayerManager::MaxPlayers][32];
    // The names are packed to the front of the array, so Cid from slot 2 lands at index 1.
    ASSERT_EQ(TUIPlayerList::ListPlayers(names), 2);
    EXPECT_EQ(std::u16string(names[0]), u"Ann");
    EXPECT_EQ(std::u16string(names[1]), u"Cid");
}

TEST_F(PlayerListTest, NothingIsDrawnOutsideASessionWithoutPlayersOrWhileTheBookIsOpen)
{
    EXPECT_TRUE(Drawn(list).empty());
    Session({});
    EXPECT_TRUE(Drawn(list).empty());
    Session({{0, u"Ann"}});
    // The heading and one name; without a player the heading is left out too.
    EXPECT_EQ(Drawn(list).size(), 2u);
    book->Show(TUIItem::AtOnce);
    EXPECT_TRUE(Drawn(list).empty());
}

} // namespace
