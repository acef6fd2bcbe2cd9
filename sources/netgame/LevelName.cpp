/*
 * Vets a received level name step by step and copies it out only once every test has passed, so a
 * refused name leaves out as the empty string.
 */
#include "netgame/LevelName.h"

#include <cstring>

namespace LevelName {

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace

const char* Check(const TNetText<char, 32>& level, char (&out)[32])
{
    out[0] = '\0';
    if (level.count == 0)
        return nullptr;
    if (level.count > 32)
        return "count above 32";
    const void* end = std::memchr(level.text, 0, sizeof(level.text));
    if (!end)
        return "no terminator";
    const char* name = level.text;
    if (IsSeparator(name[0]) || (name[0] != '\0' && name[1] == ':'))
        return "absolute path";
    // Walks the parts between separators: a/../b gives a, .. and b and is refused, while a/..b
    // passes because its second part is three characters long.
    for (const char* part = name; *part;)
    {
        size_t length = 0;
        while (part[length] && !IsSeparator(part[length]))
            ++length;
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return "'..' component";
        part += length;
        if (*part)
            ++part;
    }
    std::memcpy(out, name, static_cast<const char*>(end) - name + 1);
    return nullptr;
}

} // namespace LevelName
