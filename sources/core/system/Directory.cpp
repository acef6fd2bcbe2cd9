/*
 * Creates the folders leading up to a path's last separator and removes whole folder trees. The
 * creating overloads check that the path fits, bring it to 8-bit text and share CreateFolders,
 * which grows a prefix and makes each missing folder. The deleting overloads end in DeleteFolder,
 * which empties a folder depth first, calling itself for subfolders, and removes the folder last.
 * Both walks stop at the first failure and leave in place what was done until then.
 */
#include "core/system/Directory.h"

#include "core/system/SystemFolders.h"
#include "core/system/TSystemLog.h"
#include "core/system/WideText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* CreatePrefix = "__DirectoryCreate(): error: ";
constexpr const char* DeletePrefix = "__DirectoryDelete(): error: ";

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The walk over a path that fits; shared by both overloads.
int CreateFolders(const char* path)
{
    // At most one leading separator stays: "//server/x" walks "/server/x".
    while (IsSeparator(path[0]) && IsSeparator(path[1]))
        ++path;

    // Cannot overflow, because both callers refuse paths that do not fit DirectoryPathSize with
    // their terminator.
    char prefix[DirectoryPathSize];
    int length = 0;
    for (const char* p = path; *p; ++p)
    {
        // For "a/b\c.txt" the prefixes tested are "a" and "a/b"; "c.txt" has no separator behind
        // it and is left alone. A leading separator is passed over because the prefix before it is
        // empty.
        if (IsSeparator(*p) && p != path)
        {
            prefix[length] = 0;
            struct stat status;
            if (stat(prefix, &status) == 0)
            {
                if (!S_ISDIR(status.st_mode))
                {
                    LOG_ERROR(CreatePrefix, "Part of path exists and is not a directory: '%s'.", prefix);
                    return DirectoryCreateFailed;
                }
            }
            else
            {
                LOG_PRINT("__DirectoryCreate(): ", "Creating '%s'", prefix);
                // Another process may make the folder between the stat and the mkdir; EEXIST is
                // therefore accepted when a folder is there now.
                if (mkdir(prefix, 0777) != 0 && !(errno == EEXIST && stat(prefix, &status) == 0 &&
                                                  S_ISDIR(status.st_mode)))
                {
                    LOG_ERROR(CreatePrefix, "Unable to create partial path '%s'.", prefix);
                    return DirectoryCreateFailed;
                }
            }
        }
        prefix[length++] = IsSeparator(*p) ? '/' : *p;
    }
    return DirectoryCreateDone;
}

bool MakeWritable(const char* path, const struct stat& status)
{
    if (status.st_mode & S_IWUSR)
        return true;
    // The mask keeps the permission bits and drops the file type: a folder with mode 0555 becomes
    // 0755.
    return chmod(path, (status.st_mode & 07777) | S_IWUSR) == 0;
}

// shown is the folder's text as the caller gave it, for the messages.
int DeleteFolder(const char* path, const char* shown)
{
    struct stat status;
    // lstat looks at a link itself, so a link to a folder is refused here and its target stays
    // untouched.
    if (lstat(path, &status) != 0)
    {
        LOG_ERROR(DeletePrefix, "'%s' does not exist.", shown);
        return DirectoryDeleteNotAFolder;
    }
    if (!S_ISDIR(status.st_mode))
    {
        LOG_ERROR(DeletePrefix, "'%s' is not a directory.", shown);
        return DirectoryDeleteNotAFolder;
    }
    // Entries of a read-only folder cannot be removed on this system.
    if (!MakeWritable(path, status))
    {
        LOG_ERROR(DeletePrefix, "Can't set '%s' writeable.", shown);
        return DirectoryDeleteNotWritable;
    }

    DIR* folder = opendir(path);
    if (!folder)
        return DirectoryDeleteFolderRemains;
    int result = DirectoryDeleteDone;
    while (const dirent* entry = readdir(folder))
    {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        char child[PlatformPathSize];
        // A result at or above the buffer size means the path was cut and could name a different
        // entry, so the walk ends before touching it.
        if (snprintf(child, sizeof(child), "%s/%s", path, entry->d_name) >= static_cast<int>(sizeof(child)))
        {
            result = DirectoryDeleteFileFailed;
            break;
        }
        struct stat childStatus;
        if (lstat(child, &childStatus) != 0)
        {
            result = DirectoryDeleteEntryVanished;
            break;
        }
        if (S_ISDIR(childStatus.st_mode))
        {
            // The inner result is folded into one code for the caller. Each level keeps its
            // directory stream open and a path buffer on the stack while the inner one runs.
            if (DeleteFolder(child, child) != DirectoryDeleteDone)
            {
                result = DirectoryDeleteSubfolderFailed;
                break;
            }
            continue;
        }
        // Links are left out because chmod would follow them and change the target's mode.
        if (!S_ISLNK(childStatus.st_mode) && !MakeWritable(child, childStatus))
        {
            LOG_ERROR(DeletePrefix, "Can't set '%s' writeable.", child);
            result = DirectoryDeleteNotWritable;
            break;
        }
        if (unlink(child) != 0)
        {
            result = DirectoryDeleteFileFailed;
            break;
        }
    }
    // Every break above leads here, so the stream is closed on failure as well.
    closedir(folder);
    if (result != DirectoryDeleteDone)
        return result;
    // rmdir takes only an empty folder; it fails, for example, when an entry was added during the
    // walk.
    return rmdir(path) == 0 ? DirectoryDeleteDone : DirectoryDeleteFolderRemains;
}

} // namespace

int __DirectoryCreate(const char* path)
{
    if (strlen(path) + 1 > DirectoryPathSize)
    {
        LOG_ERROR(CreatePrefix, "Destination path '%s' too long.", path);
        return DirectoryCreatePathTooLong;
    }
    return CreateFolders(path);
}

int __DirectoryCreate(const char16_t* path)
{
    int length = 0;
    while (path[length])
        ++length;
    char narrow[DirectoryPathSize];
    // The unit count gives a quick refusal, since UTF-8 is never shorter. The conversion catches
    // texts that grow: 1000 times '€' passes the first test but needs 3000 bytes.
    if (length >= DirectoryPathSize || __Utf16ToUtf8(narrow, sizeof(narrow), path) < 0)
    {
        LOG_ERROR(CreatePrefix, "Destination path too long.");
        return DirectoryCreatePathTooLong;
    }
    return CreateFolders(narrow);
}

int __DirectoryDelete(const char* path)
{
    char native[PlatformPathSize];
    if (snprintf(native, sizeof(native), "%s", path) >= static_cast<int>(sizeof(native)))
    {
        LOG_ERROR(DeletePrefix, "'%s' does not exist.", path);
        return DirectoryDeleteNotAFolder;
    }
    __NativeSeparators(native);
    // "a/b/" names the folder a/b.
    size_t length = strlen(native);
    // The lower bound keeps "/" from becoming an empty path.
    while (length > 1 && native[length - 1] == '/')
        native[--length] = 0;
    return DeleteFolder(native, path);
}

int __DirectoryDelete(const char16_t* path)
{
    // Room for any path the system could hold; a longer one cannot exist.
    char narrow[3 * PlatformPathSize];
    __Utf16ToUtf8(narrow, sizeof(narrow), path);
    return __DirectoryDelete(narrow);
}
