// The parameters as a synchronised object (the host's counters and clocks),
// and their hand-over to the player's profile.
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TGameParameters.h"
#include "game/logic/TGameState.h"

#include "core/system/TSystemLog.h"
#include "qgame/player/TPlayerProfileManager.h"

#include <cstring>

namespace {

// The synchronised fields in stream order.
struct TSyncField
{
    // Used only to name the field in an error line.
    const char* name;
    void* value;
};

constexpr int SyncFieldCount = 7;

// Saving and loading both take their fields from here, which keeps the two orders alike. The
// stream carries no names, so both ends of a connection need the same list. Each field must be 4
// bytes wide, and a new one needs SyncFieldCount raised.
void SyncFields(TGameParameters* parameters, TSyncField (&fields)[SyncFieldCount])
{
    fields[0] = {"elapsedtime", &parameters->elapsedtime};
    fields[1] = {"logcount", &parameters->logcount};
    fields[2] = {"treecount", &parameters->treecount};
    fields[3] = {"chipcount", &parameters->chipcount};
    fields[4] = {"remotelogstack", &parameters->remotelogstack};
    fields[5] = {"raintime", &parameters->raintime};
    fields[6] = {"nextweatherchange", &parameters->nextweatherchange};
}

} // namespace

int TGameParameters::OnSaveSync(TSyncStream* stream)
{
    TSyncField fields[SyncFieldCount];
    SyncFields(this, fields);
    for (const TSyncField& field : fields)
    {
        uint32_t bits = 0;
        // Copies the bit pattern, so floats and integers travel alike without conversion.
        std::memcpy(&bits, field.value, 4);
        if (stream->Write32(bits) != 0)
        {
            LOG_ERROR("TGameParameters::OnSaveSync(): error: ", "save context write error (%s)", field.name);
            return 1;
        }
    }
    return 0;
}

// The overridden method has no result; callers that need to know of a short read use LoadSync.
void TGameParameters::OnLoadSync(TSyncStream* stream)
{
    LoadSync(stream);
}

// Each field is stored as soon as it is read. If the fourth read fails, elapsedtime, logcount and
// treecount are already new while the rest keep their old values.
int TGameParameters::LoadSync(TSyncStream* stream)
{
    TSyncField fields[SyncFieldCount];
    SyncFields(this, fields);
    for (const TSyncField& field : fields)
    {
        uint32_t bits = 0;
        if (stream->Read32(&bits) != 0)
        {
            LOG_ERROR("TGameParameters::OnLoadSync(): error: ", "load context read error (%s)", field.name);
            return 1;
        }
        std::memcpy(field.value, &bits, 4);
    }
    return 0;
}

int TGameParameters::UpdateProfile(TFernhollowPlayerProfile* profile, int success)
{
    if (!profile)
        return 1;
    profile->playTime += playtime;
    profile->firstTotal += levelcounter1;
    profile->secondTotal += levelcounter2;
    const int32_t level = TGameState::Program().levelCode;
    // Only ever raises the value: succeeding in level 3 with a highest level of 5 leaves 5. Codes
    // of 0 and below, and of 20 and above, do not count.
    if (success && level > 0 && level < 20 && level > profile->highestLevel)
        profile->highestLevel = level;
    if (!g_PlayerProfileManager || g_PlayerProfileManager->SaveProfile(profile) != 0)
        return 1;
    levelcounter1 = 0;
    playtime = 0.0f;
    return 0;
}
