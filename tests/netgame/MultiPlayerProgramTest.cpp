// The built program hosting a game from its start-up script answers a LAN
// query from this process over loopback's broadcast address. (Programs
// joining one another's games: tests/program/MultiPlayerSyncProgramTest.)
#include "EnvironmentOverride.h"
#include "NetPeer.h"
#include "ProgramRun.h"
#include "TemporaryFolder.h"
#include "WaitUntil.h"
#include "core/system/PlatformFixture.h"
#include "network/browser/TBroadcastAnswer.h"
#include "network/browser/TNetworkBroadcast.h"
#include "network/browser/TNetworkBroadcastMethods.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>
#include <sys/wait.h>

namespace {

class TKeptAnswers : public TNetworkBroadcastClientMethods
{
public:
    void OnAnswer(const char*, const char*, const TBroadcastAnswer* datagram) override
    {
        answers.push_back(*datagram);
    }
    std::vector<TBroadcastAnswer> answers;
};

// A UDP port that was free a moment ago.
uint16_t FreePort()
{
    TUdpSender probe(INADDR_ANY);
    return probe.Port();
}

} // namespace

class MultiPlayerProgramTest : public PlatformTest
{
protected:
    // A folder with the shipped start-up script, its lines before the main
    // loop, and the shipped data; the levels are the shipped ones.
    static void Prepare(const TemporaryFolder& run, const std::string& beforeLoop)
    {
        namespace fs = std::filesystem;
        fs::copy(fs::path(QUELLARY_DATA_PATH) / "system", run.Path() / "system", fs::copy_options::recursive);
        for (const char* data : {"ui.data", "menu.data", "intro.data"})
            fs::copy_file(fs::path(QUELLARY_DATA_PATH) / data, run.Path() / data);
        fs::create_directory_symlink(fs::path(QUELLARY_DATA_PATH) / "data", run.Path() / "data");
        for (const char* sub : {"tmp", "config", "documents"})
            fs::create_directory(run.Path() / sub);
        const fs::path script = run.Path() / "system/system.qcom";
        std::string text = ReadWholeFile(script);
        const size_t loop = text.find("device.run\n");
        ASSERT_NE(loop, std::string::npos);
        text.insert(loop, beforeLoop);
        std::ofstream(script, std::ios::trunc) << text;
    }
    // Starts the program headless in the folder, its settings and documents
    // kept there.
    static pid_t Start(const TemporaryFolder& run)
    {
        EnvironmentOverride driver("SDL_VIDEODRIVER", "offscreen");
        EnvironmentOverride audio("SDL_AUDIODRIVER", "dummy");
        EnvironmentOverride configuration("XDG_CONFIG_HOME", (run.Path() / "config").string());
        EnvironmentOverride documents("XDG_DOCUMENTS_DIR", (run.Path() / "documents").string());
        return StartProgram(TIMBERFALL_PATH, run.Path(), (run.Path() / "tmp").string());
    }
    // Waits until the program's log holds the text, or the program ends
    // first; bounded only against a hang (a sanitized start-up on a busy
    // machine takes minutes).
    static bool Logged(pid_t program, const TemporaryFolder& run, const std::string& text)
    {
        const auto found = [&] { return ReadWholeFile(run.Path() / "system.log.js").find(text) != std::string::npos; };
        const auto ended = [program] {
            siginfo_t end{};
            return waitid(P_PID, static_cast<id_t>(program), &end, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                   end.si_pid == program;
        };
        // Polled every 20 ms: the log is read whole each time, and the
        // program under test shares the processors.
        PumpUntil([&] { return found() || ended(); }, [] { usleep(20000); }, std::numeric_limits<int>::max(),
                  std::chrono::duration<double>(ProgramStateBound).count());
        return found();
    }
    // Ends the program as the desktop does.
    static void End(pid_t program, const TemporaryFolder& run)
    {
        kill(program, SIGTERM);
        const TProgramRun ended = WaitProgram(program, run.Path());
        EXPECT_EQ(ended.exitCode, 0) << ended.errors;
    }
};

TEST_F(MultiPlayerProgramTest, AProgramHostingFromItsStartUpScriptAnswersAQuery)
{
    TemporaryFolder run;
    const uint16_t lanPort = FreePort();
    Prepare(run, "set multiplayer.game.port.server 0\nset multiplayer.game.port.client 0\n"
                 "set multiplayer.broadcast.port.server " +
                     std::to_string(lanPort) + "\nnetwork.create \"Lan Test\"\n");
    EnvironmentOverride broadcastAddress("TIMBERFALL_LAN_BROADCAST", "127.255.255.255");
    const pid_t host = Start(run);
    EXPECT_TRUE(Logged(host, run, "TMultiPlayerManager::SetClientState(): 0->6"));

    TNetworkBroadcast querier;
    TKeptAnswers answers;
    querier.clientCallbacks = &answers;
    TBroadcastAnswer query{};
    query.gameKey = TNetworkBroadcast::GameKey();
    EXPECT_EQ(querier.Broadcast(lanPort, 0, query), 0);
    EXPECT_TRUE(PumpUntil([&] { return !answers.answers.empty(); },
                          [&] {
                              querier._Update(TNetworkBroadcast::ClientSide);
                              usleep(5000);
                          },
                          100000, 30.0));
    End(host, run);

    ASSERT_EQ(answers.answers.size(), 1u);
    const TBroadcastAnswer& answer = answers.answers.front();
    char16_t name[32];
    answer.serverName.Get(name);
    EXPECT_EQ(std::u16string(name), u"Lan Test");
    EXPECT_EQ(answer.players, 1);
    EXPECT_EQ(answer.maxPlayers, 8);
    // At the main menu no level runs.
    EXPECT_EQ(answer.level, 0);
}

// A join whose host never answers leaves the program where it was, at the
// main menu, with the reason in its log: it runs on until the desktop ends
// it.
TEST_F(MultiPlayerProgramTest, AJoinNobodyAnswersIsLoggedAndTheProgramRunsOn)
{
    TemporaryFolder run;
    const uint16_t silentPort = FreePort();
    Prepare(run, "set multiplayer.game.port.server " + std::to_string(silentPort) +
                     "\nset multiplayer.game.port.client 0\nnetwork.join 127.0.0.1\n");
    const pid_t joiner = Start(run);
    const std::string why = "TMultiPlayerGameManager::OnClientDisconnect(): error: unable to join the game at "
                            "127.0.0.1 port " +
                            std::to_string(silentPort) + ": the host did not answer";
    EXPECT_TRUE(Logged(joiner, run, why));
    // Still in its main loop: the loop ends on the desktop's request, after
    // the reason was written.
    siginfo_t ended{};
    EXPECT_FALSE(waitid(P_PID, static_cast<id_t>(joiner), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                 ended.si_pid == joiner)
        << "the joiner ended by itself";
    End(joiner, run);
    const std::string log = ReadWholeFile(run.Path() / "system.log.js");
    const size_t reason = log.find(why);
    ASSERT_NE(reason, std::string::npos);
    EXPECT_NE(log.find("command 'device.run'", reason), std::string::npos);
    EXPECT_EQ(log.find("SetClientState(): 0->5"), std::string::npos) << "no level was loaded";
}
