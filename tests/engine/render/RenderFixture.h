#pragma once
// The render tests' fixture: over the platform fixture's log and folders, a
// fresh command manager whose output lines are kept, a fresh manager system
// that is initialised (so registration is allowed), and the recording
// device installed as the program's device manager.
#include "EngineCoreFixture.h"
#include "RenderJournal.h"
#include "TRecordingDeviceManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using TOutputRecorder = TPrintedLines;

class RenderTest : public EngineCoreTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        InstallEngineCore(&output, {"Normal"});
        device = std::make_unique<TRecordingDeviceManager>(journal);
        previousDevice = g_DeviceManager;
        g_DeviceManager = device.get();
    }
    void TearDown() override
    {
        g_DeviceManager = previousDevice;
        device.reset();
        RemoveEngineCore();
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
    std::vector<std::string> LogLines(const std::string& part) const { return LogLinesHolding(part); }

    TRenderJournal journal;
    TOutputRecorder output;
    std::unique_ptr<TRecordingDeviceManager> device;
    TDeviceManager* previousDevice = nullptr;
};
