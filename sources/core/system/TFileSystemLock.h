#pragma once
// TFileSystemLock: no file may be opened until the start-up script names the
// data folder. The folder's name is only recorded, never used as a path
// prefix. Set and cleared on the main thread; any thread may read the flag.

#include "core/system/TName.h"

#include <atomic>
#include <cstdint>

class TFileSystemLock
{
public:
    TFileSystemLock() = default;

    bool IsLocked() const { return locked.load(std::memory_order_acquire) != 0; }
    TName Root() const { return root; }

    // Records the data folder's name and allows file access.
    void Unlock(TName folder)
    {
        root = folder;
        locked.store(0, std::memory_order_release);
    }
    void Lock() { locked.store(1, std::memory_order_release); }

private:
    std::atomic<int32_t> locked{1};
    TName root;
};

// The core's lock; null before the core starts and after it ends.
extern TFileSystemLock* g_FileSystemLock;

// True while a lock exists and is locked.
bool IsFileSystemLocked();
