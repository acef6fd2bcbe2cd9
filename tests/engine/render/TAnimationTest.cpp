/*
 * Exercises animations from their key bytes up to the script functions their events run. The tests
 * load keys from a repository, sample and blend them, then move single animations by hand or
 * through the manager. Through the manager a frame has two steps: the threaded step moves the
 * time, and the main-thread update then runs the functions of the events passed. Lists handed to
 * the manager live on the test's stack, so each test that registers one takes it back before it
 * ends.
 */
#include "engine/render/animation/TAnimation.h"

#include "AnimationFixture.h"
#include "core/system/TTimer.h"
#include "engine/render/scene/ScriptObjectArgument.h"
#include "engine/render/animation/TAnimationData.h"
#include "engine/render/animation/TAnimationManager.h"
#include "engine/system/resources/TRepository.h"
#include "engine/system/commands/TScript.h"

#include <string>
#include <vector>

namespace {

// Track t, frame f: position (f, t, 0), rotation turning about z with f.
std::vector<TAnimationKey> Track(int length, int tracks)
{
    // Keys lie track after track with length + 1 frames each, so track t, frame f is at index t *
    // (length + 1) + f. With a length of 4, track 1, frame 3 is keys[8].
    std::vector<TAnimationKey> keys;
    for (int t = 0; t < tracks; ++t)
        for (int f = 0; f <= length; ++f)
        {
            // The quaternion takes half the angle, so each frame turns by 0.2 radians.
            const float half = 0.1f * static_cast<float>(f);
            keys.push_back(Key(TQuaternion(0.0f, 0.0f, std::sin(half), std::cos(half)),
                               TVector(static_cast<float>(f), static_cast<float>(t), 0.0f)));
        }
    return keys;
}

// A function that records the argument of each run.
class TRecordingScript : public TScript
{
public:
    TRecordingScript(std::vector<std::string>& runs, std::string label) : runs(runs), label(std::move(label))
    {
        // One parameter is declared because Run reads parameters[0], which the caller must have
        // filled with the animation.
        parameterCount = 1;
    }
    const TScriptRecord* GetRecord() const override { return &record; }
    int Prepare() override { return 0; }
    void Run(TVariableValue* result) override
    {
        (void)result;
        // A wrong argument shows up as a "?" after the label, so comparing the runs checks order
        // and argument together.
        runs.push_back(label + (ReadScriptObjectArgument(parameters[0]) == expected ? "" : "?"));
    }

    std::vector<std::string>& runs;
    std::string label;
    void* expected = nullptr;
    TScriptRecord record{0, TName()};
};

using TAnimationTest = AnimationTest;

TEST_F(TAnimationTest, KeysAreAViewOfTheRepositoryBytesAndSampledByTime)
{
    TAnimationData& data = NewData(4, 2);
    const std::vector<TAnimationKey> keys = Track(4, 2);
    ASSERT_EQ(LoadKeys(data, keys), 0);
    ASSERT_EQ(data.keys.Count(), 10);
    EXPECT_TRUE(data.keys.IsAttached());
    // The keys point straight into the repository's memory and not into a copy, so they are valid
    // only while that repository keeps its bytes.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(data.keys.Data()),
              resources->FindRepository(data.repositoryId)->Data() + data.offset);

    // A quarter of the way from frame 3 to frame 4 of track 1: x = 3 + 0.25 * (4 - 3) = 3.25.
    const TAnimationKey blend = TAnimationKey::Interpolate(keys[8], keys[9], 0.25f);
    EXPECT_FLOAT_EQ(blend.position.x, 3.25f);
    // Track 1 is sampled, whose keys are keys[5] to keys[9]. Interpolation 0 blends the
    // neighbouring frames, while 2 holds the earlier one, so time 3.25 gives keys[8] unblended.
    struct
    {
        float time;
        int interpolation;
        TAnimationKey expected;
    } cases[] = {
        {3.0f, 0, keys[8]},  {3.25f, 2, keys[8]}, {3.25f, 0, blend},
        // Times outside 0..length are held to the first and the last frame.
        {-2.0f, 0, keys[5]}, {4.0f, 0, keys[9]},  {7.5f, 0, keys[9]},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.time);
        data.interpolation = entry.interpolation;
        EXPECT_TRUE(SameBits(data.SampleKey(1, entry.time), entry.expected));
    }
    data.Release();
    EXPECT_EQ(data.keys.Count(), 0);
}

