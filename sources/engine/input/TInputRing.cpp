#include "engine/input/TInputRing.h"

void TInputRing::Write(const TInputBind& event)
{
    events[writePosition] = event;
    writePosition = (writePosition + 1) % Capacity;
    if (writePosition == readPosition)
        readPosition = (readPosition + 1) % Capacity;
    else
        ++count;
}

TInputBind TInputRing::Read()
{
    if (readPosition == writePosition)
        return TInputBind{0, 0, 0};
    const TInputBind event = events[readPosition];
    readPosition = (readPosition + 1) % Capacity;
    --count;
    return event;
}

void TInputRing::Clear()
{
    writePosition = 0;
    readPosition = 0;
    count = 0;
}
