// The weather cycle through the game logic's update, over the sound
// player's test level (the rain loop plays from its sounds) and an effects
// manager holding the three weather presets. The level has ended (state 5),
// so the update does the weather alone.
#include "SoundPlayerFixture.h"
#include "core/math/TRandom.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TGameLogicManager.h"
#include "qgame/effects/TEffectsManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum TRain
{
    RainUntouched,
    RainOn,
    RainOff,
};

// The cycle's fields before one update of dt; a draw of GetInt (1) that the
// generator is seeded to give (-1: no draw); the state, the preset the
// transition heads for (empty: none started) with its duration, the
// countdown and the rain after.
struct TWeatherCase
{
    const char* what;
    int32_t state;
    float nextChange;
    float countdown;
    float rainTime;
    int32_t rainNext;
    float dt;
    int draw;
    int32_t stateAfter;
    const char* preset;
    float duration;
    float countdownAfter;
    TRain rain;
};

} // namespace

class WeatherTest : public SoundPlayerTest
{
protected:
    void SetUp() override
    {
        SoundPlayerTest::SetUp();
        LoadLevel();
        previousEffects = g_EffectsManager;
        effects = TrackedNew<TEffectsManager>();
        g_EffectsManager = effects;
        const char* names[] = {"Effects", "Effects_Cloud", "Effects_Rain"};
        for (int i = 0; i < 3; ++i)
            presets[i].name = TName(names[i]).Value();
        effects->SetArray(TEffectSettings::TypeId, presets, 3);
        logic = TrackedNew<TGameLogicManager>();
        logic->SetArray(TOrbitCamera::TypeId, &camera, 1);
        logic->gameState.currentProfile = &profile;
        logic->parameters.state = TLevelState::Finished;
    }
    void TearDown() override
    {
        g_Random.Seed(TRandom::MakeSeed());
        TGameState::Program() = TGameState();
        g_EffectsManager = previousEffects;
        // The registry's unload reaches both managers: they go after it.
        SoundPlayerTest::TearDown();
        TrackedDelete(logic);
        TrackedDelete(effects);
    }

    // Seeds the program's generator so that its first GetInt (1) gives the
    // value.
    static void SeedForDraw(uint32_t value)
    {
        for (uint32_t seed = 1;; ++seed)
        {
            TRandom twin(seed);
            if (twin.GetInt(1) == value)
            {
                g_Random.Seed(seed);
                return;
            }
        }
    }
    bool RainPlaying() const { return !player->GetHandle(TSoundPlayerManager::HandleRain).IsEmpty(); }
    // The preset a transition started towards since the last call; empty
    // when none started.
    std::string StartedPreset()
    {
        std::string started;
        if (effects->transition.IsRunning())
            started = TName(effects->transition.target.name).asChar();
        return started;
    }

    TEffectsManager* effects = nullptr;
    TEffectsManager* previousEffects = nullptr;
    TEffectSettings presets[3];
    TGameLogicManager* logic = nullptr;
    TOrbitCamera camera;
    TFernhollowPlayerProfile profile;
};

