/*
 * Drives the vehicle's sound model step by step and checks which game sounds it starts and stops
 * and what volume and pitch it asks of them. The fixture joins one vehicle to the content
 * library's sounds; each step writes the vehicle's attribute, speed and torque, runs the model and
 * leaves the results to be read from the pooled sounds' faders. Pitch and volumes are compared
 * with a separate reference calculation that carries its own state from step to step, so both must
 * see the same steps in the same order. The last test goes through the vehicle manager instead,
 * where the active vehicle decides who sounds.
 */
#include "../sound/GameSoundFixture.h"
#include "core/math/RandomFloat.h"
#include "core/math/TRandom.h"
#include "qgame/vehicles/TVehicle.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

// One vehicle whose model drives its eight game sounds from the content
// library over the real sound manager.
class VehicleSoundTest : public SoundContentTest
{
protected:
    // The base comes up first because the content used here belongs to it. The model is then
    // enabled by hand, as a disabled one starts nothing, and each slot is pointed at the game
    // sound of the same index.
    void SetUp() override
    {
        SoundContentTest::SetUp();
        vehicle = std::make_unique<TVehicle>();
        AddVehicleSounds(content, "Machine", nullptr);
        StartContent();
        sound().enabled = 1;
        for (int i = 0; i < TVehicleSound::SoundCount; ++i)
            sound().aSound[i] = content.GameSound(i);
        vehicle->aWheel[0].driveFactor = 1.0f;
    }
    // The vehicle goes before the base, so its slots do not outlive the game sounds they point at.
    void TearDown() override
    {
        vehicle.reset();
        SoundContentTest::TearDown();
    }

    TVehicleSound& sound() { return vehicle->sound; }
    TGameSound* Game(int slot) { return content.GameSound(slot); }
    // The pooled sound behind a slot, or null while the game sound has none; tests that read its
    // faders rely on it having been started.
    TXAudio2Sound* Playing(int slot) { return Game(slot)->pSound ? Pooled(Game(slot)->pSound) : nullptr; }

    // Runs the sound model alone, without the vehicle's own update, so speed and torque stay
    // exactly as given. t is a running time and not a step length; it should grow from call to
    // call.
    void Step(uint32_t attribute, float speed, float torque, float t)
    {
        vehicle->attribute = attribute;
        vehicle->drivingParam.speed = speed;
        vehicle->drivingParam.driveTorque = torque;
        sound().Update(*vehicle, t);
    }

    std::unique_ptr<TVehicle> vehicle;
};

TEST_F(VehicleSoundTest, TheFirstUpdateStartsTheEngineWithTheLoadLoopSilent)
{
    Step(0, 0.0f, 0.0f, 0.5f);
    for (int slot : {TVehicleSound::EngineStart, TVehicleSound::IdleLoop, TVehicleSound::LoadLoop})
    {
        EXPECT_EQ(Game(slot)->started, 1) << slot;
        ASSERT_NE(Playing(slot), nullptr) << slot;
    }
    for (int slot : {TVehicleSound::ReverseWarning, TVehicleSound::BrakeRelease, TVehicleSound::BrakeSqueal,
                     TVehicleSound::Boost, TVehicleSound::EngineStop})
        EXPECT_EQ(Game(slot)->started, 0) << slot;
    // Silent at once, not gliding down from the data's volume.
    EXPECT_EQ(Playing(TVehicleSound::LoadLoop)->volumeFader.current, 0.0f);
    EXPECT_EQ(Playing(TVehicleSound::LoadLoop)->volumeFader.target, 0.0f);
    // The loops' volumes are shares: with no load yet the idle loop gets 1 and the load loop 0.
    // The pitch target below is 0.75, the bottom of its range, because the engine speed is still
    // 0.
    EXPECT_EQ(Playing(TVehicleSound::IdleLoop)->volumeFader.target, 1.0f);
    for (int slot : {TVehicleSound::IdleLoop, TVehicleSound::LoadLoop})
    {
        EXPECT_FLOAT_EQ(Playing(slot)->volumeFader.rate, 1.0f / 1.01f);
        EXPECT_FLOAT_EQ(Playing(slot)->pitchFader.rate, 1.0f / 5.01f);
        EXPECT_FLOAT_EQ(Playing(slot)->pitchFader.target, 0.75f);
    }
    // A running engine is not started again.
    TSound* idle = Game(TVehicleSound::IdleLoop)->pSound;
    // The same sound object in the slot proves that the loop went on and was not restarted.
    Step(0, 0.0f, 0.0f, 0.6f);
    EXPECT_EQ(Game(TVehicleSound::IdleLoop)->pSound, idle);
}

