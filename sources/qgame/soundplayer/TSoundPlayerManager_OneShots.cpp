/*
 * Plays the short sounds of controls, trees and dialogs, and steps through the music. Control
 * sounds pass through _PlayUnlessMuted, while the randomised ones and the music do not look at
 * mute. For a randomised sound the caller stores the emitter in the variant list and then calls
 * _PlayVariant, which reads it from there.
 */
#include "qgame/soundplayer/TSoundPlayerManager.h"

#include "core/math/TRandom.h"

using namespace SoundPlayerSounds;

namespace {

constexpr float VariantPitchRange = 0.25f;

} // namespace

void TSoundPlayerManager::_PlayUnlessMuted(Name name, TNode* node)
{
    if (!mute)
        _OneShot(name, node);
}

void TSoundPlayerManager::PlayHandBrake(TNode* node)
{
    _PlayUnlessMuted(HandBrake, node);
}

void TSoundPlayerManager::PlayBrakeVent(TNode* node)
{
    _PlayUnlessMuted(BrakeVent, node);
}

void TSoundPlayerManager::PlayButtonClick(TNode* node)
{
    _PlayUnlessMuted(ButtonClick, node);
}

void TSoundPlayerManager::PlayButtonAxeCreak(TNode* node)
{
    _PlayUnlessMuted(ButtonAxeCreak, node);
}

void TSoundPlayerManager::PlayPullerJointLock(TNode* node)
{
    _PlayUnlessMuted(PullerJointLock, node);
}

void TSoundPlayerManager::PlayDebranching(TNode* node)
{
    _PlayUnlessMuted(Debranching, node);
}

// The emitter stays in the list between calls, so callers set it first; otherwise the sound would
// come from the previous place.
void TSoundPlayerManager::_PlayVariant(List list)
{
    TSoundList& variants = Variants(list);
    _OneShotEx(variants.PickRandom(g_Random).Get(), variants.emitter, TSound::ParamRandomPitch, VariantPitchRange);
}

void TSoundPlayerManager::PlayButtonAxe()
{
    // The row is drawn before the column.
    const int row = static_cast<int>(g_Random.GetInt(MenuEmitterRows - 1));
    // Row and column combine into one index, row by row: with 4 columns, row 2 and column 1 would
    // give emitter 9.
    const int column = static_cast<int>(g_Random.GetInt(MenuEmitterColumns - 1));
    Variants(ButtonAxe).emitter = _MenuEmitter(row * MenuEmitterColumns + column);
    _PlayVariant(ButtonAxe);
}

void TSoundPlayerManager::PlayDialogShown()
{
    if (suppression > 0)
        return;
    Variants(DialogShown).emitter = nullptr;
    _PlayVariant(DialogShown);
}

void TSoundPlayerManager::PlayTreeFalling(TNode* node)
{
    Variants(TreeFalling).emitter = node;
    _PlayVariant(TreeFalling);
}

void TSoundPlayerManager::PlayTreeLanding(TNode* node)
{
    Variants(TreeLanding).emitter = node;
    _PlayVariant(TreeLanding);
}

void TSoundPlayerManager::PlayNextMusic()
{
    TSoundList& music = Variants(Music);
    // The counter is checked before use because it is left one past the entry just played. With
    // three entries it runs 0, 1, 2, and the value 3 returns to 0.
    if (s_MusicCounter < 0 || s_MusicCounter >= music.Count())
        s_MusicCounter = 0;
    _Loop(HandleMusic, music.Entry(s_MusicCounter).Get(), nullptr, -1, 0.0f);
    ++s_MusicCounter;
}
