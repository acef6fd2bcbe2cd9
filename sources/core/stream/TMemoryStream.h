#pragma once
// TMemoryStream: a stream over a growable byte array, or over caller memory
// that it does not own until a write goes past its end (the data is then
// copied into an owned block first). Always open. Positions below 0 are
// refused: seeking there fails and leaves the position alone.

#include "core/stream/TStream.h"
#include "core/system/templates/DArray.h"

#include <cstdint>

class TMemoryStream : public TStream
{
public:
    TMemoryStream() = default;

    // Stores name and flags and empties the data; returns 0.
    int Open(TName name, int flags) override;
    // Refers to the caller's memory (mode 3, position 0); returns 0.
    int Open(void* memory, int size);
    // Position 0 and no data; returns 0.
    int Close() override;
    int IsOpen() override { return 1; }
    int Read(void* data, int size) override;
    int Write(const void* data, int size) override;
    // 0, or 1 when the position would fall below 0.
    int Seek(int offset, int origin) override;
    int GetPosition() override { return position; }
    int GetSize() override { return aMemory.Count(); }
    int SetSize(int size) override;

    // The data at an offset, or null outside the data.
    uint8_t* GetBuffer(int offset);
    int GetCapacity() const { return aMemory.Capacity(); }
    TName GetName() const { return name; }

private:
    TName name;
    int32_t flags = 0;
    int32_t position = 0;
    DArray<uint8_t, 0> aMemory;
};
