/*
 * Checks frame timing against a clock the tests move by hand: the timer is built on a counter
 * function that returns a shared variable, so each step is exact and no test sleeps. A test
 * advances that variable, calls Update() and reads the smoothed, frame, game or real time. The
 * fixture sets the variable back before each test. The stopwatch and coarse clock tests run on
 * real clocks instead, so they allow for scheduling and tick length.
 */
#include "core/system/TTimer.h"

#include "LogFixture.h"
#include "core/system/TCpuTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Nanoseconds. It is a global because the timer takes a plain function pointer, which can carry no
// state of its own.
int64_t now = 0;
int64_t Counter()
{
    return now;
}

constexpr int64_t Milliseconds(double ms)
{
    return static_cast<int64_t>(ms * 1.0e6);
}

class TTimerTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        // Starting at one second rather than zero keeps the counter positive when a test turns it
        // back: 1000 ms less 50 ms is still 950 ms.
        now = Milliseconds(1000);
    }
};

// The average divides by ten from the first frame on, with unused entries counting as zero: after
// frame 3 it is 3 * 0.016 / 10 = 0.0048. From frame 10 on it stays at 0.016.
TEST_F(TTimerTest, SteadyFramesFillTheSmoothingWindow)
{
    TTimer timer(&Counter);
    for (int frame = 1; frame <= 12; ++frame)
    {
        now += Milliseconds(16);
        timer.Update();
        const float expected = 0.016f * (frame < 10 ? frame : 10) / 10.0f;
        EXPECT_NEAR(timer.GetSmoothedTime(), expected, 1e-6) << frame;
        EXPECT_NEAR(timer.GetFrameTime(), expected, 1e-6) << frame;
    }
    EXPECT_EQ(timer.GetUpdateCount(), 12);
}

TEST_F(TTimerTest, AStallIsClampedAndSpreadOverTenFrames)
{
    TTimer timer(&Counter);
    for (int i = 0; i < 10; ++i)
    {
        now += Milliseconds(10);
        timer.Update();
    }
    EXPECT_NEAR(timer.GetSmoothedTime(), 0.010f, 1e-6);
    now += Milliseconds(1000);
    timer.Update();
    // The second-long stall enters the window as 0.2, so the average is (9 * 0.010 + 0.2) / 10 =
    // 0.029. It holds for nine more frames, until the tenth pushes the stall out.
    EXPECT_NEAR(timer.GetSmoothedTime(), 0.010f + (0.2f - 0.010f) / 10.0f, 1e-6);
    for (int i = 0; i < 9; ++i)
    {
        now += Milliseconds(10);
        timer.Update();
        EXPECT_NEAR(timer.GetSmoothedTime(), 0.029f, 1e-6);
    }
    now += Milliseconds(10);
    timer.Update();
    EXPECT_NEAR(timer.GetSmoothedTime(), 0.010f, 1e-6);
}

// The paused update yields no frame or game time, yet its 16 ms do enter the smoothing window.
TEST_F(TTimerTest, APauseIsNotCountedAsAFrame)
{
    TTimer timer(&Counter);
    timer.SetPause(1);
    now += Milliseconds(16);
    timer.Update();
    EXPECT_EQ(timer.GetFrameTime(), 0.0f);
    EXPECT_EQ(timer.GetGameTime(), 0.0f);

    const double before = timer.GetTime();
    now += Milliseconds(5000);
    EXPECT_NEAR(timer.GetTime() - before, 5.0, 1e-9); // real time goes on
    // Ending the pause must move the start of the next interval to now. Otherwise the 5 s spent
    // paused would enter the window as a clamped 0.2 instead of 0.010.
    timer.SetPause(0);
    now += Milliseconds(10);
    timer.Update();
    EXPECT_NEAR(timer.GetSmoothedTime(), (0.016f + 0.010f) / 10.0f, 1e-6);
    EXPECT_NEAR(timer.GetGameTime(), timer.GetFrameTime(), 1e-9);
}

TEST_F(TTimerTest, ScaleIsTheProductOfTheNamedFactors)
{
    TTimer timer(&Counter);
    timer.SetScale(0.5f, TName("a"));
    EXPECT_FLOAT_EQ(timer.GetScale(), 0.5f);
    timer.SetScale(2.0f, TName("b"));
    EXPECT_FLOAT_EQ(timer.GetScale(), 1.0f);
    // Setting a name again replaces its factor: multiplying it in once more would give 0.5, not
    // 1.0.
    timer.SetScale(0.5f, TName("a"));
    EXPECT_FLOAT_EQ(timer.GetScale(), 1.0f);
    timer.SetScale(0.25f, TName("a"));
    EXPECT_FLOAT_EQ(timer.GetScale(), 0.5f);

    now += Milliseconds(100);
    timer.Update();
    EXPECT_NEAR(timer.GetFrameTime(), timer.GetSmoothedTime() * 0.5f, 1e-7);
}

