/*
 * Plays a button click, or nothing without a sound player manager.
 */
#include "game/frontend/UIClickSound.h"

#include "qgame/soundplayer/TSoundPlayerManager.h"

void __PlayClickSound()
{
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->PlayButtonClick();
}
