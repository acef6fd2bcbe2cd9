/*
 * Looks at what sounds hand to their XAudio2 voices: output matrices, frequency ratios, buffers of
 * several formats, and starts and stops around a pause. Usually a sound is created playing,
 * updated, and then judged by reading its voice back or by the call counters of XAudio2StandIn.
 * The engine applies a new setting in a later processing pass, so values read from a voice are
 * waited for. The counters are global and are compared with an earlier snapshot.
 */
#include "SoundPoolFixture.h"
#include "WaitUntil.h"

#include <cstring>
#include <functional>

using SoundDataWriter::Bytes;
using SoundDataWriter::ConstantPcm;

namespace {

// A listener at the origin looking down +z with +y up.
class TFixedListener : public TSoundListenerMethods
{
public:
    // Gives the same default listener at each update, so any change of pitch or balance must come
    // from the node.
    void UpdateListener(float, TSoundListener* listener) override { *listener = TSoundListener{}; }
};

// XAudio2 stores the level from source channel s to destination channel d at index sourceChannels
// * d + s. For a mono sound the index is therefore simply the output channel. The counts passed
// must be those of the voices themselves.
std::vector<float> OutputMatrix(TXAudio2Sound* sound, IXAudio2Voice* destination, int destinationChannels)
{
    std::vector<float> levels(static_cast<size_t>(sound->sourceChannels * destinationChannels));
    sound->voice->GetOutputMatrix(destination, static_cast<UINT32>(sound->sourceChannels),
                                  static_cast<UINT32>(destinationChannels), levels.data());
    return levels;
}

} // namespace

TEST_F(SoundPoolTest, SoundsWithoutNodeUseTheDefaultMatrices)
{
    struct TCase
    {
        const char* name;
        int sourceChannels;
        int outputChannels;
        std::vector<float> direct;
        std::vector<float> reverb;
    };
    // Stereo keeps each channel on its own side, hence the diagonal. For mono on 5.1 the order is
    // front left, front right, centre, low frequency, back left, back right. The reverb voice has
    // two channels whatever the device has, and gets the default send of 0.5.
    const TCase cases[] = {
        {"stereo on stereo", 2, 2, {1.0f, 0.0f, 0.0f, 1.0f}, {0.5f, 0.0f, 0.0f, 0.5f}},
        {"mono on 5.1", 1, 6, {1.0f, 1.0f, 0.75f, 0.0f, 0.8f, 0.8f}, {0.5f, 0.5f}},
    };
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The device is described before Start, which sets up the output with that channel count.
        XAudio2StandIn::SetDeviceTable({{u"Speakers", 44100, static_cast<uint16_t>(test.outputChannels), 16,
                                         WAVE_FORMAT_PCM, test.outputChannels == 6 ? SPEAKER_5POINT1 : SPEAKER_STEREO}});
        // The loop starts the fixture several times, so the data and builder of the previous case
        // are replaced here, and the manager and resources are shut down at the end of the body.
        dataCount = 0;
        builder = std::make_unique<RepositoryBuilder>(RepositoryId, TRepositoryHeader::FlagMapped);
        TXAudio2SoundData* data = AddData("flat", ConstantPcm(test.sourceChannels, 20, 100));
        Start();
        auto* sound = static_cast<TXAudio2Sound*>(manager->CreateDynamicSound(data, nullptr, -1, 1));
        Update();
        ASSERT_NE(sound->voice, nullptr);
        // The result is ignored on purpose: after a timeout the two checks below fail and print
        // the matrices.
        WaitUntil([&] {
            return OutputMatrix(sound, TXAudio2SoundManager::MasteringVoice(), test.outputChannels) == test.direct &&
                   OutputMatrix(sound, TXAudio2SoundManager::ReverbVoice(), 2) == test.reverb;
        });
        EXPECT_EQ(OutputMatrix(sound, TXAudio2SoundManager::MasteringVoice(), test.outputChannels), test.direct);
        EXPECT_EQ(OutputMatrix(sound, TXAudio2SoundManager::ReverbVoice(), 2), test.reverb);
        manager->_Stop();
        resources->FinalizeManager();
    }
}

