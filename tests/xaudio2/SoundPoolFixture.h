#pragma once
// Audio running over a repository of sound data written with the test-side
// repository builder and mapped by the resource manager, one group
// ("/master" at the main volume 10, so 1.0) and a pool of sounds. Sound data
// are added before Start; frame times come from a timer whose counter the
// test advances.
#include "RepositoryBuilder.h"
#include "tools/content/SoundContent.h"
#include "SoundFixture.h"
#include "WaitUntil.h"
#include "core/system/TTimer.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/commands/TScript.h"

#include <memory>
#include <string>
#include <vector>

// Records what a script was given and how often it ran.
class TRecordingScript : public TScript
{
public:
    TRecordingScript()
    {
        parameterCount = 1;
        parameters[0].type = TVariableValue::TypeHex;
    }
    const TScriptRecord* GetRecord() const override { return &record; }
    int Prepare() override { return 0; }
    void Run(TVariableValue*) override
    {
        ++runs;
        lastArgument = parameters[0].GetInt64();
    }
    TScriptRecord record = {0, TName()};
    int runs = 0;
    int64_t lastArgument = 0;
};

class TFinishedRecorder : public TSoundMethods
{
public:
    void OnSoundFinished(TSound* sound) override { finished.push_back(sound); }
    std::vector<TSound*> finished;
};

class SoundPoolTest : public SoundTest
{
protected:
    static constexpr int32_t RepositoryId = 0x51;
    static constexpr int MaxData = 8;
    // Exact in binary, so fades land on their levels.
    static constexpr float FrameTime = 0.0625f;

    void SetUp() override
    {
        SoundTest::SetUp();
        manager->InitializeManager();
        previousTimer = g_Timer;
        s_Now = 0;
        timer = std::make_unique<TTimer>(&Now);
        g_Timer = timer.get();
        SetFrameTime(FrameTime);
        SoundVariables::mainVolume.value = TVariableValue::Int(10);
        group.name = TName("/master");
        group.state = TResource::StateLoaded;
        builder = std::make_unique<RepositoryBuilder>(RepositoryId, TRepositoryHeader::FlagMapped);
    }
    void TearDown() override
    {
        manager->_Stop();
        manager->SetArray(TSound::TypeId, nullptr, 0);
        manager->SetArray(TSoundData::TypeId, nullptr, 0);
        g_Timer = previousTimer;
        SoundTest::TearDown();
    }

    // Sound data for the bytes, in the group unless told otherwise.
    TXAudio2SoundData* AddData(const char* name, const std::vector<uint8_t>& bytes, uint32_t dataFlags = 0,
                               bool inGroup = true)
    {
        TXAudio2SoundData& data = soundData[dataCount++];
        data.name = TName(name);
        data.repositoryId = RepositoryId;
        data.offset = builder->AddBytes(bytes);
        data.size = static_cast<uint32_t>(bytes.size());
        data.dataFlags = dataFlags;
        data.state = TResource::StateLoaded;
        data.repository = nullptr;
        data.dependencies.Clear();
        if (inGroup)
            data.dependencies.Add(TResourceLink{0, 1, &group});
        return &data;
    }

    // Writes and maps the repository, hands the arrays to the manager and
    // starts audio with a pool of the given size.
    void Start(int poolSize = 8)
    {
        builder->Write("sounds.data");
        ASSERT_EQ(resources->LoadRepository("sounds.data", TResourceManager::LoadAdditive | TResourceManager::LoadSilent),
                  0);
        sounds = std::make_unique<TXAudio2Sound[]>(static_cast<size_t>(poolSize));
        manager->SetArray(TSoundGroup::TypeId, &group, 1);
        manager->SetArray(TSoundData::TypeId, soundData, dataCount);
        manager->SetArray(TSound::TypeId, sounds.get(), poolSize);
        manager->_Start();
        ASSERT_NE(TXAudio2SoundManager::Engine(), nullptr);
    }

    // The frame time the manager reads: ten frames of that length.
    void SetFrameTime(float seconds)
    {
        for (int i = 0; i < TTimer::SmoothingFrames; ++i)
        {
            s_Now += static_cast<int64_t>(seconds * 1e9);
            timer->Update();
        }
    }

    void Update(int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            manager->ThreadUpdateManager(0.0f);
            manager->UpdateManager(0.0f);
        }
    }

    // Updates until the condition holds, as the game's frames would while
    // the mixer plays on.
    template <class Condition>
    bool UpdateUntil(Condition condition)
    {
        return WaitUntil([&] {
            Update();
            return condition();
        });
    }

    const TSoundIndexList& List(int index) const { return manager->List(index); }
    int PositionOf(const TSound* sound) { return manager->_GetSoundIndex(sound); }
    bool InList(int list, const TSound* sound) { return List(list).Find(PositionOf(sound)) >= 0; }

    static int64_t Now() { return s_Now; }
    static inline int64_t s_Now = 0;

    TXAudio2SoundGroup group;
    TXAudio2SoundData soundData[MaxData];
    int dataCount = 0;
    std::unique_ptr<TXAudio2Sound[]> sounds;
    std::unique_ptr<RepositoryBuilder> builder;
    std::unique_ptr<TTimer> timer;
    TTimer* previousTimer = nullptr;
};
