/*
 * Keeps a stream's bytes in one array with a single position for reading and writing. Reads stop
 * at the array's count, while writes past it enlarge the array. Seeking may go beyond the end
 * without changing the data; the gap is filled only when a write follows.
 */
#include "core/stream/TMemoryStream.h"

#ifdef QUELLARY_UPDATER
#include "core/system/Assertion.h"
#endif

#include <cstring>

// The path only names the stream; no file is read.
int TMemoryStream::Open(TName path, int openFlags)
{
    name = path;
    flags = openFlags;
    position = 0;
    aMemory.Clear();
    return 0;
}

// The caller's block must stay valid while the stream refers to it. The name from an earlier Open
// is kept.
int TMemoryStream::Open(void* memory, int size)
{
    flags = 3;
    position = 0;
    aMemory.Attach(static_cast<uint8_t*>(memory), size);
    return 0;
}

int TMemoryStream::Close()
{
    position = 0;
    aMemory.Clear();
    return 0;
}

int TMemoryStream::Read(void* data, int size)
{
    if (size <= 0 || position < 0 || position >= aMemory.Count())
        return 0;
    const int available = aMemory.Count() - position;
    // With 10 bytes held and position 8, a request for 5 copies 2.
    const int count = size < available ? size : available;
    memcpy(data, aMemory.Data() + position, count);
    position += count;
    return count;
}

int TMemoryStream::Write(const void* data, int size)
{
    if (size <= 0 || position < 0)
        return 0;
    const int end = position + size;
    if (end > aMemory.Count())
    {
        const int oldCount = aMemory.Count();
        // Growing to twice the need spares small writes a resize each time: an end of 10 gives
        // capacity 22, enough until the end passes 22.
        if (aMemory.Capacity() < end)
            aMemory._Resize(end * 2 + 2);
        aMemory.SetCount(end);
        // A gap left by seeking past the end reads as zeros.
        if (position > oldCount)
            memset(aMemory.Data() + oldCount, 0, position - oldCount);
    }
    // Data() is asked again here because a resize may have moved the block.
    memcpy(aMemory.Data() + position, data, size);
    position = end;
    return size;
}

int TMemoryStream::Seek(int offset, int origin)
{
    int64_t target = offset;
    if (origin == StreamOriginCurrent)
        target += position;
    else if (origin == StreamOriginEnd)
        target += aMemory.Count();
    if (target < 0 || target > INT32_MAX)
        return 1;
    position = static_cast<int32_t>(target);
    return 0;
}

// Resizes to the exact size, without slack, and clears added bytes. The position stays, so after
// shrinking it can lie past the end, where Read returns 0.
int TMemoryStream::SetSize(int size)
{
    if (size < 0)
        return -1;
    const int oldCount = aMemory.Count();
    if (aMemory.Capacity() < size)
        aMemory._Resize(size);
    aMemory.SetCount(size);
    if (size > oldCount)
        memset(aMemory.Data() + oldCount, 0, size - oldCount);
    return 0;
}

// A later write or SetSize can move the block, so do not keep the pointer across them.
uint8_t* TMemoryStream::GetBuffer(int offset)
{
    if (offset < 0 || offset >= aMemory.Count())
    {
#ifdef QUELLARY_UPDATER
        __AssertionFailed("TMemoryStream::GetBuffer", "offset>=0 && offset<aMemory");
#endif
        return nullptr;
    }
    return aMemory.Data() + offset;
}
