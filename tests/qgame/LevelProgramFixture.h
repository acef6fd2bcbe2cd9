#pragma once
// The built program on a level of the test's own: the shipped start-up
// script and data copied into a folder, the script given lines after the
// engine's repository is loaded (where the level goes in) and after the main
// loop, and the level's repository built with fresh managers in a cluster
// registry of the test's own: the engine's content first, with the sound
// player's sounds that every repository carries, then whatever the test adds
// to the managers it installs.
#include "EngineCoreFixture.h"
#include "EnvironmentOverride.h"
#include "InstalledManagers.h"
#include "ProgramRun.h"
#include "TemporaryFolder.h"
#include "core/cluster/TCluster.h"
#include "core/stream/CompressedFile.h"
#include "core/stream/TMemoryStream.h"
#include "engine/system/nodes/TNodeManager.h"
#include "qgame/sound/TGameSoundManager.h"
#include "tools/content/EngineContent.h"
#include "tools/content/SoundPlayerContent.h"
#include "xaudio2/TXAudio2SoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

class LevelProgramTest : public EngineCoreTest
{
protected:
    // The content is made as between the managers' start and end.
    void SetUp() override
    {
        PlatformTest::SetUp();
        InstallEngineCore(nullptr, {"Normal"});
        namespace fs = std::filesystem;
        fs::copy(fs::path(QUELLARY_DATA_PATH) / "system", run.Path() / "system", fs::copy_options::recursive);
        for (const char* data : {"ui.data", "menu.data", "intro.data"})
            fs::copy_file(fs::path(QUELLARY_DATA_PATH) / data, run.Path() / data);
        for (const char* sub : {"tmp", "config", "documents"})
            fs::create_directory(run.Path() / sub);
    }
    void TearDown() override
    {
        installed.Restore();
        RemoveEngineCore();
        PlatformTest::TearDown();
    }

    // Installs a fresh manager of class T as the program's global, made
    // after the test's cluster registry so that it registers its arrays
    // there; TearDown puts the program's back.
    template <class T, class TGlobal>
    T* Install(TGlobal*& global)
    {
        return installed.Install<T>(global);
    }

    // A cluster registry of the test's own with the engine content's
    // managers and the node manager, filled with the engine's content. The
    // test installs its own managers after this and before BuildTypes.
    void BeginLevel()
    {
        installed.BeginEngineCluster();
        Install<TNodeManager>(g_NodeManager);
        Install<TXAudio2SoundManager>(g_SoundManager);
        Install<TGameSoundManager>(g_GameSoundManager);
    }

    // After the test's managers are installed: the type table and the
    // engine's content.
    void BuildEngine()
    {
        g_Cluster->__BuildTypeTable();
        TContentError error;
        ASSERT_TRUE(BuildEngineContent(QUELLARY_ENGINE_CONTENT, engine, error)) << error.Format();
        // Every repository the program loads carries the sound player's
        // sounds.
        AddSoundPlayerSounds(sounds);
        ASSERT_TRUE(InstallSounds(sounds, engine.repository));
    }

    // Saves the engine content's managers and the test's into the level's
    // image and writes the repository as "level.data" of the run's folder.
    // The image carries no name store: a loaded store replaces the program's
    // wholesale, and the test's own lacks the texts the program interned
    // while it started (the renderers' shader defines among them), so the
    // program keeps the store the engine's repository gave it.
    void WriteLevel(const std::vector<TClusterManager*>& levelManagers)
    {
        std::vector<TClusterManager*> managers = EngineContentManagers();
        managers.erase(std::remove(managers.begin(), managers.end(), g_NameManager), managers.end());
        managers.insert(managers.end(), {g_SoundManager, g_Cluster->GetType(TResourceLink::TypeId).manager});
        managers.insert(managers.end(), levelManagers.begin(), levelManagers.end());
        TMemoryStream stream;
        ASSERT_EQ(g_Cluster->__SaveManagers(&stream, std::span<TClusterManager* const>(managers)), 0);
        std::vector<uint8_t> image(stream.GetSize());
        std::memcpy(image.data(), stream.GetBuffer(0), image.size());
        engine.repository.SetClusterImage(image);
        ASSERT_TRUE(engine.repository.Write((run.Path() / "level.data").string()));
    }

    // The shipped start-up script with lines after the engine's repository
    // is loaded (the managers begun) and lines after the main loop.
    void EditScript(const std::string& afterLoad, const std::string& afterLoop = "")
    {
        const std::filesystem::path script = run.Path() / "system/system.qcom";
        std::string text = ReadWholeFile(script);
        // After the binds, which need the front end's actions declared.
        const std::string engineLoad = "exec \"actions\"\n";
        const size_t at = text.find(engineLoad);
        ASSERT_NE(at, std::string::npos);
        text.insert(at + engineLoad.size(), afterLoad);
        const std::string loop = "device.run\n";
        const size_t loopAt = text.find(loop);
        ASSERT_NE(loopAt, std::string::npos);
        text.insert(loopAt + loop.size(), afterLoop);
        std::ofstream(script, std::ios::trunc) << text;
    }

    // Headless, without sound: the program to its end, or its loop ended
    // once the log holds the text.
    TProgramRun Run(const std::string& untilLogged = "")
    {
        EnvironmentOverride driver("SDL_VIDEODRIVER", "offscreen");
        EnvironmentOverride audio("SDL_AUDIODRIVER", "dummy");
        // Settings and documents stay in the run's folder.
        EnvironmentOverride configuration("XDG_CONFIG_HOME", (run.Path() / "config").string());
        EnvironmentOverride documents("XDG_DOCUMENTS_DIR", (run.Path() / "documents").string());
        const std::string tmp = (run.Path() / "tmp").string();
        if (untilLogged.empty())
            return RunProgram(TIMBERFALL_PATH, run.Path(), tmp);
        return RunProgramUntilLogged(TIMBERFALL_PATH, run.Path(), tmp, untilLogged);
    }

    // The bytes of a packed file the program wrote (a saved state).
    std::vector<uint8_t> Inflated(const std::filesystem::path& path)
    {
        DArray<uint8_t, 0> data;
        EXPECT_EQ(__ReadFileOverlapped(path.string().c_str(), &data), 0) << path;
        return std::vector<uint8_t>(data.Data(), data.Data() + data.Count());
    }

    // The run's log lines.
    std::vector<std::string> LogLines() const
    {
        std::istringstream log(ReadWholeFile(run.Path() / "system.log.js"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }

    // Lines of the error (9) and warning (5) levels.
    std::vector<std::string> ErrorLines() const
    {
        std::vector<std::string> errors;
        for (const std::string& line : LogLines())
            if (line.rfind("Add( 9", 0) == 0 || line.rfind("Add( 5", 0) == 0)
                errors.push_back(line);
        return errors;
    }

    TemporaryFolder run;
    TInstalledManagers installed;
    // The level's repository (no resident one: the engine's stays open).
    TEngineContent engine{2, 0};
    TSoundContent sounds;
};
