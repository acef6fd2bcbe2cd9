#include "engine/system/managers/TProcessorTimes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// user, nice, system, idle, iowait, irq, softirq, steal. The guest times that
// may follow are already counted in user and nice.
constexpr int ProcessorStateCount = 8;
constexpr int IdleState = 3;
constexpr int IoWaitState = 4;
// Kernels before 2.6 list only the first four.
constexpr int RequiredStates = 4;
// Far beyond any uptime, and low enough that the sums cannot overflow.
constexpr long long MaxTicks = 1LL << 48;

// The line of processor `number`, empty when the text has none.
std::string FindLine(const std::string& text, int number)
{
    char name[32];
    const int length = std::snprintf(name, sizeof(name), "cpu%d ", number);
    for (size_t start = 0; start < text.size();)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (text.compare(start, static_cast<size_t>(length), name) == 0)
            return text.substr(start, end - start);
        start = end + 1;
    }
    return std::string();
}

bool ParseLine(const std::string& line, TProcessorTimes& times)
{
    const char* cursor = std::strchr(line.c_str(), ' ');
    if (!cursor)
        return false;
    long long states[ProcessorStateCount] = {};
    int count = 0;
    for (; count < ProcessorStateCount; ++count)
    {
        while (*cursor == ' ')
            ++cursor;
        if (*cursor == '\0')
            break;
        if (*cursor < '0' || *cursor > '9')
            return false;
        char* end = nullptr;
        states[count] = std::strtoll(cursor, &end, 10);
        if ((*end != ' ' && *end != '\0') || states[count] > MaxTicks)
            return false;
        cursor = end;
    }
    if (count < RequiredStates)
        return false;
    for (long long state : states)
        times.total += state;
    times.idle += states[IdleState] + states[IoWaitState];
    return true;
}

} // namespace

bool TProcessorTimes::Parse(const std::string& text, const std::vector<int>& processors, TProcessorTimes& times)
{
    TProcessorTimes sums;
    for (int number : processors)
    {
        const std::string line = FindLine(text, number);
        if (line.empty() || !ParseLine(line, sums))
            return false;
    }
    times = sums;
    return true;
}

std::string TProcessorTimes::ReadText()
{
    std::string text;
    FILE* file = std::fopen("/proc/stat", "r");
    if (!file)
        return text;
    char buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, read);
    std::fclose(file);
    return text;
}
