#pragma once
// TInputRing: the buffered input events, for text entry, oldest first. It
// starts with 32 places and doubles when a write finds it full, so however
// many events arrive between two reads (a fast typist, a typing tool, a slow
// frame) none is dropped. Only past MaxCapacity events, which no frame's
// typing comes near but an enabled ring that nobody reads would reach, is the
// oldest event dropped for the new one.

#include "engine/input/TInputBind.h"

#include <cstdint>
#include <vector>

class TInputRing
{
public:
    static constexpr int InitialCapacity = 32;
    static constexpr int MaxCapacity = 4096;

    void Write(const TInputBind& event);
    // The oldest event, removed; an all-zero event when the ring is empty.
    TInputBind Read();
    void Clear();

    int Count() const { return count; }
    int Capacity() const { return static_cast<int>(events.size()); }

private:
    // Doubles the places, keeping the events in order from place 0.
    void _Grow();

    std::vector<TInputBind> events;
    int32_t readPosition = 0;
    int32_t count = 0;
};
