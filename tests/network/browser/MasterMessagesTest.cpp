/*
 * Pins the bytes of the master-server messages. A table pairs one message of each kind, built from
 * its struct, with a payload written out by hand, and a single test compares header and payload
 * for each entry. Further tests fix one identifier as a number and the text form of an endpoint.
 * The sample game and server are shared by several messages, so a change to either shows up in
 * many entries.
 */
#include "network/MasterFixture.h"
#include "core/system/NameHash.h"
#include "network/browser/MasterMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One message of each kind with distinct field values, and its payload as
// written out by hand.
struct TMasterBytesCase
{
    // More than a label: its hash must equal the identifier, so it is spelled as the type without
    // TMsg.
    const char* name;
    uint32_t id;
    std::vector<uint8_t> bytes;
    std::string payload;
};

TGameInfo SampleGame()
{
    TGameInfo game{};
    game.name[0] = u'A';
    game.name[1] = u'b';
    game.playerCount = 3;
    game.maxPlayers = 8;
    // The top bit and a low bit are both set so that the byte order shows: 02 00 00 80.
    game.flags = 0x80000002u;
    return game;
}

// 72 bytes: a name of 32 two-byte characters, zero after the first two, then two 16-bit counts and
// the 32-bit flags.
constexpr const char* SampleGameHex =
    "41 00 62 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
    "03 00 08 00 02 00 00 80";

TServerInfo SampleServer()
{
    TServerInfo info{};
    info.serverId = 0x11223344u;
    // An endpoint takes eight bytes: the address with its low byte first, the port, and two zero
    // bytes. Port 43307 is 0xA92B and so appears as 2B A9.
    info.publicEndpoint = TNetAddress{0x0A000001u, 43307, 0};
    info.privateEndpoint = TNetAddress{0xC0A80005u, 43307, 0};
    info.game = SampleGame();
    return info;
}

std::vector<TMasterBytesCase> MasterBytesCases()
{
    TMsgServerGetPageResult page{};
    page.unused = 0;
    page.pageIndex = 2;
    page.recordCount = 1;
    page.first = SampleServer();
    // The private address travels with its bits inverted in this message and in the create below:
    // ~0xC0A80005 is 0x3F57FFFA, written FA FF 57 3F. In a server record it stands plain, as 05 00
    // A8 C0.
    TMsgClientRequestHolePunch request{0x11223344u, TNetAddress{0x0A000001u, 43307, 0}, ~0xC0A80005u, 43306, 0};
    TMsgGameCreate create{SampleGame(), ~0xC0A80005u, 43307, 0};
    // One server record is 4 bytes of identifier, two endpoints of 8 and the game's 72, 92 in all.
    // With the three words before it a page result's payload comes to 104.
    const std::string server =
        "44 33 22 11 01 00 00 0A 2B A9 00 00 05 00 A8 C0 2B A9 00 00 " + std::string(SampleGameHex);
    // The ping and the pong hold a zero word after the server's identifier, which puts the 64-bit
    // value at offset 8; its eight different bytes show that it goes low byte first.
    return {
        {"ClientGetPageCount", TMsgClientGetPageCount::Id(), MasterBytes(TMsgClientGetPageCount{0}), "00"},
        {"ServerGetPageCountResult", TMsgServerGetPageCountResult::Id(),
         MasterBytes(TMsgServerGetPageCountResult{0x1157u, 3}), "57 11 00 00 03 00 00 00"},
        {"ClientGetPage", TMsgClientGetPage::Id(), MasterBytes(TMsgClientGetPage{0x1157u, 1}),
         "57 11 00 00 01 00 00 00"},
        {"ServerGetPageResult", TMsgServerGetPageResult::Id(), MasterBytes(page),
         "00 00 00 00 02 00 00 00 01 00 00 00 " + server},
        {"ClientRequestHolePunch", TMsgClientRequestHolePunch::Id(), MasterBytes(request),
         "44 33 22 11 01 00 00 0A 2B A9 00 00 FA FF 57 3F 2A A9 00 00"},
        {"ServerRequestHolePunchResult", TMsgServerRequestHolePunchResult::Id(),
         MasterBytes(TMsgServerRequestHolePunchResult{0x11223344u, 1}), "44 33 22 11 01 00 00 00"},
        {"ServerBeginHolePunch", TMsgServerBeginHolePunch::Id(),
         MasterBytes(TMsgServerBeginHolePunch{TNetAddress{0x0A000001u, 5000, 0}, TNetAddress{0xC0A80005u, 43306, 0}}),
         "01 00 00 0A 88 13 00 00 05 00 A8 C0 2A A9 00 00"},
        {"GameHolePunch", TMsgGameHolePunch::Id(), MasterBytes(TMsgGameHolePunch{0x11223344u}), "44 33 22 11"},
        {"ClientPing", TMsgClientPing::Id(), MasterBytes(TMsgClientPing{0x11223344u, 0, 0x0102030405060708ull}),
         "44 33 22 11 00 00 00 00 08 07 06 05 04 03 02 01"},
        {"GamePong", TMsgGamePong::Id(), MasterBytes(TMsgGamePong{0x11223344u, 0, 0x0102030405060708ull}),
         "44 33 22 11 00 00 00 00 08 07 06 05 04 03 02 01"},
        {"GameCreate", TMsgGameCreate::Id(), MasterBytes(create),
         std::string(SampleGameHex) + " FA FF 57 3F 2B A9 00 00"},
        {"ServerCreateResult", TMsgServerCreateResult::Id(),
         MasterBytes(TMsgServerCreateResult{0, 0x100u, 0x1010101u, TNetAddress{0x0A000001u, 43307, 0}}),
         "00 00 00 00 00 01 00 00 01 01 01 01 01 00 00 0A 2B A9 00 00"},
        {"GameAlive", TMsgGameAlive::Id(), MasterBytes(TMsgGameAlive{0x100u, 0x1010101u, SampleGame()}),
         "00 01 00 00 01 01 01 01 " + std::string(SampleGameHex)},
        {"ServerAliveResult", TMsgServerAliveResult::Id(), MasterBytes(TMsgServerAliveResult{3}), "03 00 00 00"},
        {"GameDestroy", TMsgGameDestroy::Id(), MasterBytes(TMsgGameDestroy{0x100u, 0x1010101u}),
         "00 01 00 00 01 01 01 01"},
        {"ServerDestroyResult", TMsgServerDestroyResult::Id(), MasterBytes(TMsgServerDestroyResult{0}), "00 00 00 00"},
    };
}

