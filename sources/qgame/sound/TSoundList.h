#pragma once
// TSoundList: the variants of one sound, named prefix + 1 .. n ("TreeFalling0"
// gives "TreeFalling01" ...; no prefix stands for "Music"), and the node the
// list last played at (null: without position). Lists are built once, when
// the program starts, and shuffled at every cluster load.

#include "qgame/sound/TSoundReference.h"

class TNode;
class TRandom;

class TSoundList
{
public:
    static constexpr int MaxEntries = 8;
    static constexpr int MaxTextLength = 24;

    // count is held within 1 .. MaxEntries.
    TSoundList(const char* prefix, int count);
    TSoundList(const TSoundList&) = delete;
    TSoundList& operator=(const TSoundList&) = delete;

    int Count() const { return count; }
    TSoundReference& Entry(int index) { return entries[index]; }

    // For a list of n >= 2: for i in 0 .. 2n - 1, d = i mod n, draws c =
    // GetInt (n - 1) until c differs from d, and swaps entries d and c.
    void Shuffle(TRandom& random);
    // A random entry (GetInt (n - 1)).
    TSoundReference& PickRandom(TRandom& random);
    // Releases every entry and forgets the emitter.
    void Release();

    TNode* emitter = nullptr;

private:
    int count = 0;
    char texts[MaxEntries][MaxTextLength] = {};
    TSoundReference entries[MaxEntries];
};
