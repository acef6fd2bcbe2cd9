/*
 * Carries the SDK's single values and blocks over an engine stream through two helpers that
 * compare the byte count moved with the one asked for.
 */
#include "ageia/TNxStream.h"

#include "core/stream/TStream.h"
#include "core/system/TSystemLog.h"

#include <climits>
#include <cstring>

void TNxStream::_ReadBytes(void* data, int size, const char* prefix) const
{
    int count = pStream->Read(data, size);
    if (count == size)
        return;
    LOG_ERROR(prefix, "read %d, expected %d", count, size);
    // The caller sees zeros where nothing arrived, never stale memory.
    int kept = count < 0 ? 0 : (count > size ? size : count);
    // The kept count is clamped to 0..size: 3 of 8 bytes leaves 5 to zero, and a count of -1
    // zeroes all 8.
    memset(static_cast<char*>(data) + kept, 0, size_t(size - kept));
}

void TNxStream::_WriteBytes(const void* data, int size, const char* prefix)
{
    int count = pStream->Write(data, size);
    if (count != size)
        LOG_ERROR(prefix, "written %d, expected %d", count, size);
}

void TNxStream::readBuffer(void* buffer, NxU32 size) const
{
    // The engine stream counts in int, so a larger size would turn negative in the cast.
    if (size > NxU32(INT_MAX))
    {
        LOG_ERROR("TNxStream::readBuffer(): error: ", "read %d, expected %u", 0, size);
        memset(buffer, 0, size);
        return;
    }
    _ReadBytes(buffer, int(size), "TNxStream::readBuffer(): error: ");
}

NxStream& TNxStream::storeBuffer(const void* buffer, NxU32 size)
{
    // Such a block is logged and none of it is written.
    if (size > NxU32(INT_MAX))
        LOG_ERROR("TNxStream::storeBuffer(): error: ", "written %d, expected %u", 0, size);
    else
        _WriteBytes(buffer, int(size), "TNxStream::storeBuffer(): error: ");
    return *this;
}
