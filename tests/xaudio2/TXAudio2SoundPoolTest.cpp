/*
 * Runs sounds through the manager's pool and follows their records between the free, playing and
 * finished lists, together with fades, delays, scripts and listeners. Sound data is added before
 * Start, a record is then taken from the pool, and each Update moves time on by one FrameTime. A
 * last argument of 0 to CreateDynamicSound leaves the sound for a later Play, while 1 plays it at
 * once. Ending is a matter of steps: a sound is first finished, and a later update returns its
 * record to the free list.
 */
#include "SoundPoolFixture.h"
#include "engine/render/scene/ScriptObjectArgument.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

using SoundDataWriter::ConstantPcm;

TEST_F(SoundPoolTest, AOneShotPlaysToItsEndAndIsFreedAtTheNextUpdate)
{
    TXAudio2SoundData* data = AddData("shot", ConstantPcm(1, 60, 8000));
    Start();
    TFinishedRecorder recorder;
    manager->AddSoundMethods(&recorder);
    // Adding the same listener twice must not make it hear twice: exactly one finished entry is
    // expected below.
    manager->AddSoundMethods(&recorder);
    TRecordingScript endScript;
    // The callback counter is global and keeps counting across tests, so only the difference from
    // this value means anything.
    const int endsBefore = g_XAudio2VoiceCallback.bufferEnds;

    TSound* sound = manager->CreateDynamicSound(data, nullptr, -1, 0);
    ASSERT_NE(sound, nullptr);
    static_cast<TXAudio2Sound*>(sound)->pScriptEnd = &endScript;
    sound->Play(-1);
    EXPECT_EQ(sound->GetPlayState(), TSound::StatePlaying);
    EXPECT_TRUE(InList(TXAudio2SoundManager::ListPlaying, sound));
    EXPECT_FALSE(InList(TXAudio2SoundManager::ListFree, sound));

    // The audio engine reaches the end of the buffer in its own time, so the test keeps updating
    // until the listener has been told instead of counting frames.
    ASSERT_TRUE(UpdateUntil([&] { return recorder.finished.size() == 1; }));
    EXPECT_EQ(g_XAudio2VoiceCallback.bufferEnds - endsBefore, 1);
    EXPECT_EQ(recorder.finished[0], sound);
    EXPECT_EQ(endScript.runs, 1);
    // The end script receives the address of the sound as its argument.
    EXPECT_EQ(endScript.lastArgument, reinterpret_cast<intptr_t>(sound));
    EXPECT_EQ(sound->GetPlayState(), TSound::StateStopped);
    EXPECT_EQ(static_cast<TXAudio2Sound*>(sound)->pSoundData, nullptr);
    EXPECT_TRUE(InList(TXAudio2SoundManager::ListFree, sound));
    EXPECT_EQ(List(TXAudio2SoundManager::ListPlaying).count, 0);
    EXPECT_EQ(List(TXAudio2SoundManager::ListFinished).count, 0);
    // The recorder is a local, so the manager must let go of it before the test returns.
    manager->RemoveSoundMethods(&recorder);
}

