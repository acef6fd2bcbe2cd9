#include "engine/system/TManagerHandOff.h"

void TManagerHandOff::Release(const TManagerFrame& handed, int workers)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        frame = handed;
        pending = workers;
        ++generation;
    }
    released = true;
    workersWake.notify_all();
}

void TManagerHandOff::Join()
{
    std::unique_lock<std::mutex> guard(lock);
    mainWake.wait(guard, [this] { return pending == 0; });
    released = false;
}

void TManagerHandOff::WakeAll()
{
    // Taking the lock orders the stop requests made before against each
    // worker's check of its wait condition: none can miss them.
    {
        std::lock_guard<std::mutex> guard(lock);
    }
    workersWake.notify_all();
}

void TManagerHandOff::Reset()
{
    std::lock_guard<std::mutex> guard(lock);
    pending = 0;
    released = false;
}

bool TManagerHandOff::WaitForRelease(const TThread& thread, uint64_t& seen, TManagerFrame& handed)
{
    std::unique_lock<std::mutex> guard(lock);
    workersWake.wait(guard, [&] { return thread.IsStopRequested() || generation != seen; });
    if (thread.IsStopRequested())
        return false;
    seen = generation;
    handed = frame;
    return true;
}

void TManagerHandOff::Finished()
{
    bool last;
    {
        std::lock_guard<std::mutex> guard(lock);
        last = --pending == 0;
    }
    if (last)
        mainWake.notify_all();
}
