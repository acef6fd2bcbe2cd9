/*
 * Checks how audio starts: which output device is chosen, what format is used, which steps are
 * logged, and what is left after a failure. A start creates the engine, picks a device, makes the
 * mastering voice and then the reverb voice with its effect. XAudio2StandIn supplies the device
 * table and can make a chosen call fail. A failing step removes what was made so far and sets the
 * enabled variable to 0, so a test that wants another start must set it back to 1 first.
 */
#include "SoundFixture.h"
#include "TemporaryFolder.h"
#include "WaitUntil.h"

#include <chrono>
#include <filesystem>
#include <thread>

using XAudio2StandIn::TCall;
using XAudio2StandIn::TDevice;

namespace {

// Prefixes of the log lines written by the two methods; the expected lines are built from them.
const std::string Start = "TXAudio2SoundManager::_Start(): ";
const std::string Choice = "TXAudio2SoundManager::_GetDeviceIndex(): ";

// The fields are name, samples per second, channels, bits, format type and channel mask, as the
// candidate line in the first test shows.
const TDevice StereoAt48 = {u"Speakers", 48000, 2, 16, 1, 0x3};
const TDevice Surround = {u"Surround", 96000, 8, 24, 0xFFFE, 0x63F};

} // namespace

TEST_F(SoundTest, AStartLogsEveryStepInOrder)
{
    XAudio2StandIn::SetDeviceTable({StereoAt48});
    manager->_Start();
    // The whole log is compared, so an added, missing or moved line fails. The device runs at
    // 48000, which is why the line about reducing to 44100 is among them.
    const std::vector<std::string> expected = {
        Start + "creating XAudio2 interface.",
        Start + "getting device count.",
        Start + "Device count: 1",
        Choice + "Candidate Device [0]: 'Speakers' [Format: 48000 Hz, 2 channels, 16 bits, 0x1 type, channel mask: 0x3].",
        Start + "getting device details.",
        Start + "Device:     'Speakers'",
        Start + "checking number of channels.",
        Start + "Samples per second reduced to 44100.",
        Start + "Format:      44100 Hz, 2 channels, 16 bits, 0x1 type.",
        Start + "ChannelMask: 0x3",
        Start + "creating mastering voice.",
        Start + "Initializing X3DAudio.",
        Start + "Initializing reverb parameters.",
        Start + "Reverb sample rate is 44100",
        Start + "creating reverb submix voice.",
        Start + "creating reverb.",
        Start + "setting effect chain for reverb.",
        Start + "setting output matrices on reverb voice.",
        Start + "Releasing reverb creation interfaces.",
    };
    EXPECT_EQ(LogLines(), expected);

    // The voice is used right below, so a missing one has to end the test here.
    ASSERT_NE(TXAudio2SoundManager::MasteringVoice(), nullptr);
    XAUDIO2_VOICE_DETAILS details;
    TXAudio2SoundManager::MasteringVoice()->GetVoiceDetails(&details);
    EXPECT_EQ(details.InputChannels, 2u);
    EXPECT_EQ(details.InputSampleRate, 44100u);
    EXPECT_EQ(manager->GetSoundReverbCount(), 30);
    // Running once an update has seen the engine.
    EXPECT_EQ(manager->IsRunning(), 0);
    manager->UpdateManager(0.016f);
    EXPECT_EQ(manager->IsRunning(), 1);
    manager->_Stop();
    EXPECT_EQ(TXAudio2SoundManager::Engine(), nullptr);
    EXPECT_EQ(manager->IsRunning(), 0);
}

