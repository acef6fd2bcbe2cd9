/*
 * Checks how the sound manager picks a reverb preset and gets it into the effect on its reverb
 * voice. A preset can be chosen by name, by index, or by the zone the listener stands in, with the
 * ambient preset used outside the zones. The presets exist only once audio has started, while
 * their order can be asked for at any time. The zone tests place zones on nodes, move a listener
 * and run updates, then compare the applied index and the bytes read back from the effect. A zone
 * is entered within its inner distance and left beyond its outer one.
 */
#include "SoundFixture.h"
#include "WaitUntil.h"
#include "core/system/TTimer.h"
#include "engine/system/nodes/TNode.h"
#include "platform/xaudio2/XAudio2fx.h"

#include <cstring>
#include <memory>

using XAudio2StandIn::TCall;

namespace {

class ReverbTest : public SoundTest
{
protected:
    // The assertion returns only from this helper. A test that calls it goes on after a failed
    // start and has to cope with that.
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
        // The effect may take new parameters some time after they are set, so the block is read
        // again until it matches. If the wait runs out, the last block read is returned and the
        // caller's comparison fails.
        WaitUntil([&] {
            TXAudio2SoundManager::ReverbVoice()->GetEffectParameters(0, &read, sizeof(read));
            return memcmp(&read, &wanted, sizeof(read)) == 0;
        });
        return read;
    }

    // Needs started audio and a known name: for an unknown one the lookup gives -1, which is no
    // valid index into the presets.
    const XAUDIO2FX_REVERB_PARAMETERS& Preset(const char* name)
    {
        return manager->ReverbPresets()[manager->FindReverbPresetIndex(TName(name), -1)].value;
    }
};

// The listener wherever the test puts it.
class TPlacedListener : public TSoundListenerMethods
{
public:
    // Writes only the position and ignores the time step, leaving the other fields of the record
    // as they were.
    void UpdateListener(float, TSoundListener* record) override { record->position = position; }
    TVector position{0.0f, 0.0f, 0.0f, 1.0f};
};

// Zones on nodes of their own, and updates that move the listener between
// them; the timer gives each update a time step.
class ReverbZoneTest : public ReverbTest
{
protected:
    // One zone as a test describes it: the listener enters within inner and stays until it is
    // farther away than outer.
    struct TZone
    {
        float x;
        const char* preset;
        float inner;
        float outer;
    };

    void SetUp() override
    {
        ReverbTest::SetUp();
        previousTimer = g_Timer;
        g_Timer = &timer;
        // Fills the timer's smoothing window with equal steps, so the step that updates see is
        // steady from the first one on.
        for (int i = 0; i < TTimer::SmoothingFrames; ++i)
            timer.Update();
        previousHandler = manager->GetListenerHandler();
        manager->SetListenerHandler(&listener);
    }
    void TearDown() override
    {
        // The zones and the nodes under them are members of this fixture, so the manager must drop
        // them before the fixture is destroyed. The base class cleans up last.
        manager->SetArray(TSoundReverb::TypeId, nullptr, 0);
        manager->SetListenerHandler(previousHandler);
        g_Timer = previousTimer;
        ReverbTest::TearDown();
    }

    // Zones along the x axis.
    void PlaceZones(const std::vector<TZone>& placed)
    {
        // The manager learns of the new arrays only from the SetArray at the end, so no update may
        // run before that.
        nodes = std::make_unique<TNode[]>(placed.size());
        zones = std::make_unique<TXAudio2SoundReverb[]>(placed.size());
        for (size_t i = 0; i < placed.size(); ++i)
        {
            // Element 12 is the x part of the matrix's translation; y and z stay as the node has
            // them.
            nodes[i].worldMatrix.m[12] = placed[i].x;
            zones[i].pNode = &nodes[i];
            zones[i].SetPresetIndex(TXAudio2SoundManager::PresetIndexOf(TName(placed[i].preset)));
            zones[i].SetDistances(placed[i].inner, placed[i].outer);
        }
        ASSERT_EQ(manager->SetArray(TSoundReverb::TypeId, zones.get(), static_cast<int32_t>(placed.size())), 0);
    }

