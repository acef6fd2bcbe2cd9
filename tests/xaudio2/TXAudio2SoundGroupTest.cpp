/*
 * Checks the volume and pitch of sound groups in a small tree: the values set by variables, the
 * share inherited from parents, and fades over time. Each group keeps its own value, an effective
 * value that includes its parents, and a fader that moves toward a target. A call without a time
 * sets the value at once, while one with a time only prepares the fader, which AdvanceFaders or
 * the manager's worker step then moves.
 */
#include "SoundFixture.h"

#include "core/system/TTimer.h"

#include <cstdint>
#include <memory>

namespace {

// The "/master" tree: the master, its three effects groups below "game",
// "menu" and "common", and one music group.
class SoundGroupTest : public SoundTest
{
protected:
    static constexpr int Count = 8;
    enum
    {
        Master,
        Game,
        Menu,
        Common,
        GameEffects,
        MenuEffects,
        CommonEffects,
        GameMusic,
    };

    void SetUp() override
    {
        SoundTest::SetUp();
        items = std::make_unique<TXAudio2SoundGroup[]>(Count);
        const char* names[Count] = {"/master",
                                    "/master/game",
                                    "/master/menu",
                                    "/master/common",
                                    "/master/game/effects",
                                    "/master/menu/effects",
                                    "/master/common/effects",
                                    "/master/game/music"};
        // Holds the index of each group's parent, with -1 for the root. GameEffects, for example,
        // links to Game, which links to Master.
        const int parents[Count] = {-1, Master, Master, Master, Game, Menu, Common, Game};
        for (int i = 0; i < Count; ++i)
        {
            items[i].name = TName(names[i]);
            if (parents[i] >= 0)
                TResource::AddDependency(&items[i], &items[parents[i]]);
        }
        manager->SetArray(TSoundGroup::TypeId, items.get(), Count);
    }
    void TearDown() override
    {
        // The groups are released and taken from the manager here, because the base TearDown
        // deletes the manager.
        for (int i = 0; i < Count; ++i)
            items[i].Release();
        manager->SetArray(TSoundGroup::TypeId, nullptr, 0);
        SoundTest::TearDown();
    }

    TXAudio2SoundGroup& Group(int index) { return items[index]; }

    std::unique_ptr<TXAudio2SoundGroup[]> items;
};

} // namespace

TEST_F(SoundGroupTest, TheVolumeVariablesSetTheirGroupsScaledByATenth)
{
    // The setter passes the value on to the groups at once: 8.0 becomes 0.8 on all three effects
    // groups, while music keeps 1.0.
    SoundVariables::effectsVolume.SetFloat(8.0f);
    EXPECT_FLOAT_EQ(Group(GameEffects).ownVolume, 0.8f);
    EXPECT_FLOAT_EQ(Group(MenuEffects).ownVolume, 0.8f);
    EXPECT_FLOAT_EQ(Group(CommonEffects).ownVolume, 0.8f);
    EXPECT_FLOAT_EQ(Group(GameMusic).ownVolume, 1.0f);

    SoundVariables::mainVolume.SetInt(10);
    EXPECT_FLOAT_EQ(Group(Master).ownVolume, 1.0f);
    SoundVariables::musicVolume.SetFloat(5.0f);
    EXPECT_FLOAT_EQ(Group(GameMusic).ownVolume, 0.5f);
    EXPECT_EQ(manager->FindGroup(TName("/master/game/music")), &Group(GameMusic));
    EXPECT_EQ(manager->FindGroup(TName("/master/nowhere")), nullptr);
}

TEST_F(SoundGroupTest, AStartAppliesTheVolumesAndStoresThemAsFloats)
{
    XAudio2StandIn::SetDeviceTable({{u"Speakers", 44100, 2, 16, 1, 3}});
    // Written straight to the value as an integer, so it is the start that must apply it and turn
    // it into a float.
    SoundVariables::mainVolume.value = TVariableValue::Int(10);
    manager->_Start();
    EXPECT_EQ(SoundVariables::mainVolume.GetValue().type, TVariableValue::TypeFloat);
    EXPECT_EQ(SoundVariables::mainVolume.GetValue().scalar.real, 10.0f);
    EXPECT_NE(SoundVariables::mainVolume.flags & TVariable::FlagModified, 0);
    EXPECT_FLOAT_EQ(Group(Master).GetVolume(), 1.0f);
    // The fixture's defaults of 8 for effects and 4 for music arrive as 0.8 and 0.4.
    EXPECT_FLOAT_EQ(Group(GameEffects).ownVolume, 0.8f);
    EXPECT_FLOAT_EQ(Group(GameMusic).ownVolume, 0.4f);
}

