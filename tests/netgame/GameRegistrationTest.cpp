// What the game manager tells the master-server registration when a game is
// hosted and when hosting stops.
#include "GameMessagesFixture.h"
#include "network/browser/TServerBrowser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GameRegistrationTest : public GameMessagesTest
{
protected:
    void SetUp() override
    {
        GameMessagesTest::SetUp();
        browser.registrationWanted = 0;
        browser.description = TGameInfo{};
    }
    void TearDown() override
    {
        mp->DestroyServer();
        browser.registrationWanted = 0;
        browser.description = TGameInfo{};
        GameMessagesTest::TearDown();
    }
    std::u16string AnnouncedName() const { return std::u16string(browser.description.name); }

    TServerBrowser& browser = GetServerBrowser();
};

// The flags are those the server lists read: the level in bits 0-29, bit 30
// a password; bit 31 the count changed since the last description.
TEST_F(GameRegistrationTest, AnInternetGameIsToBeAnnouncedWithItsDescription)
{
    browser.description.playerCount = 5;
    services.level = 7;
    ASSERT_EQ(mp->CreateServer(u"A name of forty units for a forest game!", 6, 0, u"secret", nullptr), 0);
    EXPECT_EQ(browser.registrationWanted, 1);
    EXPECT_EQ(AnnouncedName(), u"A name of forty units for a for");
    EXPECT_EQ(browser.description.maxPlayers, 6);
    EXPECT_EQ(browser.description.playerCount, 0);
    EXPECT_EQ(browser.description.flags, 0x80000000u | 0x40000000u | 7u);

    ASSERT_EQ(mp->DestroyServer(), 0);
    EXPECT_EQ(browser.registrationWanted, 0);
    services.level = -12;
    ASSERT_EQ(mp->CreateServer(u"Again", 6, 0, u"", nullptr), 0);
    // A bonus level's negative code keeps its low 30 bits.
    EXPECT_EQ(browser.description.flags, static_cast<uint32_t>(-12) & 0x3FFFFFFFu);
    EXPECT_EQ(AnnouncedName(), u"Again");
}

// The level starts after the game is hosted and players come and go: each
// keep-alive takes the description as it is then, the count's change marked
// until a keep-alive has sent it.
TEST_F(GameRegistrationTest, AKeepAliveTakesTheLevelAndThePlayersOfTheMoment)
{
    Host(4, u"pine");
    const uint32_t created = browser.description.flags;
    EXPECT_EQ(created & 0x3FFFFFFFu, 0u);
    services.level = 3;
    game->OnKeepAlive();
    EXPECT_EQ(browser.description.playerCount, 1);
    EXPECT_EQ(browser.description.flags, 0x80000000u | 0x40000000u | 3u);
    // Sent: the mark goes with the keep-alive; nothing changed since.
    browser.description.flags &= ~0x80000000u;
    game->OnKeepAlive();
    EXPECT_EQ(browser.description.flags, 0x40000000u | 3u);
}

TEST_F(GameRegistrationTest, ALanOnlyGameIsNeverDescribedAtAKeepAlive)
{
    ASSERT_EQ(mp->CreateServer(u"Local", 8, TMultiPlayerManager::ServerLanOnly, u"", nullptr), 0);
    services.level = 4;
    game->OnKeepAlive();
    EXPECT_EQ(browser.description.flags, 0u);
    EXPECT_EQ(AnnouncedName(), u"");
}

TEST_F(GameRegistrationTest, ALanOnlyGameIsNeverAnnounced)
{
    ASSERT_EQ(mp->CreateServer(u"Local", 8, TMultiPlayerManager::ServerLanOnly, u"", nullptr), 0);
    EXPECT_EQ(browser.registrationWanted, 0);
    EXPECT_EQ(AnnouncedName(), u"");
    browser.registrationWanted = 1;
    ASSERT_EQ(mp->DestroyServer(), 0);
    EXPECT_EQ(browser.registrationWanted, 1);
}

} // namespace
