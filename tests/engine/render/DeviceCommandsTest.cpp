// The commands and the variable that drive the device: device_run, quit,
// timer_pause and resource_load's interactive bracket.
#include "RenderFixture.h"

#include "core/cluster/TCluster.h"
#include "engine/system/resources/TResourceManager.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using DeviceCommandsTest = RenderTest;
using Calls = std::vector<std::string>;

// Matches the name anywhere in a line, so a listed line may carry other text around it. It also
// means that a short name is found inside a longer one.
bool Listed(const std::vector<std::string>& lines, const std::string& name)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(name) != std::string::npos; });
}

TEST_F(DeviceCommandsTest, TheDeviceCommandsAndVariableAreRegistered)
{
    // Lookup by name must find a hidden command too, so device.run is expected here although the
    // listing below leaves it out.
    for (const char* name : {"device.run", "quit"})
        EXPECT_GE(commands->FindCommand(TName(name)), 0) << name;
    EXPECT_GE(commands->FindVariable(TName("timer.pause")), 0);
    // device_run is hidden; quit is listed.
    const std::vector<std::string> listed = Run("command.list");
    EXPECT_FALSE(Listed(listed, "device.run"));
    EXPECT_TRUE(Listed(listed, "quit"));
}

TEST_F(DeviceCommandsTest, DeviceRunEntersTheMainLoopAndTheScriptGoesOnAfterIt)
{
    // Stands for the main loop: the recording device runs it inside device.run. It plays one
    // frame, which issues the quit command from within the loop.
    device->loop = [&]
    {
        journal.Add("Loop", "Frame");
        commands->ExecuteString("quit");
    };
    Run("device.run\nset timer.pause 1");
    // The pause comes last because the script's second line waits until device.run returns. Quit
    // is journaled before it, from inside the loop.
    EXPECT_EQ(journal.calls, (Calls{"Device.__Run", "Loop.Frame", "Device.Quit", "Device.PauseTimer"}));
}

TEST_F(DeviceCommandsTest, QuitLogsAndAsksTheLoopToEnd)
{
    Run("quit");
    EXPECT_EQ(journal.calls, (Calls{"Device.Quit"}));
    EXPECT_EQ(LogLines("TCommandquit::Execute(): quit").size(), 1u);
}

TEST_F(DeviceCommandsTest, TimerPauseCallsTheDeviceOnEveryChange)
{
    Run("set timer.pause 1");
    // Setting the same value again still counts as a change and reaches the device a second time.
    Run("set timer.pause 1");
    Run("set timer.pause 0");
    EXPECT_EQ(journal.calls, (Calls{"Device.PauseTimer", "Device.PauseTimer", "Device.ResumeTimer(0)"}));
    // Two pauses and one resume leave 2 - 1 = 1, so the timer is still paused at this point.
    EXPECT_EQ(device->pauseCount, 1);
    // Balances the remaining pause and leaves the variable at 0. It comes after the checks, so its
    // own device call is not part of the expected journal.
    Run("set timer.pause 0");
}

TEST_F(DeviceCommandsTest, ResourceLoadTurnsInteractivityOffAroundTheLoad)
{
    // An empty file is refused by the load with a log line, which must come
    // between the two calls.
    const std::string path = (Root() / "empty.data").string();
    std::ofstream(Root() / "empty.data").close();
    TCluster* previousCluster = g_Cluster;
    // The cluster is installed before the resource manager and deleted after it.
    g_Cluster = TrackedNew<TCluster>();
    TResourceManager* previous = g_ResourceManager;
    g_ResourceManager = TrackedNew<TResourceManager>();
    // Whether the load had logged yet at each device call.
    std::vector<size_t> loadLines;
    // The callback runs at each journal entry and notes how many load lines the log holds by then.
    // A count of 0 at the first call and more at the second places the load between them.
    journal.onCall = [&](const std::string&)
    { loadLines.push_back(LogLines("TResourceManager::LoadRepository").size()); };
    Run("resource.load \"" + path + "\"");
    // The callback refers to a local vector, while the journal belongs to the fixture and outlives
    // it.
    journal.onCall = nullptr;
    TrackedDelete(g_ResourceManager);
    g_ResourceManager = previous;
    TrackedDelete(g_Cluster);
    g_Cluster = previousCluster;
    EXPECT_EQ(journal.calls, (Calls{"Device.SetInteractive(0)", "Device.SetInteractive(1)"}));
    ASSERT_EQ(loadLines.size(), 2u);
    EXPECT_EQ(loadLines[0], 0u);
    EXPECT_GT(loadLines[1], 0u);
}

TEST_F(DeviceCommandsTest, WithoutADeviceEachLogsItsErrorAndTheScriptEndsNormally)
{
    g_DeviceManager = nullptr;
    // Three errors from three script lines show that a failing command does not stop the lines
    // after it.
    Run("device.run\nquit\nset timer.pause 1");
    EXPECT_EQ(LogLines("TCommanddevice_run::Execute(): error: no device manager").size(), 1u);
    EXPECT_EQ(LogLines("TCommandquit::Execute(): error: no device manager").size(), 1u);
    EXPECT_EQ(LogLines("Ttimer_pauseVariable::OnValueChanged(): error: no device manager").size(), 1u);
    EXPECT_TRUE(journal.calls.empty());
    // The device returns before the variable is set back to 0, so that change finds a device and
    // does not log another error.
    g_DeviceManager = device.get();
    Run("set timer.pause 0");
}

} // namespace
