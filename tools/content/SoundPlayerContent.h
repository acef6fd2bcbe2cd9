#pragma once
// The sound player's content: sound data under every name and variant it
// plays (generated tones and noise, looping where it keeps the sound in a
// handle), its groups (the menu's and the game's effects below
// "/master/menu" and "/master/game", the music and the ambience below
// "/master/common"), and a pool of sounds, added to a sound
// content that InstallSounds then puts into the program's managers. The
// reverb it chooses, "Forest", is one of the sound manager's presets and
// needs no data. The menu emitters are the first 24 nodes of every
// repository (three rows of eight before the menu's listener, which stands
// at the origin facing -z); their handles go into the sound player's memory
// block, which every image carries.

#include "tools/content/ShaderContent.h"
#include "tools/content/SoundContent.h"

#include <vector>

class TNode;

// The pool a repository with the sound player's sounds brings at least.
constexpr int32_t SoundPlayerPoolSize = 64;
// The menu emitters: the first nodes of every repository's node array.
constexpr int SoundPlayerEmitterCount = 24;

void AddSoundPlayerSounds(TSoundContent& content);

// Names and places the 24 menu emitters in the first nodes of the array
// (fresh nodes, at least SoundPlayerEmitterCount of them).
void PlaceSoundPlayerEmitters(TNode* nodes);

// Names the 24 menu emitters, three rows of eight, by the cluster handles of
// the nodes (which stand in the running program's node array); false with
// the error, reported against file, when there are not 24 or one is not in
// the array.
bool SetSoundPlayerEmitters(const std::string& file, const std::vector<TNode*>& emitters, TContentError& error);
