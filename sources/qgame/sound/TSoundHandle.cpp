/*
 * Fills a handle from either side: Set finds the pool position of a sound, Restore finds the sound
 * at a position. Both empty the handle first, so every early return leaves it empty.
 */
#include "qgame/sound/TSoundHandle.h"

#include "xaudio2/TXAudio2SoundManager.h"

void TSoundHandle::Set(TSound* newSound)
{
    Clear();
    if (!newSound || !g_XAudio2SoundManager)
        return;
    const int index = g_XAudio2SoundManager->_GetSoundIndex(newSound);
    if (index < 0)
        return;
    position = index;
    sound = newSound;
}

void TSoundHandle::Restore(int32_t newPosition)
{
    Clear();
    TXAudio2SoundManager* manager = g_XAudio2SoundManager;
    if (!manager || newPosition < 0 || newPosition >= manager->GetSoundCount())
        return;
    TSound* restored = nullptr;
    if (manager->GetSound(&restored, newPosition))
    {
        position = newPosition;
        sound = restored;
    }
}
