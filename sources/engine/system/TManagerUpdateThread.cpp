#include "engine/system/TManagerUpdateThread.h"

#include "engine/system/TManagerManager.h"

#include <cstdio>
#include <sched.h>
#include <sys/sysinfo.h>

TManagerUpdateThread::TManagerUpdateThread(TManagerManager& owner, TManagerHandOff& handOff, int index)
    : index(index), owner(owner), handOff(handOff)
{
    char name[NameSize];
    snprintf(name, sizeof(name), "manager worker %d", index);
    _SetName(name);
}

TManagerUpdateThread::~TManagerUpdateThread()
{
    // The body waits on the hand-off, which Terminate alone does not wake.
    if (Terminate() == 0)
    {
        handOff.WakeAll();
        Stop();
    }
}

int TManagerUpdateThread::AllowedProcessor(int index)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (index < 0 || index >= CPU_SETSIZE || sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return -1;
    // Limited to some of the machine's processors, the process runs where it
    // was put: a worker held to one of them waits whenever another program
    // takes it, which costs far more than a move to a free one.
    if (CPU_COUNT(&allowed) < get_nprocs_conf() || !CPU_ISSET(index, &allowed))
        return -1;
    return index;
}

bool TManagerUpdateThread::BindToProcessor(int processor)
{
    const int32_t id = GetWinThread()->Id();
    if (!IsRunning() || id == 0 || AllowedProcessor(processor) < 0)
        return false;
    cpu_set_t mask;
    CPU_ZERO(&mask);
    CPU_SET(processor, &mask);
    return sched_setaffinity(id, sizeof(mask), &mask) == 0;
}

void TManagerUpdateThread::Run()
{
    uint32_t seen = startGeneration;
    while (handOff.WaitForRelease(*this, seen, frame))
    {
        owner._UpdateThreadList(*this);
        for (int i = 0; i < guests.Count(); ++i)
        {
            guests[i]->frame = frame;
            owner._UpdateThreadList(*guests[i]);
        }
        handOff.Finished();
    }
}
