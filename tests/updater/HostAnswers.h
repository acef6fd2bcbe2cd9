/*
 * Builds the byte answers that a scripted update host sends to the client under test. The payload
 * builders put their fields together in wire order and hand them to Packet, which adds length and
 * type; Answer then turns packets into the steps of one exchange. Lengths and counts are true by
 * default and can be overridden, so a test can send an answer that contradicts itself.
 */
#pragma once
// Answers of a test update host: packets, descriptions and chunks, written
// as the host sends them.

#include "UpdateDataWriter.h"
#include "UpdateHost.h"

#include <string>
#include <vector>

// The length counts the two leading words too: a payload of 8 bytes gives 16. A length of 0 or
// more is written as given, while the payload stays whole.
inline TBytes Packet(uint32_t type, const TBytes& payload, int64_t length = -1)
{
    TBytes bytes;
    AppendWord(bytes, static_cast<uint32_t>(length >= 0 ? length : 8 + static_cast<int64_t>(payload.size())));
    AppendWord(bytes, type);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

inline TUpdateHostExchange Answer(std::vector<TUpdateHostStep> steps)
{
    TUpdateHostExchange exchange;
    exchange.steps = std::move(steps);
    return exchange;
}

// One exchange answered by whole packets.
inline TUpdateHostExchange Answer(const std::vector<TBytes>& packets)
{
    std::vector<TUpdateHostStep> steps;
    for (const TBytes& packet : packets)
        steps.push_back(TUpdateHostStep{packet});
    return Answer(steps);
}

// The code is the second word of the payload, behind a zero.
inline TBytes ResultAnswer(uint32_t code)
{
    TBytes payload;
    AppendWord(payload, 0);
    AppendWord(payload, code);
    return Packet(4, payload);
}

// Writes the lowest byte first, so 0x0102030405060708 begins with 08. The unsigned cast keeps sign
// bits out of the shift.
inline void AppendToken(TBytes& bytes, int64_t token)
{
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(token) >> (8 * i)));
}

struct TTestVersion
{
    int32_t kind = 1;
    uint32_t downloadSize = 0;
    std::string name;
    std::string description;
};

struct TTestDescription
{
    uint32_t result = 2;
    uint32_t access = 1;
    std::string displayName = "Timberfall";
    int64_t token = 0x0102030405060708;
    uint32_t defaultLanguage = 1;
    std::vector<std::string> languages = {"english", "deutsch"};
    std::vector<TTestVersion> versions;
    std::vector<TTestVariable> variables;
    // Counts written in place of the true ones when not -1.
    int64_t languageCount = -1;
    // An overridden count changes only the number written, not the entries that follow, so 5 with
    // two versions announces three that never come.
    int64_t versionCount = -1;
    int64_t variableCount = -1;
};

inline TBytes DescriptionAnswer(const TTestDescription& d)
{
    TBytes payload;
    AppendWord(payload, d.result);
    AppendWord(payload, d.access);
    AppendString(payload, d.displayName);
    AppendToken(payload, d.token);
    AppendWord(payload, d.defaultLanguage);
    AppendWord(payload, static_cast<uint32_t>(d.languageCount >= 0 ? d.languageCount : d.languages.size()));
    for (const std::string& language : d.languages)
        AppendString(payload, language);
    // The version and variable counts and a zero word all come before the first version, unlike
    // the languages, which follow their count directly.
    AppendWord(payload, static_cast<uint32_t>(d.versionCount >= 0 ? d.versionCount : d.versions.size()));
    AppendWord(payload, static_cast<uint32_t>(d.variableCount >= 0 ? d.variableCount : d.variables.size()));
    AppendWord(payload, 0);
    for (const TTestVersion& version : d.versions)
    {
        AppendWord(payload, static_cast<uint32_t>(version.kind));
        AppendWord(payload, version.downloadSize);
        AppendString(payload, version.name);
        AppendString(payload, version.description);
    }
    for (const TTestVariable& variable : d.variables)
    {
        AppendWord(payload, static_cast<uint32_t>(variable.kind));
        AppendString(payload, variable.name);
        AppendString(payload, variable.value);
    }
    return Packet(5, payload);
}

// A chunk of type 6 or 7: offset, size, total, then the bytes; the size
// written is the bytes' count unless given.
inline TBytes ChunkAnswer(uint32_t type, uint32_t offset, const TBytes& bytes, uint32_t total,
                          int64_t size = -1)
{
    // The three words make 12 bytes, so a chunk of 3 bytes becomes a packet of length 8 + 12 + 3 =
    // 23. A size given by the test leaves that length true.
    TBytes payload;
    AppendWord(payload, offset);
    AppendWord(payload, static_cast<uint32_t>(size >= 0 ? size : static_cast<int64_t>(bytes.size())));
    AppendWord(payload, total);
    payload.insert(payload.end(), bytes.begin(), bytes.end());
    return Packet(type, payload);
}