// The model's pitch and volumes worked out step by step (the boost sound
// itself not running), with the smoothed frame time given.
struct TReferenceModel
{
    // The load loop's share of the volume, 0 to 1; the idle loop gets the rest.
    float blend = 0.0f;
    float engineSpeed = 0.0f;
    // Time at which the throttle last went down; the onset curve counts from it.
    float onsetStart = 0.0f;
    // Depth of the dip after a throttle onset: 1 at the onset, then decaying to 0.
    float envelope = 0.0f;
    float frame = 0.0f;
    bool previous = false;

    // One step of the model. Blend and engine speed move by a fixed part per call, whatever the
    // time between calls; only the onset curve uses t and only the envelope uses the frame time.
    void Step(bool throttle, float ratio, float load, float t, float* pitch, float* idle, float* loaded)
    {
        float onset = 1.0f;
        if (throttle)
        {
            // A tenth of the way to the load per step: loads of 0.5 and then 0.75 give 0.05 and
            // then 0.075 + 0.045 = 0.12.
            blend = std::min(load * 0.1f + 0.9f * blend, 1.0f);
            if (!previous)
                onsetStart = t;
            // The onset is 0 when the throttle goes down and settles at 1 once x reaches 1, after
            // 4/3 s. At 0.2 s x is 0.15 and m 0.85, which gives about 0.77 + 0.15 = 0.92.
            const float x = (t - onsetStart) * 0.75f;
            const float m = std::max(0.0f, 1.0f - x);
            onset = std::sin(x * std::numbers::pi_v<float>) * 2.0f * m + (1.0f - m);
        }
        else
            blend *= 0.9f;
        // The added 0.01 lets a still engine start: from 0 the target is about 0.63 and the speed
        // becomes 0.063, while a plain power of 0 would hold it at 0. Without throttle, or with a
        // load not above the speed, the speed loses 9.8 percent per step.
        const float target = throttle && load > engineSpeed ? std::pow(engineSpeed + 0.01f, 0.1f) : 0.02f * engineSpeed;
        engineSpeed = std::clamp(engineSpeed + 0.1f * (target - engineSpeed), 0.0f, 1.0f);
        // Tested after blend has moved, and only on the step where the throttle goes down: an
        // engine still mostly on its load loop gets no dip.
        if (throttle && !previous && blend < 0.8f)
            envelope = 1.0f;
        // Going faster than the limit lowers the pitch in proportion to the load: a ratio of 1.25
        // at load 0.25 takes 0.0625 off a settled onset. The result maps to a pitch from 0.75 to
        // 1.25.
        const float p1 = std::clamp(onset - (ratio - 1.0f) * load, 0.0f, 1.0f);
        *pitch = p1 * std::clamp(engineSpeed, 0.0f, 1.0f) * 0.5f + 0.75f;
        // Both loops share the dip, so their volumes add up to e: 0.7 at a full envelope, 1
        // without one.
        const float e = 1.0f - 0.3f * envelope;
        *idle = (1.0f - blend) * e;
        *loaded = e * blend;
        // Decays after the volumes are worked out, so the onset step itself gets the full dip. The
        // cut below 0.01 ends a decay that would otherwise only approach 0.
        envelope -= 1.3f * envelope * frame;
        if (envelope < 0.01f)
            envelope = 0.0f;
        // Stored last, because both onset tests above need the throttle of the step before.
        previous = throttle;
    }
};

