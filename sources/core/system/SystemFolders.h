#pragma once
// The folders the program writes under besides its current folder.
//
// Temporary folder: a subfolder of $TMPDIR (or /tmp) that belongs to the
// user, "quellary-<uid>", made on first use with access for the user only.
// Its text ends with '/'. It is read once and cached for the process.
//
// Documents folder: $XDG_DOCUMENTS_DIR, else $HOME/Documents when that
// folder exists, else $HOME; empty when none is known. It has no final '/'.
//
// Data folder: the user's own data folder, $XDG_DATA_HOME when it is an
// absolute path, else $HOME/.local/share; empty when neither is known. It
// has no final '/'.

// The cached temporary folder ("/tmp/quellary-1000/").
const char* __GetTempPath();
const char16_t* __GetTempPathW();

// Drops the cached temporary folder, so that the next call reads $TMPDIR
// again (for programs and tests that change it).
void __ForgetTempPath();

// The documents folder as it is now; written into a thread's own buffer.
const char* __GetDocumentsPath();
const char16_t* __GetDocumentsPathW();

// The data folder as it is now; written into a thread's own buffer.
const char* __GetDataPath();

// Longest path the platform layer builds (terminator included).
constexpr int PlatformPathSize = 4096;
