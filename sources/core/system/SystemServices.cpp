#include "core/system/SystemServices.h"

#include "core/system/WideText.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <pwd.h>
#include <unistd.h>

const char* g_FileVersionText = "1.0.0.0";

void __Sleep(float seconds)
{
    if (!(seconds > 0.0f))
        return;
    const long milliseconds = static_cast<long>(seconds * 1000.0f);
    timespec remaining{milliseconds / 1000, milliseconds % 1000 * 1000000};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
}

namespace {

std::atomic<TErrorBoxHook> g_ErrorBoxHook{nullptr};

} // namespace

void __SetErrorBoxHook(TErrorBoxHook hook)
{
    g_ErrorBoxHook = hook;
}

void __ShowErrorBox(const char* caption, const char* text)
{
    fprintf(stderr, "[%s]\n%s\n", caption, text);
    fflush(stderr);
    if (TErrorBoxHook hook = g_ErrorBoxHook)
        hook(caption, text);
}

const char16_t* __GetUserName()
{
    static char16_t name[256];
    char buffer[4096];
    passwd entry;
    passwd* found = nullptr;
    const char* login = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found)
        login = found->pw_name;
    else if (const char* user = getenv("USER"))
        login = user;
    __Utf8ToUtf16(name, 256, login ? login : "");
    return name;
}

char* __GetFileVersion(char* buffer)
{
    snprintf(buffer, FileVersionSize, "%s", g_FileVersionText ? g_FileVersionText : "0");
    return buffer;
}
