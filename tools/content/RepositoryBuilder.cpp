/*
 * Collects resource bytes in memory and joins them into one repository file. Each added piece gets
 * its final file offset at once, which holds because Build puts the pieces directly after the
 * header, in the order they were added and without gaps. Build then adds the cluster image and the
 * table and fills in the header last; Write stores that result, plain or compressed.
 */
#include "tools/content/RepositoryBuilder.h"

#include "core/stream/CompressedFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

namespace {

// Low byte first on any machine: 0x0102 becomes 02 01 00 00.
void Put(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

// The source must not lie inside the vector itself, since growing frees the old bytes before the
// source is read.
void AppendBytes(std::vector<uint8_t>& to, const void* from, size_t count)
{
    const size_t size = to.size();
    // With 6 bytes held, room for 8 and 5 to add, the new room is max(16, 11) = 16.
    if (to.capacity() < size + count)
    {
        std::vector<uint8_t> bigger;
        bigger.reserve(std::max(to.capacity() * 2, size + count));
        bigger.resize(size);
        // An empty vector may have a null data pointer, which memcpy must not be given even for no
        // bytes.
        if (size != 0)
            std::memcpy(bigger.data(), to.data(), size);
        to.swap(bigger);
    }
    to.resize(size + count);
    if (count != 0)
        std::memcpy(to.data() + size, from, count);
}

std::vector<uint8_t> Pattern(int count, uint8_t seed)
{
    std::vector<uint8_t> bytes(count);
    // Values wrap at 256: seed 250 gives 250, 1, 8.
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a failure there also shows in the result.
    file.close();
    return file.good();
}

RepositoryBuilder::RepositoryBuilder(int32_t id, uint32_t flags) : header(TRepositoryHeader::Make())
{
    header.id = id;
    header.flags = flags;
}

RepositoryBuilder& RepositoryBuilder::DependsOn(int32_t id)
{
    header.dependencies[header.dependencyCount++] = id;
    return *this;
}

uint32_t RepositoryBuilder::AddBytes(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> copy;
    AppendBytes(copy, bytes.data(), bytes.size());
    // The move picks the other overload; without it this one would call itself without end.
    return AddBytes(std::move(copy));
}

uint32_t RepositoryBuilder::AddBytes(std::vector<uint8_t>&& bytes)
{
    const uint32_t offset = static_cast<uint32_t>(TRepositoryHeader::Size + bodySize);
    // The size is read before the bytes are moved away below, which leaves the vector without
    // them.
    table.emplace_back(offset, static_cast<uint32_t>(bytes.size()));
    bodySize += bytes.size();
    pieces.push_back(std::move(bytes));
    return offset;
}

uint32_t RepositoryBuilder::AddPattern(int count, uint8_t seed)
{
    return AddBytes(Pattern(count, seed));
}

RepositoryBuilder& RepositoryBuilder::SetClusterImage(const std::vector<uint8_t>& cluster)
{
    image = cluster;
    return *this;
}

std::vector<uint8_t> RepositoryBuilder::Build() const
{
    std::vector<uint8_t> file;
    // Room for everything at once: up to 15 bytes of padding, the count, and six 4-byte values for
    // each table entry.
    file.reserve(TRepositoryHeader::Size + bodySize + 15 + image.size() + 4 + table.size() * 24);
    file.resize(TRepositoryHeader::Size);
    for (const std::vector<uint8_t>& piece : pieces)
        AppendBytes(file, piece.data(), piece.size());
    // Build fills in a copy, so the builder can add more and build again.
    TRepositoryHeader written = header;
    if (!image.empty())
    {
        // Images are used in place: arrays start at 16-byte multiples.
        file.resize((file.size() + 15) / 16 * 16);
        // An offset already set in the header is kept as it is; the image's real place does not
        // change.
        if (written.clusterOffset == 0)
            written.clusterOffset = static_cast<int32_t>(file.size());
        AppendBytes(file, image.data(), image.size());
    }
    if (written.updateTableOffset == 0)
        written.updateTableOffset = static_cast<int32_t>(file.size());
    Put(file, static_cast<uint32_t>(table.size()));
    for (const auto& [offset, size] : table)
    {
        Put(file, offset);
        Put(file, size);
        for (int i = 0; i < 4; ++i)
            Put(file, 0);
    }
    written.Write(file.data());
    return file;
}

bool RepositoryBuilder::Write(const std::string& path, bool compressed) const
{
    if (!compressed)
        return WriteFileBytes(path, Build());
    const std::string raw = path + ".raw";
    // The compressor works from file to file, so the plain bytes go to a neighbouring file first,
    // which is removed whether or not packing succeeded.
    const bool packed = WriteFileBytes(raw, Build()) && __CompressFile(raw.c_str(), path.c_str()) == CompressDone;
    std::remove(raw.c_str());
    return packed;
}
