#pragma once
// The command fixture with a fresh manager system and plug-in registry of
// the test's own, for the built-in console commands. Run executes one
// console line and returns the output lines it printed (errors begin with
// "^I").
#include "CommandFixture.h"
#include "core/system/TPluginRegistry.h"
#include "engine/system/managers/TManagerManager.h"

#include <string>
#include <vector>

class SystemCommandTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        previousSystem = g_ManagerManager;
        system = TrackedNew<TManagerManager>();
        g_ManagerManager = system;
        previousPlugins = g_PluginRegistry;
        g_PluginRegistry = TrackedNew<TPluginRegistry>();
        // Another test of the same process may have changed them.
        for (int i = 0; i < manager->GetVariableCount(); ++i)
            manager->GetVariable(i)->ClearModified();
    }
    void TearDown() override
    {
        TrackedDelete(g_PluginRegistry);
        g_PluginRegistry = previousPlugins;
        g_ManagerManager = previousSystem;
        TrackedDelete(system);
        CommandTest::TearDown();
    }

    std::vector<std::string> Run(const std::string& line)
    {
        Lines().clear();
        manager->ExecuteString(line.c_str());
        std::vector<std::string> texts;
        for (const TOutputLine& output : Lines())
            texts.push_back(output.text);
        return texts;
    }

    TManagerManager* system = nullptr;
    TManagerManager* previousSystem = nullptr;
    TPluginRegistry* previousPlugins = nullptr;
};
