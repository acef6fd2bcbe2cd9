/*
 * Maps a level's code to its place among the repositories and to the name of its repository.
 */
#include "tools/level-builder/LevelNames.h"

#include <cstdlib>

int LevelNumber(int code)
{
    if (code >= 1 && code <= 12)
        return code;
    // Gives 13, 14 and 15; the tutorials then follow as 16 to 19.
    if (code == -4 || code == -8 || code == -12)
        return 12 + -code / 4;
    if (code >= 21 && code <= 24)
        return code - 5;
    return 0;
}

std::string LevelName(int code)
{
    if (LevelNumber(code) == 0)
        return {};
    const int magnitude = std::abs(code);
    if (magnitude > 20)
        return "level_tutorial" + std::to_string(magnitude - 20);
    return "level" + std::to_string(magnitude) + (code < 0 ? "_bonus" : "");
}
