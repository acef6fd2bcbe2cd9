/*
 * Turns code addresses into readable frames with libdwfl. __GetCallStack collects raw return
 * addresses with backtrace, drops the frames up to and including its own and hands each remaining
 * one to __GetSymbolInfo, which looks up module, function and line. The lookups share one Dwfl
 * session, created by the first of them, and symbolLock is held while it is in use.
 */
#include "core/system/CallStack.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex symbolLock;

// One session over the modules of this process, made on first use.
Dwfl* ProcessSymbols()
{
    // The initialiser runs once, so the module list is the one found at the first lookup. When
    // dwfl_begin fails, the null is kept too and later calls do not try again.
    static Dwfl* session = [] {
        static char* debugPath = nullptr;
        // Static because the session keeps a pointer to these callbacks, which in turn point at
        // debugPath.
        static const Dwfl_Callbacks callbacks = {dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr,
                                                 &debugPath};
        Dwfl* dwfl = dwfl_begin(&callbacks);
        if (dwfl)
        {
            dwfl_report_begin(dwfl);
            dwfl_linux_proc_report(dwfl, getpid());
            dwfl_report_end(dwfl, nullptr, nullptr);
        }
        return dwfl;
    }();
    return session;
}

void CopyText(char* target, size_t size, const char* text)
{
    snprintf(target, size, "%s", text ? text : "");
}

// The demangled name without its parameter list: "TNameManager::Add".
void UndecoratedName(const char* symbol, char* target, size_t size)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
    const char* name = status == 0 && demangled ? demangled : symbol;
    size_t length = strlen(name);
    if (status == 0 && demangled && length > 0)
    {
        // Drop the last top-level parenthesised group and what follows it.
        int depth = 0;
        // Scanning backwards pairs the last ')' with its own '(' even when groups nest: "A::F(void
        // (*)(int)) const" reaches depth 0 at index 4 and becomes "A::F". A symbol that does not
        // demangle is kept whole.
        for (size_t i = length; i-- > 0;)
        {
            if (name[i] == ')')
                ++depth;
            else if (name[i] == '(' && --depth == 0)
            {
                length = i;
                break;
            }
        }
    }
    if (length >= size)
        length = size - 1;
    memcpy(target, name, length);
    target[length] = 0;
    free(demangled);
}

} // namespace

void __GetSymbolInfo(uintptr_t address, TCallStackEntry* entry)
{
    memset(entry, 0, sizeof(*entry));
    entry->address = address;

    std::lock_guard<std::mutex> lock(symbolLock);
    Dwfl* dwfl = ProcessSymbols();
    Dwfl_Module* module = dwfl ? dwfl_addrmodule(dwfl, address) : nullptr;
    if (!module)
        return;

    const char* modulePath = dwfl_module_info(module, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (modulePath)
    {
        const char* slash = strrchr(modulePath, '/');
        CopyText(entry->module, sizeof(entry->module), slash ? slash + 1 : modulePath);
    }
    if (const char* symbol = dwfl_module_addrname(module, address))
        UndecoratedName(symbol, entry->function, sizeof(entry->function));
    if (Dwfl_Line* line = dwfl_module_getsrc(module, address))
    {
        Dwarf_Addr lineAddress = 0;
        int lineNumber = 0;
        const char* file = dwfl_lineinfo(line, &lineAddress, &lineNumber, nullptr, nullptr, nullptr);
        CopyText(entry->file, sizeof(entry->file), file);
        entry->line = lineNumber;
        entry->displacement = static_cast<int32_t>(address - lineAddress);
    }
}

// Must not be inlined: the loop below finds the start of the walk by this function's own frame.
__attribute__((noinline)) int __GetCallStack(TCallStackEntry* entries)
{
    // Spare room for the skipped frames, so dropping up to four still leaves 16 entries for the
    // caller.
    constexpr int extraFrames = 4;
    void* frames[MaxCallStackEntries + extraFrames];
    const int count = backtrace(frames, MaxCallStackEntries + extraFrames);

    // The walk starts with this function's caller. Depending on how the C
    // library (or a sanitizer) walks, the first frames may lie in the walk
    // itself; they are skipped by name.
    int first = 0;
    TCallStackEntry entry;
    for (int i = 0; i < count && i < extraFrames; ++i)
    {
        // A return address points behind the call and may already belong to the next line or
        // function; one byte less lies inside the call instruction.
        __GetSymbolInfo(reinterpret_cast<uintptr_t>(frames[i]) - 1, &entry);
        if (strcmp(entry.function, "__GetCallStack") == 0)
        {
            first = i + 1;
            break;
        }
    }
    int filled = 0;
    for (int i = first; i < count && filled < MaxCallStackEntries; ++i)
        __GetSymbolInfo(reinterpret_cast<uintptr_t>(frames[i]) - 1, &entries[filled++]);
    return filled;
}
