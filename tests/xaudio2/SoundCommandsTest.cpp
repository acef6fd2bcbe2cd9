/*
 * Runs console command lines through the command manager and compares every line printed, or the
 * group and sound state they change. A listener collects the output of one run, and the fixture
 * returns it as a list of strings. Sound data are added before Start, while sounds are given their
 * data afterwards, because Start creates the pool.
 */
#include "SoundPoolFixture.h"
#include "engine/system/commands/TCommandMethods.h"

namespace {

class TConsole : public TCommandMethods
{
public:
    // A nonzero kind puts "E " before the text, so one string comparison checks both the wording
    // and the kind of line.
    void OnOutput(const char* text, int kind) override { lines.push_back((kind ? "E " : "") + std::string(text)); }
    std::vector<std::string> lines;
};

class SoundCommandsTest : public SoundPoolTest
{
protected:
    void SetUp() override
    {
        SoundPoolTest::SetUp();
        commands->SetListener(&console);
    }
    std::vector<std::string> Run(const char* text)
    {
        // Cleared first, so the result holds the lines of this command alone.
        console.lines.clear();
        commands->ExecuteString(text);
        return console.lines;
    }
    TConsole console;
};

using Lines = std::vector<std::string>;

} // namespace

TEST_F(SoundCommandsTest, VolumeSetsTheGroupUnscaledWhileTheVariableScales)
{
    AddData("shot", SoundDataWriter::ConstantPcm(1, 10, 100));
    Start();
    EXPECT_EQ(Run("sound.volume /master 0.5"), Lines{});
    EXPECT_FLOAT_EQ(group.GetVolume(), 0.5f);
    // Back to 1.0, so the 0.5 expected next can only come from the variable, whose 5 is scaled by
    // a tenth.
    group.SetVolume(1.0f);
    EXPECT_EQ(Run("set device.audio.mainvolume 5"), Lines{});
    EXPECT_FLOAT_EQ(group.GetVolume(), 0.5f);

    EXPECT_EQ(Run("sound.volume /nothing 0.5"), Lines{"E ^Ierror: '/nothing': undeclared group"});
    EXPECT_EQ(Run("sound.volume /master"), Lines{"E ^Ierror: command does not take 1 parameter (2 expected)"});
}

TEST_F(SoundCommandsTest, PlayFindsAPoolRecordByItsDataName)
{
    TXAudio2SoundData* shot = AddData("shot", SoundDataWriter::ConstantPcm(1, 10, 100));
    AddData("unused", SoundDataWriter::ConstantPcm(1, 10, 100));
    Start(3);
    // Only the middle of three sounds has data, so the search must pass an empty one. "unused" is
    // in the data array but no sound points to it, which makes it undeclared for play.
    sounds[1].pSoundData = shot;
    EXPECT_EQ(Run("sound.play shot"), Lines{});
    EXPECT_TRUE(sounds[1].IsPlaying());
    EXPECT_EQ(Run("sound.play unused"), Lines{"E ^Ierror: 'unused': undeclared sound"});
    EXPECT_EQ(Run("sound.play"), Lines{"E ^Ierror: command does not take 0 parameter (1 expected)"});
}

TEST_F(SoundCommandsTest, ListAndInfoPrintTheirTables)
{
    TXAudio2SoundData* shot = AddData("shot", SoundDataWriter::ConstantPcm(1, 10, 100));
    Start(2);
    sounds[0].pSoundData = shot;
    // The second sound has no data and prints as the bare indent. The outer parentheses keep the
    // macro from splitting the braced list at its commas.
    EXPECT_EQ(Run("sound.list"),
              (Lines{"Libraries", "Sound data", "   shot", "Sounds", "   shot", "   ", "Groups", "   /master"}));
    EXPECT_EQ(Run("sound.info"), (Lines{"  doppler|200^<0.100000", "  distance|200^<100.000000"}));
}

TEST_F(SoundCommandsTest, DeviceListNamesTheDevicesWhileAudioRuns)
{
    XAudio2StandIn::SetDeviceTable({{u"Front", 44100, 2, 16, WAVE_FORMAT_PCM, SPEAKER_STEREO},
                                    {u"Back", 44100, 2, 16, WAVE_FORMAT_PCM, SPEAKER_STEREO}});
    SoundVariables::enabled.value = TVariableValue::Int(0);
    // Called directly because the fixture's Start asserts that an engine exists, which disabled
    // audio does not give.
    manager->_Start();
    EXPECT_EQ(Run("sound.device.list"), Lines{});
    SoundVariables::enabled.value = TVariableValue::Int(1);
    Start();
    EXPECT_EQ(Run("sound.device.list"), (Lines{"[0] Front", "[1] Back"}));
}

TEST_F(SoundCommandsTest, CompletionOffersGroupsAndSoundNames)
{
    TXAudio2SoundData* shot = AddData("shot", SoundDataWriter::ConstantPcm(1, 10, 100));
    Start(1);
    sounds[0].pSoundData = shot;
    TCompletionList completions, descriptions;
    commands->GetCompletion("sound.volume ", completions, descriptions);
    ASSERT_EQ(completions.Count(), 1);
    EXPECT_STREQ(completions[0].c_str(), "sound.volume /master ");
    // Both lists are emptied so that the next count covers the second request alone.
    completions.Clear(), descriptions.Clear();
    commands->GetCompletion("sound.play ", completions, descriptions);
    ASSERT_EQ(completions.Count(), 1);
    EXPECT_STREQ(completions[0].c_str(), "sound.play shot ");
}
