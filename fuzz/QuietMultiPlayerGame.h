#pragma once
// A multiplayer game around the game-level manager as the game_messages
// target reads its messages and the seed writer writes them: a multiplayer
// manager and a game-level manager of their own, installed as the
// program's for the object's life, the game-level manager the multiplayer
// manager's listener with every handler registered, a client record that
// connects nowhere (no host is open, so nothing is sent), the quiet
// stand-in of the game (QuietGameServices.h), and a table of synchronised
// objects: the stand-in's machine record, then four test objects whose
// readers read 0, 1, 2 and 3 words (NetFuzzInput.h).
#include "NetFuzzInput.h"
#include "QuietGameServices.h"

#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/transport/TNetworkClient.h"
#include "netgame/TMultiPlayerGameManager.h"

class TQuietMultiPlayerGame
{
public:
    TQuietMultiPlayerGame()
    {
        previousMulti = g_MultiPlayerManager;
        previousGame = g_MultiPlayerGameManager;
        multi = new TMultiPlayerManager();
        game = new TMultiPlayerGameManager();
        g_MultiPlayerManager = multi;
        g_MultiPlayerGameManager = game;
        game->services = &services;
        game->BeginManager();
        multi->client = &client;
        multi->AddSyncObject(&services.machine);
        for (TFuzzSyncObject& object : objects)
            multi->AddSyncObject(&object);
    }
    ~TQuietMultiPlayerGame()
    {
        multi->SetListener(nullptr);
        multi->client = nullptr;
        delete game;
        delete multi;
        g_MultiPlayerManager = previousMulti;
        g_MultiPlayerGameManager = previousGame;
    }
    TQuietMultiPlayerGame(const TQuietMultiPlayerGame&) = delete;
    TQuietMultiPlayerGame& operator=(const TQuietMultiPlayerGame&) = delete;

    TQuietGameServices services;
    TFuzzSyncObject objects[NetFuzzInput::SyncObjectCount] = {TFuzzSyncObject(0), TFuzzSyncObject(1),
                                                              TFuzzSyncObject(2), TFuzzSyncObject(3)};
    TNetworkClient client;
    TMultiPlayerManager* multi = nullptr;
    TMultiPlayerGameManager* game = nullptr;

private:
    TMultiPlayerManager* previousMulti = nullptr;
    TMultiPlayerGameManager* previousGame = nullptr;
};
