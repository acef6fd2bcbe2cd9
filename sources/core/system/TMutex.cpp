#include "core/system/TMutex.h"

#include "core/system/LogWinError.h"
#include "core/system/SystemFolders.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TMutex::TMutex(const char* name)
{
    char file[NAME_MAX + 1];
    char path[PlatformPathSize];
    if (snprintf(file, sizeof(file), "%s.mutex", name) >= static_cast<int>(sizeof(file)) ||
        snprintf(path, sizeof(path), "%s%s", __GetTempPath(), file) >= static_cast<int>(sizeof(path)))
    {
        errno = ENAMETOOLONG;
        LogWinError("CreateMutex");
        return;
    }
    // The name's separators would name folders; they become dots.
    for (char* p = path + strlen(path) - strlen(file); *p; ++p)
    {
        if (*p == '\\' || *p == '/')
            *p = '.';
    }

    handle = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (handle < 0)
    {
        LogWinError("CreateMutex");
        return;
    }
    if (flock(handle, LOCK_EX | LOCK_NB) != 0)
    {
        existed = errno == EWOULDBLOCK;
        if (!existed)
            LogWinError("CreateMutex");
        close(handle);
        handle = -1;
    }
}

TMutex::~TMutex()
{
    Close();
}

void TMutex::Close()
{
    // The file stays: removing it could let a later holder lock a file that
    // a waiting opener no longer sees.
    if (handle >= 0)
        close(handle);
    handle = -1;
}
