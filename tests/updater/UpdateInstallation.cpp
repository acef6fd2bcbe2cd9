/*
 * Builds the actions of an update from file contents, so that tests state only the old and new
 * state of an installation. Each helper fills in the sizes, checksum and payload its kind needs,
 * and UpdatePayload turns the finished update into the packed bytes the updater reads. Snapshot is
 * taken before and after applying one, and comparing the two maps shows what changed.
 */
#include "UpdateInstallation.h"

#include "UpdaterFixture.h"
#include "core/system/NameHash.h"
#include "updater/UpdateRecords.h"

#include <filesystem>

uint32_t Checksum(const TBytes& bytes)
{
    // The same hash from the same start value as _FileCRC gives for a file, so the two can be
    // compared directly.
    return NameHash(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0);
}

TTestAction WholeFileAction(const std::string& path, const TBytes& content)
{
    TTestAction action;
    action.kind = ActionWholeFile;
    action.path = path;
    action.checksum = Checksum(content);
    action.payload = WholeFilePayload(content);
    return action;
}

TTestAction FilePatchAction(const std::string& path, const TBytes& oldContent, const TBytes& newContent)
{
    TTestAction action;
    action.kind = ActionFilePatch;
    action.path = path;
    action.acceptedSize1 = action.acceptedSize2 = static_cast<int32_t>(oldContent.size());
    action.checksum = Checksum(newContent);
    // One triple spans the whole new content, so any pair of old and new bytes works without
    // looking for common parts.
    action.payload = WritePatchItem(oldContent, newContent, {{static_cast<int32_t>(newContent.size()), 0, 0}});
    return action;
}

// Needs neither payload nor checksum; its block is written as a bare 8-byte header.
TTestAction DeleteAction(const std::string& path)
{
    TTestAction action;
    action.kind = ActionDelete;
    action.path = path;
    return action;
}

TTestAction CheckAction(const std::string& path, int32_t size1, int32_t size2)
{
    TTestAction action;
    action.kind = ActionCheckOnly;
    action.path = path;
    action.acceptedSize1 = size1;
    action.acceptedSize2 = size2;
    return action;
}

// Sizes and checksums of a repository must be taken from these bytes, since they are what lies on
// disk.
TBytes StoredRepository(const TTestRepository& repository)
{
    const TBytes bytes = WriteRepository(repository);
    return repository.plain ? bytes : PackInda(bytes);
}

TTestAction RepositoryAction(int kind, const std::string& path, const TTestRepository& oldRepository,
                             const TTestRepository& newRepository, const std::vector<TTestPair>& pairs)
{
    TTestAction action;
    action.kind = kind;
    action.path = path;
    // Size and checksum describe the stored, possibly packed files, while the payload is made from
    // the repositories themselves.
    action.acceptedSize1 = action.acceptedSize2 = static_cast<int32_t>(StoredRepository(oldRepository).size());
    action.checksum = Checksum(StoredRepository(newRepository));
    action.payload = WriteRepositoryPatch(oldRepository, newRepository, pairs);
    return action;
}

std::map<std::string, std::string> Snapshot(bool withUpdateFolder)
{
    std::map<std::string, std::string> entries;
    for (auto i = std::filesystem::recursive_directory_iterator("."); i != std::filesystem::recursive_directory_iterator();
         ++i)
    {
        // Drops the leading "./", so keys read like the paths in actions, as in
        // "data/level01.data".
        const std::string path = i->path().lexically_relative(".").string();
        if (path == "system.log.js")
            continue;
        if (!withUpdateFolder && path == ".autoupdate")
        {
            // Skipping the entry alone would still list the folder's contents, as the iterator
            // would descend into it next.
            i.disable_recursion_pending();
            continue;
        }
        entries[path] = i->is_directory() ? "<folder>" : ReadWholeFile(i->path());
    }
    return entries;
}

TBytes UpdatePayload(const TTestUpdate& update)
{
    return PackInda(WriteUpdateData(update));
}
