/*
 * Opens a file by descriptor, locks it, and then does buffered input and output through a C
 * library FILE made from that descriptor. Open and OpenW each build a full path, close the
 * previous file, store the flags and name, and hand over to _OpenFullPath, which gets the FILE
 * from OpenLocked. The other methods work on that one FILE pointer, and a null pointer means the
 * stream is closed. Reads and writes are checked against the mode bits in the stored flags, not
 * against the FILE.
 */
#include "core/stream/TFileStream.h"

#include "core/system/Abort.h"
#include "core/system/Directory.h"
#include "core/system/SystemFolders.h"
#include "core/system/TFileSystemLock.h"
#include "core/system/TSystemLog.h"
#include "core/system/WideText.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// systemFlags go to open() and libraryMode to fdopen(). The two must permit the same access,
// because fdopen refuses a mode that the descriptor does not allow.
struct TModeOpening
{
    int systemFlags;
    const char* libraryMode;
    bool truncate;
};

// Indexed by mode; a null library mode opens nothing. Files are truncated
// only once the lock is held, so a refused open never empties a file that
// another stream holds.
constexpr TModeOpening ModeOpenings[8] = {
    {0, nullptr, false},
    {O_RDONLY, "rb", false},
    {O_WRONLY | O_CREAT, "wb", true},
    {O_RDWR, "rb+", false},
    {0, nullptr, false},
    {0, nullptr, false},
#ifdef QUELLARY_UPDATER
    // The update program appends with reading allowed.
    {O_RDWR | O_CREAT | O_APPEND, "ab+", false},
#else
    {O_WRONLY | O_CREAT | O_APPEND, "ab", false},
#endif
    {O_RDWR | O_CREAT | O_APPEND, "ab+", false},
};

// Gives a locked FILE or null. Every failure after open() closes the descriptor, so no lock is
// left behind. Flags 0x42, for example, select row 2 ("wb") with an exclusive lock.
FILE* OpenLocked(const char* fullPath, int flags)
{
    // The mask leaves 0 to 7, so the index stays inside the eight rows whatever other flags are
    // set.
    const TModeOpening& opening = ModeOpenings[flags & FileStreamModeMask];
    if (!opening.libraryMode)
        return nullptr;
    char native[PlatformPathSize];
    snprintf(native, sizeof(native), "%s", fullPath);
    __NativeSeparators(native);

    // O_CLOEXEC keeps the descriptor, and the lock that lives as long as it does, out of programs
    // started by exec.
    const int fd = open(native, opening.systemFlags | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    struct stat status;
    const int lock = (flags & FileStreamExclusive) ? LOCK_EX : LOCK_SH;
    // The tests run left to right and stop at the first failure, so truncation comes last. A
    // directory can be opened read-only and needs its own test. LOCK_NB makes a conflicting lock
    // fail at once instead of waiting.
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode) || flock(fd, lock | LOCK_NB) != 0 ||
        (opening.truncate && ftruncate(fd, 0) != 0))
    {
        close(fd);
        return nullptr;
    }
    // fdopen with "wb" does not truncate, which is why the table carries its own flag. On success
    // the FILE owns the descriptor; on failure it still has to be closed here.
    FILE* file = fdopen(fd, opening.libraryMode);
    if (!file)
        close(fd);
    return file;
}

// The error number behind a file's error indicator; 0 when it is clear
// (a short read at the end of the file).
int FileError(FILE* file)
{
    // errno belongs to the last failing call, so ask straight after the transfer, before another
    // library call can change it.
    return ferror(file) ? errno : 0;
}

} // namespace

TFileStream::~TFileStream()
{
    Close();
}

