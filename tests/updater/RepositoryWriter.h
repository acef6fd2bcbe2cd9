#pragma once
// A test writer of engine repositories as the update program sees them: the
// 72-byte header, the entries' data, the entry count and 24-byte records,
// then the tail block; and of repository patch payloads between two of them.

#include "PatchWriter.h"

#include <cstdint>
#include <vector>

struct TTestRepository
{
    std::vector<TBytes> entries;
    TBytes tail;
    // Header flag 8: stored without compression.
    bool plain = true;
};

// The header's flags, table offset, tail offset and tail size; the rest is
// the signature, version 1002 and recognisable filler.
TBytes RepositoryHeader(uint32_t flags, uint32_t tableOffset, uint32_t tailOffset, uint32_t tailSize,
                        const char* signature = "quellary", int32_t version = 1002);

// The repository as it is laid out unpacked; record i holds the word 0x1000 + i
// first, its offset and size in words 2 and 3.
TBytes WriteRepository(const TTestRepository& repository);

// How a new entry is made.
struct TTestPair
{
    int32_t kind = 0;
    // Kind 0 and 2: the old entry's index; kind 1: ignored (the new entry's size).
    int32_t oldIndex = 0;
};

// The patch payload that rebuilds the new repository from the old one, new
// entry i through pair i. Kind 0 pairs must name an old entry equal to the new.
TBytes WriteRepositoryPatch(const TTestRepository& oldRepository, const TTestRepository& newRepository,
                            const std::vector<TTestPair>& pairs);
