/*
 * Translates between POSIX mode bits and the engine's attribute mask. Each public overload builds
 * a path in a stack buffer with NativePath and passes it to the shared Attributes or
 * SetAttributes. A path that cannot be converted or does not fit gives the same result as a
 * missing file: -1 on reading, 1 on setting.
 */
#include "core/system/FileAttributes.h"

#include "core/system/SystemFolders.h"
#include "core/system/WideText.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr mode_t WriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// The path with the system's separators; false when it cannot exist.
bool NativePath(const char* path, char (&native)[PlatformPathSize])
{
    if (snprintf(native, sizeof(native), "%s", path) >= static_cast<int>(sizeof(native)))
        return false;
    __NativeSeparators(native);
    return true;
}

bool NativePath(const char16_t* path, char (&native)[PlatformPathSize])
{
    if (__Utf16ToUtf8(native, sizeof(native), path) < 0)
        return false;
    __NativeSeparators(native);
    return true;
}

bool IsHiddenName(const char* path)
{
    // Trailing separators are skipped first: "a/.git/" is cut to length 6, the name starts at 2
    // and ".git" counts as hidden. "." and ".." do not.
    size_t length = strlen(path);
    while (length > 1 && path[length - 1] == '/')
        --length;
    size_t start = length;
    while (start > 0 && path[start - 1] != '/')
        --start;
    const char* name = path + start;
    const size_t nameLength = length - start;
    return nameLength > 0 && name[0] == '.' && !(nameLength == 1 || (nameLength == 2 && name[1] == '.'));
}

int Attributes(const char* native)
{
    struct stat status;
    if (stat(native, &status) != 0)
        return -1;
    int attributes = 0;
    if (!(status.st_mode & WriteBits))
        attributes |= FileAttributeReadOnly;
    // The name tested is the one in the path, so for a link it is the link's own, while the mode
    // comes from the target.
    if (IsHiddenName(native))
        attributes |= FileAttributeHidden;
    if (S_ISDIR(status.st_mode))
        attributes |= FileAttributeFolder;
    return attributes;
}

int SetAttributes(int attributes, const char* native)
{
    struct stat status;
    // Refusing negative values stops the -1 of a failed read from being taken as a mask with every
    // bit set.
    if (attributes < 0 || stat(native, &status) != 0)
        return 1;
    // Mode 0664 made read-only becomes 0444, and made writable again 0644: the group's write bit
    // does not return. A mode that already has some write bit is kept.
    mode_t mode = status.st_mode & 07777;
    if (attributes & FileAttributeReadOnly)
        mode &= ~WriteBits;
    else if (!(mode & WriteBits))
        mode |= S_IWUSR;
    return chmod(native, mode) == 0 ? 0 : 1;
}

} // namespace

int __GetFileAttributes(const char16_t* path)
{
    char native[PlatformPathSize];
    return NativePath(path, native) ? Attributes(native) : -1;
}

int __GetFileAttributes(const char* path)
{
    char native[PlatformPathSize];
    return NativePath(path, native) ? Attributes(native) : -1;
}

int __SetFileAttributes(int attributes, const char16_t* path)
{
    char native[PlatformPathSize];
    return NativePath(path, native) ? SetAttributes(attributes, native) : 1;
}

int __SetFileAttributes(int attributes, const char* path)
{
    char native[PlatformPathSize];
    return NativePath(path, native) ? SetAttributes(attributes, native) : 1;
}

bool __FileExists(const char* path)
{
    return __GetFileAttributes(path) != -1;
}

bool __FileExists(const char16_t* path)
{
    return __GetFileAttributes(path) != -1;
}
