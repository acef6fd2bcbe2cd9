#pragma once
// TStream: the one byte-stream abstraction. Implementations: TFileStream over
// a file, TMemoryStream over a growable byte array or caller memory, and
// TMemoryMappedStream over a mapped file. Every stored integer and float is
// little-endian. Streams are not shared between threads.

#include "core/system/TName.h"

#include <cstdint>

class TStream
{
public:
    virtual ~TStream() = default;

    // Result codes differ per implementation.
    virtual int Open(TName path, int flags) = 0;
    // 0 when something was closed, 1 when nothing was open.
    virtual int Close() = 0;
    virtual int IsOpen() = 0;
    // Copies up to size bytes; returns the number copied.
    virtual int Read(void* data, int size) = 0;
    // Writes a zero-terminated text without its terminator.
    virtual int WriteText(const char* text);
    // Returns the number of bytes written.
    virtual int Write(const void* data, int size) = 0;
    // Origin 0 from the start, 1 from the current position, 2 from the end.
    virtual int Seek(int offset, int origin) = 0;
    virtual int GetPosition() = 0;
    virtual int GetSize() = 0;
    // -1 when the stream cannot change its size.
    virtual int SetSize(int size);
    virtual void SetBuffer(int size, void* buffer);
    virtual void Flush();

    // Little-endian helpers; bytes missing at the end read as 0.
    uint8_t ReadByte();
    uint16_t ReadWord();
    uint32_t ReadDword();
    float ReadFloat();
    int WriteByte(uint8_t value);
    int WriteWord(uint16_t value);
    int WriteDword(uint32_t value);
    int WriteFloat(float value);
};

enum TStreamOrigin
{
    StreamOriginStart = 0,
    StreamOriginCurrent = 1,
    StreamOriginEnd = 2,
};