TEST_F(SoundPoolTest, ANodeOnTheListenersLeftIsLouderOnTheLeft)
{
    TXAudio2SoundData* data = AddData("left", ConstantPcm(1, 20, 100), TXAudio2SoundData::FlagLoop);
    Start();
    TFixedListener listener;
    manager->SetListenerHandler(&listener);
    TNode node;
    node.worldMatrix = TMatrix(1.0f);
    // Elements 12 to 14 hold the position. The listener looks along +z with +y up, so -10 on x is
    // to its left.
    node.worldMatrix.m[12] = -10.0f;
    auto* sound = static_cast<TXAudio2Sound*>(manager->CreateDynamicSound(data, &node, -1, 1));
    Update();
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<float> levels = OutputMatrix(sound, TXAudio2SoundManager::MasteringVoice(), 2);
        // The margin of 0.1 keeps equal levels with a rounding error from passing as louder on the
        // left.
        return levels[0] > levels[1] + 0.1f;
    }));
    // The listener is a local, so it is removed before the test returns.
    manager->SetListenerHandler(nullptr);
}

TEST_F(SoundPoolTest, AnApproachingNodeRaisesThePitch)
{
    TXAudio2SoundData* data = AddData("near", ConstantPcm(1, 20, 100), TXAudio2SoundData::FlagLoop);
    Start();
    TFixedListener listener;
    manager->SetListenerHandler(&listener);
    TNode node;
    node.worldMatrix = TMatrix(1.0f);
    node.worldMatrix.m[14] = 50.0f;
    auto* sound = static_cast<TXAudio2Sound*>(manager->CreateDynamicSound(data, &node, -1, 1));
    for (int i = 0; i < 4; ++i)
    {
        // The node moves before each update, so every step sees 2 units of travel. With steps of
        // 1/16 s that is the velocity of -32 expected below, and the node stays in front of the
        // listener, going from 50 to 42.
        node.worldMatrix.m[14] -= 2.0f;
        Update();
    }
    // 32 units per second toward the listener.
    EXPECT_NEAR(sound->velocity.z, -32.0f, 1e-3f);
    // Declared outside the lambda so that the last ratio read can be printed when the wait fails.
    float ratio = 0.0f;
    EXPECT_TRUE(WaitUntil([&] {
        sound->voice->GetFrequencyRatio(&ratio);
        return ratio > 1.001f;
    })) << ratio;
    manager->SetListenerHandler(nullptr);
}

TEST_F(SoundPoolTest, PcmAndAdpcmDataPlay)
{
    struct TCase
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int channels;
    };
    const TCase cases[] = {
        {"mono", ConstantPcm(1, 20, 100), 1},
        {"stereo", ConstantPcm(2, 20, 100), 2},
        {"adpcm", SoundDataWriter::SilentAdpcm(4), 1},
    };
    for (const TCase& test : cases)
        AddData(test.name, test.bytes);
    Start();
    // The data were added in the order of the cases, so one index serves both arrays.
    for (int i = 0; i < dataCount; ++i)
    {
        auto* sound = static_cast<TXAudio2Sound*>(manager->CreateDynamicSound(&soundData[i], nullptr, -1, 1));
        EXPECT_EQ(sound->GetPlayState(), TSound::StatePlaying) << cases[i].name;
        EXPECT_EQ(sound->sourceChannels, cases[i].channels) << cases[i].name;
    }
    // None of the data loops, so the playing list empties by itself once all formats have run to
    // their end.
    EXPECT_TRUE(UpdateUntil([&] { return List(TXAudio2SoundManager::ListPlaying).count == 0; }));
}

