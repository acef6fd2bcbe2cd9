#pragma once
// Game sounds over the real sound manager (SDL's dummy driver) and a pool of
// sounds, with sound data of tones from the content library; the program's
// game-sound manager listens to the test's sound manager. Ends come through
// the pool: a test stops a pooled sound at once and runs an update, which
// frees it and tells its owner.
#include "SoundPoolFixture.h"
#include "qgame/sound/TGameSound.h"
#include "qgame/sound/TGameSoundManager.h"
#include "tools/content/SoundContent.h"

#include <string>
#include <vector>

class GameSoundTest : public SoundPoolTest
{
protected:
    void SetUp() override
    {
        SoundPoolTest::SetUp();
        ASSERT_NE(g_GameSoundManager, nullptr);
        g_GameSoundManager->BeginManager();
    }
    void TearDown() override
    {
        g_GameSoundManager->EndManager();
        SoundPoolTest::TearDown();
    }

    // count variants of a short tone each, added before Start.
    void AddVariants(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const std::string name = "Sound_variant" + std::to_string(i);
            variants.push_back(AddData(name.c_str(), SoundDataWriter::Pcm(SoundDataWriter::Tone(
                                                         440.0f + 110.0f * static_cast<float>(i), 200, 0.25f))));
        }
    }

    // A game sound over the variants.
    void Fill(TGameSound& sound, int32_t mode, int32_t loop)
    {
        sound.playMode = mode;
        sound.loop = loop;
        sound.count = static_cast<int32_t>(variants.size());
        for (size_t i = 0; i < variants.size(); ++i)
            sound.aSoundData[i] = variants[i];
    }

    // The variant a pooled sound plays; -1 for other data.
    int VariantOf(const TSound* sound) const
    {
        const auto* data = static_cast<const TXAudio2Sound*>(sound)->pSoundData;
        for (size_t i = 0; i < variants.size(); ++i)
            if (variants[i] == data)
                return static_cast<int>(i);
        return -1;
    }

    // Ends the pooled sound at once and lets the manager free it.
    void End(TSound* sound)
    {
        sound->Stop(1);
        Update();
    }

    static TXAudio2Sound* Pooled(TSound* sound) { return static_cast<TXAudio2Sound*>(sound); }

    std::vector<TXAudio2SoundData*> variants;
};

// Game sounds and their sound data from the content library, in the
// fixture's repository: audio runs over them with a pool of eight sounds.
class SoundContentTest : public GameSoundTest
{
protected:
    void TearDown() override
    {
        g_GameSoundManager->SetArray(TGameSound::TypeId, nullptr, 0);
        manager->_Stop();
        manager->SetArray(TSoundGroup::TypeId, nullptr, 0);
        GameSoundTest::TearDown();
    }

    void StartContent()
    {
        ASSERT_TRUE(InstallSounds(content, *builder));
        builder->Write("sounds.data");
        ASSERT_EQ(resources->LoadRepository("sounds.data", TResourceManager::LoadAdditive | TResourceManager::LoadSilent),
                  0);
        sounds = std::make_unique<TXAudio2Sound[]>(8);
        manager->SetArray(TSound::TypeId, sounds.get(), 8);
        manager->_Start();
        ASSERT_NE(TXAudio2SoundManager::Engine(), nullptr);
    }

    TSoundContent content;
};
