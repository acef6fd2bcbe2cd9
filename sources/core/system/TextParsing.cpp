/*
 * Cuts texts into parts by writing zeros over their separators. The parts point into the caller's
 * buffer, which must be writable and outlive them.
 */
#include "core/system/TextParsing.h"

void __SplitDottedName(char* text, char** first, char** second)
{
    *first = text;
    char* p = text;
    while (*p && *p != '.')
        ++p;
    // *second is left untouched here, so the caller has to preset it.
    if (!*p)
        return;
    *p++ = 0;
    *second = p;
    while (*p && *p != '.')
        ++p;
    *p = 0;
}

int __ParseGameCommandLine(char* commandLine, TCommandLineHandler handler)
{
    bool inQuotes = false;
    char* token = commandLine;
    char* equals = nullptr;
    int index = 0;
    for (char* p = commandLine;; ++p)
    {
        const char c = *p;
        if (c == '"')
        {
            inQuotes = !inQuotes;
            continue;
        }
        if (inQuotes && c != 0)
            continue;
        // Only the first '=' outside quotes splits: a=b=c gives the name "a" and the value "b=c".
        if (c == '=' && !equals)
        {
            equals = p;
            continue;
        }
        if (c != ' ' && c != '\t' && c != 0)
            continue;

        *p = 0;
        const char* value = nullptr;
        if (equals)
        {
            *equals = 0;
            value = equals + 1;
        }
        // An empty command line still yields one empty token.
        if (handler(token, value, 0, index++))
            return 1;
        if (c == 0)
            return 0;
        token = p + 1;
        equals = nullptr;
    }
}
