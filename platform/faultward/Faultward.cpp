/*
 * Turns a fatal signal into a one-line description, an optional call stack and an optional
 * callback, then lets the signal end the process. InitFaultward prepares everything the handler
 * needs beforehand: options, a warmed-up back-trace, the alternate stack, then the handlers.
 * OnCrash builds its text in a fixed buffer, writes it straight to the descriptor and finishes in
 * EndBySignal, so it never returns to the crashed code. A flag shared by all threads lets only the
 * first crash report.
 */
#include "platform/faultward/Faultward.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

// Read when a crash arrives, so it may be set before or after InitFaultward.
TFaultwardCallback UserCallback = nullptr;

namespace {

struct TCrashSignal
{
    int number;
    const char* name;
    const char* description;
};

// Used twice: InitFaultward installs a handler for each entry and OnCrash looks up the names, so a
// new entry serves both.
constexpr TCrashSignal CrashSignals[] = {
    {SIGSEGV, "SIGSEGV", "segmentation fault"}, {SIGBUS, "SIGBUS", "bus error"},
    {SIGILL, "SIGILL", "illegal instruction"},  {SIGFPE, "SIGFPE", "arithmetic error"},
    {SIGABRT, "SIGABRT", "aborted"},            {SIGSYS, "SIGSYS", "bad system call"},
};

constexpr int MaxFrames = 64;

// Never cleared, since the first crash ends the process.
std::atomic<int> s_Crashing{0};
int s_Options = 0;
void* s_Stack = nullptr;
size_t s_StackSize = 0;

// A line built without the allocator or stdio, which a crashed process may
// no longer be able to use.
class TReportLine
{
public:
    // Text beyond 255 characters is dropped, which keeps the last byte for the terminator.
    void Add(const char* part)
    {
        while (*part && length < Capacity - 1)
            text[length++] = *part++;
        text[length] = 0;
    }
    void AddHex(uintptr_t value)
    {
        // Fixed width, highest digit first: with 8-byte pointers 0x1a2b becomes
        // 0x0000000000001a2b, 18 characters and the terminator.
        char digits[2 + 2 * sizeof(value) + 1] = "0x";
        for (int i = 0; i < static_cast<int>(2 * sizeof(value)); ++i)
            digits[2 + i] = "0123456789abcdef"[(value >> (4 * (2 * sizeof(value) - 1 - i))) & 0xF];
        digits[sizeof(digits) - 1] = 0;
        Add(digits);
    }
    void AddDecimal(long value)
    {
        char digits[24];
        int at = sizeof(digits) - 1;
        digits[at] = 0;
        const bool negative = value < 0;
        // Negating as unsigned keeps the lowest long valid, whose positive value does not fit a
        // long.
        unsigned long magnitude =
            negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
        do
        {
            digits[--at] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude && at > 1);
        if (negative)
            digits[--at] = '-';
        Add(digits + at);
    }
    const char* Text() const { return text; }
    int Length() const { return length; }

private:
    static constexpr int Capacity = 256;
    char text[Capacity] = "";
    int length = 0;
};

void WriteAll(const char* text, int length)
{
    while (length > 0)
    {
        const ssize_t written = write(STDERR_FILENO, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<int>(written);
    }
}

// Ends the process by the signal's default action; the exit is the fallback
// for a signal whose default does not end it.
[[noreturn]] void EndBySignal(int number)
{
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, number);
    // The signal is blocked while its own handler runs; without this the raise would stay pending
    // and the default action would not happen here.
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(number);
    _exit(128 + number);
}

void OnCrash(int number, siginfo_t* info, void*)
{
    // A crash while the report or the callback runs.
    if (s_Crashing.exchange(1) != 0)
        EndBySignal(number);

    TReportLine line;
    const TCrashSignal* crash = nullptr;
    for (const TCrashSignal& candidate : CrashSignals)
    {
        if (candidate.number == number)
            crash = &candidate;
    }
    line.Add(crash ? crash->name : "signal");
    line.Add(" (");
    line.Add(crash ? crash->description : "unknown");
    line.Add(")");
    // On Linux, codes of 0 or below mark signals sent by a process, abort() included; there si_pid
    // is meaningful and si_addr is not.
    if (info && info->si_code <= 0)
    {
        line.Add(" sent by process ");
        line.AddDecimal(info->si_pid);
    }
    else
    {
        line.Add(" at ");
        line.AddHex(info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0);
    }

    if (!(s_Options & FaultwardQuiet))
    {
        static const char head[] = "faultward: ";
        WriteAll(head, sizeof(head) - 1);
        WriteAll(line.Text(), line.Length());
        WriteAll("\n", 1);
        void* frames[MaxFrames];
        const int count = backtrace(frames, MaxFrames);
        // Writes to the descriptor directly, where backtrace_symbols would allocate its result.
        backtrace_symbols_fd(frames, count, STDERR_FILENO);
    }
    // The text lies on this handler's stack, so the callback must not keep the pointer.
    if (TFaultwardCallback callback = UserCallback)
        callback(line.Text());
    EndBySignal(number);
}

} // namespace

int InitFaultward(int options, int stackSize, int reserved)
{
    if (options & ~FaultwardQuiet || stackSize < 0 || reserved != 0)
        return -1;
    s_Options = options;

    // The first back-trace loads what the unwinder needs; in a handler it
    // could not.
    void* frames[1];
    backtrace(frames, 1);

    size_t size = stackSize ? static_cast<size_t>(stackSize) : FaultwardDefaultStackSize;
    if (size < static_cast<size_t>(MINSIGSTKSZ))
        size = MINSIGSTKSZ;
    // The stack stays for the life of the process: a handler may need it
    // until the very end. A later call keeps the first one.
    if (!s_Stack)
    {
        s_Stack = malloc(size);
        if (!s_Stack)
            return -1;
        s_StackSize = size;
    }
    stack_t stack;
    memset(&stack, 0, sizeof(stack));
    stack.ss_sp = s_Stack;
    stack.ss_size = s_StackSize;
    if (sigaltstack(&stack, nullptr) != 0)
        return -1;

    int result = 0;
    for (const TCrashSignal& crash : CrashSignals)
    {
        struct sigaction action;
        memset(&action, 0, sizeof(action));
        action.sa_sigaction = &OnCrash;
        // No SA_NODEFER and an empty mask: only the arriving signal is blocked, so a different
        // crash signal inside the handler still reaches the s_Crashing check.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        // A failure does not stop the loop, so the remaining signals still get their handlers.
        if (sigaction(crash.number, &action, nullptr) != 0)
            result = -1;
    }
    return result;
}