TEST_F(SoundGroupTest, EffectiveValuesCarryTheParentsShare)
{
    Group(Master).SetVolume(0.5f);
    Group(Game).SetVolume(0.5f);
    Group(GameEffects).SetVolume(0.8f);
    // The effective volume is the group's own times its parent's effective one: 0.5, then 0.5 *
    // 0.5 = 0.25, then 0.8 * 0.25 = 0.2.
    EXPECT_FLOAT_EQ(Group(Master).effectiveVolume, 0.5f);
    EXPECT_FLOAT_EQ(Group(Game).effectiveVolume, 0.25f);
    EXPECT_FLOAT_EQ(Group(GameEffects).GetVolume(), 0.2f);
    Group(Game).gain = 2.0f;
    // GetVolume also multiplies by the gain, here 0.25 * 2.
    EXPECT_FLOAT_EQ(Group(Game).GetVolume(), 0.5f);

    Group(Master).SetPitch(2.0f);
    Group(Game).SetPitch(0.75f);
    EXPECT_FLOAT_EQ(Group(Game).effectivePitch, 1.5f);
}

TEST_F(SoundGroupTest, FadersMoveTowardTheirTargetsAtTheirRate)
{
    TXAudio2SoundGroup& music = Group(GameMusic);
    music.SetVolume(1.0f);
    music.SetVolume(0.0f, 2.0f);
    EXPECT_EQ(music.volumeFader.target, 0.0f);
    // The rate is one divided by the time, so 2 s gives 0.5 per second. The group's own volume
    // does not move until the faders advance.
    EXPECT_EQ(music.volumeFader.rate, 0.5f);
    EXPECT_EQ(music.ownVolume, 1.0f);

    music.AdvanceFaders(1.0f);
    EXPECT_FLOAT_EQ(music.ownVolume, 0.5f);
    EXPECT_EQ(music.volumeFader.changed, 1);
    // 1.5 s at 0.5 per second would move 0.75 with only 0.5 left, so the fade stops exactly on its
    // target.
    music.AdvanceFaders(1.5f);
    EXPECT_EQ(music.ownVolume, 0.0f);
    EXPECT_EQ(music.volumeFader.current, 0.0f);

    // A pitch set at once resets its rate.
    music.SetPitch(1.5f, 4.0f);
    // The rate ignores the distance: 4 s gives 0.25 although the pitch has only 0.5 to go.
    EXPECT_EQ(music.pitchFader.rate, 0.25f);
    music.SetPitch(1.0f);
    EXPECT_EQ(music.pitchFader.rate, 1.0f);
}

TEST_F(SoundGroupTest, AGroupThatIsNotLoadedKeepsItsValues)
{
    TXAudio2SoundGroup& effects = Group(MenuEffects);
    ASSERT_FALSE(effects.IsLoaded());
    effects.SetVolume(0.25f, 1.0f);
    effects.AdvanceFaders(0.5f);
    // The fader itself still runs, from 1.0 to 0.5 in half a second, but its value is not handed
    // to a group that is not loaded.
    EXPECT_FLOAT_EQ(effects.volumeFader.current, 0.5f);
    EXPECT_EQ(effects.ownVolume, 1.0f);
    EXPECT_EQ(effects.effectiveVolume, 1.0f);

    // Setting at once loads it, and its parents with it.
    effects.SetVolume(0.25f);
    EXPECT_TRUE(effects.IsLoaded());
    EXPECT_TRUE(Group(Menu).IsLoaded());
    EXPECT_FLOAT_EQ(effects.GetVolume(), 0.25f);
}

// Kept outside the test so that the timer's lambda can read it without a capture.
int64_t s_Clock = 0;

TEST_F(SoundGroupTest, TheWorkerStepAdvancesEveryGroupWhileAudioRuns)
{
    TTimer timer([]() { return s_Clock; });
    TTimer* previous = g_Timer;
    g_Timer = &timer;
    Group(Master).SetVolume(1.0f);
    Group(Master).SetVolume(0.0f, 0.001f);
    manager->ThreadUpdateManager(0.1f);
    // Audio has not been started, so the worker step leaves the fader untouched.
    EXPECT_EQ(Group(Master).volumeFader.changed, 0);

    XAudio2StandIn::SetDeviceTable({{u"Speakers", 44100, 2, 16, 1, 3}});
    // With the default of 0 the start would silence the master, and the fade to 0 would prove
    // nothing.
    SoundVariables::mainVolume.value = TVariableValue::Float(10.0f);
    manager->_Start();
    // Asked for again because the start has just set the master's volume from its variable.
    Group(Master).SetVolume(0.0f, 0.001f);
    s_Clock += 1000000000;
    timer.Update();
    // Smoothing may spread the one-second step over several frames, so the test only requires a
    // frame longer than the 0.001 s fade.
    ASSERT_GT(timer.GetFrameTime(), 0.001f);
    manager->ThreadUpdateManager(0.0f);
    EXPECT_EQ(Group(Master).ownVolume, 0.0f);
    g_Timer = previous;
}
