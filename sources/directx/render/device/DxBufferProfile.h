#pragma once
// The buffer profile's tables, indexed by buffer function 1 to 146 (index 0
// is never written out): call counts, dx cycle totals and i cycle totals.

#include <cstdint>

namespace DxBufferProfile {

constexpr int Count = 147;

struct TTables
{
    int32_t calls[Count];
    int64_t dxCycles[Count];
    int64_t iCycles[Count];
};

extern TTables tables;

void Reset();
// The header line and one line per index from 1; 0 when written.
int Export(const char* path);

} // namespace DxBufferProfile
