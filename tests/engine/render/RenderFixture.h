#pragma once
// The render tests' fixture: over the platform fixture's log and folders, a
// fresh command manager whose output lines are kept, a fresh manager system
// that is initialised (so registration is allowed), and the recording
// device installed as the program's device manager.
#include "RenderJournal.h"
#include "TRecordingDeviceManager.h"
#include "core/system/PlatformFixture.h"
#include "engine/system/TCommandManager.h"
#include "engine/system/TCommandMethods.h"
#include "engine/system/TManagerManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class TOutputRecorder : public TCommandMethods
{
public:
    void OnOutput(const char* text, int kind) override
    {
        (void)kind;
        lines.push_back(text);
    }
    std::vector<std::string> lines;
};

class RenderTest : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        previousCommands = g_CommandManager;
        commands = TrackedNew<TCommandManager>();
        g_CommandManager = commands;
        commands->SetListener(&output);
        previousSystem = g_ManagerManager;
        system = TrackedNew<TManagerManager>();
        g_ManagerManager = system;
        system->CreateSystem(TName("Normal"));
        system->Initialize();
        device = std::make_unique<TRecordingDeviceManager>(journal);
        previousDevice = g_DeviceManager;
        g_DeviceManager = device.get();
    }
    void TearDown() override
    {
        g_DeviceManager = previousDevice;
        device.reset();
        g_ManagerManager = previousSystem;
        TrackedDelete(system);
        g_CommandManager = previousCommands;
        TrackedDelete(commands);
        PlatformTest::TearDown();
    }

    // Runs a script text; returns the console lines it printed.
    std::vector<std::string> Run(const std::string& script)
    {
        output.lines.clear();
        commands->ExecuteString(script.c_str());
        return output.lines;
    }
    // The log lines that hold a text.
    std::vector<std::string> LogLines(const std::string& part) const
    {
        std::vector<std::string> found;
        const std::string text = LogText();
        size_t start = 0;
        while (start < text.size())
        {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(start, end - start);
            if (line.find(part) != std::string::npos)
                found.push_back(line);
            start = end + 1;
        }
        return found;
    }

    TRenderJournal journal;
    TOutputRecorder output;
    std::unique_ptr<TRecordingDeviceManager> device;
    TDeviceManager* previousDevice = nullptr;
    TCommandManager* commands = nullptr;
    TCommandManager* previousCommands = nullptr;
    TManagerManager* system = nullptr;
    TManagerManager* previousSystem = nullptr;
};
