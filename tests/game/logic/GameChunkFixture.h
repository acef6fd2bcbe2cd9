#pragma once
// The game chunk's tests: over the sound player's level (so that the rain
// is heard), an effects manager with the weather's presets, two vehicles in
// the sound fixture's vehicle manager and a game logic manager of the
// test's own. The chunk's layout as a test reads it back from the bytes.
#include "GameLogicFixture.h"
#include "SoundPlayerFixture.h"
#include "game/logic/TGameLogicManager.h"
#include "qgame/effects/TEffectsManager.h"
#include "qgame/savegame/TGameSaveContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Where the fields of a written "game" chunk stand, counted from the
// chunk's marker.
struct TGameChunkLayout
{
    static constexpr int Parameters = 8;
    static constexpr int Transition = Parameters + TGameParameters::RawSize;
    static constexpr int InGame = Transition + 720;
    static constexpr int Level = InGame + 4;
    static constexpr int FreePlay = Level + 4;
    static constexpr int Vehicles = FreePlay + 4;

    explicit TGameChunkLayout(const std::string& bytes)
    {
        int32_t vehiclesSize = 0;
        std::memcpy(&vehiclesSize, bytes.data() + Vehicles + 4, 4);
        availability = Vehicles + 4 + vehiclesSize;
        cranes = availability + 6;
        ids = cranes + 12;
        end = ids + 8;
    }

    int availability = 0;
    int cranes = 0;
    int ids = 0;
    int end = 0;
};

class GameChunkTest : public SoundPlayerTest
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
        vehicles[0].name = TName("Cutter");
        vehicles[1].name = TName("Truck");
        vehicleManager->SetArray(TVehicle::TypeId, vehicles, 2);
        logic = TrackedNew<TGameLogicManager>();
    }
    void TearDown() override
    {
        TGameState::Program() = TGameState();
        g_EffectsManager = previousEffects;
        SoundPlayerTest::TearDown();
        TrackedDelete(logic);
        TrackedDelete(effects);
    }

    // The whole "game" chunk as the logic writes it now.
    std::string Save()
    {
        GameLogicTesting::TBoundedStream stream(1 << 20);
        TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
        EXPECT_EQ(context.RecurseSave(TGameChunk::Game, *logic), 0);
        return stream.bytes;
    }
    int Load(const std::string& bytes)
    {
        GameLogicTesting::TBoundedStream stream(static_cast<int>(bytes.size()), bytes);
        TGameSaveContext context(stream, 0, TGameSaveContext::CommandFilePatchLevel);
        return context.RecurseLoad(TGameChunk::Game, *logic);
    }
    bool RainPlaying() const { return !player->GetHandle(TSoundPlayerManager::HandleRain).IsEmpty(); }

    TEffectsManager* effects = nullptr;
    TEffectsManager* previousEffects = nullptr;
    TEffectSettings presets[3];
    TVehicle vehicles[2];
    TGameLogicManager* logic = nullptr;
};
