#pragma once
// The save-context tests' fixture: a name manager and a log, memory streams
// that hold fewer bytes than asked or cannot seek, and an owner made for the
// tests whose payload is a run of bytes and nested chunks.
#include "core/stream/TMemoryStream.h"
#include "core/system/PlatformFixture.h"
#include "qgame/savegame/TGameSaveContext.h"
#include "qgame/savegame/TGameSaveOwner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

// A memory stream that takes at most room bytes in all.
class TRoomStream : public TMemoryStream
{
public:
    explicit TRoomStream(int room) : room(room) {}
    int Write(const void* data, int size) override
    {
        const int left = room - GetSize();
        return TMemoryStream::Write(data, size < left ? size : (left > 0 ? left : 0));
    }
    int room;
};

// A memory stream whose seeks all fail.
class TFixedStream : public TMemoryStream
{
public:
    int Seek(int offset, int origin) override
    {
        (void)offset;
        (void)origin;
        return 1;
    }
};

// Writes payloadBytes bytes (0, 1, 2 ...) and then its children's chunks;
// reads readBytes bytes and then its children, noting what the context says
// of the chunk once its children are read.
class TSaveTestOwner : public TGameSaveOwner
{
public:
    int OnSaveGame(TGameSaveContext& context) override
    {
        for (int i = 0; i < payloadBytes; ++i)
            if (context.WriteByte(static_cast<uint8_t>(i)))
                return 1;
        for (auto& [chunk, child] : children)
            if (context.RecurseSave(chunk, *child))
                return 1;
        return failSave ? 1 : 0;
    }
    int OnLoadGame(TGameSaveContext& context) override
    {
        for (int i = 0; i < readBytes; ++i)
        {
            uint8_t byte = 0;
            if (context.ReadByte(byte))
                return 1;
            readBack.push_back(byte);
        }
        for (auto& [chunk, child] : children)
            if (context.RecurseLoad(chunk, *child))
                return 1;
        markerAfterChildren = context.GetCurrentMarker();
        endAfterChildren = context.GetChunkEnd();
        return 0;
    }

    int payloadBytes = 0;
    int readBytes = 0;
    bool failSave = false;
    std::vector<std::pair<TGameChunk, TSaveTestOwner*>> children;
    std::vector<uint8_t> readBack;
    TName markerAfterChildren;
    int32_t endAfterChildren = -2;
};

class SaveContextTest : public PlatformTest
{
protected:
    static int32_t IntAt(TMemoryStream& stream, int offset)
    {
        int32_t value = 0;
        memcpy(&value, stream.GetBuffer(offset), 4);
        return value;
    }
    static void SetIntAt(TMemoryStream& stream, int offset, int32_t value)
    {
        memcpy(stream.GetBuffer(offset), &value, 4);
    }
    // The error lines of the save context, whole.
    std::vector<std::string> ErrorLines() const { return LogLinesAt(90, "TGameSaveContext::"); }
    // The log line that a level-90 report of the text makes.
    static std::string Line(const std::string& text) { return "Add( 90 , 0 , \"" + text + "\" );"; }
};
