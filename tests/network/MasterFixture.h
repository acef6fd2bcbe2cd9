#pragma once
// The game server's registration under test: the network manager's fixture
// with a server record whose filter is a fresh TServerBrowserGame, the
// master-server fixture, the four master variables pointed at it, and a
// game clock the test advances instead of waiting.
#include "MasterServer.h"
#include "MasterVariables.h"
#include "NetworkFixture.h"
#include "network/transport/NetworkVariables.h"
#include "network/browser/TServerBrowserGame.h"
#include "network/transport/TNetworkServer.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The hex text of bytes, "49 53 01 00".
inline std::string MasterHex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char unit[4];
    for (uint8_t byte : bytes)
    {
        std::snprintf(unit, sizeof(unit), text.empty() ? "%02X" : " %02X", byte);
        text += unit;
    }
    return text;
}

class MasterGameTest : public NetworkTest
{
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        s_Now = 100.0f;
        game = std::make_unique<TServerBrowserGame>();
        game->clock = [] { return s_Now; };
        variables = std::make_unique<TMasterVariables>(master);
        server = OpenServer();
        server->SetFilter(game.get());
    }
    void TearDown() override
    {
        server->SetFilter(nullptr);
        variables.reset();
        NetworkTest::TearDown();
    }
    // An Internet game to announce.
    void WantRegistration(uint16_t players = 1, uint32_t flags = 0)
    {
        game->registrationWanted = 1;
        game->description.name[0] = u'W';
        game->description.playerCount = players;
        game->description.maxPlayers = 8;
        game->description.flags = flags;
    }
    // Updates until the game is registered with the fixture.
    bool Register()
    {
        WantRegistration();
        return RunUntil([&] { return game->state == TServerBrowserGame::StateRegistered; });
    }
    void Advance(float seconds) { s_Now += seconds; }
    TNetAddress GamePortEndpoint() const { return TNetAddress{0x7F000001u, PortOf(server), 0}; }

    static inline float s_Now = 100.0f;
    std::unique_ptr<TMasterVariables> variables;
    TMasterServer master;
    std::unique_ptr<TServerBrowserGame> game;
    TNetworkServer* server = nullptr;
};
