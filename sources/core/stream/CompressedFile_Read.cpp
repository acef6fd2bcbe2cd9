// Reading files, raw or "INDA". Chunks are read ahead into two buffers in
// turn; a raw file's chunks are copied into the array as they arrive, an
// "INDA" file's stream is gathered and inflated in one call at the end
// (libdeflate, several times faster than zlib's incremental inflate, which
// remains for the streams the one-call path declines or fails on).
#include "core/stream/CompressedFile.h"

#include "core/stream/WholeInflate.h"

#include "core/system/TSystemLog.h"
#include "core/system/TrackedMemory.h"

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <future>
#include <vector>

namespace {

const char* const ReadPrefix = "__ReadFileOverlapped(): error: ";

// Deflate never shrinks data by more than about 1:1032; a header that
// announces more than that for the bytes present is refused before the array
// is sized.
constexpr int64_t MaxInflateRatio = 1032;

// The file, its two chunk buffers, the read in flight and the inflate state;
// every way out of the reader releases them here.
class TOverlappedReader
{
public:
    ~TOverlappedReader()
    {
        if (pending.valid())
            pending.wait();
        if (inflating)
            inflateEnd(&stream);
        TrackedFree(buffers[0]);
        TrackedFree(buffers[1]);
        if (file >= 0)
            close(file);
    }

    int Run(const char* path, DArray<uint8_t, 0>* data, float* progress);

private:
    // The first chunk is read on the caller's thread: nothing is inflated
    // yet that its read could overlap, and a file of one chunk then needs no
    // thread at all. Later chunks arrive on a thread of their own.
    void _StartRead(int buffer, int64_t offset)
    {
        if (!buffers[buffer])
            buffers[buffer] = static_cast<uint8_t*>(TrackedMalloc(bufferSize));
        if (offset == 0)
        {
            std::promise<ssize_t> done;
            done.set_value(pread(file, buffers[buffer], static_cast<size_t>(bufferSize), offset));
            pending = done.get_future();
            return;
        }
        pending = std::async(std::launch::async, [this, buffer, offset] {
            return pread(file, buffers[buffer], static_cast<size_t>(bufferSize), offset);
        });
    }
    int _Begin(const uint8_t* chunk, int64_t size, DArray<uint8_t, 0>* data);
    int _InflatePacked();
    int _InflateWithZlib();

    int file = -1;
    int64_t fileSize = 0;
    int64_t chunkSize = 0;
    // A chunk, or the whole file when it is shorter (at least one byte, so
    // that the read after the end is seen).
    int64_t bufferSize = 0;
    uint8_t* buffers[2] = {};
    std::future<ssize_t> pending;

    bool compressed = false;
    bool inflating = false;
    z_stream stream = {};
    uint8_t emptyOutput = 0;
    std::vector<uint8_t> packed;
    int64_t announced = 0;
    int64_t copied = 0;
    uint8_t* target = nullptr;
};

// Sizes the array from the first chunk; the rest of the chunk is data.
int TOverlappedReader::_Begin(const uint8_t* chunk, int64_t size, DArray<uint8_t, 0>* data)
{
    compressed = size >= CompressedHeaderSize && memcmp(chunk, "INDA", 4) == 0;
    int64_t length = fileSize;
    if (compressed)
    {
        uint32_t announcedSize = 0;
        for (int i = 0; i < 4; ++i)
            announcedSize |= static_cast<uint32_t>(chunk[4 + i]) << (8 * i);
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
        data->_Resize(static_cast<int>(length));
    data->SetCount(static_cast<int>(length));
    target = data->Data();

    if (compressed)
        packed.reserve(static_cast<size_t>(fileSize - CompressedHeaderSize));
    return ReadDone;
}

// Inflates the gathered stream into the array. The zlib stream must end
// exactly with the file and give exactly the announced size.
int TOverlappedReader::_InflatePacked()
{
    size_t consumed = 0;
    size_t produced = 0;
    if (__InflateWhole(packed.data(), packed.size(), target, static_cast<size_t>(announced), &consumed, &produced))
        return consumed == packed.size() && static_cast<int64_t>(produced) == announced ? ReadDone : ReadInconsistent;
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
    size_t fed = 0;
    int result = Z_OK;
    do
    {
        const size_t piece = packed.size() - fed < static_cast<size_t>(chunkSize) ? packed.size() - fed
                                                                                  : static_cast<size_t>(chunkSize);
        const bool last = fed + piece == packed.size();
        stream.next_in = packed.data() + fed;
        stream.avail_in = static_cast<uInt>(piece);
        result = inflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
        fed += piece;
        const bool ended = result == Z_STREAM_END;
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return ReadInconsistent;
        if (stream.avail_in > 0 || ended != last)
            return ReadInconsistent;
    } while (fed < packed.size());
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
    bufferSize = fileSize < chunkSize ? fileSize + 1 : chunkSize;

    if (g_FileProgressHook)
        g_FileProgressHook(0, 0.0f);
    int64_t offset = 0;
    int current = 0;
    _StartRead(current, 0);
    // Raw chunks are copied while the next one is read; a packed stream is
    // only gathered, which a read ahead would not shorten.
    bool readAhead = true;
    for (bool first = true;; first = false)
    {
        const ssize_t got = readAhead ? pending.get()
                                      : pread(file, buffers[current], static_cast<size_t>(chunkSize), offset);
        if (got < 0)
        {
            LOG_ERROR(ReadPrefix, "unable to read '%s' at %" PRId64 ": %s", path, offset, strerror(errno));
            return ReadNotOpened;
        }
        offset += got;
        const float fraction = fileSize > 0 ? static_cast<float>(offset) / static_cast<float>(fileSize) : 1.0f;
        if (progress)
            *progress = fraction;
        if (g_FileProgressHook)
            g_FileProgressHook(1, fraction);
        // A file whose size is a multiple of the chunk needs no empty read.
        const bool last = got < chunkSize || offset >= fileSize;
        const uint8_t* chunk = buffers[current];
        int64_t start = 0;
        if (first)
        {
            const int result = _Begin(chunk, got, data);
            if (result != ReadDone)
                return result;
            if (compressed)
                start = CompressedHeaderSize;
            readAhead = !compressed;
        }
        if (readAhead)
        {
            current ^= 1;
            if (!last)
                _StartRead(current, offset);
        }
        if (compressed)
            packed.insert(packed.end(), chunk + start, chunk + got);
        else
        {
            // A file that grew while it was read keeps its first size.
            const int64_t room = data->Count() - copied;
            const int64_t taken = got < room ? got : room;
            if (taken > 0)
                memcpy(target + copied, chunk, static_cast<size_t>(taken));
            copied += taken;
        }
        if (last)
            break;
    }
    if (compressed)
    {
        const int result = _InflatePacked();
        if (result != ReadDone)
            return result;
    }
    else
        data->SetCount(static_cast<int>(copied));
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
