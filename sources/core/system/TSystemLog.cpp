/*
 * Formats messages into single lines and writes them to the log file, or holds them in memory
 * while the file system is locked. The printing methods all end in VPrint, which lets one thread
 * at a time build a message and hand it to _WriteLine. That method retries a postponed opening,
 * then either writes and flushes the line or queues it. A successful _Open writes the queued lines
 * first, so their order is kept. Once opening has failed, later messages are dropped.
 */
#include "core/system/TSystemLog.h"

#include "core/system/TFileSystemLock.h"
#include "core/system/TTimer.h"

#include <algorithm>
#include <cstring>
#include <mutex>

TSystemLog* g_SystemLog = nullptr;

namespace {

constexpr int MessageBufferSize = 4048;
constexpr int FirstPendingLines = 512;
constexpr int FirstPendingBytes = 131072;

std::mutex writers;
// Tested before the mutex is taken: std::mutex is not recursive, so a message logged while another
// is being written on the same thread would otherwise wait for itself.
thread_local bool writingOnThisThread = false;

} // namespace

TSystemLog::TSystemLog()
{
    file.displayName = TName("System");
    file.description = TName("Main system log");
    file.fileName = TName("system.log.js");
    file.owner = this;
    _Open();
}

// The program never destroys its log; tests do.
TSystemLog::~TSystemLog()
{
    if (file.handle)
        fclose(file.handle);
}

void TSystemLog::_Open()
{
    if (IsFileSystemLocked())
    {
        file.openPending = 1;
        return;
    }
    if (file.handle)
        return;
    file.handle = fopen("system.log.js", "wb");
    if (!file.handle)
    {
        file.failed = 1;
        return;
    }
    if (options & 0x10)
        setvbuf(file.handle, nullptr, _IONBF, 0);
    // Each queued line ends with a zero, so fputs stops at the end of its own line.
    for (int i = 0; i < file.lineStarts.Count(); ++i)
        fputs(file.pendingText.Data() + file.lineStarts[i], file.handle);
    fflush(file.handle);
    file.lineStarts.Clear();
    file.pendingText.Clear();
}

void TSystemLog::_AddPending(const char* line, int length)
{
    if (file.lineStarts.Capacity() == 0)
    {
        file.lineStarts._Resize(FirstPendingLines);
        file.pendingText._Resize(FirstPendingBytes);
    }
    // An offset rather than a pointer is kept, since growing the text may move it.
    const int start = file.pendingText.Count();
    // The text at least doubles when it grows: lines held for long (the
    // file system stays locked) would otherwise copy all before them each.
    if (start + length + 1 > file.pendingText.Capacity())
        file.pendingText._Resize(std::max(start + length + 1, 2 * file.pendingText.Capacity()));
    // The loop runs to length inclusive to copy the closing zero that _Open relies on.
    for (int i = 0; i <= length; ++i)
        file.pendingText.Add(line[i]);
    file.lineStarts.Add(start);
}

void TSystemLog::_WriteLine(int level, const char* text)
{
    if (file.failed)
        return;
    if (file.openPending && !IsFileSystemLocked())
    {
        // Cleared before the call, because _Open tests the lock again and may set it anew.
        file.openPending = 0;
        _Open();
        if (file.failed)
            return;
    }

    // The text is cut rather than the line, so every line keeps its end.
    char line[MaxLineLength + 1];
    int head = g_Timer ? snprintf(line, sizeof(line), "Add( %d , %.3f , \"", level, g_Timer->GetTime())
                       : snprintf(line, sizeof(line), "Add( %d , 0 , \"", level);
    static const char tail[] = "\" );\n";
    // For level 0 without a timer the head has 14 characters and the tail 5, which leaves 1023 -
    // 14 - 5 = 1004 for the text.
    const int room = MaxLineLength - head - static_cast<int>(sizeof(tail) - 1);
    int length = static_cast<int>(strlen(text));
    if (length > room)
        length = room;
    memcpy(line + head, text, length);
    memcpy(line + head + length, tail, sizeof(tail));
    const int lineLength = head + length + static_cast<int>(sizeof(tail) - 1);

    if (file.handle)
    {
        fwrite(line, 1, lineLength, file.handle);
        fflush(file.handle);
    }
    else
    {
        _AddPending(line, lineLength);
    }
}

void TSystemLog::VPrint(TSystemLog* log, int level, const char* prefix, const char* format, va_list arguments)
{
    if (!log || writingOnThisThread)
        return;
    writingOnThisThread = true;
    {
        std::lock_guard<std::mutex> lock(writers);
        char message[MessageBufferSize];
        size_t prefixLength = 0;
        if (prefix)
        {
            // The prefix is copied, not formatted, so a percent sign in it has no effect. At most
            // 4047 characters are taken, which leaves room for the zero.
            prefixLength = strnlen(prefix, sizeof(message) - 1);
            memcpy(message, prefix, prefixLength);
        }
        message[prefixLength] = 0;
        vsnprintf(message + prefixLength, sizeof(message) - prefixLength, format, arguments);
        log->_WriteLine(level, message);
    }
    writingOnThisThread = false;
}

void TSystemLog::Print(TSystemLog* log, int level, const char* prefix, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    VPrint(log, level, prefix, format, arguments);
    va_end(arguments);
}

void TSystemLog::Report(TSystemLog* log, const char*, int level, const char* prefix, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    VPrint(log, level, prefix, format, arguments);
    va_end(arguments);
}

void TSystemLog::PrintRaw(TSystemLog* log, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    VPrint(log, LevelMessage, "", format, arguments);
    va_end(arguments);
}
