#pragma once
// How an update changes files of the installation without ever leaving one
// half-written: new contents are written under a temporary name ("<path>.part")
// in the folder of their final path, flushed to the disk, and only then
// renamed onto it, so a process killed at any moment leaves every file wholly
// old or wholly new. Paths are relative to the working folder.

#include <cstdint>

// True when something (a file or a folder) exists at the path.
bool __PathExists(const char* path);

// The size of the file at the path; -1 when nothing is there.
int64_t __PathSize(const char* path);

// Flushes the file at the temporary path to the disk and renames it onto the
// final path, replacing what is there; the folder is flushed too. False,
// with an error logged and the temporary file removed, when that fails.
bool __CommitFile(const char* temporaryPath, const char* finalPath);

// Copies a file onto a path (creating missing folders) through a temporary
// file in the destination's folder. The copy keeps the source's permission
// bits. False, with an error logged and the destination unchanged, when the
// source cannot be read or the copy cannot be written.
bool __CopyFileSafely(const char* source, const char* destination);

// Moves a file onto a path, replacing what is there: a rename, or across
// file systems a safe copy followed by removing the source. False, with an
// error logged, when neither works (for example a folder at the target).
bool __MoveFileReplacing(const char* source, const char* destination);

// Gives the file at the path the permission bits of the reference file;
// nothing when the reference does not exist.
void __TakePermissions(const char* path, const char* reference);

// Whether the update may write a file that exists.
enum TWriteAccess
{
    WriteAccessFree = 0,
    // Another holder keeps the file open (a file-stream lock).
    WriteAccessLocked = 1,
    // Permissions or a folder in its place: waiting would not help.
    WriteAccessRefused = 2,
};

// Opens the file for appending with exclusive sharing, as an update would,
// and closes it at once, unchanged; a TWriteAccess.
int __ProbeWriteAccess(const char* path);
