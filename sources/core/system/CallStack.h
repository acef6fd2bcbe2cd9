#pragma once
// Symbolic call stacks for fatal-error reports: for each frame the code
// address, module, function, source file, line and the byte displacement from
// the start of that line's code.

#include <cstdint>

struct TCallStackEntry
{
    uintptr_t address; // return address - 1
    char module[128];
    char function[128];
    char file[256];
    int32_t line;
    int32_t displacement;
};

constexpr int MaxCallStackEntries = 16;

// Walks the calling thread's stack, starting with the caller of this
// function; at most MaxCallStackEntries entries. Returns the number filled.
int __GetCallStack(TCallStackEntry* entries);

// Fills one entry for a code address; names that cannot be found stay empty.
void __GetSymbolInfo(uintptr_t address, TCallStackEntry* entry);
