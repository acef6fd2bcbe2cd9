/*
 * Lays out test repositories and the patch payloads between them as byte vectors. HeaderOf
 * computes the table and tail offsets from the entry sizes, and Records gives each entry its
 * offset; WriteRepository then appends the parts in the order those offsets assume.
 * WriteRepositoryPatch reuses the same header and records for the new repository, then adds the
 * pairs and the bytes they need. A change to the order or size of a part must therefore be made in
 * the offset arithmetic as well.
 */
#include "RepositoryWriter.h"

#include "UpdateDataWriter.h"

#include <cstring>

namespace {

void SetWord(TBytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Sum(const std::vector<TBytes>& entries)
{
    uint32_t sum = 0;
    for (const TBytes& entry : entries)
        sum += static_cast<uint32_t>(entry.size());
    return sum;
}

// Entry data follows the 72-byte header without gaps, so sizes 300 and 200 give the offsets 72 and
// 372. An empty entry gets the same offset as the one after it.
TBytes Records(const std::vector<TBytes>& entries)
{
    TBytes records;
    uint32_t offset = 72;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const uint32_t size = static_cast<uint32_t>(entries[i].size());
        for (uint32_t word : {0x1000u + static_cast<uint32_t>(i), 0xABCDu, offset, size, 7u, 0u})
            AppendWord(records, word);
        offset += size;
    }
    return records;
}

// The tail follows the four-byte count and the records: 650 data bytes in three entries put the
// table at 722 and the tail at 722 + 4 + 72 = 798. Without a tail both its offset and its size are
// 0.
TBytes HeaderOf(const TTestRepository& repository)
{
    const uint32_t table = 72 + Sum(repository.entries);
    const uint32_t tail = table + 4 + 24 * static_cast<uint32_t>(repository.entries.size());
    return RepositoryHeader(repository.plain ? 8 | 1 : 1, table, repository.tail.empty() ? 0 : tail,
                            static_cast<uint32_t>(repository.tail.size()));
}

} // namespace

TBytes RepositoryHeader(uint32_t flags, uint32_t tableOffset, uint32_t tailOffset, uint32_t tailSize,
                        const char* signature, int32_t version)
{
    TBytes header(72);
    // Bytes 16 to 19, 24 to 27 and 36 to 71 keep this filler, so comparing whole repositories also
    // shows whether they were carried over unchanged.
    for (size_t i = 0; i < header.size(); ++i)
        header[i] = static_cast<uint8_t>(0x40 + i);
    // Copies exactly 8 bytes without a terminator, so the signature must have at least 8
    // characters.
    memcpy(header.data(), signature, 8);
    SetWord(header, 8, static_cast<uint32_t>(version));
    SetWord(header, 12, flags);
    SetWord(header, 20, tableOffset);
    SetWord(header, 28, tailOffset);
    SetWord(header, 32, tailSize);
    return header;
}

TBytes WriteRepository(const TTestRepository& repository)
{
    TBytes bytes = HeaderOf(repository);
    for (const TBytes& entry : repository.entries)
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    AppendWord(bytes, static_cast<uint32_t>(repository.entries.size()));
    const TBytes records = Records(repository.entries);
    bytes.insert(bytes.end(), records.begin(), records.end());
    bytes.insert(bytes.end(), repository.tail.begin(), repository.tail.end());
    return bytes;
}

TBytes WriteRepositoryPatch(const TTestRepository& oldRepository, const TTestRepository& newRepository,
                            const std::vector<TTestPair>& pairs)
{
    TBytes payload;
    // Two leading words put the new header at byte 8, the entry count at 80 and the records at 84.
    AppendWord(payload, 0x11111111);
    AppendWord(payload, 0x22222222);
    const TBytes header = HeaderOf(newRepository);
    payload.insert(payload.end(), header.begin(), header.end());
    AppendWord(payload, static_cast<uint32_t>(newRepository.entries.size()));
    const TBytes records = Records(newRepository.entries);
    payload.insert(payload.end(), records.begin(), records.end());
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        AppendWord(payload, static_cast<uint32_t>(i));
        // The meaning of the second word depends on the kind: the number of new bytes for kind 1,
        // otherwise an index into the old table.
        AppendWord(payload, static_cast<uint32_t>(pairs[i].kind == 1 ? newRepository.entries[i].size()
                                                                     : static_cast<size_t>(pairs[i].oldIndex)));
        AppendWord(payload, static_cast<uint32_t>(pairs[i].kind));
    }
    // One triple over the whole new entry rebuilds it from any old one.
    auto item = [](const TBytes& oldData, const TBytes& newData) {
        // An empty entry takes no triples, which leaves a bare 16-byte item header of zeros.
        if (newData.empty())
            return WritePatchItem(oldData, newData, {});
        return WritePatchItem(oldData, newData, {{static_cast<int32_t>(newData.size()), 0, 0}});
    };
    // The data follows in pair order with no offsets stored, so a reader has to take it in
    // sequence. Kind 0 adds nothing here. Pair i belongs to new entry i, so there must not be more
    // pairs than new entries.
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        const TBytes& entry = newRepository.entries[i];
        if (pairs[i].kind == 1)
            payload.insert(payload.end(), entry.begin(), entry.end());
        else if (pairs[i].kind == 2)
        {
            const TBytes patch = item(oldRepository.entries[pairs[i].oldIndex], entry);
            payload.insert(payload.end(), patch.begin(), patch.end());
        }
    }
    // The tail's item comes last and is left out when the new repository has no tail, matching the
    // tail size of 0 in its header.
    if (!newRepository.tail.empty())
    {
        const TBytes patch = item(oldRepository.tail, newRepository.tail);
        payload.insert(payload.end(), patch.begin(), patch.end());
    }
    return payload;
}
