/*
 * A circular queue: readPosition marks the oldest event and count the fill, from which Write
 * derives its place.
 */
#include "engine/input/TInputRing.h"

void TInputRing::Write(const TInputBind& event)
{
    // Also true before the first write (0 == 0), so the modulo below never divides by zero.
    if (count == Capacity())
    {
        if (Capacity() < MaxCapacity)
            _Grow();
        else
        {
            readPosition = (readPosition + 1) % Capacity();
            --count;
        }
    }
    events[(readPosition + count) % Capacity()] = event;
    ++count;
}

TInputBind TInputRing::Read()
{
    if (count == 0)
        return TInputBind{0, 0, 0};
    const TInputBind event = events[readPosition];
    readPosition = (readPosition + 1) % Capacity();
    --count;
    return event;
}

void TInputRing::Clear()
{
    readPosition = 0;
    count = 0;
}

void TInputRing::_Grow()
{
    std::vector<TInputBind> grown(events.empty() ? InitialCapacity : events.size() * 2);
    // Unwraps the order: with 32 places and readPosition 30, old place 1 becomes place 3.
    for (int i = 0; i < count; ++i)
        grown[i] = events[(readPosition + i) % Capacity()];
    events.swap(grown);
    readPosition = 0;
}
