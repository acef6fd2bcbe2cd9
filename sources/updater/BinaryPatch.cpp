/*
 * Rebuilds a new file from an old one and a patch stream holding three blocks: control triples,
 * difference bytes and extra bytes. Each triple says how many difference bytes to add to old data,
 * how many extra bytes to copy, and how far to move in the old data afterwards. The result grows
 * in memory and goes to the output only once complete, so a corrupt patch writes nothing there.
 */
#include "updater/BinaryPatch.h"

#include "core/stream/TStream.h"
#include "core/system/NameHash.h"
#include "core/system/TSystemLog.h"
#include "core/system/TrackedMemory.h"

#include <climits>
#include <cstring>

// Null means that nobody is told of the progress.
TBinaryPatchProgress BinaryPatchProgress = nullptr;

namespace {

uint32_t Word(const uint8_t* bytes)
{
    // Little-endian. The top byte is made unsigned before its shift, since as an int it could
    // reach the sign bit.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Sign and magnitude, negated in 32-bit two's complement.
int32_t SignedMagnitude(const uint8_t* bytes)
{
    // The magnitude comes from the first four bytes and the sign from the top bit of the eighth:
    // 05 00 00 00 00 00 00 80 gives -5.
    const uint32_t magnitude = Word(bytes);
    return static_cast<int32_t>((bytes[7] & 0x80) ? 0u - magnitude : magnitude);
}

bool IsStreamPosition(int64_t position)
{
    // Positions are kept in 64 bits but Seek takes an int, so each is tested against that range
    // before the cast.
    return position >= 0 && position <= INT_MAX;
}

void Progress(int phase, float fraction)
{
    if (BinaryPatchProgress)
        BinaryPatchProgress(phase, fraction);
}

// Owns the buffer, so each early return frees it; copying is deleted because two owners would free
// it twice.
class TNewData
{
public:
    // The extra byte keeps the request above zero when the new size is 0.
    explicit TNewData(int size) : bytes(static_cast<uint8_t*>(TrackedMalloc(static_cast<size_t>(size) + 1))) {}
    ~TNewData() { TrackedFree(bytes); }
    TNewData(const TNewData&) = delete;
    TNewData& operator=(const TNewData&) = delete;

    uint8_t* bytes;
};

int Corrupt()
{
    LOG_ERROR("BinaryPatch(): error: ", "Corrupt patch");
    return BinaryPatchCorrupt;
}

// Reads count bytes at a position; false when fewer arrive.
bool ReadAt(TStream* stream, int64_t position, void* data, int count)
{
    if (count == 0)
        return true;
    if (stream->Seek(static_cast<int>(position), 0) != 0)
        return false;
    return stream->Read(data, count) == count;
}

} // namespace

int BinaryPatch(TStream* patch, const uint8_t* oldData, int oldSize, TStream* output, uint32_t* checksum)
{
    uint8_t header[BinaryPatchHeaderSize];
    const int64_t start = patch->GetPosition();
    if (patch->Read(header, BinaryPatchHeaderSize) != BinaryPatchHeaderSize)
        return Corrupt();
    const int64_t base = start + BinaryPatchHeaderSize;
    int64_t controlPosition = base;
    // Both offsets count from the end of the header, where the control block starts.
    int64_t differencePosition = base + static_cast<int32_t>(Word(header + 4));
    int64_t extraPosition = base + static_cast<int32_t>(Word(header + 8));
    const int32_t newSize = static_cast<int32_t>(Word(header + 12));

    // Every new byte is read once from the difference or the extra block,
    // both inside the stream, so a larger new size cannot be right.
    const int64_t streamSize = patch->GetSize();
    if (newSize < 0 || newSize == INT_MAX || newSize > 2 * streamSize || !IsStreamPosition(differencePosition) ||
        !IsStreamPosition(extraPosition))
        return Corrupt();

    TNewData newData(newSize);
    int64_t oldPosition = 0;
    int64_t newPosition = 0;
    bool ranTriple = false;
    Progress(0, 0.0f);

    // A new size of 0 skips the loop and succeeds. A triple with x and y both 0 adds no bytes but
    // still moves the control position on, so the loop cannot stay on one triple.
    while (newPosition < newSize)
    {
        uint8_t triple[BinaryPatchTripleSize];
        if (!IsStreamPosition(controlPosition + BinaryPatchTripleSize) ||
            !ReadAt(patch, controlPosition, triple, BinaryPatchTripleSize))
            return Corrupt();
        controlPosition += BinaryPatchTripleSize;
        ranTriple = true;
        const int32_t x = SignedMagnitude(triple);
        const int32_t y = SignedMagnitude(triple + 8);
        const int32_t z = SignedMagnitude(triple + 16);

        // Tested before the read, because x bytes go straight into the new buffer. The sums are
        // 64-bit and cannot overflow.
        if (x < 0 || y < 0 || newPosition + x > newSize || !IsStreamPosition(differencePosition + x))
            return Corrupt();
        uint8_t* run = newData.bytes + newPosition;
        if (!ReadAt(patch, differencePosition, run, x))
            return Corrupt();
        differencePosition += x;
        // Only the part of the run that lies within the old data adds.
        const int64_t first = oldPosition > 0 ? oldPosition : 0;
        // With oldPosition -3, x 10 and oldSize 5, old bytes 0 to 4 are added to run[3] to run[7];
        // the other five keep their difference bytes unchanged.
        const int64_t last = oldPosition + x < oldSize ? oldPosition + x : oldSize;
        for (int64_t old = first; old < last; ++old)
            run[old - oldPosition] = static_cast<uint8_t>(run[old - oldPosition] + oldData[old]);

        if (newPosition + x + y > newSize || !IsStreamPosition(extraPosition + y))
            return Corrupt();
        if (!ReadAt(patch, extraPosition, run + x, y))
            return Corrupt();
        extraPosition += y;

        // z may be negative and step back: from 0, an x of 100 and a z of -40 lead to 60. The
        // position may also lie outside the old data, where nothing is added.
        oldPosition += static_cast<int64_t>(x) + z;
        if (oldPosition < INT_MIN || oldPosition > INT_MAX)
            return Corrupt();
        newPosition += static_cast<int64_t>(x) + y;
        Progress(1, static_cast<float>(newPosition) / static_cast<float>(newSize));
    }

    // The stream stands after the last extra byte used.
    patch->Seek(static_cast<int>(ranTriple ? extraPosition : base), 0);
    // The checksum covers the whole new data, and the caller may pass null if it is not wanted.
    const uint32_t sum = NameHash(reinterpret_cast<const char*>(newData.bytes), newSize, 0);
    output->Write(newData.bytes, newSize);
    Progress(2, 1.0f);
    if (checksum)
        *checksum = sum;
    return BinaryPatchDone;
}
