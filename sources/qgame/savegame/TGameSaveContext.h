#pragma once
// TGameSaveContext: the reader and writer of the chunked format in which the
// game stores its state. Every stored object is one chunk on the stream:
//
//     uint32 marker   the name value of the chunk's text (TGameChunk)
//     uint32 size     bytes from this field to the payload's end (payload + 4)
//     payload         the owner's fields in its own order, nested chunks too
//
// RecurseSave writes an owner's chunk, RecurseLoad reads one back and answers
// 1 unless its marker and size match what the owner read. A reader stops at
// the first chunk it does not expect: nothing is skipped or searched for.
// The context sits on any stream that reads or writes, tells its position
// and seeks. Every operation answers 0 on success and 1 on failure; errors
// are logged at level 90. Little-endian throughout, as the platform is.

#include "core/system/TName.h"
#include "qgame/savegame/TGameChunk.h"

#include <cstdint>

class TGameSaveOwner;
class TMatrix;
class TStream;
class TVector;

class TGameSaveContext
{
public:
    // Saved games and the multiplayer full state are written at this patch
    // level; the console's game-state files carry level 1.
    static constexpr int32_t SavedGamePatchLevel = 6;
    static constexpr int32_t CommandFilePatchLevel = 1;
    // The bytes of a vehicle's save record, stored whole.
    static constexpr int32_t VehicleDataSize = 16540;

    // writing: 1 to write chunks, 0 to read them.
    TGameSaveContext(TStream& stream, int32_t writing, int32_t patchLevel);

    int RecurseSave(TGameChunk chunk, TGameSaveOwner& owner);
    int RecurseLoad(TGameChunk chunk, TGameSaveOwner& owner);
    // Reads the next marker and checks it against the chunk's name.
    int GetMarkerGeneric(TGameChunk chunk);

    // Fixed-size transfers; each answers 1 when fewer bytes moved than asked.
    int WriteInt(int32_t value);
    int ReadInt(int32_t& value);
    int WriteFloat(float value);
    int ReadFloat(float& value);
    int WriteByte(uint8_t value);
    int ReadByte(uint8_t& value);
    // One byte: 1 for a nonzero value, else 0.
    int WriteFlag(int32_t value);
    // One byte as it stands (0 to 255): a stored 2 reads as 2.
    int ReadFlag(int32_t& value);
    int WriteVector(const TVector& value);
    int ReadVector(TVector& value);
    // Sixteen floats, row by row.
    int WriteMatrix(const TMatrix& value);
    int ReadMatrix(TMatrix& value);
    // VehicleDataSize bytes of a vehicle's save record.
    int WriteVehicleData(const void* record);

    int32_t GetPatchLevel() const { return patchLevel; }
    TStream& GetStream() const { return stream; }
    TName GetCurrentMarker() const { return currentMarker; }
    int32_t IsWriting() const { return writing; }
    // Where the chunk being read ends on the stream (its size field's start
    // plus the stored size), -1 outside a chunk; an owner whose payload
    // length depends on how it was written reads by what is left.
    int32_t GetChunkEnd() const { return chunkEnd; }
    // Bytes from the position to the chunk's end; 0 outside a chunk.
    int32_t GetChunkRemaining() const;

private:
    int Write(const void* data, int32_t size);
    int Read(void* data, int32_t size);
    // Seeks and checks that the stream is there: a stream that answers 0 to
    // a seek it could not make is caught by its position.
    int SeekTo(int32_t position);

    int32_t patchLevel;
    TStream& stream;
    TName currentMarker;
    int32_t writing;
    [[maybe_unused]] int32_t spare = 0;
    int32_t chunkEnd = -1;
};
