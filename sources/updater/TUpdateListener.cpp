/*
 * Passes file, status and progress reports on to the current listener, and drops them silently
 * while g_UpdateListener is null.
 */
#include "updater/TUpdateListener.h"

TUpdateListener* g_UpdateListener = nullptr;

void __ReportFile(const char* text)
{
    if (g_UpdateListener)
        g_UpdateListener->OnFile(text);
}

void __ReportStatus(int code, const char* text)
{
    if (g_UpdateListener)
        g_UpdateListener->OnStatus(code, text);
}

void __ReportProgress(int stage, float percent)
{
    if (g_UpdateListener)
        g_UpdateListener->OnProgress(stage, percent);
}
