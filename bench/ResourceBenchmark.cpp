// Reading and loading a repository that holds a 50 MB cluster image (read,
// header and dependency checks, the image relocated in place and handed to
// its array manager) against a plain read of the same file: open, size, one
// fresh uninitialised buffer, read() until the end. The same repository
// packed as an "INDA" file is read and loaded against a plain read of the
// packed file's bytes followed by zlib's own `uncompress` into a fresh buffer
// of the unpacked size. Every file is read once before timing, so the page
// cache is warm for all of them, and every timed pass allocates its
// destination afresh, as the reader does.
#include "core/cluster/TCluster.h"
#include "core/stream/CompressedFile.h"
#include "core/stream/TMemoryStream.h"
#include "core/system/TFileSystemLock.h"
#include "core/system/TNameManager.h"
#include "core/system/TrackedMemory.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TRepositoryHeader.h"
#include "engine/system/resources/TResourceManager.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint16_t BenchNodeType = 1000;
constexpr int64_t ImageBytes = 50 * 1024 * 1024;

// A tree of nodes: two typed pointers and an untyped one to relocate per
// node, and some payload.
struct TBenchNode
{
    TBenchNode* pParent;
    TBenchNode* pNext;
    void* pAny;
    int32_t payload[10];
};

TClassDescription s_BenchNodeDescription(
    "TBenchNode", BenchNodeType, sizeof(TBenchNode), nullptr, 0,
    {
        TFieldDescription(TFieldDescription::Pointer, "TBenchNode::pParent", offsetof(TBenchNode, pParent),
                          BenchNodeType),
        TFieldDescription(TFieldDescription::Pointer, "TBenchNode::pNext", offsetof(TBenchNode, pNext),
                          BenchNodeType),
        TFieldDescription(TFieldDescription::Pointer, "TBenchNode::pAny", offsetof(TBenchNode, pAny), 0),
    });

class TBenchNodeArray : public TClusterManager
{
public:
    int GetArray(uint32_t typeId, void** base, int32_t* arrayCount, TClassDescription** description) override
    {
        if (typeId != BenchNodeType)
            return 1;
        *base = nodes;
        *arrayCount = count;
        *description = &s_BenchNodeDescription;
        return 0;
    }
    int SetArray(uint32_t typeId, void* data, int32_t dataCount) override
    {
        if (typeId != BenchNodeType)
            return 1;
        nodes = static_cast<TBenchNode*>(data);
        count = dataCount;
        return 0;
    }

    TBenchNode* nodes = nullptr;
    int32_t count = 0;
};

// The registries, a resource manager and the repository file, in a folder of
// their own, for the whole run.
struct TSetup
{
    TSetup()
    {
        char pattern[] = "/tmp/quellary-bench-XXXXXX";
        folder = mkdtemp(pattern);
        std::filesystem::current_path(folder);
        g_NameManager = TrackedNew<TNameManager>();
        g_Cluster = TrackedNew<TCluster>();
        g_FileSystemLock = TrackedNew<TFileSystemLock>();
        g_FileSystemLock->Unlock(TName("data"));
        // Repositories load between the manager system's initialisation and
        // finalisation.
        g_ManagerManager->CreateSystem(TName("Bench"));
        g_ManagerManager->Initialize();
        g_Cluster->AddManager(&nodeArray, &s_BenchNodeDescription);
        manager = TrackedNew<TResourceManager>();
        g_ResourceManager = manager;
        g_Cluster->__BuildTypeTable();
        WriteRepository();
    }
    ~TSetup()
    {
        TrackedDelete(manager);
        g_ResourceManager = nullptr;
        std::filesystem::current_path("/");
        std::filesystem::remove_all(folder);
    }

    void WriteRepository()
    {
        const int count = static_cast<int>(ImageBytes / sizeof(TBenchNode));
        // An untyped pointer's offset has 24 bits.
        const int untypedReach = static_cast<int>((1 << 24) / sizeof(TBenchNode));
        std::vector<TBenchNode> nodes(count);
        for (int i = 0; i < count; ++i)
        {
            nodes[i].pParent = i > 0 ? &nodes[(i - 1) / 2] : nullptr;
            nodes[i].pNext = i + 1 < count ? &nodes[i + 1] : nullptr;
            nodes[i].pAny = &nodes[(i * 7) % untypedReach];
            for (int k = 0; k < 10; ++k)
                nodes[i].payload[k] = i + k;
        }
        nodeArray.nodes = nodes.data();
        nodeArray.count = count;
        TMemoryStream image;
        g_Cluster->__SaveManagers(&image, {&nodeArray});
        nodeArray.nodes = nullptr;
        nodeArray.count = 0;

        TRepositoryHeader header = TRepositoryHeader::Make();
        header.id = 1;
        header.clusterOffset = 80;
        std::vector<uint8_t> file(80);
        header.Write(file.data());
        file.insert(file.end(), image.GetBuffer(0), image.GetBuffer(0) + image.GetSize());
        std::ofstream("level.data", std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
        fileBytes = static_cast<int64_t>(file.size());

        // The packed copy: the "INDA" header, then the zlib stream at level 9.
        std::vector<uint8_t> packed(CompressedHeaderSize + compressBound(static_cast<uLong>(file.size())));
        int packedSize = static_cast<int>(packed.size()) - CompressedHeaderSize;
        __Compress(file.data(), static_cast<int>(file.size()), packed.data() + CompressedHeaderSize, &packedSize);
        packed.resize(CompressedHeaderSize + static_cast<size_t>(packedSize));
        memcpy(packed.data(), "INDA", 4);
        for (int i = 0; i < 4; ++i)
            packed[4 + i] = static_cast<uint8_t>(file.size() >> (8 * i));
        packed[8] = 1;
        std::filesystem::create_directory("packed");
        std::ofstream("packed/level.data", std::ios::binary)
            .write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
        packedBytes = static_cast<int64_t>(packed.size());
    }

    std::string folder;
    TBenchNodeArray nodeArray;
    TResourceManager* manager = nullptr;
    int64_t fileBytes = 0;
    int64_t packedBytes = 0;
};

// A plain read: the file's bytes into a fresh buffer of its size. Null when
// the file cannot be read whole.
std::unique_ptr<uint8_t[]> PlainRead(const char* path, int64_t* size)
{
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (file < 0 || fstat(file, &status) != 0)
        return nullptr;
    *size = status.st_size;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[static_cast<size_t>(status.st_size)]);
    int64_t done = 0;
    while (done < *size)
    {
        const ssize_t got = read(file, bytes.get() + done, static_cast<size_t>(*size - done));
        if (got <= 0)
            break;
        done += got;
    }
    close(file);
    return done == *size ? std::move(bytes) : nullptr;
}

