#pragma once
// TTelemetryPacket: one report of the game to the update host, in the update
// host's framing, built in a fixed buffer. All integers are little-endian:
//
//   0  u32 total length      4  u32 type (9 frame rate, 10 crash or abort,
//   8  u32 project name         11 event)
//  12  u32 version name     16  i64 security token, low word first
//
// Types 9 and 10 go on with a text: 24 u32 its length n, 28 the n characters
// and a zero byte. Type 11 goes on with the event: 24 valid, 28 kind (1 start,
// 2 exit), 32 and 36 reserved, 40 u32 text length n, 44 the characters and a
// zero byte. Either total counts two bytes past the zero byte, sent as zeros
// (n + 31 and n + 47). Building allocates nothing, so a crash report can be
// built inside a signal handler.

#include <cstdint>

enum TTelemetryPacketType : uint32_t
{
    TelemetryFrameRate = 9,
    TelemetryFailure = 10,
    TelemetryEvent = 11,
};

// Who reports: the installation's identity, the same in every report.
struct TTelemetryIdentity
{
    // -1 until read; -2 without the update program's registry key; 0 with
    // the key but no 64-bit "SecurityToken" value.
    int64_t securityToken = -1;
    uint32_t projectName = 0;
    uint32_t versionName = 0;
};

struct TTelemetryEvent
{
    static constexpr int TextSize = 512;
    static constexpr int32_t KindStart = 1;
    static constexpr int32_t KindExit = 2;

    int32_t valid = 0;
    int32_t kind = 0;
    int32_t reserved[2] = {};
    char text[TextSize] = {};
};

class TTelemetryPacket
{
public:
    // The longest text a type-10 report carries, the longest of all.
    static constexpr uint32_t MaxTextLength = 1999;
    static constexpr uint32_t Capacity = 24 + 4 + MaxTextLength + 3;

    // A type-9 or type-10 report; a longer text is cut to MaxTextLength.
    void WriteText(uint32_t type, const TTelemetryIdentity& identity, const char* text);
    void WriteEvent(const TTelemetryIdentity& identity, const TTelemetryEvent& event);

    const uint8_t* Bytes() const { return bytes; }
    uint32_t Size() const { return size; }

private:
    void _Begin(uint32_t type, const TTelemetryIdentity& identity);
    void _Put32(uint32_t value);
    // The length, the characters, the zero byte and the two counted zeros;
    // then the total length goes into the header.
    void _PutTextAndEnd(const char* text, uint32_t maxLength);

    uint8_t bytes[Capacity] = {};
    uint32_t size = 0;
};