TEST_F(TAnimationTest, KeysThatWouldPassTheResourceFailToLoad)
{
    TAnimationData& data = NewData(4, 2);
    const std::vector<uint8_t> bytes = KeyBytes(Track(4, 2));
    // All 400 bytes are written but only 360 declared, one key of 40 bytes short. The check goes
    // by the declared size, and a failed load leaves the resource unloaded with no keys.
    EXPECT_EQ(LoadBytes(data, bytes, 360), 1);
    EXPECT_EQ(data.state, TResource::StateUnloaded);
    EXPECT_EQ(data.keys.Count(), 0);
    EXPECT_EQ(LogLines("TAnimationData::OnResourceLoad(): error: 'animation1': 2 tracks of 5 keys need 400 bytes, "
                       "the resource holds 360")
                  .size(),
              1u);

    // A track count over 60 is limited before the keys are counted.
    TAnimationData& many = NewData(0, 61);
    // With a length of 0 each track has one key, and only 60 are written for the 61 tracks.
    // Loading succeeds only because the limited count is the one used to work out the bytes
    // needed.
    ASSERT_EQ(LoadKeys(many, Track(0, 60)), 0);
    EXPECT_EQ(many.trackCount, 60);
    EXPECT_EQ(many.keys.Count(), 60);
    EXPECT_EQ(LogLines("TAnimationData::OnResourceLoad(): error: 'animation2': 61 tracks, 60 used").size(), 1u);
}

