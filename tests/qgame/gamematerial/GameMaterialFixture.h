#pragma once
// The game-material tests' fixture: over the platform fixture's name
// manager and log, a fresh cluster registry with a particle manager, a sound
// manager and a game-material manager of the test's own, installed as the
// program's. A level holds two emitter data ("Effect_spark", "Effect_dust")
// and two sound data ("Sound_ping", "Sound_thud"), named by those user ids,
// and the game materials the content function builds over them; SaveLevel
// writes its cluster image and leaves the managers empty.
#include "ClusterImage.h"
#include "EngineCoreFixture.h"
#include "core/cluster/TCluster.h"
#include "engine/particle/TParticleManager.h"
#include "qfx/TQFXParticleManager.h"
#include "qgame/gamematerial/TGameMaterial.h"
#include "qgame/gamematerial/TGameMaterialManager.h"
#include "tools/content/GameMaterialContent.h"
#include "xaudio2/TXAudio2SoundManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class GameMaterialTest : public EngineCoreTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        InstallEngineCore(nullptr, {"Normal"});
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        previousParticles = g_ParticleManager;
        particles = TrackedNew<TQFXParticleManager>();
        g_ParticleManager = particles;
        previousSound = g_SoundManager;
        sound = TrackedNew<TXAudio2SoundManager>();
        g_SoundManager = sound;
        previousMaterials = g_GameMaterialManager;
        materials = TrackedNew<TGameMaterialManager>();
        g_GameMaterialManager = materials;
        g_Cluster->__BuildTypeTable();
    }
    void TearDown() override
    {
        g_Cluster->__Unload();
        TrackedDelete(materials);
        g_GameMaterialManager = previousMaterials;
        TrackedDelete(sound);
        g_SoundManager = previousSound;
        TrackedDelete(particles);
        g_ParticleManager = previousParticles;
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        RemoveEngineCore();
        PlatformTest::TearDown();
    }

    // Offers the level's emitter data and sound data under their user ids.
    void OfferEffectsAndSounds()
    {
        const char* const effectNames[] = {"Effect_spark", "Effect_dust"};
        const char* const soundNames[] = {"Sound_ping", "Sound_thud"};
        for (int i = 0; i < 2; ++i)
        {
            effects[i].name = TName(effectNames[i], 1);
            sounds[i].name = TName(soundNames[i], 1);
            g_Cluster->AddUserId(effects[i].name, TClusterHandle::Make(TParticleEmitterData::TypeId, i));
            g_Cluster->AddUserId(sounds[i].name, TClusterHandle::Make(TSoundData::TypeId, i));
        }
        particles->SetArray(TParticleEmitterData::TypeId, effects, 2);
        sound->SetArray(TSoundData::TypeId, sounds, 2);
    }

    bool Build(const std::vector<TGameMaterialSource>& sources, const std::vector<TGameMaterialRow>& rows)
    {
        OfferEffectsAndSounds();
        return BuildGameMaterials("level.txt", sources, rows, content, error);
    }

    // The image of the built level; the managers let go of everything.
    std::vector<uint8_t> SaveLevel(const std::vector<TGameMaterialSource>& sources,
                                   const std::vector<TGameMaterialRow>& rows)
    {
        EXPECT_TRUE(Build(sources, rows)) << error.Format();
        const std::vector<uint8_t> image = SaveClusterImage({particles, sound, materials});
        particles->SetArray(TParticleEmitterData::TypeId, nullptr, 0);
        sound->SetArray(TSoundData::TypeId, nullptr, 0);
        materials->SetArray(TGameMaterial::TypeId, nullptr, 0);
        materials->SetBlock(0, nullptr, 0);
        return image;
    }

    TQFXParticleManager* particles = nullptr;
    TXAudio2SoundManager* sound = nullptr;
    TGameMaterialManager* materials = nullptr;
    TQParticleEmitterData effects[2];
    TXAudio2SoundData sounds[2];
    TGameMaterialContent content;
    TContentError error;

private:
    TCluster* previousCluster = nullptr;
    TParticleManager* previousParticles = nullptr;
    TSoundManager* previousSound = nullptr;
    TGameMaterialManager* previousMaterials = nullptr;
};
