#pragma once
// TPlayerSettings: the container kept as "<save folder>/game.settings": the
// selected profile's uid (0 for none), then the game's own settings.

#include "qgame/player/TPlayerContainer.h"

#include <cstdint>

class TPlayerSettings : public TPlayerContainer
{
public:
    int OnLoadInternal(int32_t level, TStream* stream) override;
    int OnSaveInternal(TStream* stream) override;

    int64_t selectedUid = 0;
};
