#pragma once
// TSystemLog: the main log, the file "system.log.js" in the process's current
// folder, one call-like line per message:
//
//     Add( <level> , <seconds since the timer started, 3 decimals, or 0> , "<text>" );
//
// Levels: 0 message, 50 warning, 80 assertion, 90 error, 100 fatal. Texts
// begin with the qualified function and "(): ", then "error: " or "warning: "
// for those levels (the prefix), then the formatted text. Until the file
// system is unlocked the lines wait in memory; the first message after the
// unlock writes them in order. Every line is flushed at once. Writers on
// several threads take turns; a message written from inside another message
// on the same thread is dropped.

#include "core/system/TName.h"
#include "core/system/templates/DArray.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

class TSystemLog
{
public:
    static constexpr int LevelMessage = 0;
    static constexpr int LevelWarning = 50;
    static constexpr int LevelAssertion = 80;
    static constexpr int LevelError = 90;
    static constexpr int LevelFatal = 100;
    static constexpr int MaxLineLength = 1023;

    TSystemLog();
    ~TSystemLog();
    TSystemLog(const TSystemLog&) = delete;
    TSystemLog& operator=(const TSystemLog&) = delete;

    // A null log drops the message.
    static void Print(TSystemLog* log, int level, const char* prefix, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    // As Print; the second argument is not used (callers pass "").
    static void Report(TSystemLog* log, const char* ignored, int level, const char* prefix, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    // A message without prefix at level 0.
    static void PrintRaw(TSystemLog* log, const char* format, ...) __attribute__((format(printf, 2, 3)));

    static void VPrint(TSystemLog* log, int level, const char* prefix, const char* format, va_list arguments);

    bool HasFailed() const { return file.failed != 0; }
    bool IsOpen() const { return file.handle != nullptr; }

private:
    // The log's file, and the lines that wait for the file system's unlock.
    struct TLogFile
    {
        int32_t failed = 0;
        int32_t openPending = 0;
        TName displayName;
        TName description;
        TName fileName;
        FILE* handle = nullptr;
        DArray<int32_t, 0> lineStarts;
        DArray<char, 0> pendingText;
        TSystemLog* owner = nullptr;
    };

    void _Open();
    void _WriteLine(int level, const char* text);
    void _AddPending(const char* line, int length);

    int32_t state = 1;
    int32_t options = 0x11;
    TLogFile file;
    void* listener = nullptr;
};

// The main log; it lives until the process ends.
extern TSystemLog* g_SystemLog;

#define LOG_PRINT(prefix, ...) TSystemLog::Print(g_SystemLog, TSystemLog::LevelMessage, (prefix), __VA_ARGS__)
#define LOG_WARNING(prefix, ...) TSystemLog::Report(g_SystemLog, "", TSystemLog::LevelWarning, (prefix), __VA_ARGS__)
#define LOG_ERROR(prefix, ...) TSystemLog::Report(g_SystemLog, "", TSystemLog::LevelError, (prefix), __VA_ARGS__)
