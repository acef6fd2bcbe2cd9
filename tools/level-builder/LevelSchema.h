#pragma once
// The statements a level source may hold: each kind's keys, the sort of
// value each key takes and whether it must be given.
#include "tools/level-builder/TLevelSource.h"

#include <string>
#include <vector>

struct TLevelKeyRule
{
    const char* key;
    TLevelValue::TSort sort;
    bool required;
};

struct TLevelStatementRule
{
    const char* kind;
    std::vector<TLevelKeyRule> keys;

    const TLevelKeyRule* FindKey(const std::string& key) const;
};

// The rule of the kind, or null for a kind no source may use.
const TLevelStatementRule* FindLevelStatementRule(const std::string& kind);
