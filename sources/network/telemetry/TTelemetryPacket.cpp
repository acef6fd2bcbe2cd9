/*
 * Lays out a report in the fixed buffer: _Begin restarts it and writes the header, the writers add
 * their fields, and _PutTextAndEnd closes it. Since size doubles as the write position, the calls
 * must run in that order.
 */
#include "network/telemetry/TTelemetryPacket.h"

namespace {

constexpr uint32_t TrailingBytes = 3;

} // namespace

void TTelemetryPacket::_Begin(uint32_t type, const TTelemetryIdentity& identity)
{
    size = 0;
    // Holds the place of the total length, unknown until the text is in.
    _Put32(0);
    _Put32(type);
    _Put32(identity.projectName);
    _Put32(identity.versionName);
    // Unsigned, so the shift is plain: -2 goes out as 0xFFFFFFFE, then 0xFFFFFFFF.
    const uint64_t token = static_cast<uint64_t>(identity.securityToken);
    _Put32(static_cast<uint32_t>(token));
    _Put32(static_cast<uint32_t>(token >> 32));
}

void TTelemetryPacket::_Put32(uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[size++] = static_cast<uint8_t>(value >> (8 * i));
}

void TTelemetryPacket::_PutTextAndEnd(const char* text, uint32_t maxLength)
{
    uint32_t length = 0;
    while (text && text[length] && length < maxLength)
        ++length;
    _Put32(length);
    for (uint32_t i = 0; i < length; ++i)
        bytes[size++] = static_cast<uint8_t>(text[i]);
    for (uint32_t i = 0; i < TrailingBytes; ++i)
        bytes[size++] = 0;
    const uint32_t total = size;
    // Rewinding makes _Put32 overwrite the first field. For "abc" the total is 24 + 4 + 3 + 3 =
    // 34.
    size = 0;
    _Put32(total);
    size = total;
}

void TTelemetryPacket::WriteText(uint32_t type, const TTelemetryIdentity& identity, const char* text)
{
    _Begin(type, identity);
    _PutTextAndEnd(text, MaxTextLength);
}

void TTelemetryPacket::WriteEvent(const TTelemetryIdentity& identity, const TTelemetryEvent& event)
{
    _Begin(TelemetryEvent, identity);
    _Put32(static_cast<uint32_t>(event.valid));
    _Put32(static_cast<uint32_t>(event.kind));
    _Put32(static_cast<uint32_t>(event.reserved[0]));
    _Put32(static_cast<uint32_t>(event.reserved[1]));
    _PutTextAndEnd(event.text, TTelemetryEvent::TextSize - 1);
}
