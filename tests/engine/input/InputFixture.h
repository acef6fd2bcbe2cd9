#pragma once
// A fresh input manager for each test, installed as the program's one, over
// a fresh cluster registry, command manager (whose console output is
// recorded) and manager system in its initialised state; with the test
// driver and its inputs "Q", "Z", "A", "Space" and "JoyAxis".
#include "EngineCoreFixture.h"
#include "TestInputDriver.h"
#include "core/cluster/TCluster.h"
#include "engine/input/TInputManager.h"
#include "engine/system/commands/TCommandManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TConsoleRecorder : public TCommandMethods
{
public:
    void OnOutput(const char* text, int kind) override { lines.push_back(std::to_string(kind) + ":" + text); }
    std::vector<std::string> lines;
};

class InputTest : public EngineCoreTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        g_Cluster = TrackedNew<TCluster>();
        InstallEngineCore(&console, {"Input"});
        previousInput = g_InputManager;
        manager = TrackedNew<TInputManager>();
        g_InputManager = manager;
        g_Cluster->__BuildTypeTable();
        driver = std::make_unique<TTestInputDriver>(std::vector<std::string>{"Q", "Z", "A", "Space", "JoyAxis"});
    }
    void TearDown() override
    {
        driver.reset();
        g_InputManager = previousInput;
        TrackedDelete(manager);
        RemoveEngineCore();
        TrackedDelete(g_Cluster);
        g_Cluster = nullptr;
        PlatformTest::TearDown();
    }

    TTestInput* Input(int index) { return driver->Input(index); }
    TTestInput* Q() { return Input(0); }
    TTestInput* Z() { return Input(1); }
    TTestInput* A() { return Input(2); }
    TTestInput* Space() { return Input(3); }
    TTestInput* Axis() { return Input(4); }

    // The environment variable's value text, or "<unset>".
    static std::string Environment(const std::string& name)
    {
        const TCommandManager::TEnvironmentSet& set = g_CommandManager->GetEnvironment();
        const int index = set.Find(TName(name.c_str()));
        return index >= 0 ? set[index].value.asChar() : "<unset>";
    }

    bool LogHas(const std::string& text) const { return LogText().find(text) != std::string::npos; }
    // The program's own manager system, which the test's one stands in for.
    TManagerManager* ProgramManagerSystem() const { return previousSystem; }

    TInputManager* manager = nullptr;
    std::unique_ptr<TTestInputDriver> driver;
    TConsoleRecorder console;

private:
    TInputManager* previousInput = nullptr;
};

// An action record as cluster data holds it.
inline TInputAction MakeAction(const char* name)
{
    TInputAction action{};
    action.name = TName(name);
    return action;
}

// The action index block of (name, index) pairs, sorted by name.
inline std::vector<uint8_t> IndexBlock(std::vector<std::pair<TName, int32_t>> entries, bool sort = true)
{
    if (sort)
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<uint8_t> block(8 + 8 * entries.size());
    const int32_t count = static_cast<int32_t>(entries.size());
    memcpy(block.data() + 4, &count, 4);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const uint32_t name = entries[i].first.Value();
        memcpy(block.data() + 8 + 8 * i, &name, 4);
        memcpy(block.data() + 12 + 8 * i, &entries[i].second, 4);
    }
    return block;
}

// The index block of the actions, each under its place in the array.
inline std::vector<uint8_t> IndexOf(const std::vector<TInputAction>& actions)
{
    std::vector<std::pair<TName, int32_t>> entries;
    for (size_t i = 0; i < actions.size(); ++i)
        entries.emplace_back(actions[i].name, static_cast<int32_t>(i));
    return IndexBlock(entries);
}
