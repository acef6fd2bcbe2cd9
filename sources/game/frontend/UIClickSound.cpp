#include "game/frontend/UIClickSound.h"

#include "qgame/sound/TSoundPlayerManager.h"

void __PlayClickSound()
{
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->PlayButtonClick();
}
