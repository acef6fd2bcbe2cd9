/*
 * Tests the thread wrapper: starting, asking to stop, waiting for the end and starting again, and
 * how stack sizes and priority levels are translated. The worker records what it observes from
 * inside its thread and signals that it has started; the test waits for that signal before it
 * checks or stops anything. The last two tests call the static conversions without running a
 * thread.
 */
#include "core/system/TThread.h"

#include "LogFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using ::testing::HasSubstr;

// A body that records what it sees and runs until asked to stop.
class TWorker : public TThread
{
public:
    TWorker() { _SetName("worker"); }
    // The thread has to end here, while the members it uses still exist; a base destructor would
    // run only after they are gone.
    ~TWorker() override { Stop(); }

    void OnThread() override
    {
        // The kernel's thread id, which is what Id() and the log messages are compared with.
        id = static_cast<int32_t>(gettid());
        pthread_attr_t attributes;
        // Asks for the attributes of the running thread, so the size is the one in effect and not
        // the one requested. They have to be destroyed after use.
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stackSize);
        pthread_attr_destroy(&attributes);
        errno = 0;
        // Linux keeps a nice value for each thread, and passing a thread id here reads the value
        // of that thread alone.
        nice = getpriority(PRIO_PROCESS, static_cast<id_t>(id.load()));
        runs.fetch_add(1);
        // This store must come after the plain fields are written: a waiter that sees the 1 is
        // then sure to see the stack size and the nice value too.
        started.store(1);
        started.notify_all();
        while (!IsStopRequested())
            usleep(1000);
    }

    // Blocks while the value is 0, then sets it back to 0 so that the next start of the same
    // worker can be awaited in the same way.
    void WaitUntilStarted()
    {
        started.wait(0);
        started.store(0);
    }

    std::atomic<int32_t> id{0};
    std::atomic<int32_t> started{0};
    std::atomic<int> runs{0};
    size_t stackSize = 0;
    int nice = 0;
};

using TThreadTest = LogTest;

// The log prints thread ids in lower-case hexadecimal without a prefix.
std::string Hex(int32_t value)
{
    char text[16];
    snprintf(text, sizeof(text), "%x", static_cast<unsigned>(value));
    return text;
}

TEST_F(TThreadTest, StopReturnsAfterACooperativeBodyEnds)
{
    Unlock();
    TWorker worker;
    ASSERT_EQ(worker.Start(), TWinThread::StartDone);
    worker.WaitUntilStarted();
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_EQ(worker.GetWinThread()->Id(), worker.id.load());

    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
    // The request is cleared once the thread has ended; otherwise the body of a later start would
    // leave its loop at once.
    EXPECT_FALSE(worker.IsStopRequested());
    const std::string id = Hex(worker.id.load());
    EXPECT_THAT(LogText(), HasSubstr("Add( 0 , 0 , \"TWinThread::Start(): thread 'worker' (" + id + ") created\" );\n"
                                     "Add( 0 , 0 , \"TThread::__Stopped(): thread 'worker' (" + id +
                                     ") destroyed\" );\n"));
}

TEST_F(TThreadTest, ASecondStartWhileRunningReturnsOneAndARestartAfterTheEndWorks)
{
    TWorker worker;
    ASSERT_EQ(worker.Start(-1, 4), TWinThread::StartDone);
    worker.WaitUntilStarted();
    // The refused start must not run the body a second time, which the count of 2 at the end
    // confirms.
    EXPECT_EQ(worker.Start(-1, 4), TWinThread::StartAlreadyRunning);
    // Terminate() only sets the request and may be repeated; Stop() then waits for the end, which
    // the restart below needs.
    EXPECT_EQ(worker.Terminate(), 0);
    EXPECT_EQ(worker.Terminate(), 0); // already asked
    worker.Stop();

    ASSERT_EQ(worker.Start(), TWinThread::StartDone);
    worker.WaitUntilStarted();
    worker.Stop();
    EXPECT_EQ(worker.runs.load(), 2);
}

TEST_F(TThreadTest, AThreadNeverStartedStopsAtOnce)
{
    TWorker worker;
    // Without a running thread there is nothing to ask, so the result is 1 instead of 0.
    EXPECT_EQ(worker.Terminate(), 1);
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.GetWinThread()->Id(), 0);
}

TEST_F(TThreadTest, TheSmallestStackIsNoSmallerThanTheSystemAllows)
{
    TWorker worker;
    ASSERT_EQ(worker.Start(-1, 0), TWinThread::StartDone);
    worker.WaitUntilStarted();
    // Once the thread has ended, its plain fields can be read without a race.
    worker.Stop();
    EXPECT_GE(worker.stackSize, static_cast<size_t>(sysconf(_SC_THREAD_STACK_MIN)));
    EXPECT_GE(worker.stackSize, static_cast<size_t>(TWinThread::MinimumStackSize));
    // Level 0 is the lowest priority, which anybody may take.
    EXPECT_GE(worker.nice, TWinThread::NiceOfPriority(ThreadPriorityLowest));
}

TEST(TWinThread, StackSizesAreWholePagesOfAtLeastTheMinimum)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    EXPECT_EQ(TWinThread::StackSizeFor(-1), static_cast<size_t>(TWinThread::MinimumStackSize));
    EXPECT_EQ(TWinThread::StackSizeFor(1024), static_cast<size_t>(TWinThread::MinimumStackSize));
    EXPECT_EQ(TWinThread::StackSizeFor(4 << 20), static_cast<size_t>(4 << 20));
    // A single byte above 4 MiB costs a whole further page, while the exact multiple in the line
    // before stays as it is.
    EXPECT_EQ(TWinThread::StackSizeFor((4 << 20) + 1), (4 << 20) + page);
}

TEST(TWinThread, PriorityLevelsMapToTheirPriorities)
{
    // The index is the level, from 0 to 10. Neighbouring levels often share a priority, so the
    // check on nice values below allows equal ones.
    const int expected[] = {
        ThreadPriorityLowest,      ThreadPriorityLowest,  ThreadPriorityBelowNormal, ThreadPriorityBelowNormal,
        ThreadPriorityNormal,      ThreadPriorityNormal,  ThreadPriorityAboveNormal, ThreadPriorityHighest,
        ThreadPriorityHighest,     ThreadPriorityTimeCritical, ThreadPriorityTimeCritical,
    };
    for (int level = 0; level <= 10; ++level)
        EXPECT_EQ(TWinThread::PriorityOfLevel(level), expected[level]) << level;
    // Levels outside 0 to 10 are not moved to the nearest end but give the normal priority.
    EXPECT_EQ(TWinThread::PriorityOfLevel(-1), ThreadPriorityNormal);
    EXPECT_EQ(TWinThread::PriorityOfLevel(11), ThreadPriorityNormal);
    // Higher priorities are lower nice values.
    for (int level = 1; level <= 10; ++level)
        EXPECT_LE(TWinThread::NiceOfPriority(TWinThread::PriorityOfLevel(level)),
                  TWinThread::NiceOfPriority(TWinThread::PriorityOfLevel(level - 1)));
}

} // namespace
