/*
 * Sets up one multiplayer session for each test and offers the tools to drive and observe it.
 * SetUp replaces the two global managers with fresh ones and TearDown puts the previous ones back,
 * so tests do not share a session. Messages reach the code under test in two ways: raw peers send
 * them over real connections that RunUntil waits on, or Deliver hands the bytes straight to the
 * dispatch. Results are read from the records of the fake services, from the packets a raw peer
 * has received, and from the managers' own player tables. Host() has to run before Joiner() or
 * Player(), because both connect to the hosted game's port.
 */
#pragma once
// The game messages under test: a multiplayer manager of its own over the
// network fixture, with a game-level manager of its own as its listener and
// the program's, reaching the game through recording fakes (game logic,
// menus and chat box, profiles, repositories). The game ports are the
// system's choice, joining does not wait, and the raw peers of the network
// fixture stand in for players or for a scripted host.
#include "MultiPlayerFixture.h"
#include "core/system/WideText.h"
#include "game/logic/TGameVehicle.h"
#include "netgame/TGameServices.h"
#include "netgame/TMultiPlayerGameManager.h"

#include <cstring>
#include <string>
#include <vector>

// The UTF-8 form of a wide text.
inline std::string Narrow(const char16_t* text)
{
    // One UTF-16 unit becomes at most three bytes, so a 127-unit chat text needs no more than 382
    // bytes here with its terminator. A negative result gives "?", so a failed conversion shows up
    // as a mismatch in the comparison.
    char buffer[1024];
    return __Utf16ToUtf8(buffer, sizeof(buffer), text) < 0 ? std::string("?") : std::string(buffer);
}

// Holds its own narrow copies, because the wide pointers given to AddChatLine may point into a
// buffer that is reused, such as the one behind GetText.
struct TChatLine
{
    std::string text;
    std::string name;
    int colour;
    bool operator==(const TChatLine& other) const
    {
        return text == other.text && name == other.name && colour == other.colour;
    }
};

// GoogleTest finds this operator through the namespace of TChatLine and prints readable lines when
// a comparison fails, instead of raw bytes.
inline std::ostream& operator<<(std::ostream& out, const TChatLine& line)
{
    return out << "{'" << line.text << "', '" << line.name << "', " << line.colour << "}";
}

