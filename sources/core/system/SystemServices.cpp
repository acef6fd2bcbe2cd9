#include "core/system/SystemServices.h"

#include "core/system/MessageBox.h"
#include "core/system/WideText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <pwd.h>
#include <unistd.h>

// The version text sits in a section of its own, ".fileversion", where a
// reader of the program file finds it without running the program.
namespace {
__attribute__((section(".fileversion"), used)) const char s_FileVersion[] = "1.0.0.0";
} // namespace

const char* g_FileVersionText = s_FileVersion;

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

void __ShowErrorBox(const char* caption, const char* text)
{
    // A fatal report is in the log already, so only the box itself is left:
    // on standard error always, and on the desktop where a hook shows boxes.
    fprintf(stderr, "[%s]\n%s\n", caption, text);
    fflush(stderr);
    if (TMessageBoxHook hook = g_MessageBoxHook)
        hook(caption, text, MessageBoxIconError);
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
