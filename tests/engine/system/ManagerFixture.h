#pragma once
// A fresh manager system per test, installed as the program's one, over the
// platform fixture's log and folders; and a probe manager that writes every
// hook call into a journal.
#include "core/system/PlatformFixture.h"
#include "engine/system/managers/TManagerManager.h"

#include <mutex>
#include <string>
#include <vector>

class ManagerSystemTest : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        previous = g_ManagerManager;
        system = TrackedNew<TManagerManager>();
        g_ManagerManager = system;
    }
    void TearDown() override
    {
        g_ManagerManager = previous;
        TrackedDelete(system);
        PlatformTest::TearDown();
    }

    // A system with the given name, created and activated.
    TManagerSystem* MakeActiveSystem(const char* name = "Normal")
    {
        TManagerSystem* made = system->CreateSystem(TName(name));
        system->__ActivateSystem(TName(name));
        return made;
    }

    bool LogHas(const std::string& text) const { return LogText().find(text) != std::string::npos; }

    TManagerManager* system = nullptr;
    TManagerManager* previous = nullptr;
};

// One hook call as the probe saw it.
struct TJournalEntry
{
    std::string manager;
    std::string hook;
    int step;
    float dt;
    int phase;
    int index;
};

class TJournal
{
public:
    void Add(const TJournalEntry& entry)
    {
        std::lock_guard<std::mutex> guard(lock);
        entries.push_back(entry);
    }
    std::vector<TJournalEntry> Entries()
    {
        std::lock_guard<std::mutex> guard(lock);
        return entries;
    }
    // "manager.hook" of every entry, in order.
    std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        for (const TJournalEntry& entry : Entries())
            calls.push_back(entry.manager + "." + entry.hook);
        return calls;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(lock);
        entries.clear();
    }

private:
    std::mutex lock;
    std::vector<TJournalEntry> entries;
};

// Overrides every hook and records it; label names it in the journal.
class TProbeManager : public TManager
{
public:
    TProbeManager(TJournal& journal, const char* label, int tierValue = 0, int flagValue = 0, int preference = 0)
        : journal(journal), label(label)
    {
        tier = tierValue;
        flags = flagValue;
        workerPreference = preference;
    }

    int InitializeManager() override
    {
        _Record("initialize", currentStep, 0.0f);
        return initializeResult;
    }
    void BeginManager() override { _Record("begin", currentStep, 0.0f); }
    void EndManager() override { _Record("end", currentStep, 0.0f); }
    void FinalizeManager() override { _Record("finalize", currentStep, 0.0f); }
    void RenderManager() override
    {
        _Record("render", currentStep, 0.0f);
        if (draws)
            draws->Add(drawn);
    }
    void UpdateManager(float dt) override { _Record("update", currentStep, dt); }
    void ThreadUpdateManager(float dt) override { _Record("thread", threadedStep, dt); }

    int initializeResult = 0;
    // What the probe's render adds to the render scene manager's counters.
    TManagerStatistics* draws = nullptr;
    TManagerStatistics drawn{};

private:
    void _Record(const char* hook, int step, float dt)
    {
        journal.Add({label, hook, step, dt, g_ManagerManager->ProgressPhase(), g_ManagerManager->ProgressIndex()});
    }

    TJournal& journal;
    std::string label;
};