TEST_F(VehicleSoundTest, PitchAndVolumesFollowSpeedTorqueAndThrottle)
{
    struct TRow
    {
        uint32_t attribute;
        float speed;
        float torque;
        float t;
    };
    // The rows share one running state, so their order matters. They take in an onset, a negative
    // torque, a speed over the limit, a release and a second onset in reverse.
    const TRow rows[] = {
        {0, 0.0f, 0.0f, 0.1f},
        {TVehicle::Throttle, 0.0f, 2.0f, 0.2f},
        {TVehicle::Throttle, 4.0f, 3.0f, 0.4f},
        {TVehicle::Throttle, 10.0f, 6.0f, 0.9f},
        {TVehicle::Throttle, 18.0f, -8.0f, 1.5f},
        {TVehicle::Throttle, 25.0f, 1.0f, 2.5f},
        {0, 20.0f, 0.0f, 2.6f},
        {TVehicle::Throttle | TVehicle::ReverseRequest, -2.0f, 4.0f, 2.7f},
        {0, 0.0f, 0.0f, 2.8f},
    };
    TReferenceModel model;
    model.frame = FrameTime;
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        const TRow& row = rows[i];
        Step(row.attribute, row.speed, row.torque, row.t);
        // The reverse request, not the sign of the speed, chooses the limit: -2 km/h in reverse is
        // a ratio of -0.4.
        const float limit = (row.attribute & TVehicle::ReverseRequest) ? 5.0f : 20.0f;
        // Only the size of the torque counts, and it is capped: -8 gives 2, held to 1.
        const float load = std::clamp(std::fabs(row.torque) / 4.0f, 0.0f, 1.0f);
        float pitch = 0.0f, idle = 0.0f, loaded = 0.0f;
        model.Step(row.attribute & TVehicle::Throttle, row.speed / limit, load, row.t, &pitch, &idle, &loaded);
        EXPECT_FLOAT_EQ(Playing(TVehicleSound::IdleLoop)->pitchFader.target, pitch) << "row " << i;
        EXPECT_FLOAT_EQ(Playing(TVehicleSound::LoadLoop)->pitchFader.target, pitch) << "row " << i;
        EXPECT_FLOAT_EQ(Playing(TVehicleSound::IdleLoop)->volumeFader.target, idle) << "row " << i;
        EXPECT_FLOAT_EQ(Playing(TVehicleSound::LoadLoop)->volumeFader.target, loaded) << "row " << i;
        EXPECT_FLOAT_EQ(sound().engineSpeed, model.engineSpeed) << "row " << i;
    }
}

TEST_F(VehicleSoundTest, AThrottleOnsetTunesARunningBoostWhichFadesOutOnRelease)
{
    Step(0, 0.0f, 0.0f, 0.1f);
    // Started by hand, as the onset is to find a boost already running.
    Game(TVehicleSound::Boost)->Start();
    // A second generator with the same seed foretells the pitch. The exact match holds only while
    // the boost pitch uses the first number drawn after the seeding.
    g_Random.Seed(99u);
    const float expected = 0.8f + __RandomFloat(std::make_unique<TRandom>(99u)->Next(), 0.1f);
    Step(TVehicle::Throttle, 0.0f, 2.0f, 0.2f);
    EXPECT_EQ(sound().boostPitch, expected);
    EXPECT_GE(sound().boostPitch, 0.8f);
    EXPECT_LT(sound().boostPitch, 0.9f);
    TXAudio2Sound* boost = Playing(TVehicleSound::Boost);
    ASSERT_NE(boost, nullptr);
    // The starting pitch is set at once, and the sound then glides towards a target 0.15 above it.
    EXPECT_EQ(boost->pitchFader.current, sound().boostPitch);
    EXPECT_FLOAT_EQ(boost->volumeFader.target, 1.0f - sound().engineSpeed);
    EXPECT_FLOAT_EQ(boost->pitchFader.target, 0.3f * 0.5f + sound().boostPitch);
    // The envelope dips the engine and decays with the smoothed frame time.
    const float envelope = 1.0f - 1.3f * FrameTime;
    // The stored envelope has already decayed, while the volume below still shows the full dip of
    // 0.3 from the same step.
    EXPECT_FLOAT_EQ(sound().boostEnvelope, envelope);
    EXPECT_FLOAT_EQ(Playing(TVehicleSound::IdleLoop)->volumeFader.target, (1.0f - sound().blend) * (1.0f - 0.3f));

    Step(0, 0.0f, 0.0f, 0.3f);
    // The slot counts as stopped at once, though the pooled sound fades for another half second;
    // the pointer taken earlier still reaches it.
    EXPECT_EQ(boost->fadeOutTime, 0.5f);
    EXPECT_EQ(boost->flags & TXAudio2Sound::FadeBits, TXAudio2Sound::FlagFadeOut);
    EXPECT_EQ(Game(TVehicleSound::Boost)->started, 0);
}

