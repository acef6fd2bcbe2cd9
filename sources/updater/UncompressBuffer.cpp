/*
 * Unpacks an "INDA" block from memory into an array, trusting the announced size only after
 * weighing it against the packed bytes. The inflated result must then match that size exactly.
 */
#include "updater/UncompressBuffer.h"

#include "core/stream/CompressedFile.h"
#include "core/system/TSystemLog.h"

#include <cstring>
#include <zlib.h>

namespace {

// Deflate never packs better than about 1,032 to 1, so a larger announced
// size is refused before anything is allocated.
constexpr int64_t MaxInflateRatio = 1032;
// Leaves room for tiny blocks: 10 packed bytes may announce up to 10 * 1032 + 1024 = 11344.
constexpr int64_t InflateSlack = 1024;

} // namespace

int __UncompressBuffer(DArray<uint8_t, 0>* array, const void* block, int size)
{
    const auto* bytes = static_cast<const uint8_t*>(block);
    if (!bytes || size < CompressedHeaderSize || memcmp(bytes, "INDA", 4) != 0)
        return UncompressBufferNotCompressed;

    // Little-endian; the top byte is widened first because 128 or more shifted by 24 does not fit
    // a signed int.
    const uint32_t announced = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<uint32_t>(bytes[7]) << 24;
    const int64_t packed = size - CompressedHeaderSize;
    array->Clear();
    if (announced > INT32_MAX || static_cast<int64_t>(announced) > packed * MaxInflateRatio + InflateSlack)
    {
        LOG_ERROR("__UncompressBuffer(): error: ", "unpacked size %u does not fit %d packed bytes", announced,
                  static_cast<int>(packed));
        return UncompressBufferInvalid;
    }
    if (announced == 0)
        return UncompressBufferDone;

    array->_Resize(static_cast<int>(announced));
    array->SetCount(static_cast<int>(announced));
    int produced = static_cast<int>(announced);
    const int result = __Uncompress(bytes + CompressedHeaderSize, static_cast<int>(packed), array->Data(), &produced);
    // A stream can end properly and still yield fewer bytes than announced, so both are tested.
    if (result != Z_STREAM_END || produced != static_cast<int>(announced))
    {
        LOG_ERROR("__UncompressBuffer(): error: ", "inflate failed (%d), %d of %u bytes", result, produced, announced);
        array->Clear();
        return UncompressBufferInvalid;
    }
    return UncompressBufferDone;
}
