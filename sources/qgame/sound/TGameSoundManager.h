#pragma once
// TGameSoundManager: the game sounds of the loaded cluster image (class type
// 111, used in place), registered as ("GameSound", "GameSound") into
// g_GameSoundManager. It listens to the sound manager for pooled sounds that
// finish and hands each one whose owner is a game sound back to it
// (TGameSound::OnSoundEnd). It has no frame steps and no memory blocks.

#include "engine/sound/TSound.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TGameSound;

class TGameSoundManager : public TManager, public TSoundMethods
{
public:
    TGameSoundManager();

    // Joins and leaves the sound manager's listeners.
    void BeginManager() override;
    void EndManager() override;

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

    void OnSoundFinished(TSound* sound) override;

    int GetSoundCount() const { return soundCount; }
    TGameSound* GetSound(int index) const;

private:
    TGameSound* sounds = nullptr;
    int32_t soundCount = 0;
};

extern TGameSoundManager* g_GameSoundManager;