TEST_F(VehicleSoundTest, TheReverseWarningFollowsTheReverseRequest)
{
    Step(TVehicle::ReverseRequest, 0.0f, 0.0f, 0.1f);
    EXPECT_EQ(Game(TVehicleSound::ReverseWarning)->started, 1);
    TXAudio2Sound* warning = Playing(TVehicleSound::ReverseWarning);
    ASSERT_NE(warning, nullptr);
    // A held request must keep the same sound and not restart it each step.
    Step(TVehicle::ReverseRequest, 0.0f, 0.0f, 0.2f);
    EXPECT_EQ(Playing(TVehicleSound::ReverseWarning), warning);
    Step(0, 0.0f, 0.0f, 0.3f);
    EXPECT_EQ(Game(TVehicleSound::ReverseWarning)->started, 0);
    EXPECT_TRUE(warning->flags & TXAudio2Sound::FlagFinished);
}

TEST_F(VehicleSoundTest, TheSquealStartsAtMostEveryTwoSecondsAboveATenthAndItsEndReleasesTheBrake)
{
    // The brake stays on throughout, so speed and time alone decide each row.
    const uint32_t brake = TVehicle::Brake;
    struct TRow
    {
        float speed;
        float t;
        int squeals;
        int releases;
    };
    // Speed 20 is the forward limit: 2 km/h is a ratio of 0.1.
    const TRow rows[] = {
        {10.0f, 1.5f, 0, 0}, // not past two seconds from 0
        {10.0f, 2.5f, 1, 0}, {10.0f, 3.0f, 1, 0}, // one squeal while braking
        {2.0f, 3.2f, 1, 1},                       // a ratio of 0.1 ends it
        {10.0f, 4.0f, 1, 1},                      // within two seconds of the last
        {10.0f, 4.6f, 2, 1},
    };
    // Running totals of starts, compared with the table after each row.
    int squeals = 0;
    int releases = 0;
    for (const TRow& row : rows)
    {
        // Taken before the step, so that only a change from stopped to started is counted.
        const bool squealing = Game(TVehicleSound::BrakeSqueal)->started;
        const bool releasing = Game(TVehicleSound::BrakeRelease)->started;
        Step(brake, row.speed, 0.0f, row.t);
        if (!squealing && Game(TVehicleSound::BrakeSqueal)->started)
        {
            ++squeals;
            const float pitch = Playing(TVehicleSound::BrakeSqueal)->pitchFader.current;
            EXPECT_GT(pitch, 0.8f);
            EXPECT_LT(pitch, 1.2f);
        }
        releases += !releasing && Game(TVehicleSound::BrakeRelease)->started ? 1 : 0;
        EXPECT_EQ(squeals, row.squeals) << "t " << row.t;
        EXPECT_EQ(releases, row.releases) << "t " << row.t;
        // The one-shots end before the next row, as they would in play.
        for (int slot : {TVehicleSound::BrakeSqueal, TVehicleSound::BrakeRelease})
            if (Game(slot)->pSound)
                End(Game(slot)->pSound);
    }
    // The two seconds run from the start of a squeal, not from its end: 4.6 is 2.1 s after the
    // start at 2.5 but only 1.4 s after the end at 3.2.
    EXPECT_EQ(sound().lastSquealTime, 4.6f);
}

TEST_F(VehicleSoundTest, StopEngineSilencesTheLoopsWithTheStopSound)
{
    // One loaded throttle step lifts the engine speed off 0, so that its reset by StopEngine can
    // be seen.
    Step(TVehicle::Throttle | TVehicle::ReverseRequest, 0.0f, 4.0f, 0.1f);
    ASSERT_GT(sound().engineSpeed, 0.0f);
    // Kept from before the stop, so that the flags of the loop's sound can be read afterwards.
    TXAudio2Sound* idle = Playing(TVehicleSound::IdleLoop);
    sound().StopEngine();
    EXPECT_EQ(sound().engineSpeed, 0.0f);
    EXPECT_EQ(Game(TVehicleSound::EngineStop)->started, 1);
    for (int slot : {TVehicleSound::IdleLoop, TVehicleSound::LoadLoop, TVehicleSound::ReverseWarning})
        EXPECT_EQ(Game(slot)->started, 0) << slot;
    EXPECT_TRUE(idle->flags & TXAudio2Sound::FlagFinished);
    // A stopped engine gives no second stop sound.
    End(Game(TVehicleSound::EngineStop)->pSound);
    // The first stop sound has been ended just above, so started would be 1 here only if this call
    // had begun another.
    sound().StopEngine();
    EXPECT_EQ(Game(TVehicleSound::EngineStop)->started, 0);
    // The next step starts the engine again.
    Step(0, 0.0f, 0.0f, 0.2f);
    EXPECT_EQ(Game(TVehicleSound::IdleLoop)->started, 1);
}

