#pragma once
// Game classes for the player-file fuzz targets and their seeds: a profile
// and settings whose own data is a byte payload, a saved game whose summary
// is an int32 and whose full data is a payload, and a leaderboard entry whose
// data is an int32 score. InstallPlayerFuzzClasses gives the program's
// profile manager their factories and one profile (uid 1, "Owner") that saved
// games can belong to.
#include "core/stream/TStream.h"
#include "qgame/player/TLeaderboardItem.h"
#include "qgame/player/TPlayerProfile.h"
#include "qgame/player/TPlayerProfileManager.h"
#include "qgame/player/TPlayerSavedGame.h"
#include "qgame/player/TPlayerSettings.h"

#include <cstdint>
#include <string>

namespace PlayerFuzz {

// What is left of a stream.
inline std::string Rest(TStream* stream)
{
    const int size = stream->GetSize() - stream->GetPosition();
    std::string rest(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (!rest.empty() && stream->Read(rest.data(), size) != size)
        return std::string();
    return rest;
}

inline int WritePayload(TStream* stream, const std::string& payload)
{
    const int size = static_cast<int>(payload.size());
    return size == 0 || stream->Write(payload.data(), size) == size ? 0 : 1;
}

// A player file whose contents are kept whole as its payload.
template <class TBase>
class TPayloadFile : public TBase
{
public:
    int OnLoad(int32_t level, TStream* stream) override
    {
        (void)level;
        payload = Rest(stream);
        return 0;
    }
    int OnSave(TStream* stream) override { return WritePayload(stream, payload); }
    std::string payload;
};

using TProfile = TPayloadFile<TPlayerProfile>;

class TSavedGame : public TPlayerSavedGame
{
public:
    int OnPreLoad(int32_t level, TStream* stream) override
    {
        (void)level;
        return stream->Read(&summary, 4) == 4 ? 0 : 1;
    }
    int OnLoad(int32_t level, TStream* stream) override
    {
        if (OnPreLoad(level, stream) != 0)
            return 1;
        payload = Rest(stream);
        return 0;
    }
    int OnSave(TStream* stream) override
    {
        return stream->Write(&summary, 4) == 4 ? WritePayload(stream, payload) : 1;
    }
    int32_t summary = 0;
    std::string payload;
};

using TSettings = TPayloadFile<TPlayerSettings>;

class TItem : public TLeaderboardItem
{
public:
    int OnLoad(int32_t level, TStream* stream) override
    {
        (void)level;
        return stream->Read(&score, 4) == 4 ? 0 : 1;
    }
    int OnSave(TStream* stream) override { return stream->Write(&score, 4) == 4 ? 0 : 1; }
    int Compare(const TLeaderboardItem* other) const override
    {
        const int32_t otherScore = static_cast<const TItem*>(other)->score;
        return otherScore > score ? 1 : (otherScore < score ? -1 : 0);
    }
    int32_t score = 0;
};

inline TLeaderboardItem* NewItem() { return new TItem; }

inline TPlayerContainer* NewSettings() { return new TSettings; }
inline TPlayerContainer* NewProfile() { return new TProfile; }
inline TPlayerContainer* NewSavedGame() { return new TSavedGame; }

// The owner of every saved game; answers it.
inline TPlayerProfile* InstallPlayerFuzzClasses()
{
    TPlayerProfileManager* manager = g_PlayerProfileManager;
    manager->profileFactory = NewProfile;
    manager->savedGameFactory = NewSavedGame;
    if (manager->GetProfileCount() == 0)
    {
        auto* owner = new TProfile;
        owner->uid = 1;
        owner->name.Set(u"Owner");
        manager->profiles.Add(owner);
    }
    return manager->GetProfile(0);
}

} // namespace PlayerFuzz