TEST_F(SoundPoolTest, TheMixCarriesTheSoundAtItsGroupsVolume)
{
    const std::filesystem::path mix = Root() / "mix.raw";
    // The old override is destroyed first. Assigning alone would build the new one and only then
    // destroy the old, whose cleanup would come last.
    driver.reset();
    driver = std::make_unique<EnvironmentOverride>("SDL_AUDIODRIVER", "disk");
    // SDL's disk driver writes the mix to this file. Both variables must be set before Start opens
    // the device.
    EnvironmentOverride file("SDL_DISKAUDIOFILE", mix.string());
    // A constant 16384 is half of the 16-bit full scale of 32768, so the sound enters the mix at
    // 0.5.
    TXAudio2SoundData* data = AddData("hum", ConstantPcm(1, 200, 16384));
    Start();
    group.SetVolume(0.5f);
    TSound* sound = manager->CreateDynamicSound(data, nullptr, -1, 0);
    ASSERT_NE(sound, nullptr);
    // Only the direct path: the reverb adds its own tail.
    sound->SetParameter(TSound::ParamReverbSend, 0.0f);
    sound->Play(-1);
    ASSERT_TRUE(UpdateUntil([&] { return InList(TXAudio2SoundManager::ListFree, sound); }));
    // Stops the output before the file is read, so that no more samples are being written to it.
    manager->_Stop();

    // The output is interleaved stereo floats: the mono sound reaches both
    // sides at 0.5 x 0.5.
    std::ifstream in(mix, std::ios::binary);
    std::vector<float> samples;
    float value;
    while (in.read(reinterpret_cast<char*>(&value), sizeof(value)))
        samples.push_back(value);
    int level = 0;
    // Walks whole stereo frames; the bound skips an odd sample left at the end. Silence before and
    // after the sound matches neither side and is not counted.
    for (size_t i = 0; i + 1 < samples.size(); i += 2)
    {
        if (std::fabs(samples[i] - 0.25f) < 0.01f && std::fabs(samples[i + 1] - 0.25f) < 0.01f)
            ++level;
    }
    float peak = 0.0f;
    for (float sample : samples)
        peak = std::max(peak, std::fabs(sample));
    // 4410 frames are 100 ms at 44100 Hz, half of the 200 ms sound, which leaves room for frames
    // lost at its edges.
    EXPECT_GT(level, 44100 / 10) << samples.size();
    // Without the group volume the peak would be about 0.5, so this bound also catches a stretch
    // that was mixed too loud. An empty file would pass here but fails the check above.
    EXPECT_LT(peak, 0.3f);
}

TEST_F(SoundPoolTest, ALoopingSoundPlaysUntilStopFadesItOut)
{
    TXAudio2SoundData* data = AddData("loop", ConstantPcm(1, 20, 1000), TXAudio2SoundData::FlagLoop);
    Start();
    auto* sound = static_cast<TXAudio2Sound*>(manager->CreateDynamicSound(data, nullptr, -1, 0));
    ASSERT_NE(sound, nullptr);
    // A fade of two frames moves the level by 0.5 in each update, which gives the exact values
    // checked below.
    sound->SetParameter(TSound::ParamFadeOutTime, 2 * FrameTime);
    sound->Play(-1);
    Update();
    // Played well past its 20 ms, it goes on.
    ASSERT_TRUE(WaitUntil([&] {
        XAUDIO2_VOICE_STATE state;
        sound->voice->GetState(&state);
        // 3 * 44100 * 20 / 1000 is 2646 samples, three passes through the 882 samples of the data.
        return state.SamplesPlayed > 3 * 44100 * 20 / 1000;
    }));
    // Gives the manager a chance to notice an end, had the voice reported one.
    Update();
    EXPECT_FALSE(sound->IsFinished());
    EXPECT_TRUE(InList(TXAudio2SoundManager::ListPlaying, sound));

    sound->Stop(0);
    EXPECT_EQ(sound->flags & TXAudio2Sound::FadeBits, TXAudio2Sound::FlagFadeOut);
    // The stop takes four updates: the level falls to 0.5, then to 0, the third update marks the
    // sound finished, and the fourth puts its record on the free list.
    Update();
    EXPECT_EQ(sound->fadeLevel, 0.5f);
    Update();
    EXPECT_EQ(sound->fadeLevel, 0.0f);
    EXPECT_FALSE(sound->IsFinished());
    Update();
    EXPECT_TRUE(sound->IsFinished());
    Update();
    EXPECT_TRUE(InList(TXAudio2SoundManager::ListFree, sound));
}

