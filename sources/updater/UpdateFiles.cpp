/*
 * Does the file work of an update: checksums and sizes of files on disk, and new files built
 * either from payload bytes or from an installed file plus a patch. Large files pass through one
 * fixed-size buffer when summed or extracted, whereas patching loads the whole old file, because
 * BinaryPatch gets it as one block. Failures come back as 1 or false, with file errors logged
 * here.
 */
#include "updater/UpdateFiles.h"

#include "core/stream/TFileStream.h"
#include "core/system/Assertion.h"
#include "core/system/NameHash.h"
#include "core/system/TSystemLog.h"
#include "core/system/TrackedMemory.h"
#include "updater/BinaryPatch.h"
#include "updater/TString.h"
#include "updater/TUpdateListener.h"

namespace {

// A tracked buffer released on every way out.
class TBuffer
{
public:
    // Asks for at least one byte, so an empty file does not lead to a request for zero bytes.
    explicit TBuffer(int size) : bytes(static_cast<uint8_t*>(TrackedMalloc(size > 0 ? size : 1))) {}
    ~TBuffer() { TrackedFree(bytes); }
    TBuffer(const TBuffer&) = delete;
    TBuffer& operator=(const TBuffer&) = delete;

    uint8_t* bytes;
};

int SourceNotFound(const char* prefix, const char* path)
{
    LOG_ERROR(prefix, "'%s': update source file not found", path);
    return 1;
}

int NotCreated(const char* prefix, const char* path)
{
    LOG_ERROR(prefix, "'%s': unable to create the new file", path);
    return 1;
}

} // namespace

int _FileCRC(const char* path, uint32_t* checksum, int* size)
{
    TFileStream file;
    if (file.Open(TName(path), FileStreamModeRead) != FileStreamOpened)
        return SourceNotFound("_FileCRC(): error: ", path);
    const int total = file.GetSize();
    // Set before the reading starts, so the caller has the size even when the read then fails.
    if (size)
        *size = total;

    TBuffer buffer(total < FileChecksumPieceSize ? total : FileChecksumPieceSize);
    uint32_t sum = 0;
    // An empty file skips the loop and gets the checksum 0.
    for (int done = 0; done < total;)
    {
        const int wanted = total - done < FileChecksumPieceSize ? total - done : FileChecksumPieceSize;
        const int count = file.Read(buffer.bytes, wanted);
        // Without this exit a read that yields nothing would repeat forever.
        if (count <= 0)
        {
            // The file shrank while it was read.
            LOG_ERROR("_FileCRC(): error: ", "'%s': read ended at %d of %d bytes", path, done, total);
            return 1;
        }
        // The running sum seeds the next piece, so the pieces together give one checksum for the
        // file.
        sum = NameHash(reinterpret_cast<const char*>(buffer.bytes), count, sum);
        done += count;
    }
    if (checksum)
        *checksum = sum;
    return 0;
}

// A missing file and an empty one both give 0, so the result alone does not tell them apart.
int _FileSize(const char* path)
{
    TFileStream file;
    if (file.Open(TName(path), FileStreamModeRead) != FileStreamOpened)
        return 0;
    return file.GetSize();
}

bool _Read(TStream* stream, TString* text)
{
    if (!stream)
    {
        __AssertionFailed("_Read", "stream");
        return false;
    }
    uint8_t prefix[2];
    if (stream->Read(prefix, 2) != 2)
        return false;
    // Low byte first: 05 01 means 5 + 256 = 261 bytes.
    const int length = prefix[0] | prefix[1] << 8;
    // Leaves the text untouched, so a caller that reuses a text must clear it beforehand.
    if (length == 0)
        return true;
    text->SetLength(length);
    return stream->Read(text->Data(), length) == length;
}

int _ExtractFile(TStream* stream, const char* newPath)
{
    uint8_t prefix[4];
    // The count is read before the file is opened, so a payload too short for it creates no file.
    if (stream->Read(prefix, 4) != 4)
        return 1;
    const uint32_t count = prefix[0] | prefix[1] << 8 | prefix[2] << 16 | static_cast<uint32_t>(prefix[3]) << 24;

    TFileStream file;
    if (file.Open(TName(newPath), static_cast<int>(FileStreamModeWrite) | FileStreamCreateFolders |
                                      FileStreamExclusive) != FileStreamOpened)
        return NotCreated("_ExtractFile(): error: ", newPath);
    TBuffer buffer(ExtractPieceSize);
    for (uint32_t done = 0; done < count;)
    {
        // A count of 2500000 is copied as 1048575, 1048575 and 402850 bytes.
        const int wanted = count - done < ExtractPieceSize ? static_cast<int>(count - done) : ExtractPieceSize;
        const int read = stream->Read(buffer.bytes, wanted);
        // Pieces already written are not removed here, so after a result of 1 the new file may be
        // incomplete.
        if (read <= 0)
        {
            LOG_ERROR("_ExtractFile(): error: ", "'%s': payload ended at %u of %u bytes", newPath, done, count);
            return 1;
        }
        file.Write(buffer.bytes, read);
        done += static_cast<uint32_t>(read);
    }
    return 0;
}

int _MakeFilePatch(const char* oldPath, TStream* patch, const char* newPath)
{
    TFileStream old;
    if (old.Open(TName(oldPath), FileStreamModeRead) != FileStreamOpened)
        return SourceNotFound("_MakeFilePatch(): error: ", oldPath);
    const int oldSize = old.GetSize();
    TBuffer oldData(oldSize);
    const int read = old.Read(oldData.bytes, oldSize);
    // The patch works from the copy in memory, so the installed file need not stay open while the
    // new one is written.
    old.Close();
    if (read != oldSize)
    {
        LOG_ERROR("_MakeFilePatch(): error: ", "'%s': read %d of %d bytes", oldPath, read, oldSize);
        return 1;
    }

    TFileStream file;
    if (file.Open(TName(newPath), static_cast<int>(FileStreamModeWrite) | FileStreamCreateFolders) !=
        FileStreamOpened)
        return NotCreated("_MakeFilePatch(): error: ", newPath);
    // The hook is set only around this call, so that later patches do not report as this update
    // stage.
    BinaryPatchProgress = __OnPatchProgress;
    const int result = BinaryPatch(patch, oldData.bytes, oldSize, &file, nullptr);
    BinaryPatchProgress = nullptr;
    return result == BinaryPatchDone ? 0 : 1;
}

void __OnPatchProgress(int, float fraction)
{
    // BinaryPatch's fraction of 0.25 becomes 25 percent; the phase is ignored.
    __ReportProgress(UpdateStageUpdatingData, fraction * 100.0f);
}
