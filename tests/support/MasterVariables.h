#pragma once
// The four master variables pointed at a master-server fixture for the
// life of the object, with the keep-alive period at its default; their
// values come back afterwards.
#include "MasterServer.h"
#include "SavedVariables.h"
#include "network/transport/NetworkVariables.h"

class TMasterVariables
{
public:
    explicit TMasterVariables(const TMasterServer& master)
    {
        NetworkVariables::masterAddress.SetName(TName("127.0.0.1"));
        NetworkVariables::masterPortGame.SetInt(master.GamePort());
        NetworkVariables::masterPortClient.SetInt(master.ClientPort());
        NetworkVariables::masterAliveInterval.SetInt(30);
    }

private:
    SavedVariables saved{&NetworkVariables::masterAddress, &NetworkVariables::masterPortGame,
                         &NetworkVariables::masterPortClient, &NetworkVariables::masterAliveInterval};
};
