#include "WaitUntil.h"
#include "MultiPlayerRun.h"

#include "EnvironmentOverride.h"
#include "InProcessRun.h"
#include "LoopbackPorts.h"
#include "NetPeer.h"
#include "ProgramRunScript.h"
#include "SecondProgram.h"
#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "core/stream/TMemoryStream.h"
#include "core/system/TTimer.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/system/nodes/TNode.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIEdit.h"
#include "game/frontend/TUIGrid.h"
#include "game/frontend/TUIManager.h"
#include "game/frontend/TUIMenu.h"
#include "game/frontend/TUISlider.h"
#include "game/logic/SyncContext.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"
#include "network/HostileGameMessages.h"
#include "network/browser/MasterMessages.h"
#include "network/multiplayer/NetMessages.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/multiplayer/TNetPlayer.h"
#include "network/transport/TNetworkServer.h"
#include "network/sync/TSyncStream.h"
#include "qgame/vehicles/TVehicle.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

// A step waits for what it waits on (the other program's start-up
// included) up to ProgramStateBound, then the script closes the window.
// Wall time between two LAN queries of the join screen while its list
// lacks the game.
constexpr std::chrono::seconds MultiPlayerRefreshEvery{3};
constexpr int MultiPlayerSettleFrames = 3;
// The first level, which the create screen offers a fresh profile, and
// level 2, which has machines for more than one player.
int MultiPlayerLevel(TMultiPlayerPart part)
{
    return part == TMultiPlayerPart::HostFreeMachine ? 2 : 1;
}
// The joiner's line when the level leaves it no machine.
const std::string MultiPlayerNoFreeMachine = "no free machine for player ";

// The host's chat lines, typed in letters a to z.
const char* const MultiPlayerChatLines[] = {"hello", "again"};

// The players slider's last step: four players.
constexpr float MultiPlayerSliderMost = 2.0f;
// How far the raw peer's records move the cutter, in metres: up and aside.
constexpr float MultiPlayerCutterShift[3] = {3.5f, 2.25f, -4.75f};
// The peer's records go out at every fourth periodic message of the host,
// one a frame, and reach the host a frame or two later. Each blends the
// host's cutter towards its pose over more game time than can pass before
// the next one comes, however long the frames take (a frame counts
// TTimer::MaxFrameTime at most): each takes the cutter a part of the way
// left and never past it, where the host would carry it on past the pose
// once the blend's time is over.
constexpr int MultiPlayerSyncsPerRecord = 4;
constexpr int MultiPlayerRecordLateFrames = 6;
constexpr float MultiPlayerCutterBlend =
    TTimer::MaxFrameTime * (MultiPlayerSyncsPerRecord + MultiPlayerRecordLateFrames);
// The host's cutter stands where the records put it, as a parked machine
// stands: within a millimetre.
constexpr float MultiPlayerCutterReach = 0.001f;
// The host's time-out of the killed program's connection, in milliseconds:
// the test's own, so that the host notices within a second what ENet's
// defaults let it notice only after up to 30 s.
constexpr uint32_t MultiPlayerLostMinimum = 200;
constexpr uint32_t MultiPlayerLostMaximum = 1000;

// The slot of the first ClientConnect among the packets; -1 before one came.
int MultiPlayerConnectedSlot(const std::vector<TNetPeerPacket>& received)
{
    for (const TNetPeerPacket& packet : received)
    {
        TClientConnect connect{};
        if (packet.bytes.size() == sizeof(connect) &&
            (packet.bytes[0] | (packet.bytes[1] << 8)) == TClientConnect::Id_)
        {
            std::memcpy(&connect, packet.bytes.data(), sizeof(connect));
            return static_cast<int>(connect.slot);
        }
    }
    return -1;
}

int MultiPlayerReceivedCount(const std::vector<TNetPeerPacket>& received, uint16_t id)
{
    int count = 0;
    for (const TNetPeerPacket& packet : received)
        if (packet.bytes.size() >= 2 && (packet.bytes[0] | (packet.bytes[1] << 8)) == id)
            ++count;
    return count;
}

