#pragma once
// A state manager of its own for each test, over the command fixture (log,
// folders, command manager) and a fresh cluster registry; the level it sees
// is the test's to set. State objects that keep one 32-bit value per pass.
#include "CommandFixture.h"
#include "core/cluster/TCluster.h"
#include "core/stream/TStream.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/state/TStateManager.h"

#include <utility>

#include <string>
#include <vector>

// Plays the resource manager's part: the open level, requests, a pending load.
class TLevelStateManager : public TStateManager
{
public:
    std::string level;
    std::vector<std::string> requests;
    int pending = 0;

protected:
    const char* _GetRepositoryName() override { return level.c_str(); }
    void _RequestRepository(const char* name) override
    {
        requests.push_back(name);
        pending = 1;
    }
    int _IsRepositoryPending() override { return pending; }
};

// Writes values[pass] in each pass of its mask and reads it back.
class TValueState : public TStateMethods
{
public:
    explicit TValueState(unsigned passMask, int32_t first = 0) : passes(passMask)
    {
        for (int pass = 0; pass < TStateManager::PassCount; ++pass)
            values[pass] = first + pass;
    }

    int OnSaveState(int pass, TStream* stream) override
    {
        ++saves;
        saveMarks.emplace_back(g_ManagerManager->ProgressPhase(), g_ManagerManager->ProgressIndex());
        if (pass == failSaveAt)
            return 1;
        if (passes & (1u << pass))
            stream->WriteDword(static_cast<uint32_t>(values[pass]));
        return 0;
    }
    int OnLoadState(int pass, TStream* stream) override
    {
        ++loads;
        loadMarks.emplace_back(g_ManagerManager->ProgressPhase(), g_ManagerManager->ProgressIndex());
        if (pass == failLoadAt)
            return 1;
        if (passes & (1u << pass))
            values[pass] = static_cast<int32_t>(stream->ReadDword());
        return 0;
    }

    std::vector<int32_t> Values() const { return std::vector<int32_t>(values, values + TStateManager::PassCount); }
    void Set(int32_t first)
    {
        for (int pass = 0; pass < TStateManager::PassCount; ++pass)
            values[pass] = first + pass;
    }

    unsigned passes;
    int32_t values[TStateManager::PassCount];
    int failSaveAt = -1;
    int failLoadAt = -1;
    int saves = 0;
    int loads = 0;
    // The manager system's progress marker at every call.
    std::vector<std::pair<int, int>> saveMarks;
    std::vector<std::pair<int, int>> loadMarks;
};

class StateTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        g_Cluster = TrackedNew<TCluster>();
        previousState = g_StateManager;
        state = TrackedNew<TLevelStateManager>();
        g_StateManager = state;
    }
    void TearDown() override
    {
        g_StateManager = previousState;
        TrackedDelete(state);
        TrackedDelete(g_Cluster);
        g_Cluster = nullptr;
        CommandTest::TearDown();
    }

    bool LogHas(const std::string& text) const { return LogText().find(text) != std::string::npos; }

    TLevelStateManager* state = nullptr;
    TStateManager* previousState = nullptr;
};
