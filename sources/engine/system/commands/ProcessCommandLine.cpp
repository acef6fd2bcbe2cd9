#include "engine/system/commands/ProcessCommandLine.h"

#include <cstring>

namespace {

int s_ArgumentCount = 0;
const char* const* s_Arguments = nullptr;

// Appends text to the line at *length; false when it does not fit.
bool Append(char* buffer, int size, int* length, const char* text, int count)
{
    if (*length + count >= size)
        return false;
    memcpy(buffer + *length, text, count);
    *length += count;
    buffer[*length] = 0;
    return true;
}

} // namespace

void __SetProcessCommandLine(int count, const char* const* arguments)
{
    s_ArgumentCount = count;
    s_Arguments = arguments;
}

int GetProcessCommandLine(char* buffer, int size)
{
    if (size < 1)
        return -1;
    buffer[0] = 0;
    int length = 0;
    bool fits = true;
    for (int i = 0; i < s_ArgumentCount && fits; ++i)
    {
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
        const int nameLength = equals ? static_cast<int>(equals - argument) + 1 : 0;
        fits = fits && Append(buffer, size, &length, argument, nameLength) &&
               Append(buffer, size, &length, "\"", 1) &&
               Append(buffer, size, &length, argument + nameLength, argumentLength - nameLength) &&
               Append(buffer, size, &length, "\"", 1);
    }
    if (!fits)
    {
        buffer[0] = 0;
        return -1;
    }
    return length;
}
