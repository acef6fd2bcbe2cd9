/*
 * Runs a TThread's body on a detached system thread and keeps track of its start and end through
 * atomic flags. Start claims the running flag, creates the thread and exchanges two signals with
 * _Entry before the body may begin. Terminate only raises the stop request and may lift the
 * priority; Stop then polls until _Entry clears the running flag. That flag is the sole sign that
 * the thread has finished, as a detached thread cannot be joined.
 */
#include "core/system/TThread.h"

#include "core/system/TSystemLog.h"
#include "core/system/TrackedMemory.h"

#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace {

void SetThreadNice(int32_t id, int nice)
{
    // Raising a priority needs a privilege this process may not have; the
    // thread then keeps the process's priority.
    setpriority(PRIO_PROCESS, static_cast<id_t>(id), nice);
}

} // namespace

int TWinThread::PriorityOfLevel(int level)
{
    switch (level)
    {
    case 0:
    case 1: return ThreadPriorityLowest;
    case 2:
    case 3: return ThreadPriorityBelowNormal;
    case 6: return ThreadPriorityAboveNormal;
    case 7:
    case 8: return ThreadPriorityHighest;
    case 9:
    case 10: return ThreadPriorityTimeCritical;
    default: return ThreadPriorityNormal;
    }
}

int TWinThread::NiceOfPriority(int priority)
{
    // A smaller nice value means a larger share of the processor: level 1 becomes lowest and nice
    // 10, level 9 time critical and nice -20.
    switch (priority)
    {
    case ThreadPriorityLowest: return 10;
    case ThreadPriorityBelowNormal: return 5;
    case ThreadPriorityAboveNormal: return -5;
    case ThreadPriorityHighest: return -10;
    case ThreadPriorityTimeCritical: return -20;
    default: return 0;
    }
}

size_t TWinThread::StackSizeFor(int requested)
{
    int64_t size = requested < 0 ? 1024 : requested;
    const long systemMinimum = sysconf(_SC_THREAD_STACK_MIN);
    if (size < systemMinimum)
        size = systemMinimum;
    if (size < MinimumStackSize)
        size = MinimumStackSize;
    const long page = sysconf(_SC_PAGESIZE);
    // Rounds up to whole pages: with pages of 4096 bytes, 1048577 becomes 1052672, while 1048576
    // stays as it is.
    return static_cast<size_t>((size + page - 1) / page * page);
}

int TWinThread::Start(TThread* thread, int stackSize, int priorityLevel)
{
    int32_t idle = 0;
    // The exchange lets just one of several simultaneous callers go on; the others get
    // StartAlreadyRunning.
    if (!running.compare_exchange_strong(idle, 1))
        return StartAlreadyRunning;
    // A Terminate that crosses the end of the previous body can leave its request set, which would
    // end the new body at once.
    stopRequest.store(0);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, StackSizeFor(stackSize));
    launchThread = thread;
    launchPriorityLevel = priorityLevel;
    launchState.store(0);
    const int created = pthread_create(&handle, &attributes, &_Entry, this);
    pthread_attr_destroy(&attributes);
    if (created != 0)
    {
        running.store(0);
        return StartFailed;
    }

    // Blocks until the new thread has stored its id, which the log line needs.
    launchState.wait(0);
    LOG_PRINT("TWinThread::Start(): ", "thread '%s' (%x) created", thread->GetName(), static_cast<unsigned>(id.load()));
    launchState.store(2);
    launchState.notify_one();
    return StartDone;
}

void* TWinThread::_Entry(void* argument)
{
    TWinThread* record = static_cast<TWinThread*>(argument);
    TThread* thread = record->launchThread;
    const int32_t self = static_cast<int32_t>(gettid());
    SetThreadNice(self, NiceOfPriority(PriorityOfLevel(record->launchPriorityLevel)));
    record->id.store(self);
    record->launchState.store(1);
    record->launchState.notify_one();
    // Returns once Start has set state 2.
    record->launchState.wait(1);

    thread->OnThread();

    // Logged while the object is surely alive: once the running flag is
    // clear, Stop may return and the owner may free it.
    LOG_PRINT("TThread::__Stopped(): ", "thread '%s' (%x) destroyed", thread->GetName(), static_cast<unsigned>(self));
    record->handle = pthread_t{};
    record->stopRequest.store(0);
    // Must stay the last access to the record, since a waiting destructor may free it as soon as
    // the flag is 0.
    record->running.store(0);
    return nullptr;
}

TThread::TThread() : winThread(TrackedNew<TWinThread>()) {}

TThread::~TThread()
{
    Stop();
    TrackedDelete(winThread);
}

void TThread::_SetName(const char* text)
{
    snprintf(name, sizeof(name), "%s", text ? text : "");
}

int TThread::Terminate()
{
    if (!winThread->IsRunning())
        return 1;
    int32_t clear = 0;
    // Only the call that turns the request from 0 to 1 goes on to change the priority.
    if (!winThread->stopRequest.compare_exchange_strong(clear, 1))
        return 0;
    // A low-priority body should get to its end soon.
    if (winThread->IsRunning())
        SetThreadNice(winThread->id.load(), TWinThread::NiceOfPriority(ThreadPriorityNormal));
    return 0;
}

void TThread::Stop()
{
    if (Terminate() == 1)
        return;
    // Must not be called from the body itself, which would wait for its own end.
    while (winThread->IsRunning())
        usleep(100 * 1000);
}
