#pragma once
// Compressed files: an "INDA" file is a 16-byte header ("INDA", the
// uncompressed size as a 32-bit little-endian number, the byte 1, three zero
// bytes, a zero 32-bit word) followed by one zlib stream (deflate with zlib
// header and checksum) of the whole uncompressed data. Any file that does not
// begin with "INDA" is raw data.
//
//     __CompressFile("data/level01.data", "data/level01.data.inda");   // pack
//     DArray<uint8_t, 0> bytes;
//     __ReadFileOverlapped("data/level01.data.inda", &bytes, &progress); // read either kind
//
// Packing reads the source in chunks of 1,000,000 bytes and deflates at level
// 9, window 15, memory level 8, default strategy. Reading reads a raw file
// chunk by chunk straight into the caller's array; a packed file's stream is
// read whole and then inflated in one call straight into it.

#include "core/system/templates/DArray.h"

#include <cstdint>

class TStream;

// Results of the packer.
constexpr int CompressDone = 0;
constexpr int CompressSourceNotOpened = 1;
// No file can be made at the destination's path.
constexpr int CompressDestinationNotOpened = 2;
// Reading the source, deflating or writing failed.
constexpr int CompressFailed = 3;

// Results of the reader.
constexpr int ReadDone = 0;
// The file cannot be opened or read.
constexpr int ReadNotOpened = 1;
// The compressed stream is cut short, damaged, or not of the announced size.
constexpr int ReadInconsistent = 3;

constexpr int CompressedHeaderSize = 16;
constexpr int CompressChunkSize = 1000000;

// The program-wide progress hook of packing and reading files: phase 0 with
// fraction 0 before the first chunk, phase 1 with the fraction done after
// each chunk, phase 2 with fraction 1 once the work is complete. A caller
// sets it for the duration of its call; null when unused.
using TFileProgressHook = void (*)(int phase, float fraction);
extern TFileProgressHook g_FileProgressHook;

// Packs the file at one path into an "INDA" file at another, paths as given.
// The source is opened as a file stream (so the file system must be
// unlocked); the destination is written whole (core/stream/WholeFile.h): on
// any failure, or a kill on the way, an existing destination is left as it
// was.
int __CompressFile(const char* sourcePath, const char* destinationPath);

// Packs the rest of the source stream into the destination stream.
int __CompressStream(TStream* source, TStream* destination);

// Reads a whole file, unpacking it when it is an "INDA" file. The array's
// count becomes the data's size (its capacity grows to exactly that when
// needed); it is empty after a failure. The progress, when given, receives
// bytes read / file size after every chunk. The path is used as given.
int __ReadFileOverlapped(const char* path, DArray<uint8_t, 0>* data, float* progress = nullptr);

// One-call deflate (level 9) and inflate of whole buffers; zlib's result (1
// when complete). The in/out size is the destination's room, then the bytes
// produced.
int __Compress(const void* source, int sourceSize, void* destination, int* destinationSize);
int __Uncompress(const void* source, int sourceSize, void* destination, int* destinationSize);
// The most bytes __Compress can make of sourceSize bytes: the room that is
// always enough.
uint32_t __CompressBound(uint32_t sourceSize);