TEST_F(TAnimationTest, InterpolateKeepsItsEndsBitForBitAndAddClamps)
{
    // w of 2 would not survive any arithmetic.
    TAnimationKey a = Key(TQuaternion(0.6f, 0.0f, 0.0f, 0.8f), TVector(1.0f, 2.0f, 3.0f, 2.0f));
    TAnimationKey b = Key(TQuaternion(0.0f, 0.8f, 0.0f, 0.6f), TVector(5.0f, 6.0f, 7.0f, 2.0f));
    EXPECT_TRUE(SameBits(TAnimationKey::Interpolate(a, b, 0.0f), a));
    EXPECT_TRUE(SameBits(TAnimationKey::Interpolate(a, b, 1.0f), b));
    const TAnimationKey half = TAnimationKey::Interpolate(a, b, 0.5f);
    EXPECT_FLOAT_EQ(half.position.x, 3.0f);
    EXPECT_EQ(half.position.w, 1.0f);

    // Rotations are stored as 16-bit fractions of 32767: 0.6 becomes 19660 and 0.8 becomes 26214.
    // The w parts add up to 1.4, which would overflow, so the sum is held at 32767.
    const TAnimationKey sum = TAnimationKey::Add(a, b);
    const int16_t expected[4] = {19660, 26214, 0, 32767};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sum.rotation[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(sum.position.z, 10.0f);
    EXPECT_EQ(sum.position.w, 1.0f);
}

TEST_F(TAnimationTest, AdvancingMovesWrapsAndStops)
{
    TAnimationData& data = NewData(10, 1);
    ASSERT_EQ(LoadKeys(data, Track(10, 1)), 0);
    // A single frame, at time 0, for the cases where the length is 0.
    TAnimationData& still = NewData(0, 1);
    ASSERT_EQ(LoadKeys(still, Track(0, 1)), 0);
    // Its keys are never loaded, so an animation on it must stay where it is even while playing.
    TAnimationData& unloaded = NewData(10, 1);

    // Time moves by dt * rate * speed: 1/60 * 30 * 3 = 1.5 in the first case. A looping animation
    // wraps, so 9.5 + 1 becomes 0.5 and 0.5 - 1 becomes 9.5; without looping it is held at the end
    // it reached and stopped.
    struct
    {
        TAnimationData* data;
        int32_t state;
        float rate, speed;
        int loop;
        float time, dt;
        float expectedTime;
        int32_t expectedState, expectedEvent;
    } cases[] = {
        {&data, TAnimation::StatePlaying, 30.0f, 3.0f, 0, 0.0f, 1.0f / 60.0f, 1.5f, TAnimation::StatePlaying, 2},
        {&data, TAnimation::StatePlaying, 1.0f, 1.0f, 1, 9.5f, 1.0f, 0.5f, TAnimation::StatePlaying, 0},
        {&data, TAnimation::StatePlaying, 1.0f, 1.0f, 0, 9.5f, 1.0f, 10.0f, TAnimation::StateStopped, 2},
        {&data, TAnimation::StatePlaying, 1.0f, -1.0f, 1, 0.5f, 1.0f, 9.5f, TAnimation::StatePlaying, 0},
        {&data, TAnimation::StatePlaying, 1.0f, -1.0f, 0, 0.5f, 1.0f, 0.0f, TAnimation::StateStopped, 2},
        {&data, TAnimation::StatePlaying, 1.0f, 0.0f, 1, 4.0f, 1.0f, 4.0f, TAnimation::StatePlaying, 2},
        {&data, TAnimation::StatePaused, 1.0f, 1.0f, 1, 4.0f, 1.0f, 4.0f, TAnimation::StatePaused, 2},
        {&unloaded, TAnimation::StatePlaying, 1.0f, 1.0f, 1, 4.0f, 1.0f, 4.0f, TAnimation::StatePlaying, 2},
        // A length of 0 has nowhere to wrap to.
        {&still, TAnimation::StatePlaying, 1.0f, 1.0f, 1, 0.0f, 1.0f, 0.0f, TAnimation::StatePlaying, 2},
        {&still, TAnimation::StatePlaying, 1.0f, 1.0f, 0, 0.0f, 1.0f, 0.0f, TAnimation::StateStopped, 2},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(&entry - cases);
        TAnimation animation;
        animation.pAnimationData = entry.data;
        animation.state = entry.state;
        animation.rate = entry.rate;
        animation.speed = entry.speed;
        animation.loop = entry.loop;
        animation.time = entry.time;
        // A nonzero start makes a reset visible: only wrapping sets the next event back to 0,
        // while stopping at an end leaves it at 2.
        animation.nextEvent = 2;
        animation.__Advance(entry.dt);
        EXPECT_FLOAT_EQ(animation.time, entry.expectedTime);
        EXPECT_EQ(animation.state, entry.expectedState);
        EXPECT_EQ(animation.nextEvent, entry.expectedEvent);
    }
}

TEST_F(TAnimationTest, TheRealTimeFlagAdvancesByTheTimersUnscaledFrameTime)
{
    TAnimationData& data = NewData(1000, 1);
    ASSERT_EQ(LoadKeys(data, Track(1000, 1)), 0);
    // Static, so that the timer's function can read it without a capture.
    static int64_t now = 0;
    TTimer timer([] { return now; });
    TTimer* previous = g_Timer;
    g_Timer = &timer;
    // The scale slows game time to a quarter; the flagged animation must not be affected by it.
    timer.SetScale(0.25f, TName("slow"));
    now += 100000000;
    timer.Update();
    ASSERT_GT(timer.GetSmoothedTime(), 0.0f);

    TAnimation list[2];
    for (TAnimation& animation : list)
        animation.pAnimationData = &data, animation.rate = 1.0f, animation.state = TAnimation::StatePlaying;
    list[1].flags = TAnimation::FlagRealTime;
    animations->SetArray(TAnimation::TypeId, list, 2);
    // The update takes the real frame time for the next threaded step.
    animations->UpdateManager(timer.GetFrameTime());
    // The timer moves on between the two steps, yet the flagged animation advances by the 0.01
    // taken at the update. The other one advances by the 0.025 passed to the threaded step.
    now += 300000000;
    timer.Update();
    animations->ThreadUpdateManager(0.025f);
    EXPECT_FLOAT_EQ(list[0].time, 0.025f);
    EXPECT_FLOAT_EQ(list[1].time, 0.01f);
    // The list and the timer are locals, so the manager and the global pointer must let go of them
    // before they are destroyed.
    animations->SetArray(TAnimation::TypeId, nullptr, 0);
    g_Timer = previous;
}

TEST_F(TAnimationTest, PlayPauseAndStop)
{
    TAnimationData& data = NewData(10, 1);
    data.events.Insert({1.0f, 0});
    data.events.Insert({2.0f, 0});
    TAnimation animation;
    animation.pAnimationData = &data;

    animation.loop = 1;
    animation.time = 6.0f;
    animation.nextEvent = 2;
    // Pausing a stopped animation does nothing; it does not become paused.
    animation.Pause(true);
    EXPECT_EQ(animation.state, TAnimation::StateStopped);
    // Playing from stopped rewinds the time and the next event. An argument of -1 keeps the loop
    // setting, while 0 or 1 replaces it.
    EXPECT_EQ(animation.Play(-1), 0);
    EXPECT_EQ(animation.state, TAnimation::StatePlaying);
    EXPECT_EQ(animation.time, 0.0f);
    EXPECT_EQ(animation.nextEvent, 0);
    EXPECT_EQ(animation.loop, 1);

    animation.time = 4.0f;
    // Playing what already plays answers -1 and does not rewind, but the loop setting is still
    // taken over.
    EXPECT_EQ(animation.Play(0), -1);
    EXPECT_EQ(animation.time, 4.0f);
    EXPECT_EQ(animation.loop, 0);
    animation.Pause(true);
    EXPECT_EQ(animation.state, TAnimation::StatePaused);
    animation.Pause(false);
    EXPECT_EQ(animation.state, TAnimation::StatePlaying);
    EXPECT_EQ(animation.time, 4.0f);
    animation.Pause(true);
    // From paused, playing resumes at the same time instead of starting again.
    EXPECT_EQ(animation.Play(1), 0);
    EXPECT_EQ(animation.state, TAnimation::StatePlaying);
    EXPECT_EQ(animation.time, 4.0f);
    // Stopping keeps the time; the rewind happens at the next Play.
    animation.Stop();
    EXPECT_EQ(animation.state, TAnimation::StateStopped);
    EXPECT_EQ(animation.time, 4.0f);
    EXPECT_EQ(animation.GetLength(), 10);

    // The next event is the first one later than the time. An event exactly at the time counts as
    // passed, so 1.0 gives 1, and past the last event it equals the event count, 2.
    const struct
    {
        float time;
        int next;
    } times[] = {{0.5f, 0}, {1.0f, 1}, {1.5f, 1}, {9.0f, 2}};
    for (const auto& entry : times)
    {
        animation.SetTime(entry.time);
        EXPECT_EQ(animation.time, entry.time);
        EXPECT_EQ(animation.nextEvent, entry.next) << entry.time;
    }
}

TEST_F(TAnimationTest, EventsFireInOrderOncePerPassForwardOnly)
{
    TAnimationData& data = NewData(10, 1);
    ASSERT_EQ(LoadKeys(data, Track(10, 1)), 0);
    for (float time : {1.0f, 2.0f, 3.0f})
        data.events.Insert({time, 0});
    std::vector<std::string> runs;
    TRecordingScript a(runs, "a"), b(runs, "b"), c(runs, "c");
    TAnimation list[1];
    TAnimation& animation = list[0];
    for (TRecordingScript* script : {&a, &b, &c})
    {
        script->expected = &animation;
        // Functions pair with events by index: a belongs to time 1, b to 2 and c to 3.
        animation.aEventFunction.SetCount(animation.aEventFunction.Count() + 1);
        animation.aEventFunction[animation.aEventFunction.Count() - 1] = script;
    }
    animation.pAnimationData = &data;
    animation.rate = 1.0f;
    animation.loop = 1;
    animation.Play(-1);
    // Registered after the keys are loaded, because a repository load hands every manager an empty
    // cluster.
    animations->SetArray(TAnimation::TypeId, list, 1);

    // The time runs 2.5, 2.5, 3.5, 1.5, 9.5 and then 11.1, which wraps to 1.1. Going back to 1.5
    // does not rearm b and c, so passing them again fires nothing; only the wrap starts a new
    // pass, and a fires again. The expected runs accumulate over the steps.
    const struct
    {
        float advance;
        float speed;
        std::vector<std::string> runs;
    } steps[] = {
        {2.5f, 1.0f, {"a", "b"}}, {0.0f, 1.0f, {"a", "b"}},           {1.0f, 1.0f, {"a", "b", "c"}},
        {-2.0f, -1.0f, {"a", "b", "c"}}, {8.0f, 1.0f, {"a", "b", "c"}}, {1.6f, 1.0f, {"a", "b", "c", "a"}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(&step - steps);
        animation.speed = step.speed;
        // The product keeps the frame time positive: -2 * -1 = 2, which the speed of -1 then turns
        // into a step back.
        animations->ThreadUpdateManager(step.advance * step.speed);
        animations->UpdateManager(0.0f);
        EXPECT_EQ(runs, step.runs);
    }

    // Events that only one side holds never fire: the functions may outnumber
    // the data's events and the other way round.
    runs.clear();
    data.events._SetCount(1);
    // SetTime also moves the next event back to 0. Writing the time directly afterwards leaves
    // that index alone, so all events up to 9 are due at the update.
    animation.SetTime(0.0f);
    animation.time = 9.0f;
    animations->UpdateManager(0.0f);
    EXPECT_EQ(runs, std::vector<std::string>{"a"});
    data.events._SetCount(3);
    // Now three events face two functions, so c no longer runs. The first "a" expected below is
    // left from the previous check.
    animation.aEventFunction.SetCount(2);
    animation.SetTime(0.0f);
    animation.time = 9.0f;
    animations->UpdateManager(0.0f);
    EXPECT_EQ(runs, (std::vector<std::string>{"a", "a", "b"}));
    animations->SetArray(TAnimation::TypeId, nullptr, 0);
}

TEST_F(TAnimationTest, AnimationsAreFoundByTheirDataName)
{
    TAnimationData& walk = NewData(10, 1);
    TAnimationData& run = NewData(10, 1);
    // The first entry is given no data, and the lookup has to pass over it to reach the others.
    TAnimation list[3];
    list[1].pAnimationData = &walk;
    list[2].pAnimationData = &run;
    animations->SetArray(TAnimation::TypeId, list, 3);
    EXPECT_EQ(animations->LookupAnimation(run.name), &list[2]);
    EXPECT_EQ(animations->LookupAnimation(TName("missing")), nullptr);
    animations->SetArray(TAnimation::TypeId, nullptr, 0);
}

} // namespace
