#pragma once
// A test writer of update data and of the "INDA" payload that carries it.

#include "PatchWriter.h"

class TMemoryStream;

#include <cstdint>
#include <string>
#include <vector>

struct TTestVariable
{
    int32_t kind = 0;
    std::string name;
    std::string value;
};

struct TTestAction
{
    int32_t kind = 0;
    int32_t acceptedSize1 = 0;
    int32_t acceptedSize2 = 0;
    uint32_t checksum = 0;
    std::string path;
    TBytes payload;
    // The block's size field; 0 for 8 + the payload's size.
    uint32_t blockSize = 0;
    const char* blockMagic = "qudp";
};

struct TTestUpdate
{
    std::string project = "timberfall";
    std::string fromVersion = "1.0";
    std::string toVersion = "1.1";
    std::vector<TTestVariable> variables;
    std::vector<TTestAction> actions;
    const char* magic = "qudh";
    int32_t version = 1002;
    // The header's size field; 0 for the true size.
    uint32_t size = 0;
    // The counts written; -1 for the true ones.
    int64_t variableCount = -1;
    int64_t actionCount = -1;
};

void AppendString(TBytes& bytes, const std::string& text);

// Fills the stream with the bytes and rewinds it.
TMemoryStream* StreamOf(TMemoryStream& stream, const TBytes& bytes);

// The unpacked update data. The header's names are interned.
TBytes WriteUpdateData(const TTestUpdate& update);

// An "INDA" block: "INDA", the unpacked size, 1, 0, then one zlib stream.
TBytes PackInda(const TBytes& data);

// A kind-0 payload: the byte count, then the bytes.
TBytes WholeFilePayload(const TBytes& content);
