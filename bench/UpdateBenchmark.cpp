// Rebuilding a 64 MB file from a binary patch item that changes about 1% of
// its bytes in scattered runs and inserts a few runs, against a plain copy
// of the same file through TFileStream in the same run; the counter
// "ratio_to_copy" is the patch's time over the copy's.
#include "PatchWriter.h"
#include "core/stream/TFileStream.h"
#include "core/stream/TMemoryStream.h"
#include "core/system/TNameManager.h"
#include "core/system/TrackedMemory.h"
#include "updater/UpdateFiles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int FileBytes = 64 * 1024 * 1024;
constexpr int ChangeEvery = 64 * 1024;
// 655 of every 65,536 bytes is just under 1%.
constexpr int ChangeRun = 655;
constexpr int InsertEvery = 16 * 1024 * 1024;
// One run per 16 MB makes four, so the patched file is 16,384 bytes longer than the installed one.
constexpr int InsertRun = 4096;

// The installed file and the patch item, in a folder of their own.
struct TSetup
{
    TSetup()
    {
        char pattern[] = "/tmp/quellary-bench-XXXXXX";
        folder = mkdtemp(pattern);
        // The benchmarks open their files by relative name, so this folder must stay current until
        // the destructor runs.
        std::filesystem::current_path(folder);
        g_NameManager = TrackedNew<TNameManager>();

        TBytes oldData(FileBytes);
        // The fixed seed gives the same file on every run. The top byte is taken because the low
        // bits of such a generator repeat after short periods.
        uint32_t random = 2024;
        for (uint8_t& byte : oldData)
        {
            random = random * 1664525u + 1013904223u;
            byte = static_cast<uint8_t>(random >> 24);
        }
        std::vector<TEdit> edits;
        for (int at = 0; at < FileBytes; at += ChangeEvery)
        {
            // Each block keeps 64,881 bytes and changes 655, so the 1,024 blocks cover the old
            // file exactly.
            edits.push_back({TEdit::Keep, ChangeEvery - ChangeRun});
            edits.push_back({TEdit::Change, ChangeRun, static_cast<uint8_t>(at / ChangeEvery + 1)});
            // True for blocks 255, 511, 767 and 1023; the last insertion therefore lands at the
            // very end of the file.
            if ((at + ChangeEvery) % InsertEvery == 0)
                edits.push_back({TEdit::Insert, InsertRun, 0x20});
        }
        const TEditResult edited = ApplyEdits(oldData, edits);
        item = WritePatchItem(oldData, edited.newData, edited.triples);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a benchmark opens it.
        std::ofstream("installed.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(oldData.data()), oldData.size());
    }
    ~TSetup()
    {
        // Steps out of the folder before deleting it.
        std::filesystem::current_path("/");
        std::filesystem::remove_all(folder);
    }

    std::string folder;
    TBytes item;
};

TSetup& Setup()
{
    // Built on the first call and shared by both benchmarks, which call this before their timed
    // loops so that making the data is not measured.
    static TSetup setup;
    return setup;
}

void CopyFile()
{
    TFileStream source;
    TFileStream destination;
    source.Open(TName("installed.bin"), FileStreamModeRead);
    destination.Open(TName("copied.bin"), FileStreamModeWrite);
    std::vector<uint8_t> buffer(ExtractPieceSize);
    // Ends at a count of zero or below; a short last piece is written at its own length.
    for (int count; (count = source.Read(buffer.data(), ExtractPieceSize)) > 0;)
        destination.Write(buffer.data(), count);
}

double Seconds(void (*work)())
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PlainCopy(benchmark::State& state)
{
    Setup();
    for (auto _ : state)
        CopyFile();
    state.SetBytesProcessed(state.iterations() * int64_t{FileBytes});
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

void BM_MakeFilePatch(benchmark::State& state)
{
    TSetup& setup = Setup();
    double patchSeconds = 0;
    for (auto _ : state)
    {
        // A new stream for each pass, so every patch is read from its start.
        TMemoryStream patch;
        patch.Open(setup.item.data(), static_cast<int>(setup.item.size()));
        const auto start = std::chrono::steady_clock::now();
        if (_MakeFilePatch("installed.bin", &patch, "patched.bin") != 0)
            state.SkipWithError("the patch did not apply");
        // Sums the patch calls alone, leaving out the opening of the stream above.
        patchSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The copies run after the timed loop, so they count towards the ratio but not towards this
    // benchmark's own time.
    double copySeconds = 0;
    constexpr int Copies = 3;
    for (int i = 0; i < Copies; ++i)
        copySeconds += Seconds(CopyFile);
    // Mean time per patch over mean time per copy: 10 patches in 2.0 s and 3 copies in 0.3 s give
    // 0.2 / 0.1 = 2.
    state.counters["ratio_to_copy"] = (patchSeconds / state.iterations()) / (copySeconds / Copies);
    state.SetBytesProcessed(state.iterations() * int64_t{FileBytes});
}
BENCHMARK(BM_MakeFilePatch)->Unit(benchmark::kMillisecond);

} // namespace