TEST_F(SoundTest, ASurroundDeviceIsUsedAsFiveOneAt44100And16Bits)
{
    // At 96000 this device is above the preferred limit of 48000, but it is the only one and still
    // gets used. The limit is a preference, unlike the need for two channels.
    XAudio2StandIn::SetDeviceTable({Surround});
    manager->_Start();
    const std::vector<std::string> lines = LogLines();
    for (const std::string& line :
         {Start + "Device:     'Surround'", Start + "Channels reduced to 5.1.", Start + "Samples per second reduced to 44100.",
          Start + "Bits per sample reduced to 16.", Start + "Format:      44100 Hz, 6 channels, 16 bits, 0xFFFE type.",
          Start + "ChannelMask: 0x63F", Start + "Reverb sample rate is 44100"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;

    XAUDIO2_VOICE_DETAILS details;
    TXAudio2SoundManager::MasteringVoice()->GetVoiceDetails(&details);
    EXPECT_EQ(details.InputChannels, 6u);
    EXPECT_EQ(details.InputSampleRate, 44100u);
    TXAudio2SoundManager::ReverbVoice()->GetVoiceDetails(&details);
    // The reverb voice takes two channels even though the mastering voice has six.
    EXPECT_EQ(details.InputChannels, 2u);
    EXPECT_EQ(details.InputSampleRate, 44100u);
    // The reverb reaches the front pair twice as loud, the centre at 0.75.
    float levels[2 * 6] = {};
    TXAudio2SoundManager::ReverbVoice()->GetOutputMatrix(TXAudio2SoundManager::MasteringVoice(), 2, 6, levels);
    // A level is found at 2 * output + input. Index 0 is left to front left, 3 = 2 * 1 + 1 is
    // right to front right, and 4 and 5 carry both inputs to output 2, the centre.
    EXPECT_EQ(levels[0], 2.0f);
    EXPECT_EQ(levels[3], 2.0f);
    EXPECT_EQ(levels[4], 0.75f);
    EXPECT_EQ(levels[5], 0.75f);
}

struct TChoiceCase
{
    const char* label;
    std::vector<TDevice> devices;
    // Kept as a variable value and not as an int, so that a case can also pass a float.
    TVariableValue index;
    const char* chosen;
};

TEST_F(SoundTest, TheDeviceChoiceTakesTheWantedUsableDevice)
{
    const TDevice a = {u"A", 44100, 2, 16, 1, 3};
    const TDevice b = {u"B", 48000, 6, 16, 1, 0x3F};
    const TDevice fast = {u"Fast", 96000, 2, 16, 1, 3};
    const TDevice mono = {u"Mono", 44100, 1, 16, 1, 4};
    // An index of 7 with two devices gives the last one, -3 gives the first, and 1.9 is cut to 1.
    // When the wanted device cannot serve or is above 48000, another one takes its place.
    const TChoiceCase cases[] = {
        {"index past the count", {a, b}, TVariableValue::Int(7), "B"},
        {"negative index", {a, b}, TVariableValue::Int(-3), "A"},
        {"float index truncated", {a, b}, TVariableValue::Float(1.9f), "B"},
        {"above 48 kHz passed over", {fast, a}, TVariableValue::Int(0), "A"},
        {"below 2 channels passed over", {mono, b}, TVariableValue::Int(0), "B"},
        {"wanted but unusable", {a, fast}, TVariableValue::Int(1), "A"},
    };
    for (const TChoiceCase& test : cases)
    {
        XAudio2StandIn::SetDeviceTable(test.devices);
        SoundVariables::deviceIndex.value = test.index;
        manager->_Start();
        // The log grows over the cases, so the last match belongs to the latest start. With its
        // colon the filter skips the candidate and count lines.
        const std::vector<std::string> lines = LogLines("Device:");
        ASSERT_FALSE(lines.empty()) << test.label;
        EXPECT_EQ(lines.back(), Start + "Device:     '" + test.chosen + "'") << test.label;
        // Ends this case's audio, so the next start makes its choice afresh from the new table.
        manager->_Stop();
    }
    const std::vector<std::string> lines = LogLines(Choice);
    EXPECT_NE(std::find(lines.begin(), lines.end(), Choice + "Would rather not use: Sample rate above 48000."),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), Choice + "Can't use: Number of channels < 2."), lines.end());
}

struct TFailureCase
{
    TCall call;
    HRESULT result;
    // Only the part after the method's prefix and the word error, which the check adds.
    const char* line;
};

