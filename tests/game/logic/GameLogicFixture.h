#pragma once
// Shared by the game logic's tests: a stream over memory that takes or gives
// at most a set number of bytes (to cut a transfer short at any field), and
// the bytes of little-endian values.
#include "core/stream/TStream.h"
#include "qgame/savegame/TGameSaveContext.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace GameLogicTesting {

class TBoundedStream : public TStream
{
public:
    explicit TBoundedStream(int capacity, std::string initial = std::string())
        : bytes(std::move(initial)), capacity(capacity)
    {
    }

    int Open(TName, int) override { return 0; }
    int Close() override { return 0; }
    int IsOpen() override { return 1; }
    int Read(void* data, int size) override
    {
        const int available = std::min<int>(size, std::min<int>(capacity, static_cast<int>(bytes.size())) - position);
        const int moved = std::max(available, 0);
        std::memcpy(data, bytes.data() + position, static_cast<size_t>(moved));
        position += moved;
        return moved;
    }
    int Write(const void* data, int size) override
    {
        const int moved = std::max(std::min(size, capacity - position), 0);
        bytes.replace(static_cast<size_t>(position), static_cast<size_t>(moved), static_cast<const char*>(data),
                      static_cast<size_t>(moved));
        position += moved;
        return moved;
    }
    int Seek(int offset, int) override
    {
        position = offset;
        return 0;
    }
    int GetPosition() override { return position; }
    int GetSize() override { return static_cast<int>(bytes.size()); }

    std::string bytes;
    int capacity;
    int position = 0;
};

// A game object's saved payload at the command files' patch level, and what
// its save answered.
template <class TObject>
std::string SavedPayload(TObject& object, int& result)
{
    TBoundedStream stream(1 << 10);
    TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
    result = object.OnSaveGame(context);
    return stream.bytes;
}

// The payload loaded into the object; what its load answered.
template <class TObject>
int LoadPayload(TObject& object, const std::string& bytes)
{
    TBoundedStream stream(static_cast<int>(bytes.size()), bytes);
    TGameSaveContext context(stream, 0, TGameSaveContext::CommandFilePatchLevel);
    return object.OnLoadGame(context);
}

inline std::string Int32Bytes(int32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

inline std::string FloatBytes(float value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

} // namespace GameLogicTesting
