// Reading files, raw or "INDA". A raw file is read chunk by chunk straight
// into the caller's array; an "INDA" file's stream is read whole into one
// buffer and inflated in one call (libdeflate, several times faster than
// zlib's incremental inflate, which remains for the streams the one-call path
// declines or fails on). The page cache and the kernel's sequential read-ahead
// stand in for overlapped reads: no chunk is copied twice.
#include "core/stream/CompressedFile.h"

#include "core/stream/WholeInflate.h"

#include "core/system/TSystemLog.h"
#include "core/system/TrackedMemory.h"

#include <zlib.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <memory>

namespace {

const char* const ReadPrefix = "__ReadFileOverlapped(): error: ";

// Deflate never shrinks data by more than about 1:1032; a header that
// announces more than that for the bytes present is refused before the array
// is sized.
constexpr int64_t MaxInflateRatio = 1032;

// Arrays from this size on are backed by huge pages where the system allows
// it: filling fresh memory 4 KB page by page costs more than reading or
// inflating into it.
constexpr size_t HugePageBytes = size_t(2) << 20;
constexpr size_t HugePageFloor = 4 * HugePageBytes;

void AdviseHugePages(void* block, size_t size)
{
#ifdef MADV_HUGEPAGE
    if (size < HugePageFloor)
        return;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(block) + HugePageBytes - 1) & ~(HugePageBytes - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(block) + size) & ~(HugePageBytes - 1);
    // Only advice: a refusal leaves ordinary pages.
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)block;
    (void)size;
#endif
}

// The file, the packed stream's buffer and the inflate state; every way out
// of the reader releases them here.
class TOverlappedReader
{
public:
    ~TOverlappedReader()
    {
        if (inflating)
            inflateEnd(&stream);
        if (file >= 0)
            close(file);
    }

    int Run(const char* path, DArray<uint8_t, 0>* data, float* progress);

private:
    int _Begin(const uint8_t* header, int64_t size, DArray<uint8_t, 0>* data);
    int _ReadInto(const char* path, uint8_t* destination, int64_t offset, int64_t length, int64_t* done,
                  float* progress);
    int _InflatePacked();
    int _InflateWithZlib();

    int file = -1;
    int64_t fileSize = 0;
    int64_t chunkSize = 0;

    bool compressed = false;
    bool inflating = false;
    z_stream stream = {};
    uint8_t emptyOutput = 0;
    std::unique_ptr<uint8_t[]> packed;
    int64_t packedSize = 0;
    int64_t announced = 0;
    uint8_t* target = nullptr;
};

// Sizes the array from the file's first bytes.
int TOverlappedReader::_Begin(const uint8_t* header, int64_t size, DArray<uint8_t, 0>* data)
{
    compressed = size >= CompressedHeaderSize && memcmp(header, "INDA", 4) == 0;
    int64_t length = fileSize;
    if (compressed)
    {
        uint32_t announcedSize = 0;
        for (int i = 0; i < 4; ++i)
            announcedSize |= static_cast<uint32_t>(header[4 + i]) << (8 * i);
        announced = announcedSize;
        length = announced;
        if (announced > (fileSize - CompressedHeaderSize) * MaxInflateRatio + 64)
        {
            LOG_ERROR(ReadPrefix, "%" PRId64 " bytes announced for %" PRId64 " compressed", announced,
                      fileSize - CompressedHeaderSize);
            return ReadInconsistent;
        }
    }
    if (length > INT32_MAX)
    {
        LOG_ERROR(ReadPrefix, "%" PRId64 " bytes do not fit an array", length);
        return compressed ? ReadInconsistent : ReadNotOpened;
    }
    if (data->IsAttached())
        data->Clear();
    if (data->Capacity() < length)
    {
        data->_Resize(static_cast<int>(length));
        AdviseHugePages(data->Data(), static_cast<size_t>(length));
    }
    data->SetCount(static_cast<int>(length));
    target = data->Data();

    if (compressed)
    {
        packedSize = fileSize - CompressedHeaderSize;
        packed.reset(new uint8_t[static_cast<size_t>(packedSize)]);
        AdviseHugePages(packed.get(), static_cast<size_t>(packedSize));
    }
    return ReadDone;
}