TEST_F(SoundTest, EachFailingStepDisablesAudio)
{
    // Follows the order of the steps in a start. Creating and initialising the engine share one
    // message, so only the result code tells them apart.
    const TFailureCase cases[] = {
        {TCall::CreateEngine, E_OUTOFMEMORY, "creating XAudio2 interface FAILED [0x8007000E]. Disabling audio."},
        {TCall::Initialize, E_FAIL, "creating XAudio2 interface FAILED [0x80004005]. Disabling audio."},
        {TCall::GetDeviceCount, E_FAIL, "getting device count FAILED [0x80004005]. Disabling audio."},
        {TCall::GetDeviceDetails, E_INVALIDARG, "getting device details FAILED [0x80070057]. Disabling audio."},
        {TCall::CreateMasteringVoice, XAUDIO2_E_INVALID_CALL,
         "creating mastering voice FAILED [0x88960001]. Disabling audio."},
        {TCall::CreateSubmixVoice, E_OUTOFMEMORY, "creating reverb submix voice FAILED [0x8007000E]. Disabling audio."},
        {TCall::CreateReverb, XAUDIO2_E_XAPO_CREATION_FAILED, "creating reverb FAILED [0x88960003]. Disabling audio."},
        {TCall::SetEffectChain, E_FAIL, "setting effect chain for reverb FAILED [0x80004005]. Disabling audio."},
        {TCall::SetOutputMatrix, E_INVALIDARG,
         "setting output matrices on reverb voice FAILED [0x80070057]. Disabling audio."},
    };
    XAudio2StandIn::SetDeviceTable({StereoAt48});
    for (const TFailureCase& test : cases)
    {
        XAudio2StandIn::FailCall(test.call, test.result);
        // The case before has switched sound off. Without this the start would stop at once and
        // never reach the call meant to fail.
        SoundVariables::enabled.value = TVariableValue::Int(1);
        manager->_Start();
        // A result of S_OK lifts the failure, so that the next case fails at its own step only.
        XAudio2StandIn::FailCall(test.call, S_OK);
        EXPECT_EQ(LogLines("FAILED").back(), Start + "error: " + test.line);
        // Holds for the late steps too, when engine and mastering voice already existed: the
        // failed start must have taken them down again.
        EXPECT_EQ(TXAudio2SoundManager::Engine(), nullptr) << test.line;
        EXPECT_EQ(TXAudio2SoundManager::MasteringVoice(), nullptr) << test.line;
        EXPECT_EQ(SoundVariables::enabled.GetValue().ToInt(), 0) << test.line;
        EXPECT_EQ(manager->IsRunning(), 0) << test.line;
    }
    // The next start only says so.
    manager->_Start();
    EXPECT_EQ(LogLines().back(), Start + "Sound disabled.");
    EXPECT_EQ(TXAudio2SoundManager::Engine(), nullptr);
}

TEST_F(SoundTest, DevicesThatCannotServeFailTheirSteps)
{
    // With no devices at all the step fails with a result of -1, shown as 0xFFFFFFFF, instead of a
    // code from an XAudio2 call.
    XAudio2StandIn::SetDeviceTable({});
    manager->_Start();
    EXPECT_EQ(LogLines().back(), Start + "error: getting device details audio FAILED [0xFFFFFFFF]. Disabling audio.");
    SoundVariables::enabled.value = TVariableValue::Int(1);
    // Too few channels rule a device out even when there is no other, so the start fails at the
    // channel check.
    XAudio2StandIn::SetDeviceTable({{u"Mono", 44100, 1, 16, 1, 4}});
    manager->_Start();
    EXPECT_EQ(LogLines().back(), Start + "error: checking number of channels FAILED [0xFFFFFFFF]. Disabling audio.");
    EXPECT_EQ(SoundVariables::enabled.GetValue().ToInt(), 0);
}

TEST_F(SoundTest, ThreeDAudioIsInitialisedOncePerRun)
{
    XAudio2StandIn::SetDeviceTable({StereoAt48});
    manager->_Start();
    manager->_Stop();
    manager->_Start();
    // The second start skips this step but creates a new mastering voice, which does not outlive a
    // stop.
    EXPECT_EQ(LogLines("Initializing X3DAudio.").size(), 1u);
    EXPECT_EQ(LogLines("creating mastering voice.").size(), 2u);
}

TEST_F(SoundTest, TheEngineMixesWhileRunningAndStopsWithAudio)
{
    // Declared first, so the folder goes last, after the override that names a file inside it.
    TemporaryFolder output;
    const std::filesystem::path mix = output.Path() / "mix.raw";
    driver.reset();
    // SDL's disk driver writes the mixed sound to the file named by SDL_DISKAUDIOFILE, so the
    // file's size shows whether the engine is mixing.
    driver = std::make_unique<EnvironmentOverride>("SDL_AUDIODRIVER", "disk");
    EnvironmentOverride file("SDL_DISKAUDIOFILE", mix.string());
    // The error code keeps file_size from throwing while the file does not exist yet; a missing
    // file counts as 0 bytes.
    auto size = [&mix]() {
        std::error_code ignored;
        const uintmax_t found = std::filesystem::file_size(mix, ignored);
        return ignored ? 0 : found;
    };

    manager->_Start();
    ASSERT_NE(TXAudio2SoundManager::Engine(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return size() > 0; }));
    const uintmax_t early = size();
    // A second growth is needed, as the first bytes alone would not show that mixing goes on.
    EXPECT_TRUE(WaitUntil([&] { return size() > early; }));
    manager->_Stop();
    // A pause can only show a write that should not come; a slow machine
    // cannot fail it.
    const uintmax_t stopped = size();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(size(), stopped);
}
