// Reading files, raw or "INDA", with the next chunk read while the current
// one is inflated.
#include "core/stream/CompressedFile.h"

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
    int _Inflate(const uint8_t* chunk, int64_t size, bool last);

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
    {
        if (inflateInit(&stream) != Z_OK)
            return ReadInconsistent;
        inflating = true;
        stream.next_out = length > 0 ? target : &emptyOutput;
        stream.avail_out = static_cast<uInt>(length);
    }
    return ReadDone;
}

// Inflates one chunk into the array. The zlib stream must end exactly with
// the last chunk and give exactly the announced size.
int TOverlappedReader::_Inflate(const uint8_t* chunk, int64_t size, bool last)
{
    stream.next_in = const_cast<Bytef*>(chunk);
    stream.avail_in = static_cast<uInt>(size);
    int result = inflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
    const bool ended = result == Z_STREAM_END;
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
        return ReadInconsistent;
    if (stream.avail_in > 0 || ended != last)
        return ReadInconsistent;
    if (ended && static_cast<int64_t>(stream.total_out) != announced)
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
    for (bool first = true;; first = false)
    {
        const ssize_t got = pending.get();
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
        current ^= 1;
        if (!last)
            _StartRead(current, offset);

        int64_t start = 0;
        if (first)
        {
            const int result = _Begin(chunk, got, data);
            if (result != ReadDone)
                return result;
            if (compressed)
                start = CompressedHeaderSize;
        }
        if (compressed)
        {
            const int result = _Inflate(chunk + start, got - start, last);
            if (result != ReadDone)
                return result;
        }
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
    if (!compressed)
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
