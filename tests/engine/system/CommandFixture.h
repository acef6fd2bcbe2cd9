#pragma once
// A fresh command manager for each test, over the platform fixture's name
// manager, log and folders (the temporary folder lies inside the test's own
// folder), with a listener that records every output line.
// The test commands and variables below are statics of the test binary, so
// every fresh manager registers them.
#include "core/system/PlatformFixture.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/variables/TVariable.h"

#include <cstdint>
#include <string>
#include <vector>

struct TOutputLine
{
    std::string text;
    int kind;
    bool operator==(const TOutputLine&) const = default;
};

class TRecordingListener : public TCommandMethods
{
public:
    void OnOutput(const char* text, int kind) override { lines.push_back({text, kind}); }
    std::vector<TOutputLine> lines;
};

// One call of a test command.
struct TRecordedCall
{
    std::string command;
    int resolve;
    int count;
    std::vector<std::string> parameters;
    int line;
    int32_t cache0;
    std::string script;
};

namespace TestCommands {

// Calls of test.record, test.echo and test.fail, in order.
extern std::vector<TRecordedCall> calls;
// The nanosecond clock test.slow advances by 0.25 s.
extern int64_t clockNow;
// Arguments of test.complete's last completion.
extern std::string completionPrefix;
extern int completionWords;
extern std::string completionPartial;
// Calls of test.handled's change handler.
extern int handledChanges;
// Which of the two test.twin commands ran (1 or 2).
extern int twinRan;
// Results of test.exec, and whether the file system was locked at each
// test.lockstate.
extern std::vector<int> execResults;
extern std::vector<bool> lockStates;

extern TVariable& intVariable;      // test.int: integer 5
extern TVariable& floatVariable;    // test.float: float 0.5
extern TVariable& vectorVariable;   // test.vector: four floats 1 2 3 1
extern TVariable& nameVariable;     // test.name: name "settings"
extern TVariable& handledVariable;  // test.handled: integer 0 with a change handler
extern TVariable& hexVariable;      // test.hex: integer 255 shown in hexadecimal

// Restores the defaults and forgets the calls.
void Reset();

} // namespace TestCommands

class CommandTest : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        TestCommands::Reset();
        previous = g_CommandManager;
        manager = TrackedNew<TCommandManager>();
        g_CommandManager = manager;
        manager->SetListener(&listener);
    }
    void TearDown() override
    {
        g_CommandManager = previous;
        TrackedDelete(manager);
        PlatformTest::TearDown();
    }

    std::vector<TOutputLine>& Lines() { return listener.lines; }

    TCommandManager* manager = nullptr;
    TCommandManager* previous = nullptr;
    TRecordingListener listener;
};
