/*
 * Builds a flat list of matching files by walking a folder tree depth first. __FindFiles searches
 * each folder twice, first for files that match the pattern and then for subfolders to descend
 * into, so a folder's own files come before those below it. The constructor fills the list once,
 * and Current and Next then step through it.
 */
#include "core/system/TFileList.h"

#include "core/system/FileAttributes.h"
#include "core/system/TFindFile.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <sys/stat.h>

namespace {

using TPath = SArray<char, TFileList::PathSize, 0>;

// Joins the parts into a path of the fixed capacity (fatal beyond it).
void SetPath(TPath& path, std::initializer_list<const char*> parts)
{
    std::string joined;
    for (const char* part : parts)
        joined += part;
    path.Set(joined.c_str());
}

} // namespace

void __FindFiles(DArray<TFileListEntry, 1>& list, const char* pattern, const char* searchPath, const char* prefix)
{
    for (TFindFile search(searchPath); search.Found(); search.Next())
    {
        const TFindData& match = search.Match();
        if (match.attributes & FileAttributeFolder)
            continue;
        TFileListEntry entry;
        SetPath(entry.path, {prefix, match.name});
        // Larger sizes are stored as 4294967295 instead of wrapping round to a small number.
        entry.size = match.size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(match.size);
        entry.attributes = match.attributes;
        list.Add(entry);
    }

    // A folder need not match the file pattern, so folders get a search of their own; "*.*" also
    // finds names without a dot.
    TPath folders;
    SetPath(folders, {prefix, "*.*"});
    for (TFindFile search(folders.Text()); search.Found(); search.Next())
    {
        const TFindData& match = search.Match();
        if (!(match.attributes & FileAttributeFolder) || strcmp(match.name, ".") == 0 || strcmp(match.name, "..") == 0)
            continue;
        TPath subSearchPath;
        TPath subPrefix;
        SetPath(subSearchPath, {prefix, match.name, "/", pattern});
        SetPath(subPrefix, {prefix, match.name, "/"});
        // A linked folder may lead back up the tree; only real folders are
        // walked.
        struct stat status;
        if (lstat((std::string(prefix) + match.name).c_str(), &status) != 0 || S_ISLNK(status.st_mode))
            continue;
        __FindFiles(list, pattern, subSearchPath.Text(), subPrefix.Text());
    }
}

TFileList::TFileList(const char* pattern)
{
    __FindFiles(entries, pattern, pattern, "");
    exists = entries.Count() > 0;
}

const TFileListEntry* TFileList::Current() const
{
    return index < entries.Count() ? &entries[index] : nullptr;
}

int TFileList::Next()
{
    // The index stops at Count, so further calls keep returning 1.
    if (index < entries.Count())
        ++index;
    return index < entries.Count() ? 0 : 1;
}