TEST_F(SoundPoolTest, The256thSimultaneousSoundIsRefusedAndFreedAtTheNextUpdate)
{
    TXAudio2SoundData* data = AddData("tick", ConstantPcm(1, 500, 100), TXAudio2SoundData::FlagLoop);
    // One record more than the 255 that may play together. The 256th sound therefore gets a record
    // but is refused a place, whereas the call after it finds no record left and returns null.
    Start(256);
    TFinishedRecorder recorder;
    manager->AddSoundMethods(&recorder);
    for (int i = 0; i < TXAudio2SoundManager::MaxPlaying; ++i)
        ASSERT_EQ(manager->CreateDynamicSound(data, nullptr, -1, 1)->GetPlayState(), TSound::StatePlaying) << i;
    EXPECT_EQ(List(TXAudio2SoundManager::ListPlaying).count, 255);

    TSound* refused = manager->CreateDynamicSound(data, nullptr, -1, 1);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->GetPlayState(), TSound::StateStopped);
    EXPECT_EQ(LogLines().back(),
              "TXAudio2SoundManager::_CanSoundPlay(): error: Maximum number of simultaneous sounds reached.");
    // The refused record is not free yet; it stays taken until the next update, so this call
    // cannot reuse it.
    EXPECT_EQ(manager->CreateDynamicSound(data, nullptr, -1, 1), nullptr);
    EXPECT_EQ(LogLines().back(), "TXAudio2SoundManager::_AllocDynamicSound(): error: No free dynamic sounds left.");

    Update();
    // Listeners hear of a refused sound as of one that played to its end.
    EXPECT_EQ(recorder.finished, std::vector<TSound*>{refused});
    EXPECT_TRUE(InList(TXAudio2SoundManager::ListFree, refused));
    manager->RemoveSoundMethods(&recorder);
}

TEST_F(SoundPoolTest, ParameterFortyNineOnlyPreparesTheSound)
{
    TXAudio2SoundData* data = AddData("prepared", ConstantPcm(1, 20, 100));
    Start();
    // The id is tried in the first and then in the second parameter pair. In both places the other
    // pair must still be applied, here a volume target of 0.5.
    for (int id : {1, 2})
    {
        TSound* sound = id == 1 ? manager->CreateDynamicSoundEx(data, nullptr, TSound::ParamPrepareOnly, 0, 1, 0.5f)
                                : manager->CreateDynamicSoundEx(data, nullptr, 1, 0.5f, TSound::ParamPrepareOnly, 0);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->GetPlayState(), TSound::StateStopped);
        EXPECT_FLOAT_EQ(static_cast<TXAudio2Sound*>(sound)->volumeFader.target, 0.5f);
        // A prepared sound is on neither list: its record is taken, but it does not play until
        // someone calls Play.
        EXPECT_FALSE(InList(TXAudio2SoundManager::ListFree, sound));
        EXPECT_FALSE(InList(TXAudio2SoundManager::ListPlaying, sound));
    }
    TSound* played = manager->CreateDynamicSoundEx(data, nullptr, 1, 0.5f, -1, 0);
    EXPECT_EQ(played->GetPlayState(), TSound::StatePlaying);
}

