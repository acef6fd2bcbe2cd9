/*
 * Holds the global lock pointer; without a lock, files count as unlocked.
 */
#include "core/system/TFileSystemLock.h"

TFileSystemLock* g_FileSystemLock = nullptr;

bool IsFileSystemLocked()
{
    return g_FileSystemLock && g_FileSystemLock->IsLocked();
}
