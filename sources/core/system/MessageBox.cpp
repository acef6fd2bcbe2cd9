#include "core/system/MessageBox.h"

#include "core/system/TSystemLog.h"

#include <cstdio>
#include <cstring>

TMessageBoxHook g_MessageBoxHook = nullptr;

bool __ShowMessageBox(const char* caption, const char* text, int style)
{
    if (g_MessageBoxHook && g_MessageBoxHook(caption, text, style))
        return true;
    fprintf(stderr, "[%s]\n%s\n", caption, text);
    fflush(stderr);
    // One log line per line of the text, so every log line keeps its form.
    LOG_PRINT("", "[%s]", caption);
    for (const char* line = text; line && *line;)
    {
        const char* end = strchr(line, '\n');
        const int length = end ? static_cast<int>(end - line) : static_cast<int>(strlen(line));
        LOG_PRINT("", "%.*s", length, line);
        line = end ? end + 1 : line + length;
    }
    return false;
}