TEST(MasterMessagesTest, EachMessageIsItsHeaderAndThePayloadWrittenByHand)
{
    for (const TMasterBytesCase& entry : MasterBytesCases())
    {
        SCOPED_TRACE(entry.name);
        const std::vector<uint8_t> bytes = entry.bytes;
        // Without this a shorter result would wrap the subtraction below and put the iterators
        // past the end.
        ASSERT_GE(bytes.size(), 12u);
        const uint32_t fixed = static_cast<uint32_t>(bytes.size() - 12);
        EXPECT_EQ(entry.id, NameHash(entry.name));
        // Four constant bytes, the identifier low byte first, the fixed size in two bytes and a
        // second size that is 0 in these messages. A page result's 104 gives 68 00 for the fixed
        // size.
        const std::vector<uint8_t> header = {0x49,
                                             0x53,
                                             0x01,
                                             0x00,
                                             static_cast<uint8_t>(entry.id),
                                             static_cast<uint8_t>(entry.id >> 8),
                                             static_cast<uint8_t>(entry.id >> 16),
                                             static_cast<uint8_t>(entry.id >> 24),
                                             static_cast<uint8_t>(fixed),
                                             static_cast<uint8_t>(fixed >> 8),
                                             0x00,
                                             0x00};
        EXPECT_EQ(MasterHex(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12)), MasterHex(header));
        EXPECT_EQ(MasterHex(std::vector<uint8_t>(bytes.begin() + 12, bytes.end())), entry.payload);
    }
}

TEST(MasterMessagesTest, TheIdentifierIsTheHashOfTheNameWithoutItsPrefix)
{
    // The table test compares identifiers with NameHash itself, so a change to the hash would pass
    // there; this literal catches it.
    EXPECT_EQ(TMsgClientPing::Id(), 0x5B277D28u);
    EXPECT_STREQ(TMsgClientPing::TypeName_, "TMsgClientPing");
}

TEST(MasterMessagesTest, EndpointsAreWrittenOctetsFirstThenThePort)
{
    char text[32];
    EXPECT_STREQ(MasterProtocol::FormatEndpoint(TNetAddress{0xC0A80005u, 43307, 0}, text, sizeof(text)),
                 "192.168.0.5:43307");
}

} // namespace
