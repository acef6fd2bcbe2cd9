/*
 * Keeps a payload on disk behind a 36-byte header, so that a download can stop and go on later.
 * Open must come first, as it sets the path and the file the other calls use. WriteAt stores a
 * chunk and then the header, and closes the file once the total is reached. CopyTo reads the file
 * afresh through the path and relies on the header stored there, not on the one in memory.
 */
#include "updater/TDownloadBuffer.h"

#include "core/stream/TMemoryStream.h"
#include "core/system/NameHash.h"
#include "core/system/TSystemLog.h"
#include "updater/TUpdateResult.h"

#include <climits>
#include <cstdio>
#include <cstring>

TDownloadBuffer g_DownloadBuffer;

void TDownloadBuffer::FormatPath(char (&buffer)[512], const char* project, const char* installed, const char* target)
{
    snprintf(buffer, sizeof(buffer), ".autoupdate/download/%s-%s-%s.qpatch", project, installed, target);
}

int TDownloadBuffer::Open(const char* downloadPath, TName targetVersion)
{
    file.Close();
    if (strlen(downloadPath) >= PathSize)
    {
        LOG_ERROR("TDownloadBuffer::Open(): error: ", "download path too long '%s'", downloadPath);
        return urUpdateToCreateFile;
    }
    path = downloadPath;

    if (file.Open(TName(downloadPath), FileStreamModeUpdate) == FileStreamOpened)
    {
        uint8_t bytes[TDownloadHeader::Size];
        if (file.Read(bytes, TDownloadHeader::Size) == TDownloadHeader::Size)
        {
            TDownloadHeader found;
            found.FromBytes(bytes);
            if (found.HasMagic())
            {
                // The stored header is taken whole, target version included; the argument counts
                // for a fresh file alone.
                header = found;
                return 0;
            }
        }
    }

    header = TDownloadHeader();
    header.targetVersion = targetVersion;
    // A file that opened but held no usable header is emptied and used again; otherwise it is
    // made, along with its folders.
    if (file.IsOpen())
        file.SetSize(0);
    else if (file.Open(TName(downloadPath), static_cast<int>(FileStreamModeWrite) | FileStreamCreateFolders) !=
             FileStreamOpened)
        return urUpdateToCreateFile;
    _WriteHeader();
    return 0;
}

// The caller has to set header.total first: with the 0 of a fresh header, the first chunk accepted
// would already count as the last.
int TDownloadBuffer::WriteAt(int offset, const void* bytes, int n)
{
    // The sum is taken in 64 bits: offset 2147483600 with 100 bytes gives 2147483736, above
    // INT_MAX, and is refused instead of wrapping.
    if (!file.IsOpen() || offset < 0 || n < 0 ||
        static_cast<int64_t>(TDownloadHeader::Size) + offset + n > INT_MAX)
    {
        LOG_ERROR("TDownloadBuffer::WriteAt(): error: ", "chunk at %d of %d bytes refused", offset, n);
        return 0;
    }
    const int fileOffset = TDownloadHeader::Size + offset;
    // A gap before the chunk grows the file first.
    if (static_cast<uint32_t>(offset) > header.receivedEnd && file.GetSize() < fileOffset)
        file.SetSize(fileOffset);
    file.Seek(fileOffset, StreamOriginStart);
    const int written = file.Write(bytes, n);

    header.checksum = NameHash(static_cast<const char*>(bytes), n, header.checksum);
    header.receivedEnd = static_cast<uint32_t>(offset + n);
    const bool complete = header.receivedEnd >= header.total;
    if (complete)
    {
        // With a total of 1000, a chunk ending at 1000 can give Complete, while one ending at 1100
        // gives CompleteOther, as does an empty target version or a state other than Receiving.
        const bool exact = header.receivedEnd == header.total && header.state == DownloadStateReceiving &&
                           !header.targetVersion.IsEmpty();
        header.state = exact ? DownloadStateComplete : DownloadStateCompleteOther;
    }
    _WriteHeader();
    if (complete)
        file.Close();
    return written;
}

int TDownloadBuffer::CopyTo(TMemoryStream* stream)
{
    TFileStream source;
    uint8_t bytes[TDownloadHeader::Size];
    TDownloadHeader found;
    if (source.Open(TName(path.c_str()), FileStreamModeRead) != FileStreamOpened ||
        source.Read(bytes, TDownloadHeader::Size) != TDownloadHeader::Size)
    {
        LOG_ERROR("TDownloadBuffer::CopyTo(): error: ", "'%s' holds no download header", path.c_str());
        return urInvalidUpdateData;
    }
    found.FromBytes(bytes);
    if (!found.HasMagic())
    {
        LOG_ERROR("TDownloadBuffer::CopyTo(): error: ", "'%s' holds no download header", path.c_str());
        return urInvalidUpdateData;
    }
    const int64_t available = static_cast<int64_t>(source.GetSize()) - TDownloadHeader::Size;
    // The total is compared as a 64-bit value, so a huge one counts as too large rather than
    // negative. Bytes beyond the total are ignored.
    if (found.total > available)
    {
        LOG_ERROR("TDownloadBuffer::CopyTo(): error: ", "'%s' holds %d of %u bytes", path.c_str(),
                  static_cast<int>(available), found.total);
        return urInvalidUpdateData;
    }
    const int total = static_cast<int>(found.total);
    stream->SetSize(total);
    stream->Seek(0, StreamOriginStart);
    if (total > 0 && source.Read(stream->GetBuffer(0), total) != total)
        return urInvalidUpdateData;
    return 0;
}

// Leaves the file position just past the header, so WriteAt has to seek before it writes a chunk.
void TDownloadBuffer::_WriteHeader()
{
    uint8_t bytes[TDownloadHeader::Size];
    header.ToBytes(bytes);
    file.Seek(0, StreamOriginStart);
    file.Write(bytes, TDownloadHeader::Size);
    file.Flush();
}
