/*
 * Connects the game sounds of the loaded cluster to the sound manager. The cluster hands the sound
 * array over through SetArray, which keeps the pointer without copying, and GetArray offers the
 * same array back. Between BeginManager and EndManager the object listens for finished sounds, and
 * OnSoundFinished passes each one to the game sound that owns it.
 */
#include "qgame/sound/TGameSoundManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/system/TSystemLog.h"
#include "engine/sound/TSoundManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "qgame/sound/TGameSound.h"
#include "xaudio2/TXAudio2Sound.h"

TGameSoundManager* g_GameSoundManager = nullptr;

namespace {

// The program's manager, registered during static initialisation.
struct TGameSoundManagerInstance
{
    TGameSoundManager manager;
    TGameSoundManagerInstance()
    {
        // g_ManagerManager is used without a null test, so it has to exist before this static
        // constructor runs.
        g_ManagerManager->RegisterManager("GameSound", "GameSound", &g_GameSoundManager, &manager);
    }
    ~TGameSoundManagerInstance()
    {
        if (g_GameSoundManager == &manager)
            g_GameSoundManager = nullptr;
    }
};

TGameSoundManagerInstance s_GameSoundManager;

} // namespace

TGameSoundManager::TGameSoundManager()
{
    tier = TierEveryFrame;
    flags &= ~FlagSkipIdle;
    if (g_Cluster)
        g_Cluster->AddManager(this, &TGameSound::GetDescription());
}

void TGameSoundManager::BeginManager()
{
    if (g_SoundManager)
        g_SoundManager->AddSoundMethods(this);
    else
        LOG_PRINT("TGameSoundManager::BeginManager(): ", "no sound manager; game sounds hear no ends");
}

void TGameSoundManager::EndManager()
{
    if (g_SoundManager)
        g_SoundManager->RemoveSoundMethods(this);
}

int TGameSoundManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        {TGameSound::TypeId, sounds, soundCount, &TGameSound::GetDescription()},
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TGameSoundManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    if (typeId != TGameSound::TypeId)
        return 1;
    sounds = static_cast<TGameSound*>(data);
    // Null data or a count below 1 is stored as 0, so after SetArray(type, nullptr, 5) GetSound(0)
    // returns null.
    soundCount = data && count > 0 ? count : 0;
    return 0;
}

TGameSound* TGameSoundManager::GetSound(int index) const
{
    return index >= 0 && index < soundCount ? &sounds[index] : nullptr;
}

void TGameSoundManager::OnSoundFinished(TSound* sound)
{
    // The owner is an untyped pointer, so IsGameSound has to confirm what it is before the cast
    // below.
    void* owner = sound ? static_cast<TXAudio2Sound*>(sound)->pOwner : nullptr;
    if (TGameSound::IsGameSound(owner))
        static_cast<TGameSound*>(owner)->OnSoundEnd(sound);
}