TEST_F(VehicleSoundTest, ADisabledModelStaysSilent)
{
    sound().enabled = 0;
    // Throttle, reverse and brake together, at a speed and time that would allow a squeal, so
    // enabled is what keeps the model quiet.
    Step(TVehicle::Throttle | TVehicle::ReverseRequest | TVehicle::Brake, 10.0f, 4.0f, 3.0f);
    sound().StopEngine();
    for (int slot = 0; slot < TVehicleSound::SoundCount; ++slot)
        EXPECT_EQ(Game(slot)->started, 0) << slot;
    EXPECT_EQ(List(TXAudio2SoundManager::ListPlaying).count, 0);
}

TEST_F(VehicleSoundTest, MissingSoundsAndZeroLimitsAreSkipped)
{
    sound().aSound[TVehicleSound::EngineStart] = nullptr;
    sound().aSound[TVehicleSound::BrakeSqueal] = nullptr;
    // The speed limit and the torque scale are both zero: the ratio and the load have to come out
    // as 0, not as an infinity that would reach the pitch fader.
    vehicle->drivingParam.maxForwardSpeed = 0.0f;
    sound().loadTorqueScale = 0.0f;
    Step(TVehicle::Throttle | TVehicle::Brake, 10.0f, 4.0f, 3.0f);
    EXPECT_EQ(Game(TVehicleSound::IdleLoop)->started, 1);
    EXPECT_EQ(Game(TVehicleSound::EngineStart)->started, 0);
    EXPECT_EQ(sound().speedRatio, 0.0f);
    EXPECT_EQ(sound().load, 0.0f);
    EXPECT_TRUE(std::isfinite(Playing(TVehicleSound::IdleLoop)->pitchFader.target));

    // The forward limit is valid again, so a ratio of 0 below can only come from the zero reverse
    // limit.
    vehicle->drivingParam.maxForwardSpeed = 20.0f;
    vehicle->drivingParam.maxReverseSpeed = 0.0f;
    Step(TVehicle::ReverseRequest | TVehicle::Brake, -3.0f, 4.0f, 3.1f);
    EXPECT_EQ(sound().speedRatio, 0.0f);
    EXPECT_EQ(sound().squeal, 0.0f);
}

TEST_F(VehicleSoundTest, OnlyTheActiveVehicleSoundsAndAnotherChoiceStopsItsEngine)
{
    ASSERT_NE(g_VehicleManager, nullptr);
    // Both machines copy the same slots and so share the game sounds. Stepping them one at a time
    // shows which one is heard.
    auto machines = std::make_unique<TVehicle[]>(2);
    for (int m = 0; m < 2; ++m)
        machines[m].sound = sound();
    g_VehicleManager->SetArray(TVehicle::TypeId, machines.get(), 2);
    g_VehicleManager->SetActiveVehicle(-1);
    machines[0].Update(FrameTime, 1);
    machines[1].Update(FrameTime, 1);
    EXPECT_EQ(List(TXAudio2SoundManager::ListPlaying).count, 0);

    g_VehicleManager->SetActiveVehicle(1);
    machines[0].Update(FrameTime, 1);
    EXPECT_EQ(Game(TVehicleSound::IdleLoop)->started, 0);
    machines[1].Update(FrameTime, 1);
    EXPECT_EQ(Game(TVehicleSound::IdleLoop)->started, 1);
    EXPECT_EQ(Game(TVehicleSound::EngineStart)->started, 1);

    // The change of selection alone stops machine 1's engine; no further update is needed.
    g_VehicleManager->SetActiveVehicle(0);
    EXPECT_EQ(Game(TVehicleSound::EngineStop)->started, 1);
    EXPECT_EQ(Game(TVehicleSound::IdleLoop)->started, 0);
    // The selection is cleared while the machines are still in the array, and the array is
    // withdrawn before they are freed at the end of the test, as the program's manager outlives
    // them.
    g_VehicleManager->SetActiveVehicle(-1);
    g_VehicleManager->SetArray(TVehicle::TypeId, nullptr, 0);
}

} // namespace
