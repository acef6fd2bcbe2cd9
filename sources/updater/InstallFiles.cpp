/*
 * Replaces files by flushing new contents and renaming them into place, and answers questions
 * about paths. A safe copy fills a temporary file beside the destination and hands it to
 * __CommitFile; a move tries a plain rename first and falls back to that copy across file systems.
 * A failed commit removes its temporary file, so a caller cannot simply try the commit again.
 */
#include "updater/InstallFiles.h"

#include "core/stream/TFileStream.h"
#include "core/system/Directory.h"
#include "core/system/TSystemLog.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const InstallPrefix = "__InstallFiles(): error: ";

// The folder part of a path, "." for a bare name.
std::string FolderOf(const char* path)
{
    const char* slash = strrchr(path, '/');
    if (!slash)
        return ".";
    if (slash == path)
        return "/";
    return std::string(path, slash);
}

// A rename is lasting only once the folder that holds the name is on the disk, so the folder
// itself is flushed.
bool SyncFolder(const char* path)
{
    const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool synced = fsync(folder) == 0;
    close(folder);
    return synced;
}

// Writes all bytes; false on any failure.
bool WriteAll(int file, const uint8_t* bytes, ssize_t count)
{
    while (count > 0)
    {
        // A write may take fewer bytes than asked, so the rest is offered again from where it
        // stopped.
        const ssize_t written = write(file, bytes, static_cast<size_t>(count));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        count -= written;
    }
    return true;
}

// Copies the source's bytes and permission bits into a new file at the
// temporary path; false with an error logged.
bool CopyInto(const char* source, const char* temporary)
{
    const int input = open(source, O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (input < 0 || fstat(input, &status) != 0 || !S_ISREG(status.st_mode))
    {
        LOG_ERROR(InstallPrefix, "'%s': unable to read the file to copy", source);
        if (input >= 0)
            close(input);
        return false;
    }
    const int output = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, status.st_mode & 07777);
    if (output < 0)
    {
        LOG_ERROR(InstallPrefix, "'%s': unable to create the copy: %s", temporary, strerror(errno));
        close(input);
        return false;
    }
    // The mode given to open is cut by the umask and ignored for a file that already exists, so
    // the bits are set again here.
    bool copied = fchmod(output, status.st_mode & 07777) == 0;
    uint8_t buffer[65536];
    while (copied)
    {
        const ssize_t got = read(input, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0)
            break;
        // A read error leaves got at -1, which ends the loop as a failure, while 0 above is the
        // normal end of the file.
        copied = got > 0 && WriteAll(output, buffer, got);
    }
    close(input);
    // Closing can be the first call to report a failed write, so it counts towards success.
    if (close(output) != 0)
        copied = false;
    if (!copied)
    {
        LOG_ERROR(InstallPrefix, "'%s': unable to copy '%s'", temporary, source);
        unlink(temporary);
    }
    return copied;
}

} // namespace

bool __PathExists(const char* path)
{
    struct stat status;
    return stat(path, &status) == 0;
}

int64_t __PathSize(const char* path)
{
    struct stat status;
    if (stat(path, &status) != 0)
        return -1;
    return status.st_size;
}

bool __CommitFile(const char* temporaryPath, const char* finalPath)
{
    // The contents must reach the disk before the rename; otherwise a power loss could leave the
    // final name on an incomplete file.
    const int file = open(temporaryPath, O_RDONLY | O_CLOEXEC);
    bool committed = file >= 0 && fsync(file) == 0;
    if (file >= 0)
        close(file);
    committed = committed && rename(temporaryPath, finalPath) == 0;
    if (!committed)
    {
        LOG_ERROR(InstallPrefix, "'%s': unable to put '%s' in place: %s", finalPath, temporaryPath, strerror(errno));
        unlink(temporaryPath);
        return false;
    }
    // The new file is already in place, so a failed folder flush does not turn the result into a
    // failure.
    SyncFolder(finalPath);
    return true;
}

bool __CopyFileSafely(const char* source, const char* destination)
{
    if (__DirectoryCreate(destination) != DirectoryCreateDone)
    {
        LOG_ERROR(InstallPrefix, "'%s': unable to create its folder", destination);
        return false;
    }
    const std::string temporary = std::string(destination) + ".part";
    return CopyInto(source, temporary.c_str()) && __CommitFile(temporary.c_str(), destination);
}

bool __MoveFileReplacing(const char* source, const char* destination)
{
    if (rename(source, destination) == 0)
    {
        SyncFolder(destination);
        return true;
    }
    // EXDEV means a rename between file systems, the one error that copying can get round.
    if (errno != EXDEV)
    {
        LOG_ERROR(InstallPrefix, "'%s': unable to move '%s' there: %s", destination, source, strerror(errno));
        return false;
    }
    if (!__CopyFileSafely(source, destination))
        return false;
    // The source goes last, after the copy is committed, so a stop before this point loses
    // nothing.
    unlink(source);
    return true;
}

void __TakePermissions(const char* path, const char* reference)
{
    struct stat status;
    if (stat(reference, &status) == 0 && S_ISREG(status.st_mode))
        chmod(path, status.st_mode & 07777);
}

int __ProbeWriteAccess(const char* path)
{
    TFileStream file;
    if (file.Open(TName(path), static_cast<int>(FileStreamModeAppend) | FileStreamExclusive) == FileStreamOpened)
        return WriteAccessFree;
    // Tell a holder's lock from a file that cannot be written at all.
    const int probe = open(path, O_RDWR | O_APPEND | O_CLOEXEC);
    if (probe < 0)
        return WriteAccessRefused;
    struct stat status;
    const bool regular = fstat(probe, &status) == 0 && S_ISREG(status.st_mode);
    // The lock is tried without waiting, and EWOULDBLOCK means another holder has it. A lock won
    // here ends with the close below.
    const bool locked = regular && flock(probe, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(probe);
    if (locked)
        return WriteAccessLocked;
    // Free again by now: a holder let go between the two opens.
    return regular ? WriteAccessFree : WriteAccessRefused;
}