TSetup& Setup()
{
    static TSetup setup;
    static const bool warm = [] {
        int64_t size = 0;
        return PlainRead("level.data", &size) && PlainRead("packed/level.data", &size);
    }();
    (void)warm;
    return setup;
}

void BM_PlainRead(benchmark::State& state)
{
    TSetup& setup = Setup();
    for (auto _ : state)
    {
        int64_t size = 0;
        std::unique_ptr<uint8_t[]> bytes = PlainRead("level.data", &size);
        if (!bytes || size != setup.fileBytes)
            state.SkipWithError("the file did not read");
        benchmark::DoNotOptimize(bytes.get());
    }
    state.SetBytesProcessed(state.iterations() * setup.fileBytes);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_ReadRaw(benchmark::State& state)
{
    TSetup& setup = Setup();
    for (auto _ : state)
    {
        DArray<uint8_t, 0> bytes;
        if (__ReadFileOverlapped("level.data", &bytes) != ReadDone || bytes.Count() != setup.fileBytes)
            state.SkipWithError("the file did not read");
        benchmark::DoNotOptimize(bytes.Data());
    }
    state.SetBytesProcessed(state.iterations() * setup.fileBytes);
}
BENCHMARK(BM_ReadRaw)->Unit(benchmark::kMillisecond);

void BM_LoadRepository(benchmark::State& state)
{
    TSetup& setup = Setup();
    for (auto _ : state)
    {
        setup.manager->LoadRepository("level.data", 0);
        benchmark::DoNotOptimize(setup.nodeArray.nodes);
    }
    if (!setup.nodeArray.nodes || setup.nodeArray.nodes[1].pParent != &setup.nodeArray.nodes[0])
        state.SkipWithError("the repository did not load");
    state.SetBytesProcessed(state.iterations() * setup.fileBytes);
}
BENCHMARK(BM_LoadRepository)->Unit(benchmark::kMillisecond);

// The baseline of packed reading: the packed file read plainly, then its
// stream inflated by zlib's `uncompress` into a fresh buffer of the unpacked
// size.
void BM_PlainReadUncompress(benchmark::State& state)
{
    TSetup& setup = Setup();
    for (auto _ : state)
    {
        int64_t size = 0;
        std::unique_ptr<uint8_t[]> bytes = PlainRead("packed/level.data", &size);
        if (!bytes || size != setup.packedBytes)
            state.SkipWithError("the packed file did not read");
        std::unique_ptr<uint8_t[]> unpacked(new uint8_t[static_cast<size_t>(setup.fileBytes)]);
        uLongf unpackedSize = static_cast<uLongf>(setup.fileBytes);
        if (uncompress(unpacked.get(), &unpackedSize, bytes.get() + CompressedHeaderSize,
                       static_cast<uLong>(size - CompressedHeaderSize)) != Z_OK ||
            unpackedSize != static_cast<uLongf>(setup.fileBytes))
            state.SkipWithError("the stream did not inflate");
        benchmark::DoNotOptimize(unpacked.get());
    }
    state.SetBytesProcessed(state.iterations() * setup.fileBytes);
}
BENCHMARK(BM_PlainReadUncompress)->Unit(benchmark::kMillisecond);

void BM_ReadPacked(benchmark::State& state)
{
    TSetup& setup = Setup();
    for (auto _ : state)
    {
        DArray<uint8_t, 0> bytes;
        if (__ReadFileOverlapped("packed/level.data", &bytes) != ReadDone || bytes.Count() != setup.fileBytes)
            state.SkipWithError("the packed file did not read");
        benchmark::DoNotOptimize(bytes.Data());
    }
    state.SetBytesProcessed(state.iterations() * setup.fileBytes);
}
BENCHMARK(BM_ReadPacked)->Unit(benchmark::kMillisecond);

void BM_LoadPackedRepository(benchmark::State& state)
{
    TSetup& setup = Setup();
    for (auto _ : state)
    {
        setup.manager->LoadRepository("packed/level.data", 0);
        benchmark::DoNotOptimize(setup.nodeArray.nodes);
    }
    if (!setup.nodeArray.nodes || setup.nodeArray.nodes[1].pParent != &setup.nodeArray.nodes[0])
        state.SkipWithError("the repository did not load");
    state.SetBytesProcessed(state.iterations() * setup.fileBytes);
}
BENCHMARK(BM_LoadPackedRepository)->Unit(benchmark::kMillisecond);

} // namespace
