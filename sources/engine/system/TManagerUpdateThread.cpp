#include "engine/system/TManagerUpdateThread.h"

#include "core/system/TSystemLog.h"
#include "engine/system/TManagerManager.h"

#include <cassert>
#include <cstdio>
#include <pthread.h>
#include <sched.h>
#include <system_error>
#include <unistd.h>

TManagerUpdateThread::TManagerUpdateThread(TManagerManager& owner, TManagerHandOff& handOff, int index)
    : index(index), owner(owner), handOff(handOff)
{
    snprintf(name, sizeof(name), "manager worker %d", index);
}

TManagerUpdateThread::~TManagerUpdateThread()
{
    // The owner stops its workers before it destroys them.
    assert(!thread.joinable());
}

int TManagerUpdateThread::Start()
{
    if (running.load() || thread.joinable())
        return 1;
    running.store(1);
    startGeneration = handOff.Generation();
    threadId = 0;
    try
    {
        thread = std::thread(&TManagerUpdateThread::_Entry, this);
    }
    catch (const std::system_error&)
    {
        running.store(0);
        return 2;
    }
    const uint32_t id = handOff.WaitThreadId(threadId);
    LOG_PRINT("TWinThread::Start(): ", "thread '%s' (%x) created", name, id);
    return 0;
}

void TManagerUpdateThread::Stop()
{
    if (thread.joinable())
        thread.join();
}

bool TManagerUpdateThread::BindToProcessor(int processor)
{
    if (!thread.joinable() || processor < 0 || processor >= CPU_SETSIZE)
        return false;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0 || !CPU_ISSET(processor, &allowed))
        return false;
    cpu_set_t mask;
    CPU_ZERO(&mask);
    CPU_SET(processor, &mask);
    return pthread_setaffinity_np(thread.native_handle(), sizeof(mask), &mask) == 0;
}

void TManagerUpdateThread::Run()
{
    uint64_t seen = startGeneration;
    while (handOff.WaitForRelease(seen, frame))
    {
        owner._UpdateThreadList(*this);
        handOff.Finished();
    }
}

void TManagerUpdateThread::_Entry()
{
    const uint32_t id = static_cast<uint32_t>(gettid());
    handOff.PublishThreadId(threadId, id);
    Run();
    LOG_PRINT("TThread::__Stopped(): ", "thread '%s' (%x) destroyed", name, id);
    running.store(0);
}