// Localized texts are their ids, so a shown line records the id. What the
// action messages make the game do is recorded as text ("ToggleCraneLights
// 2 1"); the game state is a byte payload.
class TFakeGameServices : public TGameServices
{
public:
    void LeaveLevel() override { ++leaves; }
    int32_t GetLevel() override { return level; }
    void StartJoinedLevel() override { ++joinedStarts; }
    TSyncObject* GetGameParameters() override { return &parameters; }
    TGameVehicle* GetMachineRecord(int machine) override
    {
        // An index outside 0 to 8 gives null, and so does a valid one until a test stores a
        // vehicle there.
        return machine >= 0 && machine < 9 ? machines[machine] : nullptr;
    }
    int SaveGame(TStream& stream) override
    {
        // A set error code returns before anything is written, so a failed save leaves the stream
        // as it was.
        if (saveResult != 0)
            return saveResult;
        stream.Write(savedGame.data(), static_cast<int>(savedGame.size()));
        return 0;
    }
    int LoadGame(TStream& stream) override
    {
        // Records what is left from the stream's current position on, not the whole stream. An
        // entry is added even for an empty rest and even when loadResult reports a failure, so the
        // number of entries is the number of load calls.
        loadedGames.emplace_back(static_cast<size_t>(stream.GetSize() - stream.GetPosition()));
        // An empty vector may have a null data pointer, so there is no read for it.
        if (!loadedGames.back().empty())
            stream.Read(loadedGames.back().data(), static_cast<int>(loadedGames.back().size()));
        return loadResult;
    }
    int GetMachineCount() override { return machineCount; }
    int GetTreeCount() override { return treeCount; }
    int GetTrunkCount() override { return trunkCount; }
    bool IsMachineAttached(int machine) override { return machine >= 0 && machine < 9 && attached[machine]; }
    bool HasMachineVehicle(int machine) override { return machine >= 0 && machine < 9 && vehicles[machine]; }
    int GetActiveMachine() override { return activeMachine; }
    void SetFrontLights(int machine, bool on) override { Did("SetFrontLights", machine, on); }
    void CutterAction() override { Did("CutterAction"); }
    void FellerAction() override { Did("FellerAction"); }
    void ResetMachine(int machine) override { Did("ResetMachine", machine); }
    void ChipTruckAction() override { Did("ChipTruckAction"); }
    void StartCut() override { Did("StartCut"); }
    void SetSteeringLock(int machine, int value) override { Did("SetSteeringLock", machine, value); }
    void SetJointLock(int value) override { Did("SetJointLock", value); }
    void ToggleCraneLights(int machine, int value) override { Did("ToggleCraneLights", machine, value); }
    void ShowWarning(const char* textId) override { actions.push_back(std::string("ShowWarning ") + textId); }
    void OpenFork() override { Did("OpenFork"); }
    void CloseFork() override { Did("CloseFork"); }
    void HideTree(int tree) override { Did("HideTree", tree); }
    void HideTrunk(int trunk) override { Did("HideTrunk", trunk); }
    void ReleaseMachine(int machine) override { Did("ReleaseMachine", machine); }
    void SwitchVehicleEngine(int machine, int previous) override { Did("SwitchVehicleEngine", machine, previous); }
    void StartTreeFall(int tree) override { Did("StartTreeFall", tree); }
    void ShowMenu(TMenuView view, TMenuSwitch force) override { menus.emplace_back(view, force); }
    void SetMenuAfterRebuild(TMenuView view) override { afterRebuild = view; }
    void AddChatLine(const char16_t* text, const char16_t* name, int colour) override
    {
        chat.push_back({Narrow(text), Narrow(name), colour});
    }
    const char16_t* GetText(const char* textId) override
    {
        // The condition i + 1 < 128 stops after 127 characters and leaves room for the terminator.
        // Each call overwrites the same buffer, so a caller that needs two texts at once has to
        // copy the first.
        size_t i = 0;
        // The cast keeps a byte above 127 from being sign-extended: 0xE9 becomes 0x00E9, not
        // 0xFFE9.
        for (; textId[i] && i + 1 < sizeof(text) / sizeof(text[0]); ++i)
            text[i] = static_cast<unsigned char>(textId[i]);
        text[i] = 0;
        return text;
    }
    bool GetSelectedProfileName(char16_t (&name)[NameCapacity]) override
    {
        // A null profileName plays the case of no selected profile; the caller's array is then
        // left untouched.
        if (!profileName)
            return false;
        // Clearing the whole array terminates the name, since the loop below copies at most
        // NameCapacity - 1 units and writes no zero itself.
        std::memset(name, 0, sizeof(name));
        for (int i = 0; i < NameCapacity - 1 && profileName[i]; ++i)
            name[i] = profileName[i];
        return true;
    }
    const char* GetRepositoryName() override { return repository.c_str(); }
    void RequestRepository(const char* name) override { requested.emplace_back(name); }

    int leaves = 0;
    int32_t level = 0;
    int joinedStarts = 0;
    TTestSyncObject parameters;
    // Borrowed pointers: the fake hands them out and does not delete them.
    TGameVehicle* machines[9] = {};
    std::vector<std::pair<TMenuView, TMenuSwitch>> menus;
    TMenuView afterRebuild = TMenuView::Menu;
    std::vector<TChatLine> chat;
    const char16_t* profileName = u"Hostess";
    // GetRepositoryName returns a pointer into this string, so assigning a new name can invalidate
    // pointers handed out before.
    std::string repository = "data/level3.data";
    std::vector<std::string> requested;
    std::vector<uint8_t> savedGame{'g', 'a', 'm', 'e'};
    int saveResult = 0;
    int loadResult = 0;
    std::vector<std::vector<uint8_t>> loadedGames;
    int machineCount = 9;
    int treeCount = 0;
    int trunkCount = 0;
    bool attached[9] = {};
    bool vehicles[9] = {};
    int activeMachine = 0;
    std::vector<std::string> actions;

private:
    // Appends each argument as a decimal number after a space, in call order. A bool becomes 0 or
    // 1, so SetFrontLights(2, true) is recorded as "SetFrontLights 2 1", and a call without
    // arguments records the bare name.
    template <class... A>
    void Did(const char* what, A... values)
    {
        std::string line = what;
        ((line += " " + std::to_string(static_cast<int>(values))), ...);
        actions.push_back(line);
    }