TEST_F(TTimerTest, ASeventhFactorIsRefusedWithAnError)
{
    Unlock();
    TTimer timer(&Counter);
    for (const char* name : {"f1", "f2", "f3", "f4", "f5", "f6"})
        timer.SetScale(2.0f, TName(name));
    EXPECT_FLOAT_EQ(timer.GetScale(), 64.0f);
    timer.SetScale(2.0f, TName("f7"));
    EXPECT_FLOAT_EQ(timer.GetScale(), 64.0f);
    EXPECT_NE(LogText().find("\"TTimer::SetScale(): error: too many time-scale factors, 'f7' ignored\""),
              std::string::npos);
}

TEST_F(TTimerTest, ACounterGoingBackwardsIsLoggedAndCountsAsZero)
{
    Unlock();
    TTimer timer(&Counter);
    now -= Milliseconds(50);
    timer.Update();
    EXPECT_EQ(timer.GetSmoothedTime(), 0.0f);
    EXPECT_NE(LogText().find("\"TTimer::Update(): error: negative delta time detected (reset to 0)\""),
              std::string::npos);
}

TEST_F(TTimerTest, ResetStartsTheWindowAgain)
{
    TTimer timer(&Counter);
    now += Milliseconds(100);
    timer.Update();
    timer.Reset();
    EXPECT_EQ(timer.GetUpdateCount(), 0);
    now += Milliseconds(20);
    timer.Update();
    // 0.020 / 10. Had the 100 ms frame survived the reset, this would be 0.012.
    EXPECT_NEAR(timer.GetSmoothedTime(), 0.002f, 1e-7);
}

TEST(TCpuTimer, AStopRightAfterTheStartMeasuresNothing)
{
    TCpuTimer timer;
    bool sawZero = false;
    // The clock may advance between the two calls, so one zero in a hundred attempts is enough.
    for (int attempt = 0; attempt < 100 && !sawZero; ++attempt)
    {
        timer.Start();
        sawZero = timer.Stop() == 0.0f;
    }
    EXPECT_TRUE(sawZero);
}

int64_t other = 0;
int64_t OtherCounter()
{
    return other;
}

TEST_F(TTimerTest, AnotherCounterTakesOverWithoutAJumpInTime)
{
    TTimer timer(&Counter);
    now += Milliseconds(500);
    timer.Update();
    other = Milliseconds(90000);
    timer.SetCounter(&OtherCounter);
    // Real time has no clamp: the 500 ms step counts in full here, while the smoothing window
    // below holds it as 0.2.
    EXPECT_NEAR(timer.GetTime(), 0.5, 1e-9);
    // The next frame's interval is the new counter's.
    now += Milliseconds(700);
    other += Milliseconds(40);
    timer.Update();
    EXPECT_NEAR(timer.GetTime(), 0.54, 1e-9);
    EXPECT_NEAR(timer.GetSmoothedTime(), (0.2f + 0.04f) / 10.0f, 1e-6);
    // Back on its first counter, from where that one stands now.
    timer.SetCounter(&Counter);
    now += Milliseconds(10);
    EXPECT_NEAR(timer.GetTime(), 0.55, 1e-9);
}

TEST(TCpuTimer, MeasuresMilliseconds)
{
    TCpuTimer timer;
    timer.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const float elapsed = timer.Stop();
    EXPECT_GE(elapsed, 19.9f);
    EXPECT_EQ(timer.GetTime(), elapsed);
}

TEST(TTimerClocks, TheCoarseClockIsTheMonotonicClockAsOfItsLastTick)
{
    // Read between two precise reads, it falls no later than the second and
    // no more than a tenth of a second (far above any kernel tick) before
    // the first.
    for (int i = 0; i < 100; ++i)
    {
        const int64_t before = TTimer::MonotonicNanoseconds();
        const int64_t coarse = TTimer::CoarseNanoseconds();
        const int64_t after = TTimer::MonotonicNanoseconds();
        EXPECT_LE(coarse, after);
        EXPECT_GT(coarse, before - Milliseconds(100));
    }
}

} // namespace