TEST_F(SoundPoolTest, BadSoundDataIsRefusedAndItsSoundFreed)
{
    const std::vector<uint8_t> audio(64, 0);
    std::vector<uint8_t> extraPastEnd = Bytes(WAVE_FORMAT_PCM, 1, 44100, 2, 16, {}, {}, audio);
    // Byte 16 is the low byte of the extra size that closes the 18-byte format header. 200 reaches
    // past the end, since just 64 audio bytes follow the headers.
    extraPastEnd[16] = 200;
    std::vector<uint8_t> tablePastEnd = Bytes(WAVE_FORMAT_PCM, 1, 44100, 2, 16, {}, {}, audio);
    // Bytes 18 and 19 begin the little-endian packet table length, here 0 + 1 * 256 = 256. This is
    // a multiple of 4, so the data fails for its length alone.
    tablePastEnd[18] = 0, tablePastEnd[19] = 1;
    std::vector<uint8_t> oddTable = Bytes(WAVE_FORMAT_PCM, 1, 44100, 2, 16, {}, {}, audio);
    // A length of 6 fits into the 64 bytes that follow, so only the rule about multiples of 4 can
    // refuse it.
    oddTable[18] = 6;
    struct TCase
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* fault;
    };
    const TCase cases[] = {
        {"extra", extraPastEnd, "extra bytes pass the end of the data"},
        {"table", tablePastEnd, "packet table passes the end of the data"},
        {"odd", oddTable, "packet table length not a multiple of 4"},
        {"empty", Bytes(WAVE_FORMAT_PCM, 1, 44100, 2, 16, {}, {}, {}), "no audio bytes"},
        {"none", Bytes(WAVE_FORMAT_PCM, 0, 44100, 2, 16, {}, {}, audio), "channel count outside 1..8"},
        {"nine", Bytes(WAVE_FORMAT_PCM, 9, 44100, 18, 16, {}, {}, audio), "channel count outside 1..8"},
        {"short", {1, 0, 1, 0}, "shorter than a format header and a packet table length"},
    };
    for (const TCase& test : cases)
        AddData(test.name, test.bytes);
    Start();
    for (int i = 0; i < dataCount; ++i)
    {
        // Bad data still yields a record: the sound comes back stopped and waits on the finished
        // list, not yet free.
        TSound* sound = manager->CreateDynamicSound(&soundData[i], nullptr, -1, 1);
        EXPECT_EQ(sound->GetPlayState(), TSound::StateStopped) << cases[i].name;
        EXPECT_EQ(LogLines("TXAudio2Sound::").back(),
                  std::string("TXAudio2Sound::Play(): error: '") + cases[i].name + "': bad sound data (" +
                      cases[i].fault + ")");
        EXPECT_TRUE(InList(TXAudio2SoundManager::ListFinished, sound)) << cases[i].name;
    }
    Update();
    // The seven refused sounds all held records until this update, which returns them; together
    // with the unused one they make up the pool of 8.
    EXPECT_EQ(List(TXAudio2SoundManager::ListFree).count, 8);
}

TEST_F(SoundPoolTest, APausedSoundStaysSilentUntilResumed)
{
    TXAudio2SoundData* data = AddData("loop", ConstantPcm(1, 20, 100), TXAudio2SoundData::FlagLoop);
    Start();
    auto* sound = static_cast<TXAudio2Sound*>(manager->CreateDynamicSound(data, nullptr, -1, 1));
    Update();
    group.PauseSounds(1);
    EXPECT_TRUE(sound->IsPaused());
    // Taken after the pause, so that the updates and the Resume(0) that follow can be shown to
    // start nothing.
    const int starts = XAudio2StandIn::CallCount(XAudio2StandIn::TCall::Start);
    Update(3);
    // The pause was set with 1, and resuming with 0 does not lift it. Only Resume(1) does, and it
    // starts the voice exactly once.
    sound->Resume(0);
    EXPECT_TRUE(sound->IsPaused());
    EXPECT_EQ(XAudio2StandIn::CallCount(XAudio2StandIn::TCall::Start), starts);
    sound->Resume(1);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(XAudio2StandIn::CallCount(XAudio2StandIn::TCall::Start), starts + 1);

    sound->SetParameter(TSound::ParamFadeOutTime, 1.0f);
    // Stopping the whole group respects the fade time of its sounds: the sound begins to fade
    // instead of being cut off.
    group.StopSounds();
    EXPECT_EQ(sound->flags & TXAudio2Sound::FadeBits, TXAudio2Sound::FlagFadeOut);
}

TEST_F(SoundPoolTest, LoadingAGameStateForgetsTheVoices)
{
    TXAudio2SoundData* data = AddData("loop", ConstantPcm(1, 20, 100), TXAudio2SoundData::FlagLoop);
    Start();
    auto* sound = static_cast<TXAudio2Sound*>(manager->CreateDynamicSound(data, nullptr, -1, 1));
    // Loading a state sets the record's pointer to null without destroying the voice, so this copy
    // is needed to destroy it at the end of the test.
    IXAudio2SourceVoice* voice = sound->voice;
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(manager->OnLoadState(4, nullptr), 0);
    EXPECT_EQ(sound->voice, nullptr);
    voice->DestroyVoice();
}

namespace {

using XAudio2StandIn::CallCount;
using XAudio2StandIn::TCall;

// The calls an update may give a voice, counted.
struct TVoiceCalls
{
    // The members read the global counters as they are initialised, so constructing an object
    // takes a snapshot, and TVoiceCalls() stands for the counts at that moment.
    int volume = CallCount(TCall::SetVolume);
    int ratio = CallCount(TCall::SetFrequencyRatio);
    int matrix = CallCount(TCall::SetOutputMatrix);

