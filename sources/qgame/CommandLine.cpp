#include "qgame/CommandLine.h"

#include "core/system/TextParsing.h"
#include "engine/system/commands/ProcessCommandLine.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/variables/TDeferredVariable.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The splitter works on this many characters, the terminator included.
constexpr int CommandLineCapacity = 1024;

constexpr const char* WindowedIdentifier = "device_windowed";

// The parameters set through a deferred variable.
struct TDeferredParameter
{
    const char* name;
    const char* identifier;
    int defaultValue;
};

const TDeferredParameter DeferredParameters[] = {
    {"detaillevel", "device_detaillevel", 5},
    {"sound_enabled", "sound_enabled", 1},
};

int ReadDecimal(const char* text)
{
    const long value = strtol(text, nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

class TCommandcommandline : public TCommand
{
public:
    TCommandcommandline()
        : TCommand("commandline", "apply command line parameters",
                   "Apply application specific command line parameters", 0)
    {
    }
    void Execute(TCommandInstruction&, int resolve) override
    {
        if (resolve)
            return;
        char line[CommandLineCapacity];
        // A line cut short could turn one setting into another; a line that
        // does not fit is not applied at all.
        if (GetProcessCommandLine(line, sizeof(line)) < 0)
        {
            g_CommandManager->PrintError("command line longer than %d characters, not applied",
                                         CommandLineCapacity - 1);
            return;
        }
        __ParseGameCommandLine(line, &OnCommandLineParameter);
    }
};

TCommandcommandline s_CommandLine;

} // namespace

int OnCommandLineParameter(const char* name, const char* value, int, int index)
{
    if (index == 0)
        return 0;
    if (strcmp(name, "windowed") == 0)
    {
        // The display variable belongs to the device; without one the
        // parameter does nothing.
        const int found =
            g_CommandManager ? g_CommandManager->FindVariable(TCommand::DottedName(WindowedIdentifier, 1)) : -1;
        if (found >= 0)
            g_CommandManager->GetVariable(found)->SetInt(value ? ReadDecimal(value) : 1);
        return 0;
    }
    for (const TDeferredParameter& parameter : DeferredParameters)
    {
        if (strcmp(name, parameter.name) != 0)
            continue;
        // Resolved at every use, so that each run of the command finds the
        // variables of the command manager that runs it.
        TDeferredVariable variable(parameter.identifier);
        variable.SetInt(value ? ReadDecimal(value) : parameter.defaultValue);
        return 0;
    }
    if (g_CommandManager)
        g_CommandManager->PrintError("'%s': undeclared command line parameter", name);
    return 0;
}
