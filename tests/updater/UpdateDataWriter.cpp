/*
 * Builds update data and its packed form for the tests, and can build them wrong on purpose.
 * WriteUpdateData lays out the header, variables, action records, paths and blocks in that order,
 * and PackInda wraps the result for the reader. Values set in TTestUpdate and TTestAction replace
 * the true counts and sizes without changing what is written around them.
 */
#include "UpdateDataWriter.h"

#include "core/stream/CompressedFile.h"
#include "core/stream/TMemoryStream.h"
#include "core/system/TName.h"

#include <zlib.h>

#include <cstdlib>

TMemoryStream* StreamOf(TMemoryStream& stream, const TBytes& bytes)
{
    stream.Write(bytes.data(), static_cast<int>(bytes.size()));
    stream.Seek(0, StreamOriginStart);
    return &stream;
}

// The length takes two bytes, low byte first, and no terminator follows. Text must stay within
// 65535 bytes, or the length no longer matches it.
void AppendString(TBytes& bytes, const std::string& text)
{
    bytes.push_back(static_cast<uint8_t>(text.size()));
    bytes.push_back(static_cast<uint8_t>(text.size() >> 8));
    bytes.insert(bytes.end(), text.begin(), text.end());
}

TBytes WriteUpdateData(const TTestUpdate& update)
{
    TBytes data(update.magic, update.magic + 4);
    AppendWord(data, static_cast<uint32_t>(update.version));
    AppendWord(data, 0); // size, below
    for (const std::string* text : {&update.project, &update.fromVersion, &update.toVersion})
        AppendWord(data, TName(text->c_str()).Value());
    // Zero is a valid replacement count; only a negative one stands for the true count.
    AppendWord(data, static_cast<uint32_t>(update.variableCount >= 0 ? update.variableCount : update.variables.size()));
    AppendWord(data, static_cast<uint32_t>(update.actionCount >= 0 ? update.actionCount : update.actions.size()));
    for (const TTestVariable& variable : update.variables)
    {
        AppendWord(data, static_cast<uint32_t>(variable.kind));
        AppendString(data, variable.name);
        AppendString(data, variable.value);
    }
    for (const TTestAction& action : update.actions)
    {
        // The three words without a field in TTestAction get distinct values, so a reader that is
        // off by a word picks up a conspicuous number.
        for (uint32_t word : {static_cast<uint32_t>(action.kind), 0xAAAAAAAAu, 0xBBBBBBBBu,
                              static_cast<uint32_t>(action.acceptedSize1), static_cast<uint32_t>(action.acceptedSize2),
                              action.checksum, 0xCCCCCCCCu})
            AppendWord(data, word);
    }
    for (const TTestAction& action : update.actions)
        AppendString(data, action.path);
    for (const TTestAction& action : update.actions)
    {
        data.insert(data.end(), action.blockMagic, action.blockMagic + 4);
        // The size includes the block's 8-byte header: a payload of 10 bytes gives 18, and an
        // empty one 8.
        AppendWord(data, action.blockSize ? action.blockSize : static_cast<uint32_t>(8 + action.payload.size()));
        data.insert(data.end(), action.payload.begin(), action.payload.end());
    }
    const uint32_t size = update.size ? update.size : static_cast<uint32_t>(data.size());
    // The size is known only once everything is written, so it replaces the zero at offset 8,
    // behind magic and version.
    for (int i = 0; i < 4; ++i)
        data[8 + i] = static_cast<uint8_t>(size >> (8 * i));
    return data;
}

TBytes PackInda(const TBytes& data)
{
    TBytes packed{'I', 'N', 'D', 'A'};
    AppendWord(packed, static_cast<uint32_t>(data.size()));
    AppendWord(packed, 1);
    AppendWord(packed, 0);
    // Goes in as the capacity and comes back as the bytes used. compressBound covers the worst
    // case, so one call is enough.
    int room = static_cast<int>(compressBound(data.size()));
    TBytes stream(room);
    if (__Compress(data.data(), static_cast<int>(data.size()), stream.data(), &room) != Z_STREAM_END)
        abort();
    // Only the used part is appended; the rest of the buffer is padding that does not belong to
    // the stream.
    packed.insert(packed.end(), stream.begin(), stream.begin() + room);
    return packed;
}

TBytes WholeFilePayload(const TBytes& content)
{
    TBytes payload;
    AppendWord(payload, static_cast<uint32_t>(content.size()));
    payload.insert(payload.end(), content.begin(), content.end());
    return payload;
}
