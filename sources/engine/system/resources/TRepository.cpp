/*
 * Serves byte ranges of one repository file from a buffer, which holds the bytes or describes a
 * mapped view, or else by copying from the stream into an array shared by all repositories. A
 * source has to be adopted before anything can be read. Reads and page locks pass Contains()
 * first, which measures against the buffer's count when there is one and the stream's size
 * otherwise.
 */
#include "engine/system/resources/TRepository.h"

#include "core/stream/TMemoryMappedStream.h"
#include "core/system/TSystemLog.h"
#include "core/system/TrackedMemory.h"

#include <cinttypes>
#include <sys/mman.h>

namespace {

// Receives the stream reads of repositories that have no buffer; freed at
// exit.
DArray<uint8_t, 0>& SharedReadBuffer()
{
    static DArray<uint8_t, 0> shared;
    return shared;
}

} // namespace

void __LockPages(const void* data, int64_t length)
{
    if (data && length > 0)
        mlock(data, static_cast<size_t>(length));
}

// Page locks do not nest: one unlock undoes earlier locks of the same pages, including those of a
// neighbouring range that shares the first or last page.
void __UnlockPages(const void* data, int64_t length)
{
    if (data && length > 0)
        munlock(data, static_cast<size_t>(length));
}

TRepository::TRepository(int32_t id, uint32_t flags) : id(id), flags(flags) {}

TRepository::~TRepository()
{
    // The buffer goes first, since it may describe the view that belongs to the stream.
    TrackedDelete(buffer);
    if (mappedStream)
    {
        mappedStream->Close();
        TrackedDelete(mappedStream);
    }
}

// The former buffer is deleted first, so bytes must not be the buffer already held.
void TRepository::AdoptBuffer(DArray<uint8_t, 0>* bytes)
{
    TrackedDelete(buffer);
    buffer = bytes;
}

void TRepository::AdoptMapping(TMemoryMappedStream* stream, int32_t size)
{
    mappedStream = stream;
    if (!buffer)
        buffer = TrackedNew<DArray<uint8_t, 0>>();
    buffer->Attach(stream->GetBuffer(0), size);
}

int64_t TRepository::GetSize() const
{
    if (buffer)
        return buffer->Count();
    return mappedStream ? mappedStream->GetSize() : 0;
}

bool TRepository::Contains(int64_t offset, int64_t length) const
{
    // Subtracting instead of adding offset and length avoids overflow. With 100 bytes, offset 90
    // takes length 10 but not 11, and offset 100 takes only length 0.
    return offset >= 0 && length >= 0 && offset <= GetSize() && length <= GetSize() - offset;
}

const uint8_t* TRepository::Read(int64_t offset, int64_t length)
{
    if (!Contains(offset, length))
    {
        LOG_ERROR("TRepository::Read(): error: ",
                  "'%s': bytes %" PRId64 " to %" PRId64 " lie outside the repository (%" PRId64 " bytes)",
                  name.asChar(), offset, offset + length, GetSize());
        return nullptr;
    }
    if (buffer)
        return buffer->Data() + offset;
    // Without buffer or stream the size is 0, so only an empty range at offset 0 gets this far.
    if (!mappedStream)
        return nullptr;

    DArray<uint8_t, 0>& shared = SharedReadBuffer();
    const int count = static_cast<int>(length);
    if (shared.Count() < count && shared.Capacity() < count)
        shared._Resize(count);
    shared.SetCount(count);
    // The stream's position is put back afterwards, so a read leaves no trace for other users of
    // the stream.
    const int position = mappedStream->GetPosition();
    mappedStream->Seek(static_cast<int>(offset), 0);
    mappedStream->Read(shared.Data(), count);
    mappedStream->Seek(position, 0);
    return shared.Data();
}

void TRepository::LockRange(int64_t offset, int64_t length)
{
    if (buffer && Contains(offset, length))
        __LockPages(buffer->Data() + offset, length);
}

void TRepository::UnlockRange(int64_t offset, int64_t length)
{
    if (buffer && Contains(offset, length))
        __UnlockPages(buffer->Data() + offset, length);
}
