#pragma once
// File operations on player files. A player file is written whole: its bytes
// go to "<file>.tmp" in the same folder, which is flushed and synced and then
// renamed over the file, and the folder is synced; on failure the temporary
// file goes and the old file stays. No player-file search matches ".tmp".

#include <cstddef>
#include <string>

namespace PlayerFile {

// Writes the bytes as the file, creating missing folders first. 0 on
// success; 1 when nothing could be written (the old file stays).
int WriteWhole(const std::u16string& path, const void* data, size_t size);

// True when the path names a plain file.
bool IsFile(const std::u16string& path);
// True when the path names a folder.
bool IsFolder(const std::u16string& path);

// Deletes a plain file as the platform would: a missing or read-only file
// is refused. 0 on success, 1 on refusal.
int Delete(const std::u16string& path);

// Copies a plain file over another, whole. 0 on success, 1 on failure.
int Copy(const std::u16string& from, const std::u16string& to);

} // namespace PlayerFile
