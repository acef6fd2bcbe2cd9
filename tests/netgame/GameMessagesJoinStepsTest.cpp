// What a joiner's connect brings up of the machines somebody drives, the
// texts of the events in every shipped language, and what a LAN answer
// learns of the game.
#include "GameMessagesFixture.h"
#include "engine/particle/TParticleNodeSystem.h"
#include "engine/system/nodes/TNode.h"
#include "game/frontend/TUIChat.h"
#include "network/browser/TBroadcastAnswer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

// Checks single steps of joining and hosting through what they leave behind: enabled flags, start
// counts, the parameters' control id, the level in a LAN answer, the chat lines. For the connect
// test, TMachineParts wires a driving record to nodes that start switched off, and
// TCountingParticleNodeSystem counts its starts, so the effect of one delivered message can be
// read per machine. The language test needs no game and reads the text files from disk. The chat
// tests call once before hosting and once after it, since the result depends on that order.
class TCountingParticleNodeSystem : public TParticleNodeSystem
{
public:
    TCountingParticleNodeSystem() : TParticleNodeSystem(TName("TParticleNodeSystem")) {}
    void Start() override { ++starts; }
    void Stop(int32_t) override {}
    int starts = 0;
};

// A machine's driving record with its nodes, all switched off, and its two
// effect nodes' particle systems.
struct TMachineParts
{
    // The record holds plain pointers to members of the same object, so a copied TMachineParts
    // would still point at the nodes of its source. The test builds the parts in place in an array
    // for that reason.
    TMachineParts()
    {
        exhaust.AddObject(&exhaustSystem);
        exhaust2.AddObject(&exhaust2System);
        record.pSpotLight = &spotLight;
        record.pPlayer = &player;
        record.pExhaustParticle = &exhaust;
        record.pExhaustParticle2 = &exhaust2;
        // Starting from off means that an enabled flag seen later can only come from the connect.
        spotLight.Enable(TNode::Off, TNode::Own);
        player.Enable(TNode::Off, TNode::Own);
    }
    TGameVehicle record;
    TNode spotLight;
    TNode player;
    TNode exhaust;
    TNode exhaust2;
    TCountingParticleNodeSystem exhaustSystem;
    TCountingParticleNodeSystem exhaust2System;
};

} // namespace

TEST_F(GameMessagesTest, AConnectBringsUpTheMachinesThatSomebodyDrives)
{
    TMachineParts parts[9];
    for (int machine = 0; machine < 9; ++machine)
    {
        // Odd machines belong to slot 2, the joiner itself, and even ones to slot 5, so the test
        // covers machines of other players as well as the joiner's own. Machine 4 has -1, nobody.
        parts[machine].record.controlPlayerId = machine == 4 ? -1 : (machine % 2 ? 2 : 5);
        services.machines[machine] = &parts[machine].record;
    }
    // A record without its nodes is passed over.
    TGameVehicle bare;
    bare.controlPlayerId = 2;
    TMachineParts& truck = parts[5];
    // The second particle system still hangs on its node, but the record no longer leads there, so
    // its count has to stay 0.
    truck.record.pExhaustParticle2 = nullptr;
    ScriptedHost();
    auto connect = Header<TClientConnect>();
    connect.slot = 2;
    Deliver(Bytes(connect), TNetDirection::ToClient);

    // spot light, driver, first and second effect
    const bool expected[9][4] = {
        {true, true, true, true},     // cutter
        {true, true, true, true},     // puller
        {false, true, false, false},  // sawmill crane
        {true, true, true, true},     // lifter
        {false, false, false, false}, // truck crane: nobody drives it
        {false, true, true, false},   // truck, without a second effect node
        {true, true, true, true},     // feller
        {false, false, false, false}, // player on foot
        {false, true, true, true},    // chip truck
    };
    for (int machine = 0; machine < 9; ++machine)
    {
        SCOPED_TRACE(machine);
        const TMachineParts& part = parts[machine];
        EXPECT_EQ((part.spotLight.flags & TNode::FlagEnabled) != 0, expected[machine][0]);
        EXPECT_EQ((part.player.flags & TNode::FlagEnabled) != 0, expected[machine][1]);
        // The exact count also catches a system that is started twice by one connect.
        EXPECT_EQ(part.exhaustSystem.starts, expected[machine][2] ? 1 : 0);
        EXPECT_EQ(part.exhaust2System.starts, expected[machine][3] ? 1 : 0);
    }
    // The second delivery meets a driven record without nodes at machine 0; getting through it
    // with the slot still 2 is the check.
    services.machines[0] = &bare;
    Deliver(Bytes(connect), TNetDirection::ToClient);
    EXPECT_EQ(mp->localPlayerId, 2);
}

