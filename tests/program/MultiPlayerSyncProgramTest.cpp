// Two built programs in one game on loopback, each in a folder of its own
// (its own HOME, TMPDIR, documents and client port): the host loads level 1
// and creates the game from its start-up script, the joiner joins it, gets
// the full state and plays. A raw peer then joins as a third player and
// sends everything a hostile client can: every kind at wrong lengths,
// other players' slots, synchronisation data that lies about its lengths,
// records of objects it does not hold, key states and special actions for
// machines, trees and logs that do not exist. The honest joiner plays on:
// the chat still flows and it hears of the third player; both programs end
// cleanly on SIGTERM and save their games after their main loops.
#include "EnvironmentOverride.h"
#include "NetPeer.h"
#include "ProgramRun.h"
#include "TemporaryFolder.h"
#include "WaitUntil.h"
#include "network/HostileGameMessages.h"
#include "network/multiplayer/NetMessages.h"
#include "network/multiplayer/TNetText.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A UDP port of loopback that was free a moment ago.
uint16_t SyncProgramFreePort()
{
    TUdpSender probe(INADDR_ANY);
    return probe.Port();
}

class TSyncProgram
{
public:
    // The shipped start-up script with lines before and after its main loop,
    // the shipped data beside it.
    void Start(const std::string& beforeLoop, const std::string& afterLoop)
    {
        fs::copy(fs::path(QUELLARY_DATA_PATH) / "system", run.Path() / "system", fs::copy_options::recursive);
        for (const char* data : {"ui.data", "menu.data", "intro.data"})
            fs::copy_file(fs::path(QUELLARY_DATA_PATH) / data, run.Path() / data);
        fs::create_directory_symlink(fs::path(QUELLARY_DATA_PATH) / "data", run.Path() / "data");
        for (const char* sub : {"tmp", "home", "config", "documents"})
            fs::create_directory(run.Path() / sub);
        const fs::path script = run.Path() / "system/system.qcom";
        std::string text = ReadWholeFile(script);
        const std::string loop = "device.run\n";
        const size_t at = text.find(loop);
        ASSERT_NE(at, std::string::npos);
        text.insert(at + loop.size(), afterLoop);
        text.insert(at, beforeLoop);
        std::ofstream(script, std::ios::trunc) << text;
        pid = StartProgram(TIMBERFALL_PATH, run.Path(), (run.Path() / "tmp").string(), {},
                           {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                            "HOME=" + (run.Path() / "home").string(),
                            "XDG_CONFIG_HOME=" + (run.Path() / "config").string(),
                            "XDG_DOCUMENTS_DIR=" + (run.Path() / "documents").string()});
    }
    std::string Log() const { return ReadWholeFile(run.Path() / "system.log.js"); }
    // Waits until the log holds the text, bounded only against a hang: a
    // sanitized start-up and level load on a busy machine take minutes.
    bool Logged(const std::string& text, const std::function<void()>& step) const
    {
        return PumpUntil([&] { return Log().find(text) != std::string::npos; }, step,
                         std::numeric_limits<int>::max(), std::chrono::duration<double>(ProgramStateBound).count());
    }
    // Ends it as the desktop does: its exit code.
    TProgramRun End()
    {
        if (pid <= 0)
            return {};
        kill(pid, SIGTERM);
        const TProgramRun ended = WaitProgram(pid, run.Path());
        pid = -1;
        return ended;
    }
    ~TSyncProgram()
    {
        if (pid > 0)
        {
            kill(pid, SIGKILL);
            WaitProgram(pid, run.Path());
        }
    }

    TemporaryFolder run;
    pid_t pid = -1;
};

} // namespace

