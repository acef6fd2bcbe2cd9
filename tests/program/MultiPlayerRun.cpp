#include "MultiPlayerRun.h"

#include "EnvironmentOverride.h"
#include "InProcessRun.h"
#include "ProgramRunScript.h"
#include "SecondProgram.h"
#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIGrid.h"
#include "game/frontend/TUIMenu.h"
#include "game/logic/TGameLogicManager.h"
#include "network/MasterMessages.h"
#include "network/TMultiPlayerManager.h"
#include "network/TNetPlayer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

namespace {

// Wall time a step may wait for what it waits on (the other program's
// start-up included) before the script gives up and closes the window.
constexpr std::chrono::seconds MultiPlayerStepBound{120};
// Wall time between two LAN queries of the join screen while its list
// lacks the game.
constexpr std::chrono::seconds MultiPlayerRefreshEvery{3};
constexpr int MultiPlayerSettleFrames = 3;
// The first level, which the create screen offers a fresh profile.
constexpr int MultiPlayerLevel = 1;

// A UDP port of loopback that was free a moment ago.
int MultiPlayerFreePort()
{
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

class TMultiPlayerScript : public TProgramRunScript
{
public:
    enum TStep
    {
        StepMenu,
        StepMultiPlayer,
        // Hosting.
        StepCreate,
        StepHostLevel,
        StepSecondJoins,
        // Joining.
        StepJoinScreen,
        StepListed,
        StepSelected,
        StepJoined,
    };

    TMultiPlayerScript() : TProgramRunScript("MultiPlayerRun: ", 0) {}

    TMultiPlayerRun* run = nullptr;
    TMultiPlayerPart part = TMultiPlayerPart::Host;
    TSecondProgram* second = nullptr;
    std::string secondLines;

private:
    bool OutOfTime() const override
    {
        return std::chrono::steady_clock::now() - stepStart > MultiPlayerStepBound;
    }

    void Play(TGameMenuManager* menu, TGameLogicManager* logic) override
    {
        TMultiPlayerManager* multi = g_MultiPlayerManager;
        if (!menu || !logic || !multi)
            return;
        const auto now = std::chrono::steady_clock::now();
        const bool waited = frame > stepFrame + MultiPlayerSettleFrames;
        switch (step)
        {
        case StepMenu:
            if (part == TMultiPlayerPart::Join && !secondStarted)
            {
                second->Start(secondLines);
                secondStarted = true;
            }
            if (MainMenuReady(menu))
            {
                UserInput::Click(menu->aMenu[0]->FindItem(TName("MainMultiPlayer")));
                Next();
            }
            break;
        case StepMultiPlayer:
        {
            TUIMenu* planks = menu->aMenu[TGameMenuManager::MultiPlayerMenu];
            if (Settled(planks) && menu->GetDialogDepth() == 1 && waited)
            {
                const bool hosting = part == TMultiPlayerPart::Host;
                UserInput::Click(
                    planks->FindItem(TName(hosting ? "MultiPlayerCreateServer" : "MultiPlayerJoinServer")));
                GoTo(hosting ? StepCreate : StepJoinScreen);
            }
            break;
        }
        case StepCreate:
        {
            TUIItem* screen = _Screen("MultiPlayerCreateServer");
            TUIMenu* actions = menu->aMenu[TGameMenuManager::CreateActionMenu];
            if (screen && menu->GetTopDialog() == screen && Settled(screen) && actions && waited)
            {
                run->createShown = true;
                UserInput::Click(actions->FindItem(TName("CreateTitle")));
                GoTo(StepHostLevel);
            }
            break;
        }
        case StepHostLevel:
            // The level has loaded behind the fader, the game hosted here.
            if (logic->GetLevel() == MultiPlayerLevel && !(menu->pFader && menu->pFader->IsVisible()) && waited)
            {
                run->hostedLevel = logic->GetLevel();
                run->hostState = multi->clientState;
                second->Start(secondLines);
                Next();
            }
            break;
        case StepSecondJoins:
        {
            // Closed once the joiner plays and the host has taken its news
            // of that: the joiner's state change reaches the host after the
            // joiner logs its own.
            const TNetPlayer* joiner = multi->GetPlayer(1);
            if (multi->playerCount >= 2 && second->Logged("TMultiPlayerManager::SetClientState(): 5->6") && joiner &&
                joiner->state == TNetPlayer::StatePlaying)
            {
                run->players = multi->playerCount;
                Close();
            }
            break;
        }
        case StepJoinScreen:
        {
            TUIItem* screen = _Screen("MultiPlayerJoinServer");
            TUIMenu* types = menu->aMenu[TGameMenuManager::ServerTypeMenu];
            if (screen && menu->GetTopDialog() == screen && Settled(screen) && types && waited &&
                second->Logged("TMultiPlayerManager::SetClientState(): 0->6"))
            {
                UserInput::Click(types->FindItem(TName("LANTitle")));
                refreshed = now;
                Next();
            }
            break;
        }
        case StepListed:
        {
            TServerInfo server{};
            if (menu->lanMode && menu->GetListedServerCount() > 0 && menu->GetListedServer(0, &server))
            {
                run->listedCount = menu->GetListedServerCount();
                run->listedName = server.game.name;
                run->listedPlayers = server.game.playerCount;
                // The first row, left of the scroll bar.
                TUIGrid* grid = _Grid();
                UserInput::ClickAt(grid, grid->size.x / 4, grid->rowHeight / 2);
                Next();
            }
            else if (now - refreshed > MultiPlayerRefreshEvery)
            {
                // A query sent before the host listened went unanswered.
                UserInput::Click(_JoinAction("RefreshTitle"));
                refreshed = now;
            }
            break;
        }
        case StepSelected:
            if (_Grid()->selectedRow >= 0 && waited)
            {
                run->selectedRow = _Grid()->selectedRow;
                UserInput::Click(_JoinAction("JoinTitle"));
                Next();
            }
            break;
        case StepJoined:
            // The host's level (its repository) came with the game; the
            // menus went with the join.
            if (multi->clientState == TMultiPlayerManager::ClientPlaying && logic->gameState.inGame &&
                second->Logged("TServerStatusChange::Process(): playedid=1 newstate=6"))
            {
                run->joinedState = multi->clientState;
                run->joinedInGame = logic->gameState.inGame != 0;
                run->dialogsAfterJoin = menu->GetDialogDepth();
                Close();
            }
            break;
        default:
            break;
        }
    }

    static TUIItem* _Screen(const char* name)
    {
        TGameMenuManager* menu = g_GameMenuManager;
        return menu->pModalLayer ? menu->pModalLayer->FindItem(TName(name)) : nullptr;
    }
    static TUIGrid* _Grid() { return static_cast<TUIGrid*>(_Screen("MultiPlayerJoinServer")->FindItem(TName("Grid"))); }
    static TUIItem* _JoinAction(const char* name)
    {
        TUIMenu* actions = g_GameMenuManager->aMenu[TGameMenuManager::JoinActionMenu];
        return actions ? actions->FindItem(TName(name)) : nullptr;
    }

    bool secondStarted = false;
    std::chrono::steady_clock::time_point refreshed = std::chrono::steady_clock::now();
};

TMultiPlayerScript s_MultiPlayerScript;

// The port lines both programs share, before their main loops.
std::string MultiPlayerPorts(int gamePort, int lanPort)
{
    return "set multiplayer.game.port.server " + std::to_string(gamePort) +
           "\nset multiplayer.game.port.client 0\nset multiplayer.broadcast.port.server " + std::to_string(lanPort) +
           "\nset multiplayer.broadcast.port.client 0\n";
}

} // namespace

const TMultiPlayerRun& RunMultiPlayer(TMultiPlayerPart part)
{
    static TMultiPlayerRun run;
    static const bool ran = [part] {
        run.part = part;
        // Queries of LAN discovery stay on this machine.
        EnvironmentOverride broadcastAddress("TIMBERFALL_LAN_BROADCAST", "127.255.255.255");
        // Made first: a temporary folder becomes the current one, which
        // must be this program's.
        TSecondProgram second;
        TemporaryFolder folder;
        const std::string ports = MultiPlayerPorts(MultiPlayerFreePort(), MultiPlayerFreePort());
        ShippedStartUp::CopyData(folder.Path(), {"data/level1.data"});
        {
            const std::filesystem::path script = folder.Path() / "system/system.qcom";
            std::string text = ReadWholeFile(script);
            text.insert(text.find("device.run\n"), ports);
            std::ofstream(script, std::ios::trunc) << text;
        }
        s_MultiPlayerScript.run = &run;
        s_MultiPlayerScript.part = part;
        s_MultiPlayerScript.second = &second;
        s_MultiPlayerScript.secondLines =
            ports + (part == TMultiPlayerPart::Host
                         ? "network.join 127.0.0.1\n"
                         : "resource.load \"data/level1.data\"\nnetwork.create \"Lan Host\"\n");
        const ShippedStartUp::TResult result = s_MultiPlayerScript.Run(folder.Path(), &run.lastStep);
        run.result = result.result;
        run.log = result.log;
        run.secondExit = second.End();
        run.secondLog = second.Log();
        s_MultiPlayerScript.run = nullptr;
        s_MultiPlayerScript.second = nullptr;
        return true;
    }();
    (void)ran;
    return run;
}
