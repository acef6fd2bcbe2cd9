/*
 * Formats a failed check twice, as a log line and as a message box, cutting over-long text to its
 * buffers, and then returns normally to the caller.
 */
#include "core/system/Assertion.h"

#include "core/system/MessageBox.h"
#include "core/system/TSystemLog.h"

#include <cstdio>

void __AssertionFailed(const char* function, const char* expression)
{
    char prefix[256];
    snprintf(prefix, sizeof(prefix), "%s() assertion: ", function);
    TSystemLog::Print(g_SystemLog, TSystemLog::LevelAssertion, prefix, "%s", expression);
    char text[1024];
    snprintf(text, sizeof(text), "function: %s\nassertion: %s", function, expression);
    __ShowMessageBox("Assertion failed", text, MessageBoxSystemModal | MessageBoxIconError);
}
