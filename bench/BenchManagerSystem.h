#pragma once
// A manager system of the benchmark's own, initialised and installed as the
// program's while it lives, so that nodes take objects; a name manager is
// made (and kept) when the program has none.
#include "core/system/TNameManager.h"
#include "core/system/TrackedMemory.h"
#include "engine/system/managers/TManagerManager.h"

struct TBenchManagerSystem
{
    TBenchManagerSystem()
    {
        if (!g_NameManager)
            g_NameManager = TrackedNew<TNameManager>();
        g_ManagerManager = &system;
        system.CreateSystem(TName("Bench"));
        system.Initialize();
    }
    ~TBenchManagerSystem() { g_ManagerManager = previous; }
    TBenchManagerSystem(const TBenchManagerSystem&) = delete;
    TBenchManagerSystem& operator=(const TBenchManagerSystem&) = delete;

    TManagerManager system;
    TManagerManager* previous = g_ManagerManager;
};
