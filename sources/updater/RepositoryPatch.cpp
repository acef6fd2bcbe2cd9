/*
 * Builds a new repository from the installed one and a patch payload. _MakeRepositoryPatch opens a
 * work file and lets TRepositoryPatcher fill it: the old repository is loaded into memory, then
 * the payload is read forward, with header, records and pairs first and the data for the pairs
 * after them. The result is renamed onto the new path, either directly or after packing. The order
 * of reads and writes follows the data formats, so neither may be rearranged. Progress hooks are
 * global and are set just around the calls that report through them.
 */
#include "updater/RepositoryPatch.h"

#include "core/stream/CompressedFile.h"
#include "core/stream/TFileStream.h"
#include "core/stream/TMemoryStream.h"
#include "core/system/TSystemLog.h"
#include "core/system/templates/DArray.h"
#include "core/system/templates/MinMax.h"
#include "updater/BinaryPatch.h"
#include "updater/InstallFiles.h"
#include "updater/TRepositoryHeader.h"
#include "updater/TString.h"
#include "updater/TUpdateListener.h"
#include "updater/TUpdateResult.h"
#include "updater/UpdateFiles.h"
#include "updater/UpdateRecords.h"

#include <cinttypes>
#include <cstdarg>
#include <cstring>

namespace {

const char* const PatchPrefix = "_MakeRepositoryPatch(): ";

// Returns urInvalidUpdateData whatever failed, so a caller can log and leave in one statement. The
// attribute lets the compiler check the arguments against the format.
int Refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
int Refuse(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    TSystemLog::VPrint(g_SystemLog, TSystemLog::LevelError, "_MakeRepositoryPatch(): error: ", format, arguments);
    va_end(arguments);
    return urInvalidUpdateData;
}

int64_t Remaining(TStream* stream)
{
    return static_cast<int64_t>(stream->GetSize()) - stream->GetPosition();
}

// The lowest byte comes first whatever the machine's own order: hexadecimal bytes 78 56 34 12 give
// 0x12345678. A short read leaves value untouched.
bool ReadWord(TStream* stream, uint32_t* value)
{
    uint8_t bytes[4];
    if (stream->Read(bytes, 4) != 4)
        return false;
    *value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

bool WriteWord(TStream* stream, uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return stream->Write(bytes, 4) == 4;
}

// Whether [offset, offset + size) lies within count bytes.
bool Within(uint32_t offset, uint32_t size, int64_t count)
{
    // The sum is made in 64 bits: offset 4294967295 with size 2 gives 4294967297, where 32 bits
    // would wrap to 1 and pass.
    return static_cast<int64_t>(offset) + size <= count;
}

// A progress hook set for the duration of one call.
template <class Hook>
class TScopedHook
{
public:
    TScopedHook(Hook* slot, Hook hook) : slot(slot) { *slot = hook; }
    // Runs on early returns too. The slot goes to null, not to its former value, so hooks on one
    // slot must not be nested.
    ~TScopedHook() { *slot = nullptr; }
    TScopedHook(const TScopedHook&) = delete;
    TScopedHook& operator=(const TScopedHook&) = delete;

private:
    Hook* slot;
};

// The installed repository: its bytes (unpacked when packed), header and
// resource table.
class TOldRepository
{
public:
    // Returns 0 or urInvalidUpdateData. Pointers from At lead into bytes, so bytes must not be
    // resized while one is in use.
    int Load(const char* path);

    DArray<uint8_t, 0> bytes;
    TRepositoryHeader header;
    DArray<TResourceUpdateData, 0> table;

    int64_t Size() const { return bytes.Count(); }
    // Does no check itself; the callers test offset and size with Within first.
    const uint8_t* At(uint32_t offset) const { return bytes.Data() + offset; }
};

int TOldRepository::Load(const char* path)
{
    TFileStream file;
    if (file.Open(TName(path), static_cast<int>(FileStreamModeRead) | FileStreamExclusive) != FileStreamOpened)
        return Refuse("'%s': old repository file not found", path);
    TRepositoryHeader first;
    // A valid header at the very start means the file is not packed and can be read as it is.
    if (first.Read(&file) && TRepositoryHeader::isValid(&first, nullptr))
    {
        const int size = file.GetSize();
        bytes._Resize(size);
        bytes.SetCount(size);
        file.Seek(0, StreamOriginStart);
        if (file.Read(bytes.Data(), size) != size)
            return Refuse("'%s': unable to read the old repository", path);
    }
    else
    {
        // The stream holds the file exclusively, so it is closed before the path is read again.
        file.Close();
        TScopedHook<TFileProgressHook> hook(&g_FileProgressHook, __OnDecompressProgress);
        if (__ReadFileOverlapped(path, &bytes) != ReadDone)
            return Refuse("'%s': unable to unpack the old repository", path);
    }

    TMemoryStream stream;
    stream.Open(bytes.Data(), bytes.Count());
    // Both ways meet here, because the header of a packed file can be read only after unpacking.
    if (!header.Read(&stream))
        return Refuse("'%s': %d bytes hold no repository header", path, bytes.Count());
    if (!TRepositoryHeader::isValid(&header, path))
        return urInvalidUpdateData;
    uint32_t count = 0;
    // Dividing the remaining bytes by the record size bounds count before memory is reserved for
    // it, without a product that could overflow.
    if (!Within(header.TableOffset(), 4, Size()) || stream.Seek(static_cast<int>(header.TableOffset()), 0) != 0 ||
        !ReadWord(&stream, &count) || count > Remaining(&stream) / TResourceUpdateData::Size)
        return Refuse("'%s': the resource table lies outside the old repository", path);
    table._Resize(static_cast<int>(count));
    for (uint32_t i = 0; i < count; ++i)
    {
        TResourceUpdateData record;
        record.Read(&stream);
        table.Add(record);
    }
    return 0;
}

// One run of the patch: reads the payload, writes the work file.
class TRepositoryPatcher
{
public:
    TRepositoryPatcher(TStream* patch, TStream* work) : patch(patch), work(work) {}

    int Run(const char* oldPath);

    // Public because the caller asks it after Run whether the result is to be packed.
    TRepositoryHeader newHeader;

private:
    int _ReadTables();
    int _Pair(int i);
    int _Tail();
    int _Write(const void* data, int64_t size)
    {
        if (size > 0 && work->Write(data, static_cast<int>(size)) != size)
            return Refuse("unable to write the work file");
        return 0;
    }
    // The item is taken at the payload's current position, and BinaryPatch leaves the stream
    // behind it, where the next data begins.
    int _Patch(const uint8_t* oldData, uint32_t oldSize, const char* what)
    {
        TScopedHook<TBinaryPatchProgress> hook(&BinaryPatchProgress, __OnPatchProgress);
        if (BinaryPatch(patch, oldData, static_cast<int>(oldSize), work, nullptr) != BinaryPatchDone)
            return Refuse("corrupt binary patch of %s", what);
        return 0;
    }

    TStream* patch;
    TStream* work;
    TOldRepository old;
    int count = 0;
    DArray<TResourceUpdateData, 0> records;
    DArray<TUpdatePair, 0> pairs;
    DArray<uint8_t, 0> buffer;
};

// The records come before the pairs, so one test of n against the combined size of a record and a
// pair covers both loops. Afterwards the payload stands at the first pair's data.
int TRepositoryPatcher::_ReadTables()
{
    uint32_t n = 0;
    if (!ReadWord(patch, &n))
        return Refuse("the entry count is missing");
    if (n > RepositoryMaxEntries)
        return Refuse("%u entries, at most %d", n, RepositoryMaxEntries);
    if (n > Remaining(patch) / (TResourceUpdateData::Size + TUpdatePair::Size))
        return Refuse("%u entries do not fit the payload", n);
    count = static_cast<int>(n);
    records._Resize(count);
    pairs._Resize(count);
    for (int i = 0; i < count; ++i)
    {
        TResourceUpdateData record;
        record.Read(patch);
        records.Add(record);
    }
    for (int i = 0; i < count; ++i)
    {
        TUpdatePair pair;
        pair.Read(patch);
        pairs.Add(pair);
    }
    return 0;
}

// Appends the bytes of one pair to the work file. Kind 0 copies from an old entry, kind 1 takes
// oldIndexOrCount bytes straight from the payload, kind 2 patches an old entry, and other kinds
// write nothing. Kinds 1 and 2 move the payload forward, so pairs must be handled in order.
int TRepositoryPatcher::_Pair(int i)
{
    const TUpdatePair& pair = pairs[i];
    const bool oldIndexed = pair.kind == 0 || pair.kind == 2;
    if (oldIndexed && (pair.oldIndexOrCount < 0 || pair.oldIndexOrCount >= old.table.Count()))
        return Refuse("pair %d names old entry %d of %d", i, pair.oldIndexOrCount, old.table.Count());
    switch (pair.kind)
    {
    case 0:
    {
        if (pair.newIndex < 0 || pair.newIndex >= count)
            return Refuse("pair %d names new entry %d of %d", i, pair.newIndex, count);
        // The place comes from the old table but the length from the new record, so the two are
        // checked together.
        const uint32_t offset = old.table[pair.oldIndexOrCount].Offset();
        const uint32_t size = records[pair.newIndex].ByteSize();
        if (!Within(offset, size, old.Size()))
            return Refuse("pair %d copies %u bytes at %u of %" PRId64, i, size, offset, old.Size());
        return _Write(old.At(offset), size);
    }
    case 1:
    {
        const int32_t size = pair.oldIndexOrCount;
        LOG_PRINT(PatchPrefix, "%d/%d (1) offset %d size %d", i, count, work->GetPosition(), size);
        if (size < 0 || size > Remaining(patch))
            return Refuse("pair %d takes %d new bytes past the payload's end", i, size);
        if (size == 0)
            return 0;
        // The buffer is kept between pairs and grows to at least RepositoryWorkBufferSize, so a
        // run of small pieces does not reserve memory each time.
        if (buffer.Capacity() < size)
            buffer._Resize(Max(size, RepositoryWorkBufferSize));
        patch->Read(buffer.Data(), size);
        return _Write(buffer.Data(), size);
    }
    case 2:
    {
        const TResourceUpdateData& record = old.table[pair.oldIndexOrCount];
        LOG_PRINT(PatchPrefix, "%d/%d (2) offset %d size -", i, count, work->GetPosition());
        if (!Within(record.Offset(), record.ByteSize(), old.Size()))
            return Refuse("pair %d patches %u bytes at %u of %" PRId64, i, record.ByteSize(), record.Offset(),
                          old.Size());
        return _Patch(old.At(record.Offset()), record.ByteSize(), "an entry");
    }
    default:
        return 0;
    }
}

int TRepositoryPatcher::_Tail()
{
    const uint32_t offset = old.header.TailOffset();
    // Without an old tail the size is 0, and the new tail is then built from no old bytes.
    const uint32_t size = offset != 0 ? old.header.TailSize() : 0;
    if (!Within(offset, size, old.Size()))
        return Refuse("the old tail block (%u bytes at %u) lies outside the old repository", size, offset);
    return _Patch(old.At(offset), size, "the tail block");
}

int TRepositoryPatcher::Run(const char* oldPath)
{
    int result = old.Load(oldPath);
    if (result != 0)
        return result;

    // The two words ahead of the new header are read just to step over them.
    uint32_t unused = 0;
    if (!ReadWord(patch, &unused) || !ReadWord(patch, &unused) || !newHeader.Read(patch))
        return Refuse("the payload ends before the new header");
    if (!TRepositoryHeader::isValid(&newHeader, nullptr))
        return Refuse("the new header is not a repository header");
    if (!newHeader.Write(work))
        return Refuse("unable to write the work file");

    if ((result = _ReadTables()) != 0)
        return result;
    for (int i = 0; i < count; ++i)
    {
        // Reports the share done before this pair: with 8 pairs, i = 2 gives 2 * 100 / 8 = 25.
        __ReportProgress(UpdateStageUpdatingData, static_cast<float>(i) * 100.0f / static_cast<float>(count));
        if ((result = _Pair(i)) != 0)
            return result;
    }
    // The table follows the data, in the layout that Load reads: the count, then the records as
    // the payload gave them. No offsets are worked out here, so the order of writes must fit those
    // in the new header and records.
    if (!WriteWord(work, static_cast<uint32_t>(count)))
        return Refuse("unable to write the work file");
    for (int i = 0; i < count; ++i)
    {
        records[i].Write(work);
    }
    if (newHeader.TailOffset() != 0)
        return _Tail();
    return 0;
}

} // namespace

// newPath is replaced only by the final __CommitFile, so a refusal before that leaves its old
// contents.
int _MakeRepositoryPatch(TStream* patch, const char* oldPath, const char* newPath)
{
    TString workPath(newPath);
    workPath.Append(".decomp");
    TFileStream work;
    if (work.Open(TName(workPath.Text()),
                  static_cast<int>(FileStreamModeWrite) | FileStreamCreateFolders | FileStreamExclusive) !=
        FileStreamOpened)
        return Refuse("'%s': unable to create the work file", workPath.Text());

    TRepositoryPatcher patcher(patch, &work);
    int result = patcher.Run(oldPath);
    work.Flush();
    // Closed before the file is opened again by name for committing or packing.
    work.Close();
    if (result != 0)
        return result;

    if (patcher.newHeader.IsPlain())
        return __CommitFile(workPath.Text(), newPath) ? 0 : Refuse("'%s': unable to store it", newPath);

    // Packing goes to a second file, so newPath receives the finished packed file by one rename.
    TString packedPath(newPath);
    packedPath.Append(".part");
    {
        TScopedHook<TFileProgressHook> hook(&g_FileProgressHook, __OnCompressProgress);
        result = __CompressFile(workPath.Text(), packedPath.Text());
    }
    if (result != CompressDone)
        return Refuse("'%s': unable to pack the new repository (%d)", newPath, result);
    return __CommitFile(packedPath.Text(), newPath) ? 0 : Refuse("'%s': unable to store it", newPath);
}

// The phase is not used; a fraction of 0.5 is reported as 50.
void __OnDecompressProgress(int, float fraction)
{
    __ReportProgress(UpdateStageDecompressing, fraction * 100.0f);
}

void __OnCompressProgress(int, float fraction)
{
    __ReportProgress(UpdateStageCompressing, fraction * 100.0f);
}