    // The name of the preset applied once the listener stands at x.
    std::string HeardAt(float x)
    {
        listener.position = TVector(x, 0.0f, 0.0f);
        // The update reads the listener's place and applies a preset, so the index compared below
        // belongs to this position.
        manager->UpdateManager(0.0f);
        // Tries only the names these tests use; any other applied preset comes back as a question
        // mark.
        for (const char* name : {"Default", "Cave", "Forest", "Plain", "Hangar"})
            if (manager->FindReverbPresetIndex(TName(name), -1) == manager->AppliedReverbIndex())
                return name;
        return "?";
    }

    // A clock that moves on by the same amount at each reading. The static count is shared by the
    // timers of all tests, so time never runs backwards.
    TTimer timer{[] {
        static int64_t now = 0;
        return now += 100000000;
    }};
    TPlacedListener listener;
    // Declared before the zones, so it is destroyed after them: the zones hold pointers to these
    // nodes.
    std::unique_ptr<TNode[]> nodes;
    std::unique_ptr<TXAudio2SoundReverb[]> zones;

private:
    TTimer* previousTimer = nullptr;
    TSoundListenerMethods* previousHandler = nullptr;
};

} // namespace

TEST_F(ReverbTest, ThirtyPresetsSortedByName)
{
    EXPECT_EQ(manager->GetSoundReverbCount(), 0);
    StartAudio();
    const TXAudio2SoundManager::TReverbPresets& presets = manager->ReverbPresets();
    ASSERT_EQ(presets.Count(), 30);
    // The order is that of the name values read as signed integers, not that of the spelling.
    // Strictly less also rules out a repeated name.
    for (int i = 1; i < presets.Count(); ++i)
        EXPECT_LT(static_cast<int32_t>(presets[i - 1].key.Value()), static_cast<int32_t>(presets[i].key.Value()));
    for (const char* name : {"Default", "Padded Cell", "Carpeted Hallway", "Forest", "Sewer Pipe", "Plate"})
        EXPECT_GE(manager->FindReverbPresetIndex(TName(name), -1), 0) << name;
    // The second argument is the answer for an empty name only; a name that is not found gives -1
    // whatever is passed.
    EXPECT_EQ(manager->FindReverbPresetIndex(TName("Nowhere"), 3), -1);
    EXPECT_EQ(manager->FindReverbPresetIndex(TName(), 3), 3);

    // The manager holds its presets in the effect's native form, so the I3DL2 values have to be
    // converted before the bytes can be compared.
    const XAUDIO2FX_REVERB_I3DL2_PARAMETERS forest = {100, -1000, -3300, 0.0f, 1.49f, 0.54f,  -2560,
                                                      0.162f, -613, 0.088f, 79.0f, 100.0f, 5000.0f};
    XAUDIO2FX_REVERB_PARAMETERS converted;
    ReverbConvertI3DL2ToNative(&forest, &converted);
    EXPECT_EQ(memcmp(&Preset("Forest"), &converted, sizeof(converted)), 0);
}

