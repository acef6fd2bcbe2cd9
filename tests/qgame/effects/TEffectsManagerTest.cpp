/*
 * Takes the effects manager through a level's life: settings arrive as a cluster block or as named
 * presets, the console starts transitions, and UpdateManager advances them. An update also hands
 * the cloud density to the atmosphere manager and the weather words to the dynamic weather, and
 * takes haze vector 1 from the sky light. Saving writes the transition's bytes in one pass, and
 * loading reads past them without applying them, so that the next object in the stream finds its
 * own data.
 */
#include "qgame/effects/TEffectsManager.h"

#include "TemporaryFolder.h"
#include "core/stream/TMemoryStream.h"
#include "core/stream/TStream.h"
#include "engine/system/state/TStateManager.h"
#include "qgame/effects/EffectShaders.h"
#include "qgame/effects/EffectsVariables.h"
#include "qgame/atmosphere/AtmosphereFixture.h"
#include "qgame/weather/TDynamicWeatherManager.h"

#include <cstring>

namespace {

// Over the atmosphere fixture (its sky light and console), a fresh effects
// manager installed as the program's, with the presets "Effects" (own
// duration 2, haze 0) and "Effects_Rain" (haze 4, clouds 0.8), and the two
// occlusion shaders a level carries, which a cluster load looks up.
class TEffectsManagerTest : public AtmosphereTest
{
protected:
    void SetUp() override
    {
        AtmosphereTest::SetUp();
        Intern({"Effects", "Effects_Rain"});
        previousEffects = g_EffectsManager;
        effects = TrackedNew<TEffectsManager>();
        g_EffectsManager = effects;
        presets[0].name = TName("Effects").Value();
        presets[0].duration = 2.0f;
        presets[1].name = TName("Effects_Rain").Value();
        presets[1].duration = 2.0f;
        presets[1].haze[0] = TVector(4.0f, 4.0f, 4.0f, 4.0f);
        presets[1].atmosphere = TVector(0.8f, 0.0f, 0.0f, 0.0f);
        effects->SetArray(TEffectSettings::TypeId, presets, 2);
        ReleaseEffectShaders();
        AddShader("Shader_ambientocclusion", "AO");
        AddShader("Shader_ambientocclusion_blur", "AOBlur");
    }
    void TearDown() override
    {
        effects->ReleaseAmbientOcclusionTarget();
        ReleaseEffectShaders();
        // The global is put back before the manager is deleted, so it never points at freed
        // memory; the base fixture, set up first, goes last.
        g_EffectsManager = previousEffects;
        TrackedDelete(effects);
        AtmosphereTest::TearDown();
    }

