/*
 * Hosts a game through the multiplayer manager and follows its registration with the master server
 * from create through alive to destroy. The registration object is handed over as the host's
 * filter and moves on as rounds are run, while the master fixture records the datagrams it
 * receives. A game is announced only once registrationWanted is set.
 */
#include "network/MasterFixture.h"
#include "network/MultiPlayerFixture.h"
#include "network/browser/TServerBrowserGame.h"

#include <gtest/gtest.h>

namespace {

// Hosting through the multiplayer manager with a registration object as the
// host's filter, against the master-server fixture.
class MasterHostingTest : public MultiPlayerTest
{
protected:
    void SetUp() override
    {
        MultiPlayerTest::SetUp();
        variables = std::make_unique<TMasterVariables>(master);
        // Time stands still at 100, so a slow run cannot make anything fall due by this clock.
        registration.clock = [] { return 100.0f; };
    }
    void TearDown() override
    {
        // Comes first because the host may still hold registration as its filter, and registration
        // is destroyed before the base fixture's members.
        mp->DestroyServer();
        variables.reset();
        MultiPlayerTest::TearDown();
    }
    // Hosts an Internet game and waits for its registration.
    bool HostAndRegister()
    {
        if (mp->CreateServer(u"Open field", 8, 0, u"", &registration) != 0)
            return false;
        registration.registrationWanted = 1;
        return RunUntil([&] { return registration.state == TServerBrowserGame::StateRegistered; });
    }

    TMasterServer master;
    std::unique_ptr<TMasterVariables> variables;
    TServerBrowserGame registration;
};

TEST_F(MasterHostingTest, StoppingTheHostWithdrawsTheGameAndTheNextOneRegistersAnew)
{
    ASSERT_TRUE(HostAndRegister());
    // The round after registration sends the alive awaited next.
    Round();
    ASSERT_TRUE(master.WaitFor<TMsgGameAlive>(1));

    registration.registrationWanted = 0;
    ASSERT_EQ(mp->DestroyServer(), 0);
    ASSERT_TRUE(master.WaitFor<TMsgGameDestroy>(1));
    EXPECT_TRUE(WaitUntil([&] { return master.Registrations().empty(); }));
    EXPECT_EQ(registration.keyB, 0u);
    EXPECT_EQ(mp->server->filter, nullptr);

    ASSERT_TRUE(HostAndRegister());
    const std::vector<TMasterDatagram> received = master.Received();
    // Create, alive, destroy, create. No round follows the second registration, so no second alive
    // is counted.
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[2].Id(), TMsgGameDestroy::Id());
    EXPECT_EQ(received[3].Id(), TMsgGameCreate::Id());
}

// Without a registration the host goes as before: nothing is sent.
TEST_F(MasterHostingTest, StoppingAnUnregisteredHostSendsNothing)
{
    master.Script([](TMasterServer& m) { m.silence = true; });
    ASSERT_EQ(mp->CreateServer(u"Quiet", 8, 0, u"", &registration), 0);
    ASSERT_EQ(mp->DestroyServer(), 0);
    // Gives a late datagram the chance to show itself.
    RunRounds(5);
    EXPECT_TRUE(master.Received().empty());
    EXPECT_EQ(registration.state, TServerBrowserGame::StateIdle);
}

} // namespace
