#pragma once
// Under the fixtures that need the engine's core managers: over the platform
// fixture, a fresh command manager and a fresh, initialised manager system,
// installed as the program's by InstallEngineCore and taken away again (the
// program's own put back) by RemoveEngineCore. Each fixture calls the two
// from its own SetUp and TearDown, where its order of managers puts them.
#include "core/system/PlatformFixture.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/commands/TCommandMethods.h"
#include "engine/system/managers/TManagerManager.h"

#include <initializer_list>
#include <string>
#include <vector>

// Keeps the text of every line the command manager prints.
class TPrintedLines : public TCommandMethods
{
public:
    void OnOutput(const char* text, int kind) override
    {
        (void)kind;
        lines.push_back(text);
    }
    std::vector<std::string> lines;
};

class EngineCoreTest : public PlatformTest
{
protected:
    // The command manager prints to the listener, when there is one; the
    // manager system holds the named systems.
    void InstallEngineCore(TCommandMethods* listener, std::initializer_list<const char*> systems)
    {
        previousCommands = g_CommandManager;
        commands = TrackedNew<TCommandManager>();
        g_CommandManager = commands;
        if (listener)
            commands->SetListener(listener);
        previousSystem = g_ManagerManager;
        system = TrackedNew<TManagerManager>();
        g_ManagerManager = system;
        for (const char* name : systems)
            system->CreateSystem(TName(name));
        system->Initialize();
    }
    void RemoveEngineCore()
    {
        g_ManagerManager = previousSystem;
        TrackedDelete(system);
        system = nullptr;
        g_CommandManager = previousCommands;
        TrackedDelete(commands);
        commands = nullptr;
    }

    TCommandManager* commands = nullptr;
    TCommandManager* previousCommands = nullptr;
    TManagerManager* system = nullptr;
    TManagerManager* previousSystem = nullptr;
};
