// The multiplayer console commands: network_create, network_destroy,
// network_kick, network_join, network_disconnect and network_findlanserver.
// Each does nothing in the name-resolution pass.
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/TCommandManager.h"
#include "network/transport/NetworkVariables.h"
#include "network/browser/TBroadcast2Msg.h"
#include "network/browser/TBroadcastAnswer.h"
#include "network/transport/TNetworkManager.h"
#include "network/multiplayer/TMultiPlayerManager.h"

namespace {

// Replaces a null text with an empty one, so callers can scan or print the result directly. The
// slot is not checked against the count here; callers test instruction.count first.
const char* ParameterText(const TCommandInstruction& instruction, int slot)
{
    const char* text = instruction.parameters[slot].asChar();
    return text ? text : "";
}

class TCommandnetwork_create : public TCommand
{
public:
    TCommandnetwork_create() : TCommand("network_create", "", "", 0) {}

    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve || !g_MultiPlayerManager)
            return;
        // At most 31 characters, widened byte by byte.
        char16_t name[32] = {};
        // Parameters after the first are ignored, and the default name applies only when there are
        // none.
        const char* text = instruction.count >= 1 ? ParameterText(instruction, 0) : "Unnamed Server";
        // The array starts zeroed and index 31 is never written, so the name stays terminated even
        // when it is cut. "Test" fills indexes 0 to 3 and leaves the rest zero.
        for (int i = 0; i < 31 && text[i]; ++i)
            name[i] = static_cast<unsigned char>(text[i]);
        g_MultiPlayerManager->CreateServer(name, 8, 0, u"", nullptr);
    }
};

class TCommandnetwork_destroy : public TCommand
{
public:
    TCommandnetwork_destroy() : TCommand("network_destroy", "", "", 0) {}

    void Execute(TCommandInstruction&, int resolve) override
    {
        // The command object exists from static initialisation on, so the manager has to be tested
        // at each run.
        if (resolve || !g_MultiPlayerManager)
            return;
        g_MultiPlayerManager->DestroyServer();
    }
};

class TCommandnetwork_kick : public TCommand
{
public:
    TCommandnetwork_kick() : TCommand("network_kick", "", "", 0) {}

    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve || !g_MultiPlayerManager)
            return;
        // Exactly one parameter is accepted: two of them print "command does not take 2 parameter
        // (1 expected)" and nobody is kicked.
        if (instruction.count != 1)
        {
            g_CommandManager->PrintError("command does not take %d parameter (%d expected)", instruction.count, 1);
            return;
        }
        const char* player = ParameterText(instruction, 0);
        // KickPlayer does the work and its result only selects the console text. The two results
        // for a player that was not found share one message, and a result not listed here prints
        // nothing.
        switch (g_MultiPlayerManager->KickPlayer(player))
        {
        case TMultiPlayerManager::KickDone:
            g_CommandManager->Print("player '%s' kicked", player);
            break;
        case TMultiPlayerManager::KickNoServer:
            g_CommandManager->PrintError("command can be used only on network server");
            break;
        case TMultiPlayerManager::KickHost:
            g_CommandManager->Print("client0 cannot be kicked");
            break;
        case TMultiPlayerManager::KickNoRecord:
        case TMultiPlayerManager::KickNobody:
            g_CommandManager->Print("'%s': undefined player", player);
            break;
        default:
            break;
        }
    }
};

class TCommandnetwork_join : public TCommand
{
public:
    TCommandnetwork_join() : TCommand("network_join", "", "", 0) {}

    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve || !g_MultiPlayerManager)
            return;
        // Any count other than one, so two parameters as well as none, falls back to localhost.
        const char* host = instruction.count == 1 ? ParameterText(instruction, 0) : "localhost";
        // Both ports are read at each run, so the command keeps no port values of its own between
        // joins.
        g_MultiPlayerManager->JoinServer(host, NetworkVariables::ReadPort("multiplayer_game_port_server"),
                                         NetworkVariables::ReadPort("multiplayer_game_port_client"), u"");
    }
};

class TCommandnetwork_disconnect : public TCommand
{
public:
    TCommandnetwork_disconnect() : TCommand("network_disconnect", "", "", 0) {}

    void Execute(TCommandInstruction&, int resolve) override
    {
        // IsConnected needs both a client and a player id of 0 or more, so a client that has no id
        // yet is left alone by this command.
        if (resolve || !g_MultiPlayerManager || !g_MultiPlayerManager->IsConnected())
            return;
        g_MultiPlayerManager->Disconnect(0);
    }
};

// Searches the local network for servers. It needs only the network manager: without a multiplayer
// manager the query still goes out, with the server name left at its initial value.
class TCommandnetwork_findlanserver : public TCommand
{
public:
    TCommandnetwork_findlanserver() : TCommand("network_findlanserver", "", "", 0) {}

    // A query with the game key and this process's server name; the answers
    // are listed as they come.
    void Execute(TCommandInstruction&, int resolve) override
    {
        if (resolve || !g_NetworkManager)
            return;
        TNetworkBroadcast& broadcast = g_NetworkManager->broadcast;
        // Set before the query is sent, so the receiver is already in place when the first answer
        // arrives.
        broadcast.clientCallbacks = &TBroadcast2Msg::Instance();
        // The query uses the same structure as an answer. The braces initialise it, so fields not
        // set below do not carry leftover memory.
        TBroadcastAnswer query{};
        query.gameKey = TNetworkBroadcast::GameKey();
        if (g_MultiPlayerManager)
            query.serverName = g_MultiPlayerManager->serverName;
        broadcast.Broadcast(NetworkVariables::ReadPort("multiplayer_broadcast_port_server"),
                            NetworkVariables::ReadPort("multiplayer_broadcast_port_client"), query);
    }
};

// One object per command, built during static initialisation, when its constructor hands the
// console name to the TCommand base. The constructors touch no network manager; only Execute does,
// after checking for it.
TCommandnetwork_create s_NetworkCreate;
TCommandnetwork_destroy s_NetworkDestroy;
TCommandnetwork_kick s_NetworkKick;
TCommandnetwork_join s_NetworkJoin;
TCommandnetwork_disconnect s_NetworkDisconnect;
TCommandnetwork_findlanserver s_NetworkFindLanServer;

} // namespace
