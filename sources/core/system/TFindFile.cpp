/*
 * Searches one folder for names that match a wildcard pattern and hands them out one at a time in
 * name order. First reads all matching names into a TRecord, sorts them and loads the first; Next
 * loads the one after. When none is left the record is freed and found is cleared. TFindFileW runs
 * the same search for UTF-16 callers, converting the pattern on the way in and the name on the way
 * out.
 */
#include "core/system/TFindFile.h"

#include "core/system/FileAttributes.h"
#include "core/system/FileTime.h"
#include "core/system/SystemFolders.h"
#include "core/system/WideText.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

struct TFindFile::TRecord
{
    char folder[PlatformPathSize];
    DArray<char, 0> names;      // matching names, each with its zero
    // Offsets, not pointers, since the characters in names may move as it grows.
    DArray<int32_t, 0> starts;  // where each name begins, in name order
    int next = 0;
    TFindData match;
};

namespace {

bool MatchFrom(const char* pattern, const char* name)
{
    // Iterative glob with one backtracking point for the last '*'.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name)
    {
        if (*pattern == '*')
        {
            star = pattern++;
            resume = name;
        }
        else if (*pattern == '?' ||
                 (*pattern && tolower(static_cast<unsigned char>(*pattern)) == tolower(static_cast<unsigned char>(*name))))
        {
            ++pattern;
            ++name;
        }
        else if (star)
        {
            // The last '*' takes in one more character and matching restarts behind it. "*ab" on
            // "aab" first fails at the second 'a', then restarts there and matches.
            pattern = star + 1;
            name = ++resume;
        }
        else
        {
            return false;
        }
    }
    // Stars left over match nothing, so "a*" accepts "a".
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

// Orders without regard to case, then by exact bytes, so names that differ only in case still have
// a fixed order.
int CompareNames(const char* a, const char* b)
{
    const int folded = strcasecmp(a, b);
    return folded ? folded : strcmp(a, b);
}

} // namespace

bool __MatchWildcard(const char* pattern, const char* name)
{
    if (MatchFrom(pattern, name))
        return true;
    const size_t length = strlen(pattern);
    // A final ".*" also accepts names without a dot: "read*.*" fails on "readme" above, is
    // shortened to "read*" and then matches.
    if (length >= 2 && strcmp(pattern + length - 2, ".*") == 0 && !strchr(name, '.'))
    {
        char shorter[PlatformPathSize];
        snprintf(shorter, sizeof(shorter), "%.*s", static_cast<int>(length - 2), pattern);
        return MatchFrom(shorter, name);
    }
    return false;
}

TFindFile::TFindFile(const char* pattern)
{
    First(pattern);
}

TFindFile::~TFindFile()
{
    Close();
}

void TFindFile::Close()
{
    TrackedDelete(record);
    record = nullptr;
    found = 0;
}

int TFindFile::First(const char* pattern)
{
    // The earlier search is dropped before anything can fail, so an early return leaves no old
    // match behind.
    Close();
    char native[PlatformPathSize];
    if (snprintf(native, sizeof(native), "%s", pattern) >= static_cast<int>(sizeof(native)))
        return 1;
    __NativeSeparators(native);

    record = TrackedNew<TRecord>();
    const char* namePattern = native;
    if (char* separator = strrchr(native, '/'))
    {
        *separator = 0;
        snprintf(record->folder, sizeof(record->folder), "%s", separator == native ? "/" : native);
        namePattern = separator + 1;
    }
    else
    {
        snprintf(record->folder, sizeof(record->folder), ".");
    }

    // A pattern ending in '/' or a folder that cannot be opened leaves the list empty, and _Load
    // then returns 1.
    if (DIR* folder = *namePattern ? opendir(record->folder) : nullptr)
    {
        while (const dirent* entry = readdir(folder))
        {
            if (!__MatchWildcard(namePattern, entry->d_name))
                continue;
            record->starts.Add(record->names.Count());
            for (const char* p = entry->d_name;; ++p)
            {
                record->names.Add(*p);
                if (!*p)
                    break;
            }
        }
        closedir(folder);
    }
    // Taken after the last Add, when the characters no longer move. Sorting reorders only the
    // offsets: "b" and "a" stored at 0 and 2 give the order 2, 0.
    const char* names = record->names.Data();
    std::sort(record->starts.Data(), record->starts.Data() + record->starts.Count(),
              [names](int32_t a, int32_t b) { return CompareNames(names + a, names + b) < 0; });
    return _Load();
}

int TFindFile::Next()
{
    if (!record)
        return 1;
    return _Load();
}

// Takes the next listed name that still exists; closes the search at the end.
int TFindFile::_Load()
{
    while (record->next < record->starts.Count())
    {
        // The position advances before the checks, so a skipped name is not tried again.
        const char* name = record->names.Data() + record->starts[record->next++];
        char path[PlatformPathSize];
        if (snprintf(path, sizeof(path), "%s/%s", record->folder, name) >= static_cast<int>(sizeof(path)))
            continue;
        struct statx status;
        // Flags of 0 follow links, so a link whose target is missing is skipped too.
        if (statx(AT_FDCWD, path, 0, STATX_BASIC_STATS | STATX_BTIME, &status) != 0)
            continue; // gone since the listing
        TFindData& match = record->match;
        const int attributes = __GetFileAttributes(path);
        // Casting a negative value such as -1 directly would set every bit, the folder bit
        // included.
        match.attributes = attributes < 0 ? 0 : static_cast<uint32_t>(attributes);
        const auto fileTime = [](const statx_timestamp& stamp) {
            return __FileTimeFromTimespec(timespec{stamp.tv_sec, stamp.tv_nsec});
        };
        match.writeTime = fileTime(status.stx_mtime);
        match.accessTime = fileTime(status.stx_atime);
        // Not every file system records a creation time; the mask tells whether this one did.
        match.creationTime = (status.stx_mask & STATX_BTIME) ? fileTime(status.stx_btime) : match.writeTime;
        match.size = (match.attributes & FileAttributeFolder) ? 0 : static_cast<int64_t>(status.stx_size);
        snprintf(match.name, sizeof(match.name), "%s", name);
        found = 1;
        return 0;
    }
    // With the record gone, further Next calls return 1 until First starts a new search.
    Close();
    return 1;
}

// The reference points into the record: Next overwrites it, and Close or a new First frees it.
const TFindData& TFindFile::Match() const
{
    assert(found && "no current match");
    return record->match;
}

int TFindFileW::First(const char16_t* pattern)
{
    // One UTF-16 unit needs at most 3 bytes in UTF-8; a surrogate pair needs 4 for its two units.
    char narrow[3 * PlatformPathSize];
    if (__Utf16ToUtf8(narrow, sizeof(narrow), pattern) < 0)
    {
        search.Close();
        return 1;
    }
    const int result = search.First(narrow);
    _TakeName();
    return result;
}

int TFindFileW::Next()
{
    const int result = search.Next();
    _TakeName();
    return result;
}

void TFindFileW::_TakeName()
{
    // Cleared first, so the name is empty once the search has ended.
    name[0] = 0;
    if (search.Found())
        __Utf8ToUtf16(name, 256, search.Match().name);
}
