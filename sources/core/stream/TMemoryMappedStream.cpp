/*
 * Maps a file or shared-memory object into the address space and turns stream calls into copies at
 * a moving position. Open picks the source by the form of the name, measures it, rounds the length
 * up to whole pages and maps it shared, so writes reach the underlying object. A non-null base
 * marks the stream open, and size is the limit for every access. Close also cleans up after an
 * Open that failed halfway.
 */
#include "core/stream/TMemoryMappedStream.h"

#include "core/system/Abort.h"
#include "core/system/LogWinError.h"
#include "core/system/WideText.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The length test covers both prefixes: "Local\ab" (8 characters) is shared memory, while
// "Local\a" (7) is taken as a file path. Case matters.
bool IsSharedMemoryName(const char* text)
{
    return strlen(text) > 7 && (strncmp(text, "Global\\", 7) == 0 || strncmp(text, "Local\\", 6) == 0);
}

} // namespace

bool __SharedMemoryName(const char* name, char* buffer, int capacity)
{
    const int length = static_cast<int>(strlen(name));
    // Room is needed for the added slash and the terminator: 8 characters take 10 bytes. On
    // refusal the buffer is left untouched.
    if (capacity < 2 || length + 2 > capacity || length + 1 > NAME_MAX)
        return false;
    buffer[0] = '/';
    for (int i = 0; i < length; ++i)
        buffer[i + 1] = (name[i] == '\\' || name[i] == '/') ? '.' : name[i];
    buffer[length + 1] = 0;
    return true;
}

TMemoryMappedStream::~TMemoryMappedStream()
{
    Close();
}

int TMemoryMappedStream::Open(TName path, int openFlags)
{
    // Resets both handles to -1, which the tests below rely on. The name and flags set next remain
    // even when the open fails.
    Close();
    name = path;
    flags = openFlags;
    const bool writing = openFlags & MappedStreamWrite;
    const char* text = path.asChar();
    off_t length = 0;
    struct stat status;

    if (IsSharedMemoryName(text))
    {
        char objectName[NAME_MAX + 1];
        // A name that does not fit leaves mappingHandle at -1, so it joins the failure branch
        // below with errno set by hand. shm_open runs without O_CREAT and finds only existing
        // objects.
        if (!__SharedMemoryName(text, objectName, sizeof(objectName)))
            errno = ENAMETOOLONG;
        else
            mappingHandle = shm_open(objectName, (writing ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0);
        if (mappingHandle < 0 || fstat(mappingHandle, &status) != 0)
        {
            LogWinError("CreateFileMapping(write)");
            Close();
            return MappedStreamMappingFailed;
        }
        length = status.st_size;
    }
    else
    {
        char native[PATH_MAX];
        snprintf(native, sizeof(native), "%s", text);
        __NativeSeparators(native);
        fileHandle = open(native, (writing ? O_RDWR : O_RDONLY) | O_CLOEXEC);
        // A directory opens read-only without complaint, so it is turned into a file failure here.
        // errno is set after close(), which could change it.
        if (fileHandle >= 0 && fstat(fileHandle, &status) == 0 && S_ISDIR(status.st_mode))
        {
            close(fileHandle);
            fileHandle = -1;
            errno = EISDIR;
        }
        if (fileHandle < 0)
        {
            LogWinError("CreateFile");
            return MappedStreamFileFailed;
        }
        // An empty file has no mapping, and sizes are 32-bit.
        int error = 0;
        // Rounding adds less than a page, so the margin of 65536 keeps the rounded size within 32
        // bits for pages up to that size.
        if (fstat(fileHandle, &status) != 0)
            error = errno;
        else if (!S_ISREG(status.st_mode) || status.st_size == 0)
            error = EINVAL;
        else if (status.st_size > INT32_MAX - 65536)
            error = EFBIG;
        if (error)
        {
            errno = error;
            LogWinError("CreateFileMapping(read)");
            Close();
            return MappedStreamMappingFailed;
        }
        length = status.st_size;
    }

    const long page = sysconf(_SC_PAGESIZE);
    // With 4096-byte pages, a length of 5000 gives 8192 and 4096 stays 4096. The 64-bit sum cannot
    // overflow before the limit is tested.
    const int64_t region = (static_cast<int64_t>(length) + page - 1) / page * page;
    void* view = MAP_FAILED;
    // Shared-memory objects have had no size check yet, so empty and oversized ones are caught
    // here.
    if (length > 0 && region <= INT32_MAX)
        view = mmap(nullptr, region, PROT_READ | (writing ? PROT_WRITE : 0), MAP_SHARED,
                    mappingHandle >= 0 ? mappingHandle : fileHandle, 0);
    else
        errno = length > 0 ? EFBIG : EINVAL; // an empty object has no view
    if (view == MAP_FAILED)
    {
        LogWinError("MapViewOfFile");
        Close();
        return MappedStreamViewFailed;
    }
    base = static_cast<uint8_t*>(view);
    // Holds the mapped length, not the file's, because Close must unmap the same region.
    size = static_cast<int32_t>(region);
    position = 0;
    return MappedStreamOpened;
}

int TMemoryMappedStream::Close()
{
    // Any one of the three is enough to go on, since a failed Open can hold a handle without a
    // view.
    if (!base && fileHandle < 0 && mappingHandle < 0)
        return 1;
    if (base)
        munmap(base, size);
    if (mappingHandle >= 0)
        close(mappingHandle);
    if (fileHandle >= 0)
        close(fileHandle);
    base = nullptr;
    mappingHandle = -1;
    fileHandle = -1;
    position = 0;
    size = 0;
    return 0;
}

int TMemoryMappedStream::Read(void* data, int count)
{
    // Seek may leave the position past the end; reading there gives 0 bytes.
    if (!base || count <= 0 || position < 0 || position >= size)
        return 0;
    const int available = size - position;
    // With size 8192 and position 8000, a request for 500 bytes copies 192.
    const int copied = count < available ? count : available;
    memcpy(data, base + position, copied);
    position += copied;
    return copied;
}

int TMemoryMappedStream::Write(const void* data, int count)
{
    if (!base || count <= 0)
        return 0;
    if (!(flags & MappedStreamWrite))
        ABORT("TMemoryMappedStream::Write", "invalid stream mode");
    // A write goes in whole or not at all: at position 8190 of 8192, 2 bytes fit and 3 are fatal.
    // The sum is 64-bit because a position near INT32_MAX would overflow.
    if (position < 0 || static_cast<int64_t>(position) + count > size)
        ABORT("TMemoryMappedStream::Write", "unable to grow memory mapped file");
    memcpy(base + position, data, count);
    position += count;
    return count;
}

// Any origin other than current or end counts from the start. Targets past the end are accepted up
// to INT32_MAX; a refused one leaves the position alone.
int TMemoryMappedStream::Seek(int offset, int origin)
{
    int64_t target = offset;
    if (origin == StreamOriginCurrent)
        target += position;
    else if (origin == StreamOriginEnd)
        target += size;
    if (target < 0 || target > INT32_MAX)
        return 1;
    position = static_cast<int32_t>(target);
    return 0;
}

// The pointer is good until the next Close or Open. In a stream opened without the write flag,
// storing through it faults.
uint8_t* TMemoryMappedStream::GetBuffer(int offset)
{
    if (!base || offset < 0 || offset >= size)
        return nullptr;
    return base + offset;
}
