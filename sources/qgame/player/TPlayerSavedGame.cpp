#include "qgame/player/TPlayerSavedGame.h"

#include "core/stream/TStream.h"
#include "qgame/player/TPlayerProfile.h"
#include "qgame/player/TPlayerProfileManager.h"

int TPlayerSavedGame::OnSaveInternal(TStream* stream)
{
    const int64_t ownerUid = owner ? owner->uid : 0;
    if (stream->Write(&ownerUid, 8) != 8)
        return 1;
    if (OnSave(stream) != 0 || OnPostSave(stream) != 0)
        return 1;
    return 0;
}

int TPlayerSavedGame::OnLoadInternal(int32_t level, TStream* stream)
{
    int64_t storedUid = 0;
    if (stream->Read(&storedUid, 8) != 8)
        return 1;
    TPlayerProfileManager* manager = g_PlayerProfileManager;
    if (!manager || manager->GetProfileCount() == 0)
        return 1;
    TPlayerProfile* found = manager->GetProfileByUid(storedUid);
    if (!found)
        found = manager->GetProfile(0);
    if (!owner)
    {
        owner = found;
        return OnPreLoad(level, stream) != 0 ? 1 : 0;
    }
    if (OnLoad(level, stream) != 0 || OnPostLoad(level, stream) != 0)
        return 1;
    return 0;
}

int TPlayerSavedGame::Load(int32_t value)
{
    if (!owner)
        return 1;
    return owner->LoadGame(this, value);
}