size_t MultiPlayerLogCount(const std::string& log, const std::string& text)
{
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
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
        StepPeerJoins,
        StepPeerPlays,
        StepCutterFree,
        StepPeerHolds,
        StepCutterMoves,
        StepSecondKilled,
        StepNextJoins,
        StepThirdEnds,
        // Hosting level 2: the chat.
        StepChatOpens,
        StepChatTyped,
        StepChatHeard,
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
    // Hosting: the game's port, and the third program with its lines before
    // and after the main loop.
    int gamePort = 0;
    TSecondProgram* third = nullptr;
    std::string thirdLines;
    std::string afterLoop;
    // The raw peers: the player in slot 2 and the joiner after the kill.
    std::unique_ptr<TNetPeer> peer;
    std::unique_ptr<TNetPeer> next;

private:
    bool OutOfTime() const override
    {
        return std::chrono::steady_clock::now() - stepStart > ProgramStateBound;
    }

    void Play(TGameMenuManager* menu, TGameLogicManager* logic) override
    {
        TMultiPlayerManager* multi = g_MultiPlayerManager;
        if (!menu || !logic || !multi)
            return;
        const auto now = std::chrono::steady_clock::now();
        const bool waited = frame > stepFrame + MultiPlayerSettleFrames;
        if (_ProgramEnded())
            return;
        _ServicePeers();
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
                const bool hosting = part != TMultiPlayerPart::Join;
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
                // Room for four: the host, the second program, the raw peer
                // and the third program (the slider's last step).
                if (auto* players = static_cast<TUISlider*>(screen->FindItem(TName("NumPlayersSlider"))))
                {
                    players->value = MultiPlayerSliderMost;
                    players->valueChangedList.Fire(players);
                }
                // The map slider's steps are the levels, the first at 0.
                auto* map = static_cast<TUISlider*>(screen->FindItem(TName("MapSlider")));
                if (!map || map->maximum < MultiPlayerLevel(part) - 1.0f)
                    break;
                map->value = MultiPlayerLevel(part) - 1.0f;
                map->valueChangedList.Fire(map);
                UserInput::Click(actions->FindItem(TName("CreateTitle")));
                GoTo(StepHostLevel);
            }
            break;
        }
        case StepHostLevel:
            // The level has loaded behind the fader, the game hosted here.
            if (logic->GetLevel() == MultiPlayerLevel(part) && !(menu->pFader && menu->pFader->IsVisible()) && waited)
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
                joiner->state == TNetPlayer::StatePlaying && _SecondsMachineKnown(logic))
            {
                run->players = multi->playerCount;
                run->hostMachine = logic->GetActiveMachine();
                if (part == TMultiPlayerPart::HostFreeMachine)
                {
                    UserInput::Tap(SDL_SCANCODE_T, "t");
                    GoTo(StepChatOpens);
                    break;
                }
                peer = TNetPeer::Client();
                peer->Connect(static_cast<uint16_t>(gamePort));
                Next();
            }
            break;
        }
        case StepPeerJoins:
        {
            // The peer tells its name for the slot it got, and plays once
            // the game starts for it; the third program starts meanwhile.
            const int slot = MultiPlayerConnectedSlot(peer->received);
            if (slot < 0)
                break;
            if (run->peerSlot < 0)
            {
                run->peerSlot = slot;
                TServerClientInfo info = _Message<TServerClientInfo>();
                info.name.Set(u"Raw");
                info.version = NetMessages::ProtocolVersion;
                _Send(info);
            }
            if (MultiPlayerReceivedCount(peer->received, TClientStartGame::Id_) > 0)
            {
                third->Start(thirdLines, afterLoop);
                TServerStatusChange playing = _Message<TServerStatusChange>();
                playing.state = TNetPlayer::StatePlaying;
                _Send(playing);
                _Send(_Message<TServerFullSync>());
                Next();
            }
            break;
        }
        case StepPeerPlays:
        {
            // The host's player gives up the cutter, which the level gave it
            // (the level has no other machine for it), once the peer plays.
            const TNetPlayer* player = multi->GetPlayer(run->peerSlot);
            if (player && player->state == TNetPlayer::StatePlaying &&
                MultiPlayerReceivedCount(peer->received, TClientFullSync::Id_) > 0)
            {
                multi->ReleaseControl(logic->GetMachineRecord(TGameLogicManager::MachineCutter));
                Next();
            }
            break;
        }
        case StepCutterFree:
        {
            TGameVehicle* cutter = logic->GetMachineRecord(TGameLogicManager::MachineCutter);
            if (!cutter || cutter->GetControlPlayerId() != -1 || !_WritePeerRecord(*cutter))
                break;
            TServerControlActivate take = _Message<TServerControlActivate>();
            take.syncIndex = static_cast<uint32_t>(cutter->GetSyncIndex());
            _Send(take);
            Next();
            break;
        }
        case StepPeerHolds:
            if (logic->GetMachineRecord(TGameLogicManager::MachineCutter)->GetControlPlayerId() == run->peerSlot)
            {
                run->cutterTaken = true;
                Next();
            }
            break;
        case StepCutterMoves:
        {
            // The host's cutter reaches where the peer puts it; the third
            // program plays, and the second one has heard of both.
            const TVehicle* vehicle = logic->GetMachineVehicle(TGameLogicManager::MachineCutter);
            const float* at = &vehicle->pBody->pNode->worldMatrix.m[12];
            float distance = 0.0f;
            for (int i = 0; i < 3; ++i)
                distance = std::max(distance, std::fabs(at[i] - run->cutterTarget[i]));
            run->cutterMoved = distance < MultiPlayerCutterReach;
            run->thirdPlayed = third->Logged("TMultiPlayerManager::SetClientState(): 5->6");
            run->secondHeardOfBoth = MultiPlayerLogCount(second->Log(), "TClientPlayerNew::Process(): ") >= 2;
            if (run->cutterMoved && run->thirdPlayed && run->secondHeardOfBoth)
            {
                // The second program's connection as the host sees it goes
                // after the test's short time-out once nothing answers it.
                const TNetPlayer* killed = multi->GetPlayer(1);
                if (killed && killed->peer >= 0)
                    enet_peer_timeout(&multi->server->host->peers[killed->peer], ENET_PEER_TIMEOUT_LIMIT,
                                      MultiPlayerLostMinimum, MultiPlayerLostMaximum);
                second->Kill();
                Next();
            }
            break;
        }
        case StepSecondKilled:
        {
            const TNetPlayer* killed = multi->GetPlayer(1);
            if (killed && killed->state == TNetPlayer::StateLeaving)
                run->lostNoticed = true;
            // Its slot is free: the next joiner comes.
            if (!killed)
            {
                next = TNetPeer::Client();
                next->Connect(static_cast<uint16_t>(gamePort));
                Next();
            }
            break;
        }
        case StepNextJoins:
            run->nextSlot = MultiPlayerConnectedSlot(next->received);
            if (run->nextSlot >= 0)
                Next();
            break;
        case StepThirdEnds:
            // The third program ends first, while it still plays in the game:
            // it saves its game after its main loop.
            run->thirdExit = third->End();
            run->thirdLog = third->Log();
            run->thirdSave = third->File("mp");
            Close();
            break;
        case StepChatOpens:
            // The chat key gave the chat's entry the input: a quick typist's
            // two lines, each with its Enter, come in one frame.
            if (g_UIState.pTextInputItem && g_UIState.pTextInputItem->pParent == menu->hud.pChatMessages && waited)
            {
                for (const char* line : MultiPlayerChatLines)
                {
                    for (const char* c = line; *c; ++c)
                    {
                        const char typed[2] = {*c, 0};
                        UserInput::Tap(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (*c - 'a')), typed);
                    }
                    UserInput::Tap(SDL_SCANCODE_RETURN, nullptr);
                }
                Next();
            }
            break;
        case StepChatTyped:
        {
            const std::string log = second->Log();
            run->chatLinesHeard = 0;
            for (const char* line : MultiPlayerChatLines)
                if (log.find(std::string("TClientChat::Process(): playerid=0 message='") + line + "'") != std::string::npos)
                    ++run->chatLinesHeard;
            if (run->chatLinesHeard == static_cast<int>(std::size(MultiPlayerChatLines)))
            {
                const auto* entry = static_cast<TUIEdit*>(g_UIState.pTextInputItem);
                run->chatEntryKept = entry && entry->pParent == menu->hud.pChatMessages && entry->GetLength() == 0;
                Next();
            }
            break;
        }
        case StepChatHeard:
            Close();
            break;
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
            if (menu->joinServer.lanMode && menu->joinServer.GetListedServerCount() > 0 && menu->joinServer.GetListedServer(0, &server))
            {
                run->listedCount = menu->joinServer.GetListedServerCount();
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

    // A started program that ended by itself (the test ends the second one
    // itself only when it kills it, the third one at the end) closes the
    // run at once: whatever the step waits on will not come from it.
    bool _ProgramEnded()
    {
        for (auto [program, which] : {std::pair{second, "second"}, std::pair{third, "third"}})
            if (program && program->Ended())
            {
                run->programEnded = std::string("the ") + which + " program ended by itself at step " +
                                    std::to_string(step) + ": " + program->Ending();
                Close();
                return true;
            }
        return false;
    }

    // The second program holds a machine's record, as the host sees it, or
    // said that it found none.
    bool _SecondsMachineKnown(TGameLogicManager* logic)
    {
        for (int i = 0; i < logic->GetMachineRecordCount(); ++i)
            if (logic->GetMachineRecord(i)->GetControlPlayerId() == 1)
                run->secondMachine = i;
        return run->secondMachine >= 0 || second->Logged(MultiPlayerNoFreeMachine);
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

    // Every pass services the raw peers; the one that holds the cutter sends
    // its record at every few periodic messages of the host.
    void _ServicePeers()
    {
        if (next)
            next->Service(0);
        if (!peer)
            return;
        peer->Service(0);
        if (!run->cutterTaken)
            return;
        syncsSeen += MultiPlayerReceivedCount(peer->received, TClientSync::Id_);
        peer->received.clear();
        if (syncsSeen >= MultiPlayerSyncsPerRecord)
        {
            syncsSeen = 0;
            peer->Send(peerRecord, TNetPeer::UnsequencedChannel, false);
        }
    }

    template <class M>
    M _Message() const
    {
        M message{};
        message.id = M::Id_;
        message.size = static_cast<uint16_t>(M::Size_);
        message.slot = static_cast<uint32_t>(run->peerSlot);
        return message;
    }
    template <class M>
    void _Send(const M& message)
    {
        peer->Send(HostileGameMessages::Bytes(message), TNetPeer::ReliableChannel, true);
    }

    // The record the peer sends, as its own process would write it: the
    // cutter's writer run on the host's cutter moved aside, which then goes
    // back where it stood. It blends over the chosen time.
    bool _WritePeerRecord(TGameVehicle& cutter)
    {
        const TVehicle* vehicle = cutter.pGameVehicle;
        TNode* root = vehicle ? SyncContext::BodyParent(vehicle->pBody) : nullptr;
        if (!root)
            return false;
        const TNode& chassis = *vehicle->pBody->pNode;
        run->cutterVehicle = vehicle->name.Value();
        std::memcpy(run->cutterBefore, &chassis.worldMatrix.m[12], sizeof(run->cutterBefore));
        const TMatrix pose = root->worldMatrix;
        TMatrix moved = pose;
        for (int i = 0; i < 3; ++i)
            moved.m[12 + i] += MultiPlayerCutterShift[i];
        root->SetWorldTransform(moved, TName());
        std::memcpy(run->cutterTarget, &chassis.worldMatrix.m[12], sizeof(run->cutterTarget));
        const float lastWrite = cutter.lastsynctime;
        cutter.lastsynctime = SyncContext::Now() - MultiPlayerCutterBlend;
        TMemoryStream payload;
        TSyncStream out(&payload, 1);
        const int written = cutter.OnSaveSync(&out);
        cutter.lastsynctime = lastWrite;
        root->SetWorldTransform(pose, TName());
        if (written != 0)
            return false;
        // One record of a sync message: index, control id, length, payload.
        const uint16_t index = static_cast<uint16_t>(cutter.GetSyncIndex());
        const uint16_t controlId = static_cast<uint16_t>(run->peerSlot);
        const uint32_t length = static_cast<uint32_t>(payload.GetSize());
        std::vector<uint8_t> record(8 + length);
        std::memcpy(record.data(), &index, 2);
        std::memcpy(record.data() + 2, &controlId, 2);
        std::memcpy(record.data() + 4, &length, 4);
        std::memcpy(record.data() + 8, payload.GetBuffer(0), length);
        const std::vector<uint8_t> packed = HostileGameMessages::Deflated(record);
        peerRecord = HostileGameMessages::Sync(static_cast<uint32_t>(run->peerSlot), 1,
                                               static_cast<uint32_t>(record.size()),
                                               static_cast<uint32_t>(packed.size()), packed);
        return true;
    }

    std::vector<uint8_t> peerRecord;
    int syncsSeen = 0;
    bool secondStarted = false;
    std::chrono::steady_clock::time_point refreshed = std::chrono::steady_clock::now();
};

TMultiPlayerScript s_MultiPlayerScript;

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
        TSecondProgram third;
        TemporaryFolder folder;
        const int gamePort = MultiPlayerFreePort();
        const std::string ports = MultiPlayerPorts(gamePort, MultiPlayerFreePort());
        const std::string save = "game.save \"mp\"\n";
        ShippedStartUp::CopyData(folder.Path(), {"data/level1.data", "data/level2.data"});
        {
            const std::filesystem::path script = folder.Path() / "system/system.qcom";
            std::string text = ReadWholeFile(script);
            const size_t loop = text.find("device.run\n");
            if (part == TMultiPlayerPart::Host)
                text.insert(loop + std::string("device.run\n").size(), save);
            text.insert(loop, ports);
            if (part == TMultiPlayerPart::HostFreeMachine)
                text.insert(loop, OpenAllLevelsLines);
            std::ofstream(script, std::ios::trunc) << text;
        }
        s_MultiPlayerScript.run = &run;
        s_MultiPlayerScript.part = part;
        s_MultiPlayerScript.second = &second;
        s_MultiPlayerScript.third = &third;
        s_MultiPlayerScript.gamePort = gamePort;
        s_MultiPlayerScript.thirdLines = ports + "network.join 127.0.0.1\n";
        s_MultiPlayerScript.afterLoop = save;
        s_MultiPlayerScript.secondLines =
            ports + (part != TMultiPlayerPart::Join
                         ? "network.join 127.0.0.1\n"
                         : "resource.load \"data/level1.data\"\nnetwork.create \"Lan Host\"\n");
        const ShippedStartUp::TResult result = s_MultiPlayerScript.Run(folder.Path(), &run.lastStep);
        run.result = result.result;
        run.log = result.log;
        run.secondExit = second.End();
        run.secondLog = second.Log();
        if (std::filesystem::exists(folder.Path() / "mp"))
            run.hostSave = ReadWholeFile(folder.Path() / "mp");
        s_MultiPlayerScript.peer.reset();
        s_MultiPlayerScript.next.reset();
        s_MultiPlayerScript.run = nullptr;
        s_MultiPlayerScript.second = nullptr;
        s_MultiPlayerScript.third = nullptr;
        return true;
    }();
    (void)ran;
    return run;
}
