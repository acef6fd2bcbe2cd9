#include "engine/system/TManagerUpdateThread.h"

#include "engine/system/TManagerManager.h"

#include <cstdio>
#include <sched.h>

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

bool TManagerUpdateThread::BindToProcessor(int processor)
{
    const int32_t id = GetWinThread()->Id();
    if (!IsRunning() || id == 0 || processor < 0 || processor >= CPU_SETSIZE)
        return false;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0 || !CPU_ISSET(processor, &allowed))
        return false;
    cpu_set_t mask;
    CPU_ZERO(&mask);
    CPU_SET(processor, &mask);
    return sched_setaffinity(id, sizeof(mask), &mask) == 0;
}

void TManagerUpdateThread::Run()
{
    uint64_t seen = startGeneration;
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