TEST_F(SoundPoolTest, AnUnloadFreesEveryPositionInAscendingOrderWithoutTellingListeners)
{
    TXAudio2SoundData* data = AddData("loop", ConstantPcm(1, 20, 100), TXAudio2SoundData::FlagLoop);
    Start(5);
    TFinishedRecorder recorder;
    manager->AddSoundMethods(&recorder);
    TSound* first = manager->CreateDynamicSound(data, nullptr, -1, 1);
    // Records are taken from the end of the free list, so with five of them the first sound gets
    // position 4.
    EXPECT_EQ(PositionOf(first), 4);
    manager->CreateDynamicSound(data, nullptr, -1, 1);
    // Three sounds in a row have serials s, s + 1 and s + 2, so both sides equal the serial of the
    // middle one.
    EXPECT_EQ(first->GetSerial() + 1, manager->CreateDynamicSound(data, nullptr, -1, 1)->GetSerial() - 1);

    manager->OnClusterUnload();
    EXPECT_TRUE(recorder.finished.empty());
    const TSoundIndexList& free = List(TXAudio2SoundManager::ListFree);
    // The order matters because the next record comes from the end of this list: ascending order
    // makes position 4 the next one taken, as after a first start.
    EXPECT_EQ(std::vector<int32_t>(free.entries, free.entries + free.count), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(List(TXAudio2SoundManager::ListPlaying).count, 0);
    EXPECT_EQ(first->GetPlayState(), TSound::StateStopped);

    manager->_Start();
    EXPECT_EQ(PositionOf(manager->CreateDynamicSound(data, nullptr, -1, 0)), 4);
    manager->RemoveSoundMethods(&recorder);
}

TEST_F(SoundPoolTest, RandomPitchStaysInsideItsRange)
{
    Start();
    TXAudio2Sound& sound = sounds[0];
    // Both start outside the possible range on the wrong side, so the first draw replaces them.
    float lowest = 2.0f, highest = 0.0f;
    for (int i = 0; i < 2000; ++i)
    {
        sound.SetParameter(TSound::ParamRandomPitch, 0.25f);
        lowest = std::min(lowest, sound.pitchFader.current);
        highest = std::max(highest, sound.pitchFader.current);
        // Both ends of the fader are set together, so no glide follows the jump to the new pitch.
        EXPECT_EQ(sound.pitchFader.current, sound.pitchFader.target);
    }
    EXPECT_GT(lowest, 0.75f);
    EXPECT_LT(highest, 1.25f);
    // The outer bounds are 1 - 0.25 and 1 + 0.25. These inner ones show that the 2000 draws really
    // spread to both sides instead of staying near 1.
    EXPECT_LT(lowest, 0.9f);
    EXPECT_GT(highest, 1.1f);
    sound.SetParameter(TSound::ParamRandomPitch, 0.0f);
    EXPECT_EQ(sound.pitchFader.current, 1.0f);
}

TEST_F(SoundPoolTest, FadesMoveTheLevelByTheTimeStep)
{
    struct TCase
    {
        const char* name;
        float fadeIn;
        float fadeOut;
        bool stopAfterFadeOut;
        // When set, Stop(0) is called straight after Play, ahead of the first update.
        bool stopAfterOneUpdate;
        float levels[3];
        bool finished;
        int fadeBits;
    };
    // Steps of half the fade time.
    const float fade = 2 * FrameTime;
    // Each list of levels holds the value after each of three updates. The last two cases differ
    // only in the stop flag: both reach 0 in the second update, but only the sound that stops
    // after its fade is finished by the third. The held one goes on silently with its fade bit
    // still set.
    const TCase cases[] = {
        {"fade-in", fade, 0.0f, true, false, {0.5f, 1.0f, 1.0f}, false, 0},
        {"fade-out", 0.0f, fade, true, true, {0.5f, 0.0f, 0.0f}, true, TXAudio2Sound::FlagFadeOut},
        {"fade-out held", 0.0f, fade, false, true, {0.5f, 0.0f, 0.0f}, false, TXAudio2Sound::FlagFadeOut},
    };
    TXAudio2SoundData* data = AddData("loop", ConstantPcm(1, 20, 100), TXAudio2SoundData::FlagLoop);
    Start();
    for (const TCase& test : cases)
    {
        auto* sound = static_cast<TXAudio2Sound*>(manager->CreateDynamicSound(data, nullptr, -1, 0));
        sound->SetParameter(TSound::ParamFadeInTime, test.fadeIn);
        sound->SetParameter(TSound::ParamFadeOutTime, test.fadeOut);
        // A fade-in has to begin from silence; the other cases begin at full level.
        sound->SetParameter(TSound::ParamFadeLevel, test.fadeIn > 0.0f ? 0.0f : 1.0f);
        sound->SetParameterObject(TSound::ParamStopAfterFadeOut, test.stopAfterFadeOut ? sound : nullptr);
        sound->Play(-1);
        if (test.stopAfterOneUpdate)
            sound->Stop(0);
        for (float level : test.levels)
        {
            Update();
            EXPECT_EQ(sound->fadeLevel, level) << test.name;
        }
        EXPECT_EQ(sound->IsFinished(), test.finished) << test.name;
        EXPECT_EQ(sound->flags & TXAudio2Sound::FadeBits, test.fadeBits) << test.name;
        // Even a finished sound still reports that it plays; its state changes only when a later
        // update frees it.
        EXPECT_EQ(sound->GetPlayState(), TSound::StatePlaying) << test.name;
        // Ends the sound between cases, since the looping data would otherwise keep the faded-in
        // and held sounds playing.
        sound->Stop(1);
        Update();
    }
}

TEST_F(SoundPoolTest, StopDuringAStartDelayStopsAtOnce)
{
    TXAudio2SoundData* data = AddData("late", ConstantPcm(1, 20, 100));
    Start();
    auto* sound = static_cast<TXAudio2Sound*>(manager->CreateDynamicSound(data, nullptr, -1, 0));
    sound->SetParameter(TSound::ParamStartDelay, 1.0f);
    // There is a fade time on purpose, to show that a sound whose voice has not started skips the
    // fade and is finished as soon as Stop returns.
    sound->SetParameter(TSound::ParamFadeOutTime, 0.5f);
    sound->Play(-1);
    Update();
    EXPECT_FALSE(sound->flags & TXAudio2Sound::FlagVoiceStarted);
    EXPECT_EQ(sound->startDelay, 1.0f - FrameTime);
    sound->Stop(0);
    EXPECT_TRUE(sound->IsFinished());
    Update();
    EXPECT_TRUE(InList(TXAudio2SoundManager::ListFree, sound));
}

TEST_F(SoundPoolTest, ASoundWhoseDataHasNoGroupNeverStarts)
{
    TXAudio2SoundData* data = AddData("lonely", ConstantPcm(1, 20, 100), 0, false);
    Start();
    // Start calls are counted globally, so the count is taken before the sound is created and must
    // be the same after three updates.
    const int starts = XAudio2StandIn::CallCount(XAudio2StandIn::TCall::Start);
    auto* sound = static_cast<TXAudio2Sound*>(manager->CreateDynamicSound(data, nullptr, -1, 1));
    Update(3);
    EXPECT_NE(sound->voice, nullptr);
    EXPECT_FALSE(sound->flags & TXAudio2Sound::FlagVoiceStarted);
    EXPECT_EQ(XAudio2StandIn::CallCount(XAudio2StandIn::TCall::Start), starts);
}

TEST_F(SoundPoolTest, PlayRunsTheStartScriptAndHandsTheSoundToTheOthers)
{
    TXAudio2SoundData* data = AddData("loop", ConstantPcm(1, 20, 100), TXAudio2SoundData::FlagLoop);
    Start();
    TRecordingScript start, sync, end;
    auto* sound = static_cast<TXAudio2Sound*>(manager->CreateDynamicSound(data, nullptr, -1, 0));
    sound->pScriptStart = &start, sound->pScriptSyncPoint = &sync, sound->pScriptEnd = &end;
    sound->Play(-1);
    const int64_t address = reinterpret_cast<intptr_t>(sound);
    EXPECT_EQ(start.runs, 1);
    EXPECT_EQ(start.lastArgument, address);
    // Play has stored the sound as first parameter of the two scripts that have not run yet, so
    // they can find it when their turn comes.
    for (TRecordingScript* waiting : {&sync, &end})
    {
        EXPECT_EQ(waiting->runs, 0);
        EXPECT_EQ(ReadScriptObjectArgument(waiting->parameters[0]), sound);
    }
    // The sync point overwrites that first parameter with its own number, as the integer 7 read
    // below shows.
    sound->OnSyncPoint(7);
    EXPECT_EQ(sync.runs, 1);
    EXPECT_EQ(sync.parameters[0].type, TVariableValue::TypeInt);
    EXPECT_EQ(sync.parameters[0].scalar.integer, 7);
    // The scripts are locals while the record lives on in the pool with a looping sound, so its
    // pointers are cleared before they dangle.
    sound->pScriptStart = sound->pScriptSyncPoint = sound->pScriptEnd = nullptr;
}
