#include "SoundFixture.h"
#include "WaitUntil.h"
#include "platform/xaudio2/XAudio2fx.h"

#include <cstring>

using XAudio2StandIn::TCall;

namespace {

class ReverbTest : public SoundTest
{
protected:
    void StartAudio()
    {
        XAudio2StandIn::SetDeviceTable({{u"Speakers", 44100, 2, 16, 1, 3}});
        manager->_Start();
        ASSERT_NE(TXAudio2SoundManager::ReverbVoice(), nullptr);
    }

    // The reverb voice's effect block once the effect has taken it.
    XAUDIO2FX_REVERB_PARAMETERS EffectBlock(const XAUDIO2FX_REVERB_PARAMETERS& wanted)
    {
        XAUDIO2FX_REVERB_PARAMETERS read = {};
        WaitUntil([&] {
            TXAudio2SoundManager::ReverbVoice()->GetEffectParameters(0, &read, sizeof(read));
            return memcmp(&read, &wanted, sizeof(read)) == 0;
        });
        return read;
    }

    const XAUDIO2FX_REVERB_PARAMETERS& Preset(const char* name)
    {
        return manager->ReverbPresets()[manager->FindReverbPresetIndex(TName(name), -1)].value;
    }
};

} // namespace

TEST_F(ReverbTest, ThirtyPresetsSortedByName)
{
    EXPECT_EQ(manager->GetSoundReverbCount(), 0);
    StartAudio();
    const TXAudio2SoundManager::TReverbPresets& presets = manager->ReverbPresets();
    ASSERT_EQ(presets.Count(), 30);
    for (int i = 1; i < presets.Count(); ++i)
        EXPECT_LT(static_cast<int32_t>(presets[i - 1].key.Value()), static_cast<int32_t>(presets[i].key.Value()));
    for (const char* name : {"Default", "Padded Cell", "Carpeted Hallway", "Forest", "Sewer Pipe", "Plate"})
        EXPECT_GE(manager->FindReverbPresetIndex(TName(name), -1), 0) << name;
    EXPECT_EQ(manager->FindReverbPresetIndex(TName("Nowhere"), 3), -1);
    EXPECT_EQ(manager->FindReverbPresetIndex(TName(), 3), 3);

    const XAUDIO2FX_REVERB_I3DL2_PARAMETERS forest = {100, -1000, -3300, 0.0f, 1.49f, 0.54f,  -2560,
                                                      0.162f, -613, 0.088f, 79.0f, 100.0f, 5000.0f};
    XAUDIO2FX_REVERB_PARAMETERS converted;
    ReverbConvertI3DL2ToNative(&forest, &converted);
    EXPECT_EQ(memcmp(&Preset("Forest"), &converted, sizeof(converted)), 0);
}

TEST_F(ReverbTest, SetReverbWritesThePresetToTheEffectOnce)
{
    StartAudio();
    const int writes = XAudio2StandIn::CallCount(TCall::SetEffectParameters);
    manager->SetReverb(TName("Forest"));
    manager->SetReverb(TName("Forest"));
    EXPECT_EQ(XAudio2StandIn::CallCount(TCall::SetEffectParameters), writes + 1);
    EXPECT_EQ(manager->AppliedReverbIndex(), manager->FindReverbPresetIndex(TName("Forest"), -1));
    const XAUDIO2FX_REVERB_PARAMETERS read = EffectBlock(Preset("Forest"));
    EXPECT_EQ(memcmp(&read, &Preset("Forest"), sizeof(read)), 0);

    manager->SetAmbientReverb(TName("Cave"));
    EXPECT_EQ(manager->AmbientReverbIndex(), manager->FindReverbPresetIndex(TName("Cave"), -1));
}

TEST_F(ReverbTest, AnUnknownNameIsReportedAndChangesNothing)
{
    StartAudio();
    manager->SetReverb(TName("Forest"));
    const int writes = XAudio2StandIn::CallCount(TCall::SetEffectParameters);
    manager->SetReverb(TName("Nowhere"));
    manager->SetAmbientReverb(TName("Elsewhere"));
    EXPECT_EQ(XAudio2StandIn::CallCount(TCall::SetEffectParameters), writes);
    EXPECT_EQ(manager->AppliedReverbIndex(), manager->FindReverbPresetIndex(TName("Forest"), -1));
    EXPECT_EQ(manager->AmbientReverbIndex(), 0);
    const std::vector<std::string> lines = LogLines("unable to find");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "TXAudio2SoundManager::SetReverb(): error: unable to find 'Nowhere'");
    EXPECT_EQ(lines[1], "TXAudio2SoundManager::SetAmbientReverb(): error: unable to find 'Elsewhere'");
}

TEST_F(ReverbTest, EveryStartWritesPresetZeroToItsNewEffect)
{
    StartAudio();
    manager->_Stop();
    ASSERT_EQ(manager->AppliedReverbIndex(), 0);
    const int writes = XAudio2StandIn::CallCount(TCall::SetEffectParameters);
    StartAudio();
    EXPECT_EQ(XAudio2StandIn::CallCount(TCall::SetEffectParameters), writes + 1);
    const XAUDIO2FX_REVERB_PARAMETERS& first = manager->ReverbPresets()[0].value;
    const XAUDIO2FX_REVERB_PARAMETERS read = EffectBlock(first);
    EXPECT_EQ(memcmp(&read, &first, sizeof(read)), 0);
}

TEST_F(ReverbTest, AnIndexOutsideThePresetsIsRefused)
{
    manager->SetReverbIndex(0);
    StartAudio();
    const int writes = XAudio2StandIn::CallCount(TCall::SetEffectParameters);
    manager->SetReverbIndex(30);
    manager->SetReverbIndex(-1);
    EXPECT_EQ(XAudio2StandIn::CallCount(TCall::SetEffectParameters), writes);
    EXPECT_EQ(manager->AppliedReverbIndex(), 0);
    const std::vector<std::string> expected = {
        "TXAudio2SoundManager::SetReverbIndex(): error: preset index 0 is not one of the 0 presets",
        "TXAudio2SoundManager::SetReverbIndex(): error: preset index 30 is not one of the 30 presets",
        "TXAudio2SoundManager::SetReverbIndex(): error: preset index -1 is not one of the 30 presets",
    };
    EXPECT_EQ(LogLines("SetReverbIndex"), expected);
}
