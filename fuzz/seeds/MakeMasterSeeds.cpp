// The first inputs of the master-protocol targets (the game server's and the
// browsing client's): every message of the set as our socket record builds
// it, one seed each, and for the client a page of several servers.
#include "network/browser/TServerBrowserSocket.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// The file is named after the message type, so a folder holds one seed of each type and a second
// message of the same type would replace the first. Only the header and the fixed payload are
// written, not the rest of the send buffer.
template <class Message>
void WriteMessage(const fs::path& folder, const Message& payload)
{
    auto socket = std::make_unique<TServerBrowserSocket>();
    socket->Build(payload);
    std::ofstream(folder / (std::string("seed-") + Message::TypeName_), std::ios::binary)
        .write(reinterpret_cast<const char*>(socket->sendBuffer),
               static_cast<std::streamsize>(MasterProtocol::HeaderSize + sizeof(payload)));
}

// A page of three servers: the first in the fixed payload, two in the tail.
void WritePageOfThree(const fs::path& folder, const TGameInfo& game)
{
    auto socket = std::make_unique<TServerBrowserSocket>();
    TMsgServerGetPageResult page{};
    page.pageIndex = 1;
    page.recordCount = 3;
    page.first.serverId = 0x200;
    page.first.game = game;
    socket->Build(page);
    // Build has laid out the message with its fixed payload only. The header is made again with
    // the size of the tail and copied over the built one, so this has to come after Build.
    TMsgHeader header = MasterProtocol::HeaderOf<TMsgServerGetPageResult>();
    // The fixed payload carries the first server, so a recordCount of 3 leaves two records for the
    // tail.
    header.extraSize = 2 * sizeof(TServerInfo);
    std::memcpy(socket->sendBuffer, &header, sizeof(header));
    uint8_t* tail = socket->sendBuffer + MasterProtocol::HeaderSize + sizeof(page);
    for (uint32_t i = 0; i < 2; ++i)
    {
        // Each tail server starts as a copy of the first, then gets its own id and private
        // endpoint: 0x201 with port 43307, then 0x202 with port 43308.
        TServerInfo server = page.first;
        server.serverId = 0x201 + i;
        server.privateEndpoint = TNetAddress{0xC0A80005u, static_cast<uint16_t>(43307 + i), 0};
        std::memcpy(tail + i * sizeof(server), &server, sizeof(server));
    }
    std::ofstream(folder / "seed-page-of-three", std::ios::binary)
        .write(reinterpret_cast<const char*>(socket->sendBuffer),
               static_cast<std::streamsize>(MasterProtocol::HeaderSize + header.fixedSize + header.extraSize));
}

// Both targets get the whole set, whichever side would send each message. The values agree across
// it: server 0x100 is the one listed, pinged, kept alive and destroyed, and 0x1157 from the page
// count result comes back in the page request.
void WriteMessages(const fs::path& folder)
{
    fs::create_directories(folder);
    const TNetAddress client{0x7F000001u, 43306, 0};
    const TNetAddress privateClient{0xC0A80005u, 43306, 0};
    TGameInfo game{};
    game.name[0] = u'W';
    game.playerCount = 1;
    game.maxPlayers = 8;
    game.flags = 0x80000002u;
    TMsgServerGetPageResult page{};
    page.recordCount = 1;
    page.first.serverId = 0x100;
    page.first.game = game;
    WriteMessage(folder, TMsgClientGetPageCount{0});
    WriteMessage(folder, TMsgServerGetPageCountResult{0x1157u, 1});
    WriteMessage(folder, TMsgClientGetPage{0x1157u, 0});
    WriteMessage(folder, page);
    // The private address goes in with all its bits inverted, 0xC0A80005 as 0x3F57FFFA, and so it
    // does in TMsgGameCreate; TMsgServerBeginHolePunch takes it plain.
    WriteMessage(folder, TMsgClientRequestHolePunch{0x100u, client, ~privateClient.address, 43306, 0});
    WriteMessage(folder, TMsgServerRequestHolePunchResult{0x100u, 0});
    WriteMessage(folder, TMsgServerBeginHolePunch{client, privateClient});
    WriteMessage(folder, TMsgGameHolePunch{0x100u});
    WriteMessage(folder, TMsgClientPing{0x100u, 0, 12345});
    WriteMessage(folder, TMsgGamePong{0x100u, 0, 12345});
    WriteMessage(folder, TMsgGameCreate{game, ~privateClient.address, 43307, 0});
    WriteMessage(folder, TMsgServerCreateResult{0, 0x100u, 0x1010101u, client});
    WriteMessage(folder, TMsgGameAlive{0x100u, 0x1010101u, game});
    WriteMessage(folder, TMsgServerAliveResult{3});
    WriteMessage(folder, TMsgGameDestroy{0x100u, 0x1010101u});
    WriteMessage(folder, TMsgServerDestroyResult{0});
}

} // namespace

void WriteMasterSeeds(const fs::path& out)
{
    WriteMessages(out / "master_game");
    WriteMessages(out / "master_client");
    TGameInfo game{};
    game.name[0] = u'P';
    game.playerCount = 2;
    game.maxPlayers = 8;
    game.flags = 0x40000003u;
    // This has to follow WriteMessages, which creates the folder; WritePageOfThree does not create
    // it.
    WritePageOfThree(out / "master_client", game);
}
