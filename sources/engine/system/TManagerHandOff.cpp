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

void TManagerHandOff::RequestStop()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        stop = true;
    }
    workersWake.notify_all();
}

void TManagerHandOff::Reset()
{
    std::lock_guard<std::mutex> guard(lock);
    stop = false;
    pending = 0;
    released = false;
}

uint32_t TManagerHandOff::WaitThreadId(const uint32_t& slot)
{
    std::unique_lock<std::mutex> guard(lock);
    mainWake.wait(guard, [&slot] { return slot != 0; });
    return slot;
}

bool TManagerHandOff::WaitForRelease(uint64_t& seen, TManagerFrame& handed)
{
    std::unique_lock<std::mutex> guard(lock);
    workersWake.wait(guard, [this, &seen] { return stop || generation != seen; });
    if (stop)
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

void TManagerHandOff::PublishThreadId(uint32_t& slot, uint32_t id)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        slot = id;
    }
    mainWake.notify_all();
}