    TEffectsManager* effects = nullptr;
    TEffectSettings presets[2];

private:
    TEffectsManager* previousEffects = nullptr;
};

TEST_F(TEffectsManagerTest, TheLoadedBlockIsTheCurrentSettingsAndTheTransitionIdle)
{
    EXPECT_EQ(g_Cluster->GetType(TEffectSettings::TypeId).manager, effects);
    // Left running for OnClusterLoad to stop; the current state must then be the block's, not a
    // blend towards this preset.
    effects->transition.Start(presets[1], 5.0f);
    TEffectSettings block;
    block.flags = TEffectSettings::FlagHaze;
    block.weather[0] = 3.0f;
    EXPECT_EQ(effects->SetBlock(0, &block, 236), 0);
    effects->OnClusterLoad();
    EXPECT_FALSE(effects->transition.IsRunning());
    EXPECT_EQ(effects->transition.current.flags, TEffectSettings::FlagHaze);
    const void* data = nullptr;
    int32_t size = 0;
    EXPECT_EQ(effects->GetBlock(0, &data, &size), 0);
    EXPECT_EQ(size, 236);
    EXPECT_EQ(memcmp(data, &block, 236), 0);
}

TEST_F(TEffectsManagerTest, ABlockOfAnotherSizeIsRefused)
{
    std::vector<uint8_t> hundred(100, 0xFF);
    // A refusal returns 1, logs one line and leaves the default first weather value of 8 in place.
    EXPECT_EQ(effects->SetBlock(0, hundred.data(), 100), 1);
    EXPECT_FLOAT_EQ(effects->transition.current.weather[0], 8.0f);
    EXPECT_EQ(LogLines("TEffectsManager::SetBlock(): error: block of 100 bytes, expected 236").size(), 1u);
}

TEST_F(TEffectsManagerTest, TheConsoleStartsATransitionToANamedPreset)
{
    EXPECT_TRUE(Run("effect.transition Effects_Rain").empty());
    EXPECT_TRUE(effects->transition.IsRunning());
    EXPECT_FLOAT_EQ(effects->transition.duration, 2.0f);
    // Two updates of 0.5 reach half of the preset's own duration of 2: haze is 0.5 * 4 = 2 and the
    // cloud density 0.5 * 0.8 = 0.4.
    effects->UpdateManager(0.5f);
    effects->UpdateManager(0.5f);
    EXPECT_FLOAT_EQ(effects->transition.current.haze[0].x, 2.0f);
    EXPECT_FLOAT_EQ(manager->cloudDensity, 0.4f);

    // Both bad commands below must leave the running transition as it is, byte for byte, even
    // though the second one names two existing presets.
    const TEffectTransition before = effects->transition;
    EXPECT_EQ(Run("effect.transition Nothing"), std::vector<std::string>{"^Ierror: effects not found"});
    EXPECT_EQ(Run("effect.transition Effects Effects_Rain"),
              std::vector<std::string>{"^Ierror: command does not take 2 parameter (1 expected)"});
    EXPECT_EQ(memcmp(&before, &effects->transition, sizeof(before)), 0);
}

TEST_F(TEffectsManagerTest, TheSkyLightColoursHazeVectorOne)
{
    Attach();
    light.colors[0] = TVector(0.2f, 0.4f, 0.6f, 1.0f);
    effects->transition.Start(presets[1], 2.0f);
    effects->UpdateManager(0.5f);
    const TEffectTransition& transition = effects->transition;
    // The default settings and the target both hold 0 in haze vector 1, so the 0.4 can only be the
    // light's. The start gets it too, as the next update blends from there.
    for (const TEffectSettings* settings : {&transition.current, &transition.start})
    {
        EXPECT_FLOAT_EQ(settings->haze[1].y, 0.4f);
        EXPECT_FLOAT_EQ(settings->haze[2].x, 0.0f);
        EXPECT_FLOAT_EQ(settings->haze[2].w, 1.0f);
    }
    // The cloud density follows every update.
    EXPECT_FLOAT_EQ(manager->cloudDensity, 0.2f);
}

// Every update hands the current preset's weather words (bytes 180 to 219)
// to the dynamic weather, blended while a transition runs.
TEST_F(TEffectsManagerTest, TheWeatherWordsGoToTheDynamicWeatherEveryUpdate)
{
    TDynamicWeatherManager* previous = g_DynamicWeatherManager;
    TDynamicWeatherManager* weather = TrackedNew<TDynamicWeatherManager>();
    g_DynamicWeatherManager = weather;
    presets[1].weather[1] = 10.0f;
    presets[1].weatherWords[0] = 1234;
    // The texture name is kept rather than blended: 99 stays current until the transition ends,
    // then 1234 arrives with the whole target.
    effects->transition.current.weatherWords[0] = 99;
    effects->transition.Start(presets[1], 2.0f);
    effects->UpdateManager(1.0f);
    const TWeatherSettings halfway = weather->block.current;
    effects->UpdateManager(1.0f);
    const TWeatherSettings end = weather->block.current;
    g_DynamicWeatherManager = previous;
    TrackedDelete(weather);

    // Start and target both have the default fall speed and fade range, so these stay at 8 and 80
    // while the intensity goes from 0 to 10.
    EXPECT_FLOAT_EQ(halfway.fallSpeed, 8.0f);
    EXPECT_FLOAT_EQ(halfway.intensity, 5.0f);
    EXPECT_FLOAT_EQ(halfway.fadeRange, 80.0f);
    EXPECT_EQ(halfway.textureName, 99u);
    EXPECT_FLOAT_EQ(end.intensity, 10.0f);
    EXPECT_EQ(end.textureName, 1234u);
    // Compares the weather floats and the words after them as one piece, so the two layouts must
    // agree.
    EXPECT_EQ(memcmp(&end, &effects->transition.current.weather[0], sizeof(TWeatherSettings)), 0);
}

// A state file holds the transition in pass 3; a load reads those bytes
// and drops them, so the next state object reads its own part.
TEST_F(TEffectsManagerTest, TheStatePartIsReadAndDropped)
{
    effects->transition.Start(presets[1], 2.0f);
    effects->UpdateManager(0.5f);
    TMemoryStream stream;
    EXPECT_EQ(effects->OnSaveState(2, &stream), 0);
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(effects->OnSaveState(3, &stream), 0);
    const uint32_t nextPart = 0xC0FFEE;
    stream.Write(&nextPart, 4);
    // 720 bytes of transition and 4 of the next part; pass 2 added nothing.
    EXPECT_EQ(stream.GetSize(), 724);

    const TEffectTransition before = effects->transition;
    // Moves the live transition from time 0.5 to 1.5, away from the saved one, so that a load that
    // restored it would show.
    effects->transition.Update(1.0f);
    const TEffectTransition kept = effects->transition;
    stream.Seek(0, 0);
    EXPECT_EQ(effects->OnLoadState(3, &stream), 0);
    uint32_t read = 0;
    stream.Read(&read, 4);
    // The right word here means that the load consumed exactly the transition's 720 bytes.
    EXPECT_EQ(read, nextPart);
    EXPECT_EQ(memcmp(&kept, &effects->transition, sizeof(kept)), 0);
    EXPECT_NE(memcmp(&before, &effects->transition, sizeof(before)), 0);
}

// The state manager of a level of the test's own: a state saved on it is
// read back without a level request.
class TEffectsLevelState : public TStateManager
{
protected:
    const char* _GetRepositoryName() override { return "level.data"; }
    void _RequestRepository(const char*) override {}
    int _IsRepositoryPending() override { return 0; }
};

// A state object after the effects manager with a word of its own in pass 3.
class TEffectsNextState : public TStateMethods
{
public:
    int OnSaveState(int pass, TStream* stream) override
    {
        if (pass == TEffectsManager::StatePass)
            stream->WriteDword(word);
        return 0;
    }
    int OnLoadState(int pass, TStream* stream) override
    {
        if (pass == TEffectsManager::StatePass)
            word = stream->ReadDword();
        return 0;
    }
    uint32_t word = 0x5EED0003;
};

// Through the real state manager: the pass-3 object after the effects
// manager reads its own word, both loads succeed, and the transition keeps
// the values it had (a state does not restore it).
TEST_F(TEffectsManagerTest, AGameStateSavesAndLoadsWithAnotherPassThreeObjectAfterIt)
{
    TemporaryFolder folder;
    TStateManager* previousState = g_StateManager;
    TEffectsLevelState* state = TrackedNew<TEffectsLevelState>();
    g_StateManager = state;
    state->SetSaveFolder(folder.Path().string().c_str());
    TEffectsNextState next;
    // The order matters: next is added second, so its word lies behind the transition's bytes in
    // pass 3 and would be read wrongly if these were not consumed.
    state->AddMethod(effects);
    state->AddMethod(&next);

    effects->transition.Start(presets[1], 2.0f);
    effects->UpdateManager(0.5f);
    EXPECT_EQ(state->Save("a"), TStateManager::StateDone);
    // The time is now 1 against 0.5 in the file, so restored bytes would differ from the kept
    // ones.
    effects->UpdateManager(0.5f);
    const TEffectTransition kept = effects->transition;
    // Cleared, so that the word checked below has to come from the file.
    next.word = 0;
    const std::string path = (folder.Path() / "a.save").string();
    EXPECT_EQ(state->Load(path.c_str()), TStateManager::StateDone);
    EXPECT_EQ(next.word, 0x5EED0003u);
    EXPECT_EQ(memcmp(&kept, &effects->transition, sizeof(kept)), 0);
    EXPECT_EQ(state->Load(path.c_str()), TStateManager::StateDone);
    EXPECT_TRUE(LogLines("TStateManager::").empty());

    g_StateManager = previousState;
    TrackedDelete(state);
}

TEST_F(TEffectsManagerTest, TheSizeFactorIsHeldBetweenATenthAndOne)
{
    const struct
    {
        const char* line;
        float factor;
    } cases[] = {
        {"set ambient.occlusion.rtsizefactor 0.05", 0.1f},
        {"set ambient.occlusion.rtsizefactor 3", 1.0f},
        {"set ambient.occlusion.rtsizefactor 0.7", 0.7f},
        {"set ambient.occlusion.rtsizefactor \"big\"", 0.1f},
        {"set ambient.occlusion.rtsizefactor 0.5", 0.5f},
    };
    // The cases share one variable and run in order. "big" follows 0.7, so its 0.1 shows that text
    // without a number ends at the lower limit and does not leave the earlier value standing.
    for (const auto& c : cases)
    {
        Run(c.line);
        EXPECT_FLOAT_EQ(GetAmbientOcclusionSizeFactor(), c.factor) << c.line;
    }
}

} // namespace
