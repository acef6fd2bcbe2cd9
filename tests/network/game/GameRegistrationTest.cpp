// What the game manager tells the master-server registration when a game is
// hosted and when hosting stops.
#include "GameMessagesFixture.h"
#include "network/TServerBrowser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The browser here is the shared one that GetServerBrowser returns, so its registration flag and
// description are cleared both before and after each test. TearDown ends hosting first, because
// DestroyServer can itself write to the flag.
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

TEST_F(GameRegistrationTest, AnInternetGameIsToBeAnnouncedWithItsDescription)
{
    // A leftover count shows that hosting resets it to 0 rather than keeping it.
    browser.description.playerCount = 5;
    ASSERT_EQ(mp->CreateServer(u"A name of forty units for a forest game!", 6, 0, u"secret", nullptr), 0);
    EXPECT_EQ(browser.registrationWanted, 1);
    // The name has 40 units and the first 31 are kept.
    EXPECT_EQ(AnnouncedName(), u"A name of forty units for a for");
    EXPECT_EQ(browser.description.maxPlayers, 6);
    EXPECT_EQ(browser.description.playerCount, 0);
    // The password flag, and the count changed since the last description.
    EXPECT_EQ(browser.description.flags, 0x80000002u);

    ASSERT_EQ(mp->DestroyServer(), 0);
    EXPECT_EQ(browser.registrationWanted, 0);
    ASSERT_EQ(mp->CreateServer(u"Again", 6, 0, u"", nullptr), 0);
    // With no password and a count that was already 0, neither cause of the earlier flags applies.
    EXPECT_EQ(browser.description.flags, 0u);
    EXPECT_EQ(AnnouncedName(), u"Again");
}

TEST_F(GameRegistrationTest, ALanOnlyGameIsNeverAnnounced)
{
    ASSERT_EQ(mp->CreateServer(u"Local", 8, TMultiPlayerManager::ServerLanOnly, u"", nullptr), 0);
    EXPECT_EQ(browser.registrationWanted, 0);
    EXPECT_EQ(AnnouncedName(), u"");
    // Set by hand to show that ending a LAN-only game leaves the flag alone, where ending an
    // Internet game clears it.
    browser.registrationWanted = 1;
    ASSERT_EQ(mp->DestroyServer(), 0);
    EXPECT_EQ(browser.registrationWanted, 1);
}

} // namespace
