#pragma once
// File searches: TFindFile (8-bit names) and TFindFileW (UTF-16 names) walk
// the entries of one folder whose names match a pattern, "folder/spec" with
// the wildcards '*' and '?' in the last part only (__MatchWildcard). The
// matches are taken when the search starts, in name order, and "." and ".."
// match as they would in any listing. Each match carries its attributes
// (FileAttributes.h), file times and size.

#include "core/system/templates/DArray.h"

#include <cstdint>

// Case-insensitive match of a name against '*' (any run) and '?' (one
// character). A final ".*" also matches a name without an extension, so
// "*.*" matches every name.
bool __MatchWildcard(const char* pattern, const char* name);

struct TFindData
{
    uint32_t attributes;
    int64_t creationTime; // file times (FileTime.h)
    int64_t accessTime;
    int64_t writeTime;
    int64_t size;
    char name[256]; // UTF-8
};

class TFindFile
{
public:
    TFindFile() = default;
    // Starts a search; Found() tells whether it matched.
    explicit TFindFile(const char* pattern);
    ~TFindFile();
    TFindFile(const TFindFile&) = delete;
    TFindFile& operator=(const TFindFile&) = delete;

    // 0 at the first match; 1 when nothing matches (an earlier search is
    // closed first).
    int First(const char* pattern);
    // 0 at the next match; 1 when there is none (the search is closed).
    int Next();
    void Close();

    bool Found() const { return found != 0; }
    // The current match; valid while Found().
    const TFindData& Match() const;

private:
    struct TRecord;
    int _Load();

    TRecord* record = nullptr;
    int32_t found = 0;
};

class TFindFileW
{
public:
    TFindFileW() = default;
    ~TFindFileW() = default;

    int First(const char16_t* pattern);
    int Next();
    void Close() { search.Close(); }

    bool Found() const { return search.Found(); }
    const TFindData& Match() const { return search.Match(); }
    // The current match's name in UTF-16.
    const char16_t* Name() const { return name; }

private:
    void _TakeName();

    TFindFile search;
    char16_t name[256] = {};
};