int TFileStream::Open(TName path, int openFlags)
{
    if (IsFileSystemLocked())
        ABORT("TFileStream::Open", "file system is locked");

    // The temporary folder wins when both folder flags are set.
    const char* folder = "";
    const char* subfolder = "";
    if (openFlags & FileStreamTemporary)
        folder = __GetTempPath();
    else if (openFlags & FileStreamDocuments)
    {
        folder = __GetDocumentsPath();
        subfolder = "/My Games";
    }
    // Without a usable folder the subfolder goes too, so "a.sav" with flag 0x20 stays "a.sav" and
    // does not become "/My Gamesa.sav".
    if (!*folder || folder[0] == '.')
        folder = subfolder = "";

    char fullPath[PathSize];
    const char* text = path.asChar();
    // snprintf returns the length the whole text needs without its terminator, so 255 characters
    // fit and 256 are refused. This return and the next one come before Close(), so a file opened
    // earlier stays open.
    if (snprintf(fullPath, sizeof(fullPath), "%s%s%s", folder, subfolder, text) >= PathSize)
    {
        LOG_ERROR("TFileStream::Open(): error: ", "path too long '%s%s%s'", folder, subfolder, text);
        return FileStreamNotOpened;
    }

    if ((openFlags & FileStreamCreateFolders) && __DirectoryCreate(fullPath) != DirectoryCreateDone)
        return FileStreamFoldersFailed;

    // The old file must go first: its lock would conflict with an exclusive reopening of the same
    // file. From here on a failed open leaves the stream closed, with the new flags and name.
    Close();
    flags = openFlags;
    name = TName(fullPath);
    return _OpenFullPath(fullPath, openFlags, "TFileStream::Open(): error: ");
}

int TFileStream::OpenW(const char16_t* path, int openFlags)
{
    if (IsFileSystemLocked())
        ABORT("TFileStream::OpenW", "file system is locked");

    const char16_t* folder = u"";
    const char16_t* subfolder = u"";
    if (openFlags & FileStreamTemporary)
        folder = __GetTempPathW();
    else if (openFlags & FileStreamDocuments)
    {
        folder = __GetDocumentsPathW();
        subfolder = u"/My Games";
    }
    if (!*folder || folder[0] == u'.')
        folder = subfolder = u"";

    char16_t fullPath[PathSize];
    int length = 0;
    bool fits = true;
    for (const char16_t* part : {folder, subfolder, path})
    {
        // One place is kept for the terminator: 255 UTF-16 units fit, and the next one clears
        // fits, which also stops the copying of the remaining parts.
        for (const char16_t* p = part; *p && fits; ++p)
        {
            if (length + 1 >= PathSize)
                fits = false;
            else
                fullPath[length++] = *p;
        }
    }
    fullPath[length] = 0;
    char narrow[4 * PathSize];
    // Converted before the length test so that the error can show the part that fitted. A UTF-16
    // unit needs at most 3 bytes in UTF-8, so four per unit are enough.
    __Utf16ToUtf8(narrow, sizeof(narrow), fullPath);
    if (!fits)
    {
        LOG_ERROR("TFileStream::OpenW(): error: ", "path too long '%s...'", narrow);
        return FileStreamNotOpened;
    }

    if ((openFlags & FileStreamCreateFolders) && __DirectoryCreate(fullPath) != DirectoryCreateDone)
        return FileStreamFoldersFailed;

    Close();
    flags = openFlags;
    int pathLength = 0;
    while (path[pathLength])
        ++pathLength;
    char given[4 * (MaxWideNameLength + 1)];
    // A path that cannot be converted leaves the stream without a name; this alone does not stop
    // the open.
    if (pathLength > MaxWideNameLength || __Utf16ToUtf8(given, sizeof(given), path) < 0)
        given[0] = 0;
    name = given[0] ? TName(given) : TName();

    // The wide form has no "ab+".
    if ((openFlags & FileStreamModeMask) == FileStreamModeAppendRead)
    {
        LOG_ERROR("TFileStream::OpenW(): error: ", "error opening file '%s'", narrow);
        return FileStreamNotOpened;
    }
    return _OpenFullPath(narrow, openFlags, "TFileStream::OpenW(): error: ");
}

