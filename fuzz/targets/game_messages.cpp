// Received game messages as the host or a joiner takes them: the first byte
// picks the side (even: the host's server received the rest; odd: a
// joiner's client), the rest is one packet dispatched through the
// multiplayer manager to the game-level manager's handlers. The game around
// them is a quiet stand-in; no host is open, so nothing is sent
// (QuietMultiPlayerGame.h). One pair of managers serves every run, put back
// each run into a game with four players (slots 0-3 on peers 0-3), the
// local player in slot 1; the table of synchronised objects is the
// stand-in's machine record, then the four test objects of the sync record
// target.
#include "FuzzEnvironment.h"
#include "FuzzFolder.h"
#include "QuietMultiPlayerGame.h"

#include <cstring>
#include <memory>

namespace {

using TGame = TQuietMultiPlayerGame;

TGame* s_Game = nullptr;

void Reset(TGame& game)
{
    for (int slot = 0; slot < TMultiPlayerGameManager::MaxPlayers; ++slot)
    {
        TNetPlayer& player = game.game->players[slot];
        player.slot = slot;
        player.state = slot < 4 ? TNetPlayer::StatePlaying : TNetPlayer::StateFree;
        player.peer = slot < 4 ? slot : -1;
        player.timer = 0.0f;
        player.name.Set(u"Player");
        game.game->fullStateGiven[slot] = false;
    }
    game.multi->playerCount = 4;
    game.multi->localPlayerId = 1;
    game.multi->clientState = TMultiPlayerManager::ClientPlaying;
    game.multi->serverFlags = TMultiPlayerManager::ServerPassword;
    game.multi->passwordHash = 0x1234;
    game.multi->ClearLocalControl();
    game.services.machine.controlPlayerId = -1;
    game.services.machine.keys = TInputState{};
    for (int i = 0; i < NetFuzzInput::SyncObjectCount; ++i)
    {
        // Object 1 is the local player's, object 2 the joiner's in slot 2.
        game.objects[i].controlPlayerId = i == 1 ? 1 : i == 2 ? 2 : -1;
        game.objects[i].state[0] = game.objects[i].state[1] = game.objects[i].state[2] = 0;
    }
    game.multi->AddLocalControl(&game.objects[1]);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzInitialize(argc, argv);
    s_Game = new TGame();
    FuzzKeepNames();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    FuzzStart();
    TGame& game = *s_Game;
    Reset(game);
    const size_t length = size - 1;
    // The packet in a block of exactly its length, as ENet hands it over.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[length > 0 ? length : 1]);
    std::memcpy(bytes.get(), data + 1, length);
    const TNetworkPacketSource source{};
    const TNetworkPacket packet{1, 0, static_cast<uint32_t>(length), length > 0 ? bytes.get() : nullptr, &source};
    game.multi->Dispatch(&packet, (data[0] & 1) ? TNetDirection::ToClient : TNetDirection::ToHost);
    return 0;
}
