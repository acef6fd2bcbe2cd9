#pragma once
// TFileStream: a stream over a buffered file of the C library.
//
// Names are used as given, relative to the process's current folder, or
// under the temporary folder (flag 0x10) or the documents folder followed by
// "/My Games" (flag 0x20); the folder and the name are joined without a
// separator. Opening anything while the file system is locked is fatal
// ("file system is locked"); reading or writing in a mode that does not
// permit it is fatal ("invalid stream mode"). Failed opens, short reads and
// writes and failed seeks are logged as errors and reported by the result.
//
// Sharing: every open file is locked with flock, shared normally and
// exclusively with flag 0x40; an open that meets a conflicting lock (in this
// or another process) fails, as a sharing violation would.

#include "core/stream/TStream.h"

#include <cstdint>
#include <cstdio>

enum TFileStreamFlags
{
    FileStreamModeMask = 0x07,
    FileStreamRead = 0x01,  // mode bit: reading allowed
    FileStreamWrite = 0x02, // mode bit: writing allowed
    FileStreamCreateFolders = 0x08,
    FileStreamTemporary = 0x10,
    FileStreamDocuments = 0x20,
    FileStreamExclusive = 0x40,
};

// Modes (flags & 0x07); 0, 4 and 5 open nothing.
enum TFileStreamMode
{
    FileStreamModeRead = 1,        // "rb"
    FileStreamModeWrite = 2,       // "wb"
    FileStreamModeUpdate = 3,      // "rb+"
    FileStreamModeAppend = 6,      // "ab" ("ab+" in the update program's build)
    FileStreamModeAppendRead = 7,  // "ab+"
};

enum TFileStreamOpenResult
{
    FileStreamNotOpened = 0, // logged
    FileStreamOpened = 1,
    FileStreamFoldersFailed = 2,
};

class TFileStream : public TStream
{
public:
    // Capacity of the full path, terminator included.
    static constexpr int PathSize = 256;
    // Longest wide path whose UTF-8 form names the stream.
    static constexpr int MaxWideNameLength = 1023;

    TFileStream() = default;
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    // A TFileStreamOpenResult. A full path longer than PathSize - 1 is
    // refused with an error (not opened).
    int Open(TName path, int flags) override;
    // The same for a UTF-16 path; only modes 1, 2, 3 and 6 open a file. The
    // stream's name is the UTF-8 form of the path as given.
    int OpenW(const char16_t* path, int flags);
    int Close() override;
    int IsOpen() override { return file != nullptr; }
    int Read(void* data, int size) override;
    int WriteText(const char* text) override;
    int Write(const void* data, int size) override;
    int Seek(int offset, int origin) override;
    int GetPosition() override;
    int GetSize() override;
    // 0 when the length was changed, 1 when closed, -1 when it failed.
    int SetSize(int size) override;
    // Full buffering in the caller's buffer of size bytes; size 0 unbuffers.
    void SetBuffer(int size, void* buffer) override;
    void Flush() override;

    TName GetName() const { return name; }
    int GetFlags() const { return flags; }

private:
    int _OpenFullPath(const char* fullPath, int openFlags, const char* errorPrefix);

    TName name;
    int32_t flags = 0;
    FILE* file = nullptr;
};