// Both callers have closed the stream, so assigning file here loses no open FILE.
int TFileStream::_OpenFullPath(const char* fullPath, int openFlags, const char* errorPrefix)
{
    file = OpenLocked(fullPath, openFlags);
    if (!file)
    {
        LOG_ERROR(errorPrefix, "error opening file '%s'", fullPath);
        return FileStreamNotOpened;
    }
    return FileStreamOpened;
}

int TFileStream::Close()
{
    if (!file)
        return 1;
    // Closing the descriptor releases its lock.
    fclose(file);
    // Cleared so that a second Close, or the destructor after a Close, does not close the same
    // FILE again.
    file = nullptr;
    return 0;
}

// A closed stream returns 0 before the mode is tested, so only an open one can abort here.
int TFileStream::Read(void* data, int size)
{
    if (!file)
        return 0;
    if (!(flags & FileStreamRead))
        ABORT("TFileStream::Read", "invalid stream mode");
    if (size <= 0)
        return 0;
    const int count = static_cast<int>(fread(data, 1, size, file));
    // Reaching the end counts as a short read: asking for 100 bytes with 40 left returns 40 and
    // logs error 0.
    if (count != size)
    {
        const int error = FileError(file);
        LOG_ERROR("TFileStream::Read(): error: ", "unable to read %d bytes from '%s' (only %d read) err: %d '%s'",
                  size, name.asChar(), count, error, strerror(error));
    }
    return count;
}

int TFileStream::WriteText(const char* text)
{
    if (!file)
        return 0;
    if (!(flags & FileStreamWrite))
        ABORT("TFileStream::WriteText", "invalid stream mode");
    return Write(text, static_cast<int>(strlen(text)));
}

int TFileStream::Write(const void* data, int size)
{
    if (!file)
        return 0;
    if (!(flags & FileStreamWrite))
        ABORT("TFileStream::Write", "invalid stream mode");
    if (size <= 0)
        return 0;
    // Counts bytes accepted by the library's buffer; they may reach the file only at a later
    // flush, seek or close.
    const int count = static_cast<int>(fwrite(data, 1, size, file));
    if (count != size)
    {
        const int error = FileError(file);
        LOG_ERROR("TFileStream::Write(): error: ", "unable to write %d bytes in '%s' (only %d written) err: %d '%s'",
                  size, name.asChar(), count, error, strerror(error));
    }
    return count;
}

int TFileStream::Seek(int offset, int origin)
{
    // The origins 0, 1 and 2 are passed on unchanged as SEEK_SET, SEEK_CUR and SEEK_END.
    if (file && fseek(file, offset, origin) != 0)
        LOG_ERROR("TFileStream::Seek(): error: ", "failed.");
    return 0;
}

int TFileStream::GetPosition()
{
    return file ? static_cast<int>(ftell(file)) : 0;
}

// Measures by seeking to the end and back, so the caller's position is kept and bytes still
// buffered are counted.
int TFileStream::GetSize()
{
    if (!file)
        return 0;
    const long position = ftell(file);
    fseek(file, 0, SEEK_END);
    const long size = ftell(file);
    fseek(file, position, SEEK_SET);
    return static_cast<int>(size);
}

int TFileStream::SetSize(int size)
{
    if (!file)
        return 1;
    // The flush must precede the cut: 100 buffered bytes written out after a cut to 10 would
    // lengthen the file again. The position does not move, and added bytes read as zeros.
    if (size < 0 || fflush(file) != 0 || ftruncate(fileno(file), size) != 0)
        return -1;
    return 0;
}

// The C library wants this before the first transfer on the open file, and the caller's buffer
// must live until the file is closed.
void TFileStream::SetBuffer(int size, void* buffer)
{
    if (file)
        setvbuf(file, static_cast<char*>(buffer), size ? _IOFBF : _IONBF, size);
}

// Hands buffered bytes to the system; it does not wait for them to reach the disk.
void TFileStream::Flush()
{
    if (file)
        fflush(file);
}