// Reads up to `length` bytes at the offset in chunk-sized reads, reporting
// the progress after each; `done` becomes the bytes read (fewer when the file
// ends early).
int TOverlappedReader::_ReadInto(const char* path, uint8_t* destination, int64_t offset, int64_t length,
                                 int64_t* done, float* progress)
{
    *done = 0;
    do
    {
        const int64_t wanted = length - *done < chunkSize ? length - *done : chunkSize;
        const ssize_t got = wanted > 0 ? pread(file, destination + *done, static_cast<size_t>(wanted), offset + *done)
                                       : 0;
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            LOG_ERROR(ReadPrefix, "unable to read '%s' at %" PRId64 ": %s", path, offset + *done, strerror(errno));
            return ReadNotOpened;
        }
        *done += got;
        const int64_t at = offset + *done;
        const float fraction = fileSize > 0 ? static_cast<float>(at) / static_cast<float>(fileSize) : 1.0f;
        if (progress)
            *progress = fraction;
        if (g_FileProgressHook)
            g_FileProgressHook(1, fraction);
        if (got < wanted || got == 0)
            break;
    } while (*done < length);
    return ReadDone;
}

// Inflates the gathered stream into the array. The zlib stream must end
// exactly with the file and give exactly the announced size.
int TOverlappedReader::_InflatePacked()
{
    size_t consumed = 0;
    size_t produced = 0;
    if (__InflateWhole(packed.get(), static_cast<size_t>(packedSize), target, static_cast<size_t>(announced), &consumed,
                       &produced))
        return static_cast<int64_t>(consumed) == packedSize && static_cast<int64_t>(produced) == announced
                   ? ReadDone
                   : ReadInconsistent;
    return _InflateWithZlib();
}

// The same checks over zlib's inflate, for the streams the one-call path
// declines or fails on.
int TOverlappedReader::_InflateWithZlib()
{
    if (inflateInit(&stream) != Z_OK)
        return ReadInconsistent;
    inflating = true;
    stream.next_out = announced > 0 ? target : &emptyOutput;
    stream.avail_out = static_cast<uInt>(announced);
    // Fed in chunk-sized pieces: avail_in is 32 bits wide.
    const size_t total = static_cast<size_t>(packedSize);
    size_t fed = 0;
    int result = Z_OK;
    do
    {
        const size_t piece = total - fed < static_cast<size_t>(chunkSize) ? total - fed : static_cast<size_t>(chunkSize);
        const bool last = fed + piece == total;
        stream.next_in = packed.get() + fed;
        stream.avail_in = static_cast<uInt>(piece);
        result = inflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
        fed += piece;
        const bool ended = result == Z_STREAM_END;
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return ReadInconsistent;
        if (stream.avail_in > 0 || ended != last)
            return ReadInconsistent;
    } while (fed < total);
    if (static_cast<int64_t>(stream.total_out) != announced)
        return ReadInconsistent;
    return ReadDone;
}

int TOverlappedReader::Run(const char* path, DArray<uint8_t, 0>* data, float* progress)
{
    file = open(path, O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (file < 0 || fstat(file, &status) != 0)
        return ReadNotOpened;
    posix_fadvise(file, 0, 0, POSIX_FADV_SEQUENTIAL);
    fileSize = status.st_size;
    const int64_t sector = status.st_blksize > 0 && status.st_blksize <= CompressChunkSize ? status.st_blksize : 4096;
    chunkSize = CompressChunkSize / sector * sector;

    if (g_FileProgressHook)
        g_FileProgressHook(0, 0.0f);
    // The header decides the kind of file and the array's size.
    uint8_t header[CompressedHeaderSize];
    ssize_t got;
    do
        got = pread(file, header, sizeof(header), 0);
    while (got < 0 && errno == EINTR);
    if (got < 0)
    {
        LOG_ERROR(ReadPrefix, "unable to read '%s' at 0: %s", path, strerror(errno));
        return ReadNotOpened;
    }
    int result = _Begin(header, got, data);
    if (result != ReadDone)
        return result;

    int64_t done = 0;
    if (compressed)
    {
        result = _ReadInto(path, packed.get(), CompressedHeaderSize, packedSize, &done, progress);
        if (result != ReadDone)
            return result;
        // A file that shrank while it was read ends its stream early.
        packedSize = done;
        result = _InflatePacked();
        if (result != ReadDone)
            return result;
    }
    else
    {
        // A file that grew while it was read keeps its first size.
        result = _ReadInto(path, target, 0, data->Count(), &done, progress);
        if (result != ReadDone)
            return result;
        data->SetCount(static_cast<int>(done));
    }
    if (g_FileProgressHook)
        g_FileProgressHook(2, 1.0f);
    return ReadDone;
}

} // namespace

int __ReadFileOverlapped(const char* path, DArray<uint8_t, 0>* data, float* progress)
{
    int result;
    {
        TOverlappedReader reader;
        result = reader.Run(path, data, progress);
    }
    if (result != ReadDone)
        data->SetCount(0);
    return result;
}
