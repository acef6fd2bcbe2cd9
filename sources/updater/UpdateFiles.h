#pragma once
// The file helpers of an update: the checksum every staged file is tested
// against, the size the pre-check compares, whole new files, file patches,
// and the length-prefixed strings of update data. Paths are relative to the
// working folder.

#include <cstdint>

class TStream;
class TString;

// Piece sizes of checksumming and extraction.
constexpr int FileChecksumPieceSize = 9437183;
constexpr int ExtractPieceSize = 1048575;

// NameHash of a whole file, read in pieces; its size goes to size when
// given. 0 when done; 1 when the file cannot be opened (logged as
// "'<path>': update source file not found") or ends early while read.
int _FileCRC(const char* path, uint32_t* checksum, int* size = nullptr);

// The file's size in bytes; 0 when it cannot be opened.
int _FileSize(const char* path);

// Reads a 16-bit length and that many bytes into the text; a length of 0
// leaves the text as it was. False when the stream ends first (the text is
// then not to be used) or when there is no stream.
bool _Read(TStream* stream, TString* text);

// A whole new file from a payload: a 32-bit byte count n, then the n bytes,
// copied in pieces. 0 when done; 1 when the new file cannot be created or
// the count or the bytes do not read whole.
int _ExtractFile(TStream* stream, const char* newPath);

// Rebuilds a new file from the installed one and the binary patch item at
// the stream's position, reporting progress stage 2. 0 when done; 1 when the
// installed file cannot be opened (logged as for _FileCRC), the new file
// cannot be created, or the item is corrupt.
int _MakeFilePatch(const char* oldPath, TStream* patch, const char* newPath);

// The progress hook of a file patch: stage 2 with the fraction x 100.
void __OnPatchProgress(int phase, float fraction);