TEST_F(ReverbTest, SetReverbWritesThePresetToTheEffectOnce)
{
    StartAudio();
    // Counted after the start, because starting audio writes a preset of its own.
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
    // The ambient choice still has its initial value 0, since the unknown name did not touch it.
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
    // The applied index is 0 before the restart as well. A start that skipped the write because
    // the index had not changed would leave the new effect without its preset.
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
    // Before the start the set is empty, so even 0 is refused, and the message says 0 presets.
    manager->SetReverbIndex(0);
    StartAudio();
    const int writes = XAudio2StandIn::CallCount(TCall::SetEffectParameters);
    // Valid indices are 0 to 29, so 30 and -1 are the nearest ones outside.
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

TEST(ReverbPresetIndexTest, ThePresetOrderIsKnownWithoutAudio)
{
    EXPECT_EQ(TXAudio2SoundManager::PresetIndexOf(TName("Nowhere")), -1);
    // An empty name also gives -1 here, while FindReverbPresetIndex would return its second
    // argument.
    EXPECT_EQ(TXAudio2SoundManager::PresetIndexOf(TName()), -1);
    EXPECT_GE(TXAudio2SoundManager::PresetIndexOf(TName("Forest")), 0);
}

// Zones get their index from PresetIndexOf, but it is applied to the started set. If the two
// orders differed, a zone would sound with the wrong preset.
TEST_F(ReverbTest, PresetIndicesWithoutAudioAreThoseOfTheStartedSet)
{
    StartAudio();
    for (const char* name : {"Default", "Forest", "Plate", "Sewer Pipe"})
        EXPECT_EQ(TXAudio2SoundManager::PresetIndexOf(TName(name)), manager->FindReverbPresetIndex(TName(name), -1))
            << name;
}

TEST_F(ReverbZoneTest, TheListenerHearsTheZoneItIsInAndTheAmbientPresetOutside)
{
    StartAudio();
    manager->SetAmbientReverb(TName("Plain"));
    // A wide cave about the origin and a small grove at x 100.
    PlaceZones({{0.0f, "Cave", 10.0f, 20.0f}, {100.0f, "Forest", 5.0f, 8.0f}});
    struct TStep
    {
        float x;
        const char* heard;
        int zone;
    };
    // The order matters, as the result depends on the zone already entered. At 15 the cave is 15
    // away, between 10 and 20: coming from 9 the listener stays in it, coming from 25 it does not
    // enter.
    const TStep walk[] = {
        {50.0f, "Plain", -1},  // outside both
        {9.0f, "Cave", 0},     // within the cave's inner distance
        {15.0f, "Cave", 0},    // still inside its outer distance
        {25.0f, "Plain", -1},  // beyond it
        {15.0f, "Plain", -1},  // between the two distances, from outside
        {97.0f, "Forest", 1},  // the grove
        {107.0f, "Forest", 1}, // inside its outer distance
        {-108.5f, "Plain", -1},
    };
    for (const TStep& step : walk)
    {
        // HeardAt has to run first, because its update is what changes the current zone.
        EXPECT_EQ(HeardAt(step.x), step.heard) << step.x;
        EXPECT_EQ(manager->CurrentReverbZone(), step.zone) << step.x;
    }
    const XAUDIO2FX_REVERB_PARAMETERS read = EffectBlock(Preset("Plain"));
    EXPECT_EQ(memcmp(&read, &Preset("Plain"), sizeof(read)), 0);
}

TEST_F(ReverbZoneTest, OfTwoZonesTheListenerEntersTheNearer)
{
    StartAudio();
    PlaceZones({{0.0f, "Cave", 30.0f, 40.0f}, {20.0f, "Hangar", 30.0f, 40.0f}});
    // At 12 the cave is 12 away and the hangar 8, so the nearer hangar is entered although both
    // are within their inner distance of 30.
    EXPECT_EQ(HeardAt(12.0f), "Hangar");
    // Nearer to the cave now, but still inside the hangar.
    EXPECT_EQ(HeardAt(8.0f), "Hangar");
    // The hangar is now 45 away, beyond its outer 40, and the cave 25 away, within its inner 30.
    EXPECT_EQ(HeardAt(-25.0f), "Cave");
}

TEST_F(ReverbZoneTest, AZoneWithAPresetOutsideTheSetIsPassedOver)
{
    StartAudio();
    manager->SetAmbientReverb(TName("Plain"));
    PlaceZones({{0.0f, "Cave", 10.0f, 20.0f}, {0.0f, "Cave", 10.0f, 20.0f}});
    // Replaces the valid index with one past the last. The listener stands right on both zones, so
    // only their indices can keep it from entering.
    zones[0].SetPresetIndex(30);
    zones[1].SetPresetIndex(-1);
    EXPECT_EQ(HeardAt(0.0f), "Plain");
    EXPECT_EQ(manager->CurrentReverbZone(), -1);
}

TEST_F(ReverbZoneTest, WithoutZonesTheChosenPresetStays)
{
    StartAudio();
    manager->SetAmbientReverb(TName("Plain"));
    // Differs from the ambient preset on purpose: with no zones an update must leave this choice
    // alone and not return to Plain.
    manager->SetReverb(TName("Cave"));
    EXPECT_EQ(HeardAt(0.0f), "Cave");
    // A cluster unload takes the zones with it.
    PlaceZones({{0.0f, "Forest", 10.0f, 20.0f}});
    EXPECT_EQ(HeardAt(0.0f), "Forest");
    manager->SetArray(TSoundReverb::TypeId, nullptr, 0);
    EXPECT_EQ(manager->GetReverbZoneCount(), 0);
    manager->SetReverb(TName("Cave"));
    EXPECT_EQ(HeardAt(0.0f), "Cave");
}
