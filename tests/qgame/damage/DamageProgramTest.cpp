// The built program, headless with the shipped start-up script and data:
// the damage manager starts with the others; a level repository of the
// test's own (the engine's content, a root node with its prop and a damage
// actor on it) is loaded, and a game state saved, loaded and saved again
// (its pass 3 written and read back by the damage manager) gives the same
// state, which holds the prop's health.
#include "EngineCoreFixture.h"
#include "ProgramRun.h"
#include "core/cluster/TCluster.h"
#include "core/stream/CompressedFile.h"
#include "core/stream/TMemoryStream.h"
#include "core/system/TNameManager.h"
#include "directx/render/TDxCameraManager.h"
#include "directx/render/TDxMeshManager.h"
#include "directx/render/TDxShaderManager.h"
#include "directx/render/TDxTextureManager.h"
#include "directx/render/TDxViewportManager.h"
#include "engine/render/TRenderSceneManager.h"
#include "engine/render/TProp.h"
#include "engine/render/TPropManager.h"
#include "engine/system/TNode.h"
#include "engine/system/TNodeManager.h"
#include "EnvironmentOverride.h"
#include "qgame/damage/TDamageActor.h"
#include "qgame/damage/TDamageManager.h"
#include "tools/content/DamageContent.h"
#include "qgame/sound/TGameSoundManager.h"
#include "tools/content/EngineContent.h"
#include "tools/content/SoundPlayerContent.h"
#include "xaudio2/TXAudio2SoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class DamageProgramTest : public EngineCoreTest
{
protected:
    // The content is made as between the managers' start and end.
    void SetUp() override
    {
        PlatformTest::SetUp();
        InstallEngineCore(nullptr, {"Normal"});
    }
    void TearDown() override
    {
        // The managers let go of the records before they go.
        if (!restore.empty())
            g_Cluster->__ClearStaticArrays();
        for (auto undo = restore.rbegin(); undo != restore.rend(); ++undo)
            (*undo)();
        RemoveEngineCore();
        PlatformTest::TearDown();
    }

    // The prop's kept health fraction, which the state carries.
    static constexpr float KeptHealth = 0.625f;

    std::vector<uint8_t> Inflated(const fs::path& path)
    {
        DArray<uint8_t, 0> data;
        EXPECT_EQ(__ReadFileOverlapped(path.string().c_str(), &data), 0) << path;
        return std::vector<uint8_t>(data.Data(), data.Data() + data.Count());
    }

    // Installs a fresh manager of class T as the program's global, made
    // after the test's cluster registry so that it registers its arrays
    // there; TearDown puts the program's back.
    template <class T, class TGlobal>
    T* Install(TGlobal*& global)
    {
        T* manager = TrackedNew<T>();
        TGlobal* previous = global;
        global = manager;
        restore.push_back([&global, previous, manager] {
            global = previous;
            TrackedDelete(manager);
        });
        return manager;
    }

    // The level's repository, built with fresh managers in a cluster
    // registry of the test's own: the engine's content, then a root node
    // holding a prop (its health kept at KeptHealth) and a damage actor.
    void WriteLevel(const fs::path& path)
    {
        TCluster* previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        restore.push_back([previousCluster] {
            TrackedDelete(g_Cluster);
            g_Cluster = previousCluster;
        });
        g_Cluster->AddMemoryManager(g_NameManager, TNameManager::ClusterKey);
        Install<TDxShaderManager>(g_ShaderManager);
        Install<TDxMeshManager>(g_MeshManager);
        Install<TRenderSceneManager>(g_RenderSceneManager);
        Install<TDxCameraManager>(g_CameraManager);
        Install<TDxViewportManager>(g_ViewportManager);
        Install<TDxTextureManager>(g_TextureManager);
        Install<TNodeManager>(g_NodeManager);
        Install<TPropManager>(g_PropManager);
        Install<TDamageManager>(g_DamageManager);
        Install<TXAudio2SoundManager>(g_SoundManager);
        Install<TGameSoundManager>(g_GameSoundManager);
        g_Cluster->__BuildTypeTable();

        TContentError error;
        ASSERT_TRUE(BuildEngineContent(QUELLARY_ENGINE_CONTENT, engine, error)) << error.Format();
        props[0].pNode = &nodes[0];
        nodes[0].AddObject(&props[0]);
        props[0].FindOrAddValue(TDamageManager::HealthName) = KeptHealth;
        g_PropManager->SetArray(TProp::TypeId, props, 1);
        TDamageActorSource source;
        source.prop = &props[0];
        source.maxHealth = 80.0f;
        source.response[TDamageActor::DirectFactorA] = 1.0f;
        ASSERT_TRUE(BuildDamageActors("level.txt", {source}, damage, error)) << error.Format();
        g_NodeManager->SetArray(TNode::TypeId, nodes, 1);
        // Every repository the program loads carries the sound player's
        // sounds.
        AddSoundPlayerSounds(sounds);
        ASSERT_TRUE(InstallSounds(sounds, engine.repository));

        std::vector<TClusterManager*> managers = EngineContentManagers();
        managers.insert(managers.end(), {g_NodeManager, g_PropManager, g_DamageManager, g_SoundManager,
                                         g_Cluster->GetType(TResourceLink::TypeId).manager});
        TMemoryStream stream;
        ASSERT_EQ(g_Cluster->__SaveManagers(&stream, std::span<TClusterManager* const>(managers)), 0);
        std::vector<uint8_t> image(stream.GetSize());
        std::memcpy(image.data(), stream.GetBuffer(0), image.size());
        engine.repository.SetClusterImage(image);
        ASSERT_TRUE(engine.repository.Write(path.string()));
    }

    // In the reverse order of making.
    std::vector<std::function<void()>> restore;
    TNode nodes[1];
    TProp props[1];
    // The level's repository (no resident one: the engine's stays open).
    TEngineContent engine{2, 0};
    TDamageContent damage;
    TSoundContent sounds;
};

