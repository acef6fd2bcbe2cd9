// Packing "INDA" files and the one-call helpers.
#include "core/stream/CompressedFile.h"

#include "core/stream/TFileStream.h"
#include "core/stream/TMemoryStream.h"
#include "core/stream/WholeFile.h"
#include "core/stream/WholeInflate.h"
#include "core/system/TSystemLog.h"
#include "core/system/TrackedMemory.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>

TFileProgressHook g_FileProgressHook = nullptr;

namespace {

constexpr int OutputSize = 2 * CompressChunkSize;

z_stream MakeStream()
{
    z_stream stream;
    memset(&stream, 0, sizeof(stream));
    return stream;
}

// Whether a whole-file write failed because no file can be made at the
// path (rather than while writing or storing it).
bool CannotCreate(int error)
{
    return error == ENOENT || error == ENOTDIR || error == EACCES || error == EPERM || error == EROFS ||
           error == EISDIR || error == ENAMETOOLONG;
}

int InitDeflate(z_stream* stream)
{
    return deflateInit2(stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
}

// The packer's buffers and deflate state, released on every way out.
class TPacker
{
public:
    ~TPacker()
    {
        if (started)
            deflateEnd(&stream);
        TrackedFree(input);
        TrackedFree(output);
    }

    int Run(TStream* source, TStream* destination);

private:
    int _Fail(const char* what)
    {
        LOG_ERROR("__CompressFile(): error: ", "%s", what);
        return CompressFailed;
    }

    z_stream stream = MakeStream();
    bool started = false;
    uint8_t* input = nullptr;
    uint8_t* output = nullptr;
};

int TPacker::Run(TStream* source, TStream* destination)
{
    int64_t remaining = static_cast<int64_t>(source->GetSize()) - source->GetPosition();
    if (remaining < 0 || remaining > UINT32_MAX)
        return _Fail("the source's size does not fit the header");
    input = static_cast<uint8_t*>(TrackedMalloc(CompressChunkSize));
    output = static_cast<uint8_t*>(TrackedMalloc(OutputSize));

    uint8_t header[CompressedHeaderSize] = {'I', 'N', 'D', 'A'};
    const uint32_t size = static_cast<uint32_t>(remaining);
    for (int i = 0; i < 4; ++i)
        header[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    header[8] = 1;
    if (destination->Write(header, sizeof(header)) != sizeof(header))
        return _Fail("unable to write the header");

    if (InitDeflate(&stream) != Z_OK)
        return _Fail("unable to start deflating");
    started = true;

    const int64_t total = remaining;
    if (g_FileProgressHook)
        g_FileProgressHook(0, 0.0f);
    int result = Z_OK;
    while (result != Z_STREAM_END)
    {
        const int wanted = remaining < CompressChunkSize ? static_cast<int>(remaining) : CompressChunkSize;
        const int got = wanted > 0 ? source->Read(input, wanted) : 0;
        if (got != wanted)
            return _Fail("unable to read the source");
        remaining -= got;
        const int flush = got < CompressChunkSize ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = input;
        stream.avail_in = static_cast<uInt>(got);
        // The output buffer holds a whole chunk's deflated bytes; the loop
        // only matters for what a final flush still has to give.
        do
        {
            stream.next_out = output;
            stream.avail_out = OutputSize;
            result = deflate(&stream, flush);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                return _Fail("deflate failed");
            const int produced = OutputSize - static_cast<int>(stream.avail_out);
            if (produced > 0 && destination->Write(output, produced) != produced)
                return _Fail("unable to write the compressed data");
        } while (stream.avail_in > 0 || (flush == Z_FINISH && result == Z_OK));
        if (g_FileProgressHook)
            g_FileProgressHook(1, total > 0 ? static_cast<float>(total - remaining) / static_cast<float>(total) : 1.0f);
    }
    if (g_FileProgressHook)
        g_FileProgressHook(2, 1.0f);
    return CompressDone;
}

} // namespace

int __CompressFile(const char* sourcePath, const char* destinationPath)
{
    TFileStream source;
    if (source.Open(TName(sourcePath), FileStreamModeRead) != FileStreamOpened)
        return CompressSourceNotOpened;
    // The packed bytes are made whole in memory first and then written
    // through a temporary file, so that a failure or a kill on the way
    // leaves the old destination as it was.
    TMemoryStream packed;
    if (const int result = __CompressStream(&source, &packed); result != CompressDone)
        return result;
    const int error = __WriteWholeFile(destinationPath, packed.GetBuffer(0), static_cast<size_t>(packed.GetSize()));
    if (error == 0)
        return CompressDone;
    LOG_ERROR("__CompressFile(): error: ", "unable to write '%s': %s", destinationPath, __WholeFileReason(error));
    return CannotCreate(error) ? CompressDestinationNotOpened : CompressFailed;
}

int __CompressStream(TStream* source, TStream* destination)
{
    TPacker packer;
    return packer.Run(source, destination);
}

namespace {

// One whole-buffer pass of deflate or inflate: the stream is started, run
// to the end of the input in one call, and ended; the destination size
// becomes the bytes produced.
template <class Start, class Run, class End>
int WholeBufferPass(Start start, Run run, End end, const void* source, int sourceSize, void* destination,
                    int* destinationSize)
{
    z_stream stream = MakeStream();
    int result = start(&stream);
    if (result != Z_OK)
        return result;
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    stream.avail_in = static_cast<uInt>(sourceSize);
    stream.next_out = static_cast<Bytef*>(destination);
    stream.avail_out = static_cast<uInt>(*destinationSize);
    result = run(&stream, Z_FINISH);
    *destinationSize = static_cast<int>(stream.total_out);
    end(&stream);
    return result;
}

} // namespace

int __Compress(const void* source, int sourceSize, void* destination, int* destinationSize)
{
    return WholeBufferPass([](z_stream* stream) { return InitDeflate(stream); }, deflate, deflateEnd, source,
                           sourceSize, destination, destinationSize);
}

uint32_t __CompressBound(uint32_t sourceSize)
{
    return static_cast<uint32_t>(compressBound(sourceSize));
}

int __Uncompress(const void* source, int sourceSize, void* destination, int* destinationSize)
{
    // The fast path answers only for streams that decode whole; anything
    // else gets zlib's own result and partial output.
    size_t consumed = 0;
    size_t produced = 0;
    if (sourceSize > 0 && *destinationSize >= 0 &&
        __InflateWhole(source, static_cast<size_t>(sourceSize), destination, static_cast<size_t>(*destinationSize),
                       &consumed, &produced))
    {
        *destinationSize = static_cast<int>(produced);
        return Z_STREAM_END;
    }
    return WholeBufferPass([](z_stream* stream) { return inflateInit(stream); }, inflate, inflateEnd, source,
                           sourceSize, destination, destinationSize);
}