    char16_t text[128] = {};
};

class GameMessagesTest : public NetworkTest
{
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        commands->SetListener(&printed);
        ports.Pick();
        // Both globals are remembered before they are overwritten, so that TearDown can restore
        // them.
        previousMulti = g_MultiPlayerManager;
        mp = TrackedNew<TMultiPlayerManager>();
        g_MultiPlayerManager = mp;
        mp->joinDelay = 0.0f;
        previousGame = g_MultiPlayerGameManager;
        game = TrackedNew<TMultiPlayerGameManager>();
        g_MultiPlayerGameManager = game;
        // The services are set before BeginManager, so the manager does not start without them.
        game->services = &services;
        game->BeginManager();
    }
    void TearDown() override
    {
        // Takes things down in the reverse order of SetUp: the game manager goes while the
        // multiplayer manager still exists, and the base fixture comes last.
        TrackedDelete(game);
        g_MultiPlayerGameManager = previousGame;
        g_MultiPlayerManager = previousMulti;
        TrackedDelete(mp);
        ports.Restore();
        NetworkTest::TearDown();
    }

    // Hosts a game and waits until the host's own player plays in slot 0.
    void Host(int maxPlayers = 8, const char16_t* password = u"")
    {
        // A failed ASSERT leaves this helper and not the calling test, which would go on without a
        // hosted game.
        ASSERT_EQ(mp->CreateServer(u"Test", maxPlayers, 0, password, nullptr), 0);
        // Waits for the player id, the client state, the connection and the synchronized
        // parameters together. They need not settle in the same round, and tests read them right
        // after this returns.
        ASSERT_TRUE(RunUntil([&] {
            return mp->localPlayerId == 0 && mp->clientState == TMultiPlayerManager::ClientPlaying &&
                   mp->client->peer && mp->client->peer->state == ENET_PEER_STATE_CONNECTED &&
                   services.parameters.controlPlayerId == 0;
        }));
    }
    uint16_t GamePort() const { return HostedGamePort(mp); }

    // A raw client connected to the hosted game once it has its ClientConnect.
    TNetPeer& Joiner()
    {
        TNetPeer& peer = RawClient();
        peer.Connect(GamePort());
        // EXPECT is used because the ASSERT macros return void and cannot stand in a function that
        // returns a reference.
        EXPECT_TRUE(RunUntil([&] { return !Messages(peer, TClientConnect::Id_).empty(); }));
        return peer;
    }
    // The slot a raw client was given.
    static uint32_t SlotOf(TNetPeer& peer)
    {
        const auto connects = Messages(peer, TClientConnect::Id_);
        // The slot is at offset 8, after the two-byte id, the two-byte size and the four-byte
        // peer. Without a ClientConnect the result is 0xFFFFFFFF, which is no valid slot.
        return connects.empty() ? 0xFFFFFFFFu : Field32(connects.front(), 8);
    }
    // A joiner that has sent its client information and plays.
    TNetPeer& Player(const char16_t* name)
    {
        TNetPeer& peer = Joiner();
        const uint32_t slot = SlotOf(peer);
        // The host accepts version 1000. The hash 0 passes where Host() was called without a
        // password.
        peer.Send(ClientInfo(slot, name, 0, 1000), TNetPeer::ReliableChannel, true);
        EXPECT_TRUE(RunUntil([&] { return !Messages(peer, TClientStartGame::Id_).empty(); }));
        peer.Send(StateChange(TServerStatusChange::Id_, slot, TNetPlayer::StatePlaying), TNetPeer::ReliableChannel,
                  true);
        // Waits for the state stored by the host, not just for the sending, so the caller can
        // count on a playing slot.
        EXPECT_TRUE(RunUntil([&] { return game->players[slot].state == TNetPlayer::StatePlaying; }));
        return peer;
    }

    bool Printed(const std::string& line) const
    {
        return std::find(printed.lines.begin(), printed.lines.end(), line) != printed.lines.end();
    }

    // Every received message of an id, in order.
    static std::vector<std::vector<uint8_t>> Messages(const TNetPeer& peer, uint16_t id)
    {
        // Nothing is taken out of the peer's list, so the result covers everything since it
        // connected. A test that looks for new messages has to compare with an earlier count.
        std::vector<std::vector<uint8_t>> found;
        for (const TNetPeerPacket& packet : peer.received)
        {
            // The id is in the first two bytes, low byte first: 02 00 is id 2. Packets too short
            // to hold an id are passed over.
            if (packet.bytes.size() >= 2 && (packet.bytes[0] | (packet.bytes[1] << 8)) == id)
                found.push_back(packet.bytes);
        }
        return found;
    }
    static uint32_t Field32(const std::vector<uint8_t>& bytes, size_t offset)
    {
        uint32_t value = 0;
        // The copy works at any alignment. A field that does not fit reads as 0, which can also be
        // a real value; in an 8-byte message offset 4 just fits, since 4 + 4 is 8.
        if (offset + 4 <= bytes.size())
            std::memcpy(&value, bytes.data() + offset, 4);
        return value;
    }

    // Message bytes as our writers make them.
    template <class M>
    static std::vector<uint8_t> Bytes(const M& message)
    {
        // The memory of the object is taken as the message, so M has to be a plain structure laid
        // out exactly as it travels.
        const auto* data = reinterpret_cast<const uint8_t*>(&message);
        return std::vector<uint8_t>(data, data + sizeof(M));
    }
    template <class M>
    static M Header()
    {
        // Value initialization zeroes the fields a test does not set, which makes the bytes
        // comparable.
        M message{};
        message.id = M::Id_;
        message.size = static_cast<uint16_t>(M::Size_);
        return message;
    }
    static std::vector<uint8_t> ClientInfo(uint32_t slot, const char16_t* name, uint32_t hash, uint32_t version)
    {
        auto message = Header<TServerClientInfo>();
        message.slot = slot;
        message.name.Set(name);
        message.passwordHash = hash;
        message.version = version;
        return Bytes(message);
    }
    static std::vector<uint8_t> StateChange(uint16_t id, uint32_t slot, uint32_t state)
    {
        // Reports to the host and relays to the clients share this layout, so the caller picks the
        // direction through the id.
        TNetStateChange message{};
        message.id = id;
        message.size = sizeof(message);
        message.slot = slot;
        message.state = state;
        return Bytes(message);
    }
    static std::vector<uint8_t> Chat(uint16_t id, uint32_t slot, const char16_t* text)
    {
        TNetChat message{};
        message.id = id;
        message.size = sizeof(message);
        message.slot = slot;
        message.text.Set(text);
        return Bytes(message);
    }
    static std::vector<uint8_t> Level(uint16_t id, uint32_t slot, const char* level)
    {
        auto message = Header<TClientStartGame>();
        // Replaces the id set by Header; the size stays that of TClientStartGame.
        message.id = id;
        message.slot = slot;
        message.level.Set(level);
        return Bytes(message);
    }

    // Hands bytes to the multiplayer manager's dispatch as a host (ToHost)
    // or a client (ToClient) received them from a peer.
    void Deliver(const std::vector<uint8_t>& bytes, TNetDirection receiver, uint32_t peer = 0)
    {
        // The dispatch runs within this call, so a test can check the effects at once without
        // RunUntil. The packet points at the caller's bytes and at a local source, both good only
        // until the call returns.
        TNetworkPacketSource source{};
        TNetworkPacket packet{peer, 0, static_cast<uint32_t>(bytes.size()), bytes.data(), &source};
        mp->Dispatch(&packet, receiver);
    }

    // Joins a scripted host (a raw server) and waits for the connection.
    TNetPeer& ScriptedHost(const char16_t* password = u"")
    {
        TNetPeer& host = RawServer();
        EXPECT_EQ(mp->JoinServer("127.0.0.1", host.Port(), -1, password), 0);
        // Only the connection is up after this. The host has sent no ClientConnect, so the local
        // player id is still -1 until a test delivers one or sets the id.
        EXPECT_TRUE(RunUntil([&] { return host.IsConnected(); }));
        return host;
    }

    TMultiPlayerManager* mp = nullptr;
    TMultiPlayerManager* previousMulti = nullptr;
    TMultiPlayerGameManager* game = nullptr;
    TMultiPlayerGameManager* previousGame = nullptr;
    // A member of the fixture, so it outlives the game manager that points to it and that TearDown
    // deletes.
    TFakeGameServices services;
    TPrintedLines printed;
    TSystemPickedPorts ports;
};
