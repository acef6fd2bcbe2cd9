#pragma once
// TFileList: every file whose name matches a pattern in the current folder
// and, recursively, in every folder below it. The pattern's wildcards are
// those of TFindFile; each entry's path is the folder path from the current
// folder plus the file name. Linked folders are not walked. A path longer
// than 259 characters is fatal ("count too big"). The list is taken at construction and positioned at
// its first entry.

#include "core/system/templates/DArray.h"
#include "core/system/templates/SArray.h"

#include <cstdint>

struct TFileListEntry
{
    SArray<char, 260, 0> path;
    uint32_t size;       // bytes, at most 4 GB - 1
    uint32_t attributes; // FileAttributes.h
};

class TFileList
{
public:
    static constexpr int PathSize = 260;

    explicit TFileList(const char* pattern);

    // True when the list has any entry.
    bool Exists() const { return exists != 0; }
    int Count() const { return entries.Count(); }
    const TFileListEntry& operator[](int index) const { return entries[index]; }

    // The entry at the current position, or null past the last one.
    const TFileListEntry* Current() const;
    // Moves to the next entry: 0, or 1 when there is none.
    int Next();

private:
    int32_t exists = 0;
    int32_t index = 0;
    DArray<TFileListEntry, 1> entries;
};

// Appends to list every file matching searchPath, with the prefix before
// its name, then descends into every folder of the prefix's folder with the
// file pattern. The first call passes the pattern twice and an empty prefix.
void __FindFiles(DArray<TFileListEntry, 1>& list, const char* pattern, const char* searchPath,
                 const char* prefix);