TEST(MultiPlayerSyncProgramTest, AJoinerGetsTheFullStateAndPlaysOnBesideAHostilePeer)
{
    const uint16_t gamePort = SyncProgramFreePort();
    const std::string ports = "set multiplayer.game.port.server " + std::to_string(gamePort) +
                              "\nset multiplayer.game.port.client 0\nset multiplayer.broadcast.port.server 0\n";
    const std::string save = "game.save \"mp\"\n";
    TSyncProgram host;
    TSyncProgram joiner;
    host.Start(ports + "resource.load \"data/level1.data\"\nnetwork.create \"Play\"\n", save);
    const auto idle = [] { usleep(20000); };
    ASSERT_TRUE(host.Logged("TMultiPlayerManager::SetClientState(): 0->6", idle)) << host.Log();
    joiner.Start(ports + "network.join 127.0.0.1\n", save);
    ASSERT_TRUE(joiner.Logged("TClientFullSync::Process(): ", idle)) << joiner.Log();
    EXPECT_TRUE(joiner.Logged("TMultiPlayerManager::SetClientState(): 5->6", idle));
    EXPECT_TRUE(host.Logged("TServerClientInfo::Process(): playerid=1 '", idle));
    EXPECT_TRUE(host.Logged("TServerFullSync::Process(): playerid=1", idle));

    // The raw peer joins as slot 2, plays, and asks for the full state.
    std::unique_ptr<TNetPeer> peer = TNetPeer::Client();
    peer->Connect(gamePort);
    const auto service = [&] { peer->Service(10); };
    const auto receivedId = [&](uint16_t id) {
        for (const TNetPeerPacket& packet : peer->received)
            if (packet.bytes.size() >= 2 && (packet.bytes[0] | (packet.bytes[1] << 8)) == id)
                return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil([&] { return receivedId(TClientConnect::Id_); }, service, 1000000, 120.0));
    TServerClientInfo info{};
    info.id = TServerClientInfo::Id_;
    info.size = TServerClientInfo::Size_;
    info.slot = 2;
    info.name.Set(u"Raw");
    info.version = NetMessages::ProtocolVersion;
    peer->Send(HostileGameMessages::Bytes(info), TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(PumpUntil([&] { return receivedId(TClientStartGame::Id_); }, service, 1000000, 120.0));
    TServerStatusChange playing{};
    playing.id = TServerStatusChange::Id_;
    playing.size = TServerStatusChange::Size_;
    playing.slot = 2;
    playing.state = 6;
    peer->Send(HostileGameMessages::Bytes(playing), TNetPeer::ReliableChannel, true);
    TServerFullSync request{};
    request.id = TServerFullSync::Id_;
    request.size = TServerFullSync::Size_;
    request.slot = 2;
    peer->Send(HostileGameMessages::Bytes(request), TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(PumpUntil([&] { return receivedId(TClientFullSync::Id_); }, service, 1000000, 120.0));
    EXPECT_TRUE(joiner.Logged("TClientPlayerNew::Process(): ", service));
    EXPECT_TRUE(PumpUntil([&] { return receivedId(TClientSync::Id_); }, service, 1000000, 120.0))
        << "the host's state reaches a playing player";

    for (const std::vector<uint8_t>& bytes : HostileGameMessages::All())
    {
        peer->Send(bytes, bytes.size() > 0 && bytes[0] == TServerSync::Id_ ? TNetPeer::UnsequencedChannel
                                                                             : TNetPeer::ReliableChannel,
                   true);
        peer->Service(0);
    }
    TServerChat chat{};
    chat.id = TServerChat::Id_;
    chat.size = TServerChat::Size_;
    chat.slot = 2;
    chat.text.Set(u"still here");
    peer->Send(HostileGameMessages::Bytes(chat), TNetPeer::ReliableChannel, true);
    EXPECT_TRUE(joiner.Logged("TClientChat::Process(): playerid=2 message='still here'", service)) << host.Log();
    EXPECT_TRUE(host.Logged("TServerSync::Process(): error: playerid=2: compressed length", service));
    EXPECT_TRUE(host.Logged("TServerSync::Process(): error: uncompressed length 4294967295 over 16777216", service));
    peer->Disconnect();
    peer->Service(10);

    const TProgramRun joinerEnd = joiner.End();
    const TProgramRun hostEnd = host.End();
    EXPECT_EQ(joinerEnd.exitCode, 0) << joinerEnd.errors;
    EXPECT_EQ(hostEnd.exitCode, 0) << hostEnd.errors;
    EXPECT_EQ(joinerEnd.errors.find("runtime error"), std::string::npos) << joinerEnd.errors;
    EXPECT_EQ(hostEnd.errors.find("runtime error"), std::string::npos) << hostEnd.errors;
    // After their loops, both saved the game they were in.
    EXPECT_GT(fs::file_size(host.run.Path() / "mp"), 8u);
    EXPECT_GT(fs::file_size(joiner.run.Path() / "mp"), 8u);
}
