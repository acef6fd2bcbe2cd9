/*
 * Checks sound records and the manager's bookkeeping without playing anything: how the manager
 * describes the record types, what a reset clears, which field a parameter id reaches, and how
 * serial numbers wrap. Records that need no manager are built on the stack and read directly,
 * while the manager itself comes from the fixture. Two lookups are expected to end the process, so
 * they run as death tests.
 */
#include "SoundFixture.h"
#include "core/cluster/TClassDescription.h"
#include "engine/system/nodes/TNode.h"
#include "xaudio2/TXAudio2SoundManager_Private.h"
#include "xaudio2/TXAudio2SoundObjects.h"

#include <cstddef>
#include <string>

namespace {

struct TField
{
    std::string name;
    int32_t offset;
    int32_t typeId;
    bool operator==(const TField&) const = default;
};

// Copies the descriptions in index order, so comparing two results checks the number and order of
// the fields as well as their contents.
std::vector<TField> Fields(const TClassDescription& description)
{
    std::vector<TField> fields;
    for (int i = 0; i < description.GetFieldCount(); ++i)
    {
        const TFieldDescription& field = description.GetField(i);
        fields.push_back({field.name, field.offset, field.typeId});
    }
    return fields;
}

} // namespace

TEST_F(SoundTest, TheSoundRecordsDescribeTheirPointers)
{
    // The expected fields must stand in the order of the description: a record's own pointers
    // first, the inherited TNodeObject::pNode last. Sizes and offsets come from sizeof and
    // offsetof, so a change of layout needs no new numbers here.
    struct TCase
    {
        uint32_t typeId;
        const char* name;
        int32_t size;
        std::vector<TField> fields;
    };
    const TCase cases[] = {
        {73, "TSound", sizeof(TXAudio2Sound),
         {{"TSound::pScriptSyncPoint", offsetof(TXAudio2Sound, pScriptSyncPoint), 60},
          {"TSound::pScriptEnd", offsetof(TXAudio2Sound, pScriptEnd), 60},
          {"TSound::pScriptStart", offsetof(TXAudio2Sound, pScriptStart), 60},
          {"TSound::pSoundData", offsetof(TXAudio2Sound, pSoundData), 71},
          {"TNodeObject::pNode", offsetof(TXAudio2Sound, pNode), 18}}},
        {75, "TSoundGeometry", sizeof(TXAudio2SoundGeometry),
         {{"TSoundGeometry::pGeometryData", offsetof(TXAudio2SoundGeometry, pGeometryData), 74},
          {"TNodeObject::pNode", offsetof(TXAudio2SoundGeometry, pNode), 18}}},
        {76, "TSoundReverb", sizeof(TXAudio2SoundReverb),
         {{"TNodeObject::pNode", offsetof(TXAudio2SoundReverb, pNode), 18}}},
    };
    for (const TCase& test : cases)
    {
        void* base = this;
        // Starts at -1 so that the 0 expected below proves that the call wrote the count.
        int32_t count = -1;
        TClassDescription* description = nullptr;
        ASSERT_EQ(manager->GetArray(test.typeId, &base, &count, &description), 0) << test.name;
        EXPECT_EQ(count, 0) << test.name;
        ASSERT_NE(description, nullptr);
        EXPECT_STREQ(description->GetName(), test.name);
        EXPECT_EQ(description->GetTypeId(), test.typeId);
        EXPECT_EQ(description->GetObjectSize(), test.size);
        EXPECT_EQ(Fields(*description), test.fields) << test.name;
    }
    EXPECT_EQ(manager->SetArray(75, this, 3), 0);
}

TEST_F(SoundTest, ARecordResetsToItsDefaultsButKeepsItsLinksAndRates)
{
    TXAudio2Sound sound;
    EXPECT_EQ(sound.typeName, TName("TSound"));
    TNode node;
    sound.pNode = &node;
    sound.state = TSound::StatePlaying;
    // Sets the six lowest bits, so the check below shows that Reset rebuilds the flags and leaves
    // just the one default bit.
    sound.flags = 0x3F;
    sound.fadeLevel = 0.2f;
    sound.reverbSend = 0.1f;
    sound.volumeFader.rate = 4.0f;
    sound.volumeFader.current = 0.3f;
    sound.serial = 9;
    sound.Reset();
    EXPECT_EQ(sound.pNode, &node);
    EXPECT_EQ(sound.state, TSound::StateStopped);
    EXPECT_EQ(sound.flags, TXAudio2Sound::FlagStopAfterFadeOut);
    EXPECT_EQ(sound.fadeLevel, 1.0f);
    EXPECT_EQ(sound.reverbSend, 0.5f);
    EXPECT_EQ(sound.volumeFader.current, 1.0f);
    EXPECT_EQ(sound.volumeFader.rate, 4.0f);
    EXPECT_EQ(sound.serial, 0u);
    EXPECT_FALSE(sound.IsFinished());
}

