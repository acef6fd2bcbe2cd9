#pragma once
// Test helpers that make binary patch items: a writer that builds an item
// from old data, new data and explicit triples, and a generator that turns
// an edit list into new data and the triples that rebuild it.

#include <cstdint>
#include <vector>

using TBytes = std::vector<uint8_t>;

// Appends the value as four little-endian bytes.
void AppendWord(TBytes& bytes, uint32_t value);

struct TPatchTriple
{
    int32_t x = 0; // difference bytes
    int32_t y = 0; // extra bytes
    int32_t z = 0; // old position moves by x + z
};

// One 8-byte sign-and-magnitude integer, with junk in bytes 4 to 6.
void AppendPatchInteger(TBytes& bytes, int32_t value, uint8_t junk = 0);

// The item that rebuilds newData from oldData through the triples: header,
// control block, difference block (new minus old where old exists), extra
// block. The triples must cover newData exactly.
TBytes WritePatchItem(const TBytes& oldData, const TBytes& newData, const std::vector<TPatchTriple>& triples);

// An edit of the old data, applied at the old position.
struct TEdit
{
    enum Kind
    {
        Keep,   // count old bytes unchanged
        Change, // count old bytes, each plus delta
        Insert, // count new bytes of value delta + index
        Move,   // the old position moves by count (negative: back)
    };
    Kind kind;
    int32_t count;
    uint8_t delta = 0;
};

struct TEditResult
{
    TBytes newData;
    std::vector<TPatchTriple> triples;
};

TEditResult ApplyEdits(const TBytes& oldData, const std::vector<TEdit>& edits);
