#pragma once
// TInputRing: the buffered input events, for text entry. 32 places; a write
// stores the event and advances the write position, dropping the oldest event
// when the ring would otherwise look empty, so the ring keeps the newest 31
// events.

#include "engine/input/TInputBind.h"

#include <cstdint>

struct TInputRing
{
    static constexpr int Capacity = 32;

    void Write(const TInputBind& event);
    // The oldest event, removed; an all-zero event when the ring is empty.
    TInputBind Read();
    void Clear();

    int Count() const { return count; }

    int32_t capacity = Capacity;
    TInputBind events[Capacity] = {};
    int32_t writePosition = 0;
    int32_t readPosition = 0;
    int32_t count = 0;
};
