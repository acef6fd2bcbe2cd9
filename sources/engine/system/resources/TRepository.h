#pragma once
// TRepository: one open repository file, owned by the resource manager. Its
// bytes are either the whole file read into memory (buffer owned), or a
// memory-mapped view of the file (buffer describing the view, not owned, and
// the mapped stream). The size of a mapped repository is the file's own
// length, never the whole pages of the view.
//
// Reads hand out pointers into the bytes; a range outside them is refused
// with a log line, never read.

#include "core/system/TName.h"
#include "core/system/templates/DArray.h"

#include <cstdint>

class TMemoryMappedStream;

class TRepository
{
public:
    TRepository(int32_t id, uint32_t flags);
    // Frees the buffer (never the bytes of a mapped view) and closes the
    // mapped stream.
    ~TRepository();
    TRepository(const TRepository&) = delete;
    TRepository& operator=(const TRepository&) = delete;

    // Takes the whole file's bytes.
    void AdoptBuffer(DArray<uint8_t, 0>* bytes);
    // Takes a mapped stream whose view holds a file of size bytes.
    void AdoptMapping(TMemoryMappedStream* stream, int32_t size);

    // The bytes at offset: with a buffer a pointer into it; without one, a
    // copy read from the stream into a buffer shared by all repositories that
    // stays valid until the next such read. Null when the range lies outside
    // the repository (logged).
    const uint8_t* Read(int64_t offset, int64_t length);

    // The repository's byte count.
    int64_t GetSize() const;
    // True when [offset, offset + length) lies inside the repository.
    bool Contains(int64_t offset, int64_t length) const;
    // The buffer's bytes; null without a buffer.
    uint8_t* Data() { return buffer ? buffer->Data() : nullptr; }
    bool IsMapped() const { return mappedStream != nullptr; }

    // Locks and unlocks the memory pages of a range of the bytes; a failed
    // lock is not an error (the copy just may fault pages in).
    void LockRange(int64_t offset, int64_t length);
    void UnlockRange(int64_t offset, int64_t length);

    int32_t id;
    uint32_t flags;
    // The file name it was loaded under.
    TName name;
    DArray<uint8_t, 0>* buffer = nullptr;
    TMemoryMappedStream* mappedStream = nullptr;
};

// Locks and unlocks the memory pages that hold a range of bytes.
void __LockPages(const void* data, int64_t length);
void __UnlockPages(const void* data, int64_t length);
