/*
 * Creates, loads and saves the profile; OnSave writes all five values, while OnLoad reads as many
 * as the stored level holds.
 */
#include "game/logic/TFernhollowPlayerProfile.h"

#include "core/stream/TStream.h"
#include "core/system/FileTime.h"

TFernhollowPlayerProfile::TFernhollowPlayerProfile(const char16_t* newName)
{
    if (newName)
        name.Set(newName);
    uid = __GetSystemFileTime();
}

int TFernhollowPlayerProfile::OnLoad(int32_t level, TStream* stream)
{
    if (level > 0 && (stream->Read(&playTime, 4) != 4 || stream->Read(&firstTotal, 4) != 4 ||
                      stream->Read(&secondTotal, 4) != 4))
        return 1;
    // Levels 2 and 3 stop after this value, at 16 bytes; from level 4 on, highestLevel follows.
    if (level > 1 && stream->Read(&gamesStarted, 4) != 4)
        return 1;
    if (level > 3 && stream->Read(&highestLevel, 4) != 4)
        return 1;
    return 0;
}

int TFernhollowPlayerProfile::OnSave(TStream* stream)
{
    const void* values[] = {&playTime, &firstTotal, &secondTotal, &gamesStarted, &highestLevel};
    for (const void* value : values)
        if (stream->Write(value, 4) != 4)
            return 1;
    return 0;
}
