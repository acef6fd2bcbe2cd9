// Writes the first inputs of the update program's fuzz targets with its own
// writers and the writers of its tests: binary patch items, update data,
// repositories and their patches, download files and host answers.
//
//     fuzz_seeds_updater <folder>    writes <folder>/<target>/seed-<what>
#include "FuzzEnvironment.h"
#include "HostAnswers.h"
#include "RepositoryWriter.h"
#include "UpdateDataWriter.h"

#include "core/stream/TMemoryStream.h"
#include "updater/TDownloadBuffer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Set once in main, before the first Seed call, and read by Seed alone.
fs::path s_Out;

// Missing folders are made on the way, and a seed of the same name from an earlier run is
// overwritten. Binary mode keeps bytes that look like line ends as they are.
void Seed(const char* target, const char* what, const TBytes& bytes)
{
    fs::create_directories(s_Out / target);
    std::ofstream(s_Out / target / (std::string("seed-") + what), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The same arguments give the same bytes, so seeds come out alike on every run. Sums wrap at 256:
// Filled(200, 3) starts 3, 10, 17, and byte 13 is 3 + 91 + 1 = 95. The i / 13 term keeps the
// pattern from repeating every 256 bytes.
TBytes Filled(size_t size, uint8_t seed)
{
    TBytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + i / 13);
    return bytes;
}

// A length of the given width, the first part, then the second.
TBytes Joined(int width, const TBytes& first, const TBytes& second)
{
    // The length goes low byte first: 200 at width 2 becomes C8 00. Only the first part has a
    // length; the second runs to the end of the input.
    TBytes bytes;
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<uint8_t>(first.size() >> (8 * i)));
    bytes.insert(bytes.end(), first.begin(), first.end());
    bytes.insert(bytes.end(), second.begin(), second.end());
    return bytes;
}

void BinaryPatchSeeds()
{
    const TBytes old = Filled(200, 3);
    // Taking Keep, Change and Move as steps through the old data, the position runs 40, 60, 90,
    // 140, 40, 70, so it stays inside the 200 bytes and goes backwards once.
    const TEditResult edited = ApplyEdits(old, {{TEdit::Keep, 40}, {TEdit::Change, 20, 5}, {TEdit::Insert, 16, 9},
                                                {TEdit::Move, 30}, {TEdit::Keep, 50}, {TEdit::Move, -100},
                                                {TEdit::Keep, 30}});
    Seed("binary_patch", "edits", Joined(2, old, WritePatchItem(old, edited.newData, edited.triples)));
    const TBytes fresh = Filled(64, 11);
    // With no old data the length prefix is two zero bytes. The 64 in the triple has to match the
    // size of fresh.
    Seed("binary_patch", "extra-only", Joined(2, {}, WritePatchItem({}, fresh, {{0, 64, 0}})));
}

void UpdateDataSeeds()
{
    TTestUpdate update;
    update.variables = {{1, "language", "english"}, {0, "size", "12"}};
    TTestAction whole;
    whole.kind = 0;
    whole.path = "data/readme.txt";
    whole.payload = WholeFilePayload(Filled(40, 1));
    TTestAction patch;
    patch.kind = 1;
    patch.path = "timberfall";
    // Matches the 200 bytes of old that the patch below is made from.
    patch.acceptedSize1 = 200;
    const TBytes old = Filled(200, 3);
    const TEditResult edited = ApplyEdits(old, {{TEdit::Keep, 100}, {TEdit::Insert, 8, 2}, {TEdit::Keep, 100}});
    patch.payload = WritePatchItem(old, edited.newData, edited.triples);
    update.actions = {whole, patch};
    Seed("update_data", "two-actions", PackInda(WriteUpdateData(update)));
    Seed("update_data", "empty", PackInda(WriteUpdateData(TTestUpdate())));
}

void RepositorySeeds()
{
    TTestRepository old;
    old.entries = {Filled(300, 1), Filled(200, 2), Filled(150, 3)};
    old.tail = Filled(100, 4);
    TTestRepository next;
    // Old entry 0 with one byte changed and three added, 303 bytes in all.
    TBytes patched = old.entries[0];
    patched[10] ^= 0x55;
    patched.insert(patched.end(), {1, 2, 3});
    next.entries = {old.entries[1], Filled(64, 9), patched, {}};
    next.tail = Filled(120, 5);
    // One pair for each entry of next, in order: old entry 1 unchanged, new bytes, the patched old
    // entry 0, and an empty entry. Old entry 2 has no successor.
    const TBytes payload = WriteRepositoryPatch(old, next, {{0, 1}, {1, 0}, {2, 0}, {1, 0}});
    Seed("repository_patch", "plain", Joined(4, WriteRepository(old), payload));
    // Only the old repository changes form here; the payload made above serves both seeds.
    old.plain = false;
    Seed("repository_patch", "packed-old", Joined(4, PackInda(WriteRepository(old)), payload));
}

void DownloadSeeds()
{
    TDownloadBuffer buffer;
    const std::string path = FuzzFolder() + "/seed.qpatch";
    if (buffer.Open(path.c_str(), TName("1.1")) != 0)
        return;
    const TBytes payload = PackInda(WriteUpdateData(TTestUpdate()));
    buffer.header.total = static_cast<uint32_t>(payload.size());
    buffer.WriteAt(0, payload.data(), static_cast<int>(payload.size() / 2));
    // Read between the two writes, while the buffer is still open, to catch the half-filled file.
    std::ifstream half(path, std::ios::binary);
    Seed("download_file", "half", TBytes((std::istreambuf_iterator<char>(half)), std::istreambuf_iterator<char>()));
    // Takes the odd byte: 101 bytes would split into 50 and 51.
    const int rest = static_cast<int>(payload.size() - payload.size() / 2);
    buffer.WriteAt(static_cast<int>(payload.size() / 2), payload.data() + payload.size() / 2, rest);
    std::ifstream whole(path, std::ios::binary);
    Seed("download_file", "whole", TBytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>()));
}

void AnswerSeeds()
{
    TTestDescription description;
    description.versions = {{1, 5000, "1.1", "Longer days"}, {2, 900, "1.2", "Fixes"}};
    description.variables = {{1, "server", "north"}};
    const TBytes answer = DescriptionAnswer(description);
    Seed("update_description", "two-versions", answer);
    Seed("update_description", "bare", DescriptionAnswer(TTestDescription()));
    Seed("host_answer", "description", answer);
    Seed("host_answer", "result", ResultAnswer(3));
    Seed("host_answer", "chunk", ChunkAnswer(6, 0, Filled(32, 1), 64));
    // A request where an answer is expected, ended by its blank line.
    const std::string request = "GET / HTTP/1.0\r\n\r\n";
    Seed("host_answer", "browser", TBytes(request.begin(), request.end()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: fuzz_seeds_updater <folder>\n");
        return 2;
    }
    // Made absolute before FuzzStart sets up its own working folder, so a relative argument refers
    // to the caller's folder.
    s_Out = fs::absolute(argv[1]);
    FuzzStart();
    BinaryPatchSeeds();
    UpdateDataSeeds();
    RepositorySeeds();
    DownloadSeeds();
    AnswerSeeds();
    printf("seeds written to %s\n", s_Out.c_str());
    return 0;
}
