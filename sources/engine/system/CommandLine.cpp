/*
 * Rebuilds one text line from the kept process arguments and applies it to console variables when
 * the console command runs. __SetProcessCommandLine has to come first, since with no arguments
 * kept the line is empty. Execute has GetProcessCommandLine fill a local buffer and passes it to
 * __ParseGameCommandLine with OnCommandLineParameter as the callback. That callback looks the name
 * up in Parameters and sets the matching variable, or reports the name on the console.
 */
#include "engine/system/CommandLine.h"

#include "core/system/TextParsing.h"
#include "engine/system/TCommand.h"
#include "engine/system/TCommandManager.h"
#include "engine/system/TDeferredVariable.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

int s_ArgumentCount = 0;
const char* const* s_Arguments = nullptr;

// The splitter works on this many characters, the terminator included.
constexpr int CommandLineCapacity = 1024;

TDeferredVariable s_Windowed("device_windowed");
TDeferredVariable s_DetailLevel("device_detaillevel");
TDeferredVariable s_SoundEnabled("sound_enabled");

struct TCommandLineParameter
{
    const char* name;
    TDeferredVariable* variable;
    int defaultValue;
};

const TCommandLineParameter Parameters[] = {
    {"windowed", &s_Windowed, 1},
    {"detaillevel", &s_DetailLevel, 5},
    {"sound_enabled", &s_SoundEnabled, 1},
};

// Clamps to the int range, so where long is wider than int, 3000000000 gives INT_MAX instead of a
// wrapped value.
int ReadDecimal(const char* text)
{
    const long value = strtol(text, nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// Appends text to the line at *length; false when it does not fit.
bool Append(char* buffer, int size, int* length, const char* text, int count)
{
    // The >= keeps one character for the terminator: a size of 1024 holds at most 1023 characters
    // of text.
    if (*length + count >= size)
        return false;
    memcpy(buffer + *length, text, count);
    *length += count;
    buffer[*length] = 0;
    return true;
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
        // A nonzero resolve leaves before anything is read or set.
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

void __SetProcessCommandLine(int count, const char* const* arguments)
{
    s_ArgumentCount = count;
    s_Arguments = arguments;
}

int GetProcessCommandLine(char* buffer, int size)
{
    // Without room for even the terminator the buffer stays untouched.
    if (size < 1)
        return -1;
    buffer[0] = 0;
    int length = 0;
    bool fits = true;
    for (int i = 0; i < s_ArgumentCount && fits; ++i)
    {
        // A null argument counts as empty text but still gets its separating blank.
        const char* argument = s_Arguments[i] ? s_Arguments[i] : "";
        const int argumentLength = static_cast<int>(strlen(argument));
        if (i > 0)
            fits = Append(buffer, size, &length, " ", 1);
        // An argument that quotes itself is taken as it is.
        if (!strchr(argument, ' ') || strchr(argument, '"'))
        {
            fits = fits && Append(buffer, size, &length, argument, argumentLength);
            continue;
        }
        const char* equals = strchr(argument, '=');
        // Counts the '=' as part of the name, so the quote opens right after it: detaillevel=a b
        // has nameLength 12 and becomes detaillevel="a b". Without '=' it is 0 and the quotes
        // enclose the whole argument.
        const int nameLength = equals ? static_cast<int>(equals - argument) + 1 : 0;
        fits = fits && Append(buffer, size, &length, argument, nameLength) &&
               Append(buffer, size, &length, "\"", 1) &&
               Append(buffer, size, &length, argument + nameLength, argumentLength - nameLength) &&
               Append(buffer, size, &length, "\"", 1);
    }
    if (!fits)
    {
        // Drops the pieces already appended, so no partial line is left behind.
        buffer[0] = 0;
        return -1;
    }
    return length;
}

int OnCommandLineParameter(const char* name, const char* value, int, int index)
{
    if (index == 0)
        return 0;
    for (const TCommandLineParameter& parameter : Parameters)
    {
        // On a match the loop ends either way: the variable is set, or the break leads to the
        // report below.
        if (strcmp(name, parameter.name) != 0)
            continue;
        // The variables belong to the game's devices and sound; a program
        // without them does not know the parameter.
        if (!g_CommandManager || g_CommandManager->FindVariable(parameter.variable->name) < 0)
            break;
        parameter.variable->SetInt(value ? ReadDecimal(value) : parameter.defaultValue);
        return 0;
    }
    if (g_CommandManager)
        g_CommandManager->PrintError("'%s': undeclared command line parameter", name);
    return 0;
}
