/*
 * Runs one worker's list on its own thread: each release from the hand-off brings a frame, with
 * which the thread runs its own list and then its guests', before it reports back once for all of
 * them.
 */
#include "engine/system/managers/TManagerUpdateThread.h"

#include "core/system/TTimer.h"
#include "engine/system/managers/TManagerManager.h"

#include <cstdio>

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

void TManagerUpdateThread::Run()
{
    // Counting from the generation stored before the start keeps a release that comes before this
    // line from being missed.
    uint64_t seen = startGeneration;
    while (handOff.WaitForRelease(*this, seen, frame))
    {
        const int64_t cpuStart = TTimer::ThreadCpuNanoseconds();
        owner._UpdateThreadList(*this);
        for (int i = 0; i < guests.Count(); ++i)
        {
            guests[i]->frame = frame;
            owner._UpdateThreadList(*guests[i]);
        }
        lastThreadCpuTime = static_cast<float>(TTimer::ThreadCpuNanoseconds() - cpuStart) / 1.0e6f;
        handOff.Finished();
    }
}
