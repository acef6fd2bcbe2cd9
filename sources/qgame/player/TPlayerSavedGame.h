#pragma once
// TPlayerSavedGame: one saved game of a profile, kept as
// "<profile folder>/<id>.save". Its file holds the owning profile's uid and
// then the game's data; the id (the local time of saving as a file time) is
// the file name. A saved game being listed reads only its summary
// (OnPreLoad); one being loaded for play, whose owner is set, reads it all.

#include "qgame/player/TPlayerContainer.h"

#include <cstdint>

class TPlayerProfile;

class TPlayerSavedGame : public TPlayerContainer
{
public:
    TPlayerSavedGame() = default;

    int OnLoadInternal(int32_t level, TStream* stream) override;
    int OnSaveInternal(TStream* stream) override;
    // The summary the saved-games list shows.
    virtual int OnPreLoad(int32_t level, TStream* stream) = 0;

    // Loads this saved game in full through its owner.
    int Load(int32_t value);

    int64_t id = 0;
    TPlayerProfile* owner = nullptr;
    // Handed from the caller of a load or save to the hooks.
    int32_t userValue = 0;
};
