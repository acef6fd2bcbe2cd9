/*
 * Formats each line once into a fixed 1024-byte buffer, keeps a copy in a short history and hands
 * it to a single destination. One mutex guards both the hook and the history, so threads can log,
 * read and clear at the same time.
 */
#include "platform/d3d9/D3D9Log.h"

#include "core/system/TSystemLog.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>

namespace {

std::mutex mutex;
TD3D9LogHook hook = nullptr;
std::deque<std::string> recent;
constexpr size_t KeptLines = 64;

} // namespace

void D3D9Log::SetHook(TD3D9LogHook newHook)
{
    std::lock_guard lock(mutex);
    hook = newHook;
}

void D3D9Log::Write(int level, const char* function, const char* format, ...)
{
    char text[1024];
    int used = std::snprintf(text, sizeof(text), "%s(): ", function);
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text + used, sizeof(text) - used, format, arguments);
    va_end(arguments);

    TD3D9LogHook current;
    {
        std::lock_guard lock(mutex);
        recent.emplace_back(text);
        if (recent.size() > KeptLines)
            recent.pop_front();
        // Copied under the lock but called after its release, so a hook can itself call Write or
        // Recent without deadlocking on the non-recursive mutex.
        current = hook;
    }
    if (current)
        current(level, text);
    else if (g_SystemLog)
        TSystemLog::Print(g_SystemLog, level, "", "%s", text);
    else
        std::fprintf(stderr, "%s\n", text);
}

std::vector<std::string> D3D9Log::Recent()
{
    std::lock_guard lock(mutex);
    return {recent.begin(), recent.end()};
}

void D3D9Log::ClearRecent()
{
    std::lock_guard lock(mutex);
    recent.clear();
}
