/*
 * Supplies defaults for optional stream operations and builds the typed helpers on the virtual
 * Read and Write. Values are put together and split by shifts, so the stored order does not depend
 * on the processor.
 */
#include "core/stream/TStream.h"

#include <cstring>

int TStream::WriteText(const char* text)
{
    return Write(text, static_cast<int>(strlen(text)));
}

// Stays in force for streams of fixed size, such as TMemoryMappedStream.
int TStream::SetSize(int)
{
    return -1;
}

void TStream::SetBuffer(int, void*) {}

void TStream::Flush() {}

uint8_t TStream::ReadByte()
{
    // Preset because Read may copy nothing; the result alone cannot tell a stored 0 from the end.
    uint8_t value = 0;
    Read(&value, 1);
    return value;
}

uint16_t TStream::ReadWord()
{
    uint8_t bytes[2] = {};
    Read(bytes, 2);
    // Bytes 34 12 give 0x1234; if only 34 is left, the result is 0x0034.
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t TStream::ReadDword()
{
    uint8_t bytes[4] = {};
    Read(bytes, 4);
    // Each byte is widened before shifting, since a top byte of 0x80 or more would reach the sign
    // bit of an int.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

float TStream::ReadFloat()
{
    const uint32_t bits = ReadDword();
    float value;
    // Copies the bit pattern without converting the number: 0x3F800000 becomes 1.0.
    memcpy(&value, &bits, sizeof(value));
    return value;
}

int TStream::WriteByte(uint8_t value)
{
    return Write(&value, 1);
}

int TStream::WriteWord(uint16_t value)
{
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    return Write(bytes, 2);
}

int TStream::WriteDword(uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    // One Write for all four bytes, so a full success returns 4.
    return Write(bytes, 4);
}

int TStream::WriteFloat(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return WriteDword(bits);
}