TEST_F(SoundTest, FindParameterIsUnimplemented)
{
    TXAudio2Sound sound;
    // The statement runs in a child process, so its exit with code 1 does not end the test run.
    // The pattern accepts any line number in the message.
    EXPECT_EXIT(sound.FindParameter(TName("x")), ::testing::ExitedWithCode(1),
                "xaudio2/xaudio2sound\\([0-9]+\\) : .*TXAudio2Sound::FindParameter.*unimplemented");
}

TEST_F(SoundTest, ParametersSetTheirFields)
{
    struct TCase
    {
        int id;
        float value;
        // A pointer to member lets one loop check a different field for each id.
        float TXAudio2Sound::*field;
    };
    const TCase cases[] = {
        {TSound::ParamReverbSend, 0.25f, &TXAudio2Sound::reverbSend},
        {TSound::ParamDirectLevel, 0.75f, &TXAudio2Sound::directLevel},
        {TSound::ParamStartDelay, 2.0f, &TXAudio2Sound::startDelay},
        {TSound::ParamFadeLevel, 0.5f, &TXAudio2Sound::fadeLevel},
    };
    for (const TCase& test : cases)
    {
        TXAudio2Sound sound;
        sound.SetParameter(test.id, test.value);
        EXPECT_EQ(sound.*test.field, test.value) << test.id;
        // A fresh record, so that the value set above cannot pass for the one set through the
        // object call, which turns the integer 3 held in the pointer into 3.0f.
        TXAudio2Sound other;
        other.SetParameterObject(test.id, reinterpret_cast<void*>(intptr_t{3}));
        EXPECT_EQ(other.*test.field, 3.0f) << test.id;
    }
    TXAudio2Sound sound;
    sound.SetParameter(TSound::ParamVolumeTarget, 0.5f);
    sound.SetParameter(TSound::ParamPitchNow, 1.5f);
    // A fade time is stored as its reciprocal: 0.25 gives a rate of 4, and 0.5 gives 2.
    sound.SetParameter(TSound::ParamVolumeFadeTime, 0.25f);
    sound.SetParameter(TSound::ParamPitchFadeTime, 0.5f);
    // Sent after the others, so the checks below would show if id 44 disturbed either fader.
    sound.SetParameter(44, 9.0f);
    EXPECT_EQ(sound.volumeFader.target, 0.5f);
    EXPECT_EQ(sound.volumeFader.current, 1.0f);
    EXPECT_EQ(sound.pitchFader.current, 1.5f);
    EXPECT_EQ(sound.pitchFader.target, 1.5f);
    EXPECT_EQ(sound.volumeFader.rate, 4.0f);
    EXPECT_EQ(sound.pitchFader.rate, 2.0f);
    // The pointer serves as a truth value here: null clears the flag, anything else sets it.
    sound.SetParameterObject(TSound::ParamStopAfterFadeOut, nullptr);
    EXPECT_FALSE(sound.flags & TXAudio2Sound::FlagStopAfterFadeOut);
    sound.SetParameterObject(TSound::ParamStopAfterFadeOut, &sound);
    EXPECT_TRUE(sound.flags & TXAudio2Sound::FlagStopAfterFadeOut);
}

TEST_F(SoundTest, FindSoundReverbAsksForEachPreset)
{
    // Before _Start there is no preset to compare, so the lookup returns null. Afterwards there
    // are 30, and the same lookup reaches GetSoundReverb, which exits.
    EXPECT_EQ(manager->FindSoundReverb(TName("Forest")), nullptr);
    manager->_Start();
    ASSERT_EQ(manager->GetSoundReverbCount(), 30);
    EXPECT_EXIT(manager->FindSoundReverb(TName("Forest")), ::testing::ExitedWithCode(1),
                "xaudio2/xaudio2sound\\([0-9]+\\) : .*TXAudio2SoundManager::GetSoundReverb.*unimplemented");
}

TEST_F(SoundTest, SerialNumbersWrapToOne)
{
    TXAudio2Sound pool[2];
    manager->SetArray(TSound::TypeId, pool, 2);
    // One more than UINT32_MAX would be 0, the serial a reset record has, so the count skips it:
    // the next two sounds get 1 and 2.
    g_XAudio2State.serial = UINT32_MAX;
    EXPECT_EQ(manager->_AllocDynamicSound()->GetSerial(), 1);
    EXPECT_EQ(manager->_AllocDynamicSound()->GetSerial(), 2);
    // Detaches the local array from the manager before it goes out of scope.
    manager->SetArray(TSound::TypeId, nullptr, 0);
}