TEST_F(GameMessagesTest, TheHostsOwnConnectGivesItTheGameParameters)
{
    Host();
    EXPECT_EQ(services.parameters.GetControlPlayerId(), 0);
}

TEST_F(GameMessagesTest, ALanAnswerCarriesTheRunningLevel)
{
    services.level = 5;
    // Zeroed first, so the 5 can only have been written by the call.
    TBroadcastAnswer answer{};
    game->OnBroadcastAnswer(&answer);
    EXPECT_EQ(answer.level, 5);
}

TEST_F(GameMessagesTest, EveryEventTextIsInEveryShippedLanguage)
{
    const std::set<std::string> ids = {
        "LocaMPDisconnectNormal",       "LocaMPInvalidversion",     "LocaMPDisconnectServerShutdown",
        "LocaMPDisconnectServerIsFull", "LocaMPDisconnect",         "LocaMPDisconnectInvalidPassword",
        "LocaMPDisconnectKicked",       "LocaMPDisconnectBanned",   "LocaMPDisconnectUnknownReason",
        "LocaMPAcceptingNewPlayer",     "LocaMPConnected",          "LocaMPConnecting",
        "LocaMPNewPlayerConnected",     "LocaMPNewPlayerDisconnected", "LocaMPDisconnected",
    };
    for (const char* language : {"English", "Deutsch", "Slovensko"})
    {
        SCOPED_TRACE(language);
        std::ifstream source(std::string(QUELLARY_CONTENT_ROOT) + "/lang/" + language + ".txt");
        ASSERT_TRUE(source.good());
        // Declared inside the loop, so an id found in one language cannot stand in for a missing
        // one in the next.
        std::set<std::string> found;
        for (std::string line; std::getline(source, line);)
        {
            // For "LocaMPConnected = x" equals is 15 and the text begins at 18; a line of just 18
            // characters has an empty text and does not count as found.
            const size_t equals = line.find(" = ");
            if (equals != std::string::npos && equals + 3 < line.size() && ids.count(line.substr(0, equals)))
                found.insert(line.substr(0, equals));
        }
        EXPECT_EQ(found, ids);
    }
}

TEST_F(GameMessagesTest, SendChatNeedsAGame)
{
    EXPECT_EQ(game->SendChat(u"Hello"), 1);
    Host();
    EXPECT_EQ(game->SendChat(u"Hello"), 0);
    // A result of 0 only says that the line was accepted; it reaches the chat while the rounds
    // run, hence the wait.
    ASSERT_TRUE(RunUntil([&] { return !services.chat.empty(); }));
    EXPECT_EQ(services.chat.back(), (TChatLine{"Hello", "Hostess", 0}));
}

TEST_F(GameMessagesTest, TheChatBoxSendsItsLinesThroughTheGame)
{
    // An assertion rather than an expectation, because the next line calls through this pointer.
    ASSERT_NE(TUIChat::sendChat, nullptr);
    EXPECT_EQ(TUIChat::sendChat(u"Hello"), 1);
    Host();
    EXPECT_EQ(TUIChat::sendChat(u"Hello"), 0);
    ASSERT_TRUE(RunUntil([&] { return !services.chat.empty(); }));
    EXPECT_EQ(services.chat.back(), (TChatLine{"Hello", "Hostess", 0}));
}
