#pragma once
// TDownloadBuffer: the download file of one version's patch data, kept on
// disk so an interrupted download resumes where it stopped. Open keeps a
// header that starts with "QPCH" (the download resumes at its received end)
// and starts any other file afresh; WriteAt stores chunks and the header
// after each; CopyTo hands the whole payload to a memory stream. The program
// has one, g_DownloadBuffer.

#include "core/stream/TFileStream.h"
#include "core/system/templates/SString.h"
#include "updater/TDownloadHeader.h"

class TMemoryStream;

class TDownloadBuffer
{
public:
    static constexpr int PathSize = 256;

    // Formats ".autoupdate/download/<project>-<installed>-<target>.qpatch"
    // into a buffer of 512 characters (cut at 511).
    static void FormatPath(char (&path)[512], const char* project, const char* installed, const char* target);

    // 0 when the file is ready; urUpdateToCreateFile when the path has
    // PathSize characters or more, or the file cannot be made.
    int Open(const char* path, TName targetVersion);
    // Stores n bytes at a payload offset; the count stored.
    int WriteAt(int offset, const void* bytes, int n);
    // Fills the stream with the whole payload: 0, or urInvalidUpdateData
    // when the file does not hold a header and the total it announces.
    int CopyTo(TMemoryStream* stream);

    TDownloadHeader header;

    const char* Path() const { return path.c_str(); }
    bool IsFileOpen() { return file.IsOpen() != 0; }

private:
    void _WriteHeader();

    SString<PathSize> path;
    TFileStream file;
};

extern TDownloadBuffer g_DownloadBuffer;
