#pragma once
// File operations on player files. A player file is written whole
// (core/stream/WholeFile.h); no player-file search matches ".tmp".

#include <cstddef>
#include <string>

namespace PlayerFile {

// True when the path names a plain file.
bool IsFile(const std::u16string& path);
// True when the path names a folder.
bool IsFolder(const std::u16string& path);

// Deletes a plain file as the platform would: a missing or read-only file
// is refused. 0 on success, 1 on refusal.
int Delete(const std::u16string& path);

// Copies a plain file over another, whole. 0 on success, 1 on failure.
int Copy(const std::u16string& from, const std::u16string& to);

// Moves a file that cannot be read aside, beside itself, as
// "<file>.damaged-<local time YYYYMMDD-HHMMSS>" (a "-2", "-3"... follows when
// that name is taken), so that nothing written in its place later costs the
// player's data. The log line (level 0, after the prefix) names the file,
// the reason and the copy, or says that the file could not be moved.
// Returns the copy's path; empty when the move failed.
std::u16string KeepDamaged(const std::u16string& path, const char* logPrefix, const char* reason);

} // namespace PlayerFile