TEST_F(DamageProgramTest, AStateSavedLoadedAndSavedAgainStaysTheSame)
{
    TemporaryFolder run;
    fs::copy(fs::path(QUELLARY_DATA_PATH) / "system", run.Path() / "system", fs::copy_options::recursive);
    fs::copy_file(fs::path(QUELLARY_DATA_PATH) / "engine.data", run.Path() / "engine.data");
    fs::create_directory(run.Path() / "tmp");
    WriteLevel(run.Path() / "level.data");
    ASSERT_FALSE(HasFatalFailure());
    // The level goes in once the engine's repository is loaded, the
    // managers begun.
    const fs::path script = run.Path() / "system/system.qcom";
    std::string start = ReadWholeFile(script);
    const std::string engineLoad = "resource.load \"engine.data\"\n";
    const size_t at = start.find(engineLoad);
    ASSERT_NE(at, std::string::npos);
    start.insert(at + engineLoad.size(),
                 "resource.load \"level.data\"\nstate.save \"a\"\nstate.load \"a\"\nstate.save \"b\"\nquit\n");
    std::ofstream(script, std::ios::trunc) << start;
    EnvironmentOverride driver("SDL_VIDEODRIVER", "offscreen");
    EnvironmentOverride audio("SDL_AUDIODRIVER", "dummy");
    const TProgramRun program = RunProgram(TIMBERFALL_PATH, run.Path(), (run.Path() / "tmp").string());

    ASSERT_EQ(program.exitCode, 0) << program.errors;
    std::istringstream log(ReadWholeFile(run.Path() / "system.log.js"));
    bool listed = false;
    for (std::string line; std::getline(log, line);)
    {
        EXPECT_TRUE(line.rfind("Add( 9", 0) != 0 && line.rfind("Add( 5", 0) != 0) << line;
        if (line.find("managers initialized:") != std::string::npos)
            listed = line.find(" Damage ") != std::string::npos;
    }
    EXPECT_TRUE(listed);
    const std::vector<uint8_t> first = Inflated(run.Path() / "save/a.save");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(Inflated(run.Path() / "save/b.save"), first);
    // The damage pass wrote the prop's health.
    uint8_t health[4];
    std::memcpy(health, &KeptHealth, 4);
    EXPECT_NE(std::search(first.begin(), first.end(), health, health + 4), first.end());
}

} // namespace
