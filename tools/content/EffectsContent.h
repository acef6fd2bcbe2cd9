#pragma once
// A level's post-effect presets, built from a readable table (content/
// effects/presets.txt) into the running program's effects manager: the
// presets as its settings array and the starting preset as its raw block
// (key 104), from which the level's cluster image is then saved. The table
// must give the presets the game's weather cycle starts: "Effects",
// "Effects_Cloud" and "Effects_Rain". A preset's haze texture is named by its
// user id, so the textures (the engine's content) are made first.

#include "qgame/effects/TEffectSettings.h"
#include "tools/content/ShaderContent.h"

#include <string>
#include <vector>

struct TEffectsContent
{
    // The records the manager's array refers to until the image is saved.
    std::vector<TEffectSettings> presets;
};

// Fills the manager; false with the first error.
bool BuildEffects(const std::string& path, TEffectsContent& content, TContentError& error);
