// One-call inflate of whole zlib streams.
#include "core/stream/WholeInflate.h"

#include <libdeflate.h>

#include <memory>

namespace {

struct TDecompressorFree
{
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

} // namespace

bool __InflateWhole(const void* source, size_t sourceSize, void* destination, size_t room, size_t* consumed,
                    size_t* produced)
{
    *consumed = 0;
    *produced = 0;
    // A decompressor holds a few tens of kilobytes of tables; one per thread
    // serves the loader thread and any caller without locking.
    thread_local std::unique_ptr<libdeflate_decompressor, TDecompressorFree> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor)
        return false;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(decompressor.get(), source, sourceSize,
                                                                   destination, room, consumed, produced);
    if (result == LIBDEFLATE_SUCCESS)
        return true;
    *consumed = 0;
    *produced = 0;
    return false;
}
