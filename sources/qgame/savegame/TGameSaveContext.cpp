#include "qgame/savegame/TGameSaveContext.h"

#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "core/stream/TStream.h"
#include "core/system/TSystemLog.h"
#include "qgame/savegame/TGameSaveOwner.h"

#include <cstring>
#include <limits>

TGameSaveContext::TGameSaveContext(TStream& stream, int32_t writing, int32_t patchLevel)
    : patchLevel(patchLevel), stream(stream), writing(writing)
{
    InternGameChunkNames();
}

int TGameSaveContext::RecurseSave(TGameChunk chunk, TGameSaveOwner& owner)
{
    const TName marker = GameChunkName(chunk);
    if (WriteInt(static_cast<int32_t>(marker.Value())))
        return 1;
    currentMarker = marker;
    const int32_t sizeAt = stream.GetPosition();
    // The placeholder stays when the payload fails: only a whole payload
    // gets its size.
    if (WriteInt(sizeAt))
        return 1;
    if (owner.OnSaveGame(*this))
        return 1;
    const int32_t end = stream.GetPosition();
    if (SeekTo(sizeAt) || WriteInt(end - sizeAt) || SeekTo(end))
        return 1;
    return 0;
}

int TGameSaveContext::GetMarkerGeneric(TGameChunk chunk)
{
    const TName expected = GameChunkName(chunk);
    int32_t value = 0;
    if (ReadInt(value))
    {
        LOG_ERROR("TGameSaveContext::GetMarkerGeneric(): error: ", "unable to read chunk '%s' id", expected.asChar());
        return 1;
    }
    const TName marker(static_cast<uint32_t>(value));
    if (!(marker == expected))
    {
        LOG_ERROR("TGameSaveContext::GetMarkerGeneric(): error: ", "invalid chunk '%s' marker ('%s')",
                  expected.asChar(), marker.asChar());
        return 1;
    }
    currentMarker = marker;
    return 0;
}

int TGameSaveContext::RecurseLoad(TGameChunk chunk, TGameSaveOwner& owner)
{
    // A nested chunk must not leave its marker and end behind: the outer
    // chunk's size check and its owner's reads by what is left use its own.
    const TName outerMarker = currentMarker;
    const int32_t outerEnd = chunkEnd;
    const int result = [&]() {
        if (GetMarkerGeneric(chunk))
            return 1;
        const TName marker = currentMarker;
        const int32_t sizeAt = stream.GetPosition();
        int32_t size = 0;
        if (ReadInt(size))
        {
            LOG_ERROR("TGameSaveContext::RecurseLoad(): error: ", "unable to read '%s' chunk size", marker.asChar());
            return 1;
        }
        // The size comes from the file: one that is negative or reaches past
        // what a stream position can hold is damaged, not a chunk to read.
        const int64_t end = int64_t{sizeAt} + size;
        if (size < 0 || end > std::numeric_limits<int32_t>::max())
        {
            LOG_ERROR("TGameSaveContext::RecurseLoad(): error: ", "invalid '%s' chunk size %d", marker.asChar(), size);
            return 1;
        }
        chunkEnd = static_cast<int32_t>(end);
        if (owner.OnLoadGame(*this))
            return 1;
        const int32_t read = stream.GetPosition() - sizeAt;
        if (read == size)
            return 0;
        LOG_ERROR("TGameSaveContext::RecurseLoad(): error: ", "invalid '%s' chunk read size %d (should be %d)",
                  marker.asChar(), read, size);
        return 1;
    }();
    // At the top the marker stays the chunk last verified.
    if (outerEnd != -1)
        currentMarker = outerMarker;
    chunkEnd = outerEnd;
    return result;
}

int32_t TGameSaveContext::GetChunkRemaining() const
{
    if (chunkEnd < 0)
        return 0;
    const int32_t left = chunkEnd - stream.GetPosition();
    return left > 0 ? left : 0;
}

int TGameSaveContext::WriteInt(int32_t value)
{
    return Write(&value, 4);
}

int TGameSaveContext::ReadInt(int32_t& value)
{
    return Read(&value, 4);
}

int TGameSaveContext::WriteFloat(float value)
{
    return Write(&value, 4);
}

int TGameSaveContext::ReadFloat(float& value)
{
    return Read(&value, 4);
}

int TGameSaveContext::WriteByte(uint8_t value)
{
    return Write(&value, 1);
}

int TGameSaveContext::ReadByte(uint8_t& value)
{
    return Read(&value, 1);
}

int TGameSaveContext::WriteFlag(int32_t value)
{
    return WriteByte(value != 0 ? 1 : 0);
}

int TGameSaveContext::ReadFlag(int32_t& value)
{
    uint8_t byte = 0;
    const int result = ReadByte(byte);
    value = byte;
    return result;
}

int TGameSaveContext::WriteVector(const TVector& value)
{
    const float values[4] = {value.x, value.y, value.z, value.w};
    return Write(values, sizeof(values));
}

int TGameSaveContext::ReadVector(TVector& value)
{
    float values[4] = {};
    const int result = Read(values, sizeof(values));
    value = TVector(values[0], values[1], values[2], values[3]);
    return result;
}

int TGameSaveContext::WriteMatrix(const TMatrix& value)
{
    return Write(value.m, sizeof(value.m));
}

int TGameSaveContext::ReadMatrix(TMatrix& value)
{
    return Read(value.m, sizeof(value.m));
}

int TGameSaveContext::WriteVehicleData(const void* record)
{
    return Write(record, VehicleDataSize);
}

int TGameSaveContext::Write(const void* data, int32_t size)
{
    return stream.Write(data, size) != size ? 1 : 0;
}

int TGameSaveContext::Read(void* data, int32_t size)
{
    return stream.Read(data, size) != size ? 1 : 0;
}

int TGameSaveContext::SeekTo(int32_t position)
{
    if (stream.Seek(position, 0) != 0)
        return 1;
    return stream.GetPosition() != position ? 1 : 0;
}