    bool operator==(const TVoiceCalls& other) const
    {
        return volume == other.volume && ratio == other.ratio && matrix == other.matrix;
    }
};

} // namespace

// A sound that plays on unchanged gives its voice nothing more; each change
// reaches the voice through its own call alone.
TEST_F(SoundPoolTest, AnUpdateGivesTheVoiceOnlyWhatChanged)
{
    TXAudio2SoundData* data = AddData("hum", ConstantPcm(1, 20, 100), TXAudio2SoundData::FlagLoop);
    Start();
    auto* sound = static_cast<TXAudio2Sound*>(manager->CreateDynamicSound(data, nullptr, -1, 1));
    Update();
    ASSERT_NE(sound->voice, nullptr);
    // The first update has already given the new voice its settings; from here on, three updates
    // without a change must add no call.
    const TVoiceCalls started;
    Update(3);
    EXPECT_TRUE(TVoiceCalls() == started);

    const auto volume = [&] {
        float value = 0.0f;
        sound->voice->GetVolume(&value);
        return value;
    };
    const auto ratio = [&] {
        float value = 0.0f;
        sound->voice->GetFrequencyRatio(&value);
        return value;
    };
    const auto reverbLevel = [&] { return OutputMatrix(sound, TXAudio2SoundManager::ReverbVoice(), 2)[0]; };
    struct TCase
    {
        const char* name;
        std::function<void()> change;
        // Names the one counter that the change may raise.
        int TVoiceCalls::*call;
        std::function<float()> read;
        float expected;
    };
    // The cases share one sound and build on each other, so their order matters: the group volume
    // of 0.5 multiplies the 0.25 left by the first case, which gives 0.125.
    const TCase cases[] = {
        {"volume", [&] { sound->SetParameter(TSound::ParamVolumeNow, 0.25f); }, &TVoiceCalls::volume, volume, 0.25f},
        {"pitch", [&] { sound->SetParameter(TSound::ParamPitchNow, 1.5f); }, &TVoiceCalls::ratio, ratio, 1.5f},
        {"reverb send", [&] { sound->SetParameter(TSound::ParamReverbSend, 0.2f); }, &TVoiceCalls::matrix,
         reverbLevel, 0.2f},
        {"group volume", [&] { group.SetVolume(0.5f); }, &TVoiceCalls::volume, volume, 0.125f},
    };
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        const TVoiceCalls before;
        test.change();
        // Two updates, so that a setting sent again in the second one would show up as an extra
        // call.
        Update(2);
        TVoiceCalls expected = before;
        // Exactly one more call of the named kind, and none of the others. For the reverb send
        // this means that the direct matrix is not sent again.
        ++(expected.*test.call);
        EXPECT_TRUE(TVoiceCalls() == expected);
        EXPECT_TRUE(WaitUntil([&] { return test.read() == test.expected; })) << test.read();
    }
}

// A record played again gets a new voice, which is given everything even
// where the settings are those the last voice had.
TEST_F(SoundPoolTest, ASoundPlayedAgainGivesItsNewVoiceEverything)
{
    TXAudio2SoundData* data = AddData("click", ConstantPcm(1, 20, 100));
    // A pool of one record forces the second sound to reuse the first one's record.
    Start(1);
    TSound* first = manager->CreateDynamicSound(data, nullptr, -1, 1);
    Update();
    ASSERT_TRUE(UpdateUntil([&] { return InList(TXAudio2SoundManager::ListFree, first); }));

    // Taken before the sound is created, so that calls made while its voice is set up are counted
    // too.
    const TVoiceCalls before;
    auto* again = static_cast<TXAudio2Sound*>(manager->CreateDynamicSound(data, nullptr, -1, 1));
    ASSERT_EQ(again, first);
    Update();
    ASSERT_NE(again->voice, nullptr);
    const TVoiceCalls after;
    EXPECT_EQ(after.volume, before.volume + 1);
    EXPECT_EQ(after.ratio, before.ratio + 1);
    // Two matrices: one for the path to the mastering voice and one for the reverb. The values
    // equal those of the last voice, so settings remembered from it must not hold these calls
    // back.
    EXPECT_EQ(after.matrix, before.matrix + 2);
    EXPECT_TRUE(WaitUntil([&] {
        return OutputMatrix(again, TXAudio2SoundManager::ReverbVoice(), 2) == std::vector<float>{0.5f, 0.5f};
    }));
}
