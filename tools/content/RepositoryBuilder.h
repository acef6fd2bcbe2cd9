#pragma once
// Writes repository files for the data tools and the tests: the header,
// resource bytes, an optional cluster image at a 16-byte boundary, and the
// update program's table (count, then {offset, size, 0, 0, 0, 0} per
// resource) at the end; plain or packed as "INDA".
#include "engine/system/resources/TRepositoryHeader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class RepositoryBuilder
{
public:
    explicit RepositoryBuilder(int32_t id, uint32_t flags = 0);

    RepositoryBuilder& DependsOn(int32_t id);
    // Appends resource bytes; their offset in the file.
    uint32_t AddBytes(const std::vector<uint8_t>& bytes);
    uint32_t AddBytes(std::vector<uint8_t>&& bytes);
    // count bytes of a pattern that starts at seed.
    uint32_t AddPattern(int count, uint8_t seed);
    RepositoryBuilder& SetClusterImage(const std::vector<uint8_t>& image);

    std::vector<uint8_t> Build() const;
    // True when the whole file was written.
    bool Write(const std::string& path, bool compressed = false) const;

    // Changed after the builder filled it in: to spoil a repository.
    TRepositoryHeader header;

private:
    // The resources' bytes in file order, each as it was added: they are
    // joined once, by Build, so that adding never moves the bytes before.
    std::vector<std::vector<uint8_t>> pieces;
    size_t bodySize = 0;
    std::vector<std::pair<uint32_t, uint32_t>> table;
    std::vector<uint8_t> image;
};

// Appends count bytes with memcpy, the vector growing by doubling. Under
// the sanitizers a vector's own insert and growth move bytes one at a time,
// which made the repositories of textures slow to build in the test tree.
void AppendBytes(std::vector<uint8_t>& to, const void* from, size_t count);

// The pattern AddPattern writes.
std::vector<uint8_t> Pattern(int count, uint8_t seed);
// True when the whole file was written.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