TEST_F(WeatherTest, EachStateTurnsTheWeather)
{
    const TWeatherCase cases[] = {
        {"clear, time left", 0, 10.0f, 5.0f, 360.0f, 1, 9.0f, -1, 0, "", 0.0f, 5.0f, RainUntouched},
        {"clear, time up", 0, 10.0f, 5.0f, 360.0f, 1, 11.0f, -1, 1, "Effects_Cloud", 300.0f, 300.0f, RainUntouched},
        {"clouding, countdown left", 1, -1.0f, 5.0f, 360.0f, 0, 4.0f, -1, 1, "", 0.0f, 1.0f, RainUntouched},
        {"clouding, rain promised", 1, -1.0f, 5.0f, 360.0f, 1, 6.0f, 0, 2, "", 0.0f, -1.0f, RainUntouched},
        {"clouding, drawn rain", 1, -1.0f, 5.0f, 360.0f, 0, 6.0f, 1, 2, "", 0.0f, -1.0f, RainUntouched},
        {"clouding, drawn clear", 1, -1.0f, 5.0f, 360.0f, 0, 6.0f, 0, 4, "", 0.0f, -1.0f, RainUntouched},
        {"rain starts", 2, -1.0f, -1.0f, 360.0f, 0, 1.0f, -1, 3, "Effects_Rain", 30.0f, 300.0f, RainOn},
        {"raining, time left", 3, -1.0f, 300.0f, 10.0f, 0, 9.0f, -1, 3, "", 0.0f, 300.0f, RainUntouched},
        {"raining, time up", 3, -1.0f, 300.0f, 10.0f, 0, 11.0f, -1, 1, "Effects_Cloud", 30.0f, 30.0f, RainOff},
    };
    for (const TWeatherCase& item : cases)
    {
        TGameParameters& p = logic->parameters;
        p.weatherstate = item.state;
        p.nextweatherchange = item.nextChange;
        p.transitiontime = item.countdown;
        p.raintime = item.rainTime;
        p.rainnext = item.rainNext;
        p.cloudtransition = 300.0f;
        p.raintransition = 30.0f;
        if (item.draw >= 0)
            SeedForDraw(static_cast<uint32_t>(item.draw));
        effects->transition = TEffectTransition();
        // The rain plays when it is to stop.
        player->SetRain(item.rain == RainOff ? 1 : 0, 0.0f);
        const bool rainBefore = RainPlaying();
        logic->UpdateManager(item.dt);
        EXPECT_EQ(p.weatherstate, item.stateAfter) << item.what;
        EXPECT_EQ(StartedPreset(), item.preset) << item.what;
        if (item.preset[0] != '\0')
        {
            EXPECT_FLOAT_EQ(effects->transition.duration, item.duration) << item.what;
        }
        EXPECT_FLOAT_EQ(p.transitiontime, item.countdownAfter) << item.what;
        const TRain rain = RainPlaying() == rainBefore ? RainUntouched : RainPlaying() ? RainOn : RainOff;
        EXPECT_EQ(rain, item.rain) << item.what;
        if (item.state == 1 && item.stateAfter != 1)
        {
            EXPECT_EQ(p.rainnext, 0) << item.what;
        }
    }
}

TEST_F(WeatherTest, ClearingDrawsTheNextTimersInOrder)
{
    g_Random.Seed(4242);
    TRandom twin(4242);
    TGameParameters& p = logic->parameters;
    p.weatherstate = 4;
    p.cloudtransition = 250.0f;
    logic->UpdateManager(0.1f);
    EXPECT_EQ(p.weatherstate, 0);
    EXPECT_EQ(StartedPreset(), "Effects");
    EXPECT_FLOAT_EQ(effects->transition.duration, 250.0f);
    EXPECT_FLOAT_EQ(p.nextweatherchange, (twin.GetFloat() * 30.0f + 20.0f) * 60.0f);
    EXPECT_FLOAT_EQ(p.cloudtransition, (twin.GetFloat() * 4.0f + 4.0f) * 60.0f);
    EXPECT_FLOAT_EQ(p.raintransition, (twin.GetFloat() * 2.0f + 1.0f) * 60.0f);
    EXPECT_FLOAT_EQ(p.raintime, (twin.GetFloat() * 15.0f + 5.0f) * 60.0f);
}

TEST_F(WeatherTest, FirstCloudsAndRainComeOnTheConstructionTimers)
{
    // One-second steps from the construction values: clouds once 1,500 s
    // have passed, rain 300 s later, for 360 s.
    std::vector<std::pair<int, int32_t>> changes;
    int32_t last = logic->parameters.weatherstate;
    for (int second = 1; second <= 2190; ++second)
    {
        logic->UpdateManager(1.0f);
        if (logic->parameters.weatherstate != last)
        {
            last = logic->parameters.weatherstate;
            changes.push_back({second, last});
        }
    }
    const std::vector<std::pair<int, int32_t>> expected = {{1501, 1}, {1802, 2}, {1803, 3}, {2164, 1}};
    EXPECT_EQ(changes, expected);
    EXPECT_FALSE(RainPlaying());
}

TEST_F(WeatherTest, MissingRainPresetStillMovesOnWithoutRain)
{
    presets[2].name = TName("Effects_Snow").Value();
    TGameParameters& p = logic->parameters;
    p.weatherstate = 2;
    p.transitiontime = -0.5f;
    logic->UpdateManager(0.1f);
    EXPECT_EQ(p.weatherstate, 3);
    EXPECT_EQ(StartedPreset(), "");
    EXPECT_FALSE(RainPlaying());
    EXPECT_FLOAT_EQ(p.transitiontime, -0.5f);
}

TEST_F(WeatherTest, SecondRainInOneCloudPeriodEndsAtOnce)
{
    TGameParameters& p = logic->parameters;
    p.weatherstate = 2;
    p.raintime = -3.0f;
    logic->UpdateManager(0.1f);
    EXPECT_EQ(p.weatherstate, 3);
    EXPECT_TRUE(RainPlaying());
    logic->UpdateManager(0.1f);
    EXPECT_EQ(p.weatherstate, 1);
    EXPECT_FALSE(RainPlaying());
}
