#pragma once
// The owner that the saved-game chunk target reads and the seed writer
// writes: every chunk's payload is one of each primitive, a child count and
// that many nested chunks, then trailing bytes read by what is left of the
// chunk. A child's chunk is the one after its parent's in the chunk table
// (plus its place), so writer and reader agree on every name without storing
// it. Depth and child count are capped: the reader refuses more.

#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "qgame/savegame/TGameSaveContext.h"
#include "qgame/savegame/TGameSaveOwner.h"

#include <cstdint>
#include <vector>

class TFuzzChunkOwner : public TGameSaveOwner
{
public:
    static constexpr int32_t MaxChildren = 4;
    static constexpr int MaxDepth = 4;

    explicit TFuzzChunkOwner(TGameChunk chunk, int depth = 0) : chunk(chunk), depth(depth) {}

    static TGameChunk ChildChunk(TGameChunk parent, int place)
    {
        const int count = static_cast<int>(TGameChunk::Count);
        return static_cast<TGameChunk>((static_cast<int>(parent) + 1 + place) % count);
    }
    TFuzzChunkOwner& AddChild()
    {
        children.emplace_back(ChildChunk(chunk, static_cast<int>(children.size())), depth + 1);
        return children.back();
    }

    int OnSaveGame(TGameSaveContext& context) override
    {
        if (context.WriteInt(number) || context.WriteFloat(real) || context.WriteByte(byte) ||
            context.WriteFlag(flag) || context.WriteVector(vector) || context.WriteMatrix(matrix) ||
            context.WriteInt(static_cast<int32_t>(children.size())))
            return 1;
        for (TFuzzChunkOwner& child : children)
            if (context.RecurseSave(child.chunk, child))
                return 1;
        for (uint8_t value : trailing)
            if (context.WriteByte(value))
                return 1;
        return 0;
    }
    int OnLoadGame(TGameSaveContext& context) override
    {
        int32_t count = 0;
        if (context.ReadInt(number) || context.ReadFloat(real) || context.ReadByte(byte) || context.ReadFlag(flag) ||
            context.ReadVector(vector) || context.ReadMatrix(matrix) || context.ReadInt(count))
            return 1;
        if (count < 0 || count > MaxChildren || (count > 0 && depth >= MaxDepth))
            return 1;
        children.clear();
        for (int i = 0; i < count; ++i)
        {
            TFuzzChunkOwner& child = AddChild();
            if (context.RecurseLoad(child.chunk, child))
                return 1;
        }
        trailing.clear();
        while (context.GetChunkRemaining() > 0)
        {
            uint8_t value = 0;
            if (context.ReadByte(value))
                return 1;
            trailing.push_back(value);
        }
        return 0;
    }

    TGameChunk chunk;
    int depth;
    int32_t number = 0;
    float real = 0;
    uint8_t byte = 0;
    int32_t flag = 0;
    TVector vector = TVector(0, 0, 0, 0);
    TMatrix matrix = TMatrix(1.0f);
    std::vector<TFuzzChunkOwner> children;
    std::vector<uint8_t> trailing;
};
