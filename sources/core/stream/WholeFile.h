#pragma once
// Writing a file whole, so that nothing the program saves is ever left half
// written: the bytes go to "<file>.tmp" in the same folder, which is synced
// and then renamed over the file, and the folder is synced. A reader, or a
// program killed on the way, sees the old file or the whole new one. On
// failure the temporary file goes and the old file stays untouched.
//
//     TMemoryStream memory;            // build the file's bytes first
//     ...
//     if (const int error = __WriteWholeFile("game.sav", bytes, size))
//         LOG_ERROR(prefix, "can't save '%s': %s", "game.sav", __WholeFileReason(error));
//
// Paths are used as given (relative to the current folder). Nothing that
// searches for the program's files matches ".tmp".

#include <cstddef>

enum TWholeFileFlags
{
    WholeFileCreateFolders = 0x01, // create the folders the path names first
};

// 0 when the file holds the bytes; otherwise the error number of the step
// that failed (the old file, if any, is unchanged).
int __WriteWholeFile(const char* path, const void* data, size_t size, int flags = 0);
int __WriteWholeFileW(const char16_t* path, const void* data, size_t size, int flags = 0);

// The reason text of a failed write's result.
const char* __WholeFileReason(int error);
