// The pool of sounds: its three lists as memory blocks, allocation and
// freeing of dynamic sounds, and the pool's part of the main and worker
// updates.
#include "core/system/TSystemLog.h"
#include "engine/system/nodes/TNode.h"
#include "xaudio2/TXAudio2SoundManager.h"
#include "xaudio2/TXAudio2SoundManager_Private.h"

#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

using TPoolGuard = std::lock_guard<std::recursive_mutex>;

// _ValidateLists looks these up by list number, so their order has to follow the values of
// ListFree, ListPlaying and ListFinished.
constexpr const char* ListNames[] = {"free stack", "playing list", "finished list"};

} // namespace

// Linear search that returns the index of the first match, or -1 when the position is not listed.
// The pool uses it both to look up entries and to keep a position from being listed twice.
int TSoundIndexList::Find(int32_t position) const
{
    for (int i = 0; i < count; ++i)
    {
        if (entries[i] == position)
            return i;
    }
    return -1;
}

// Takes out the first match and keeps the order of the rest. A position that is not listed is
// ignored, so callers need not check first.
void TSoundIndexList::Remove(int32_t position)
{
    const int at = Find(position);
    if (at < 0)
        return;
    // The two ranges overlap, hence memmove. With count 5 and at 1, three entries (5 - 1 - 1) move
    // down by one; for the last entry the size is zero and only the count drops.
    memmove(&entries[at], &entries[at + 1], sizeof(entries[0]) * static_cast<size_t>(count - at - 1));
    --count;
}

// An index outside the pool yields null both in the out parameter and as the result, so the
// caller's pointer never keeps an old value.
TSound* TXAudio2SoundManager::GetSound(TSound** sound, int index)
{
    *sound = index >= 0 && index < _PoolSize() ? &sounds[index] : nullptr;
    return *sound;
}

// Each list is one block, numbered by its list index. The caller gets a pointer to the live list,
// not a copy, so the content changes as the pool works. An unknown index returns 1 and leaves both
// outputs untouched.
int TXAudio2SoundManager::GetBlock(int index, const void** data, int32_t* size)
{
    if (index < 0 || index >= ListCount)
        return 1;
    *data = &lists[index];
    *size = static_cast<int32_t>(sizeof(TSoundIndexList));
    return 0;
}

// Counterpart of GetBlock: takes back one list and marks the lists as restored, which makes the
// next _UpdatePool replay the playing sounds. A block that is refused resets all three lists,
// including those already taken, and returns 1.
int TXAudio2SoundManager::SetBlock(int index, const void* data, int32_t size)
{
    TPoolGuard guard(poolLock);
    int32_t count = 0;
    // The count is read ahead of the full copy so that a bad one never reaches the lists. This
    // relies on count being the first member of TSoundIndexList. With a wrong size or null data it
    // stays 0 for the message.
    if (size == static_cast<int32_t>(sizeof(TSoundIndexList)) && data)
        memcpy(&count, data, sizeof(count));
    if (index < 0 || index >= ListCount || size != static_cast<int32_t>(sizeof(TSoundIndexList)) || !data ||
        count < 0 || count > TSoundIndexList::Capacity)
    {
        LOG_ERROR("TXAudio2SoundManager::SetBlock(): error: ",
                  "block %d of %d bytes is no list of positions (count %d); the lists are rebuilt", index,
                  static_cast<int>(size), static_cast<int>(count));
        _ResetLists();
        flags &= ~FlagListsRestored;
        return 1;
    }
    // Only the size and the count have been checked by now; the positions themselves are checked
    // by _ValidateLists, once _RestartVoices runs.
    memcpy(&lists[index], data, sizeof(TSoundIndexList));
    flags |= FlagListsRestored;
    return 0;
}

// Puts every pool position on the free stack and empties the other two lists. SetBlock and
// _ValidateLists call this with poolLock already held, which works because the mutex is recursive.
void TXAudio2SoundManager::_ResetLists()
{
    TPoolGuard guard(poolLock);
    for (TSoundIndexList& list : lists)
        list.count = 0;
    for (int i = 0; i < _PoolSize(); ++i)
        lists[ListFree].Push(i);
}

// Checks that each position lies in the pool and occurs at most once across all three lists
// together, which is why one table of seen positions serves them all. The first fault rebuilds the
// lists and ends the check.
void TXAudio2SoundManager::_ValidateLists()
{
    TPoolGuard guard(poolLock);
    bool seen[PoolCapacity] = {};
    const int pool = _PoolSize();
    for (int l = 0; l < ListCount; ++l)
    {
        for (int i = 0; i < lists[l].count; ++i)
        {
            const int32_t position = lists[l].entries[i];
            // A free stack may hold -1 as an empty entry; _AllocDynamicSound treats it as no free
            // sound. In the other lists -1 is a fault, as those entries index the pool directly.
            if (l == ListFree && position == -1)
                continue;
            // The range tests come first, so seen is indexed only with a position inside the pool.
            const char* fault = position < 0 || position >= pool ? "outside the pool" : seen[position] ? "twice" : nullptr;
            if (fault)
            {
                LOG_ERROR("TXAudio2SoundManager::_ValidateLists(): error: ",
                          "position %d of the %s is %s (%d sounds); the lists are rebuilt", static_cast<int>(position),
                          ListNames[l], fault, pool);
                _ResetLists();
                // Clearing the flag tells _RestartVoices that nothing is left to replay, as the
                // rebuilt playing list is empty.
                flags &= ~FlagListsRestored;
                return;
            }
            seen[position] = true;
        }
    }
}

// Turns a sound's address into its pool position. Null is logged, while a sound outside the pool
// gives a silent -1 and leaves the reaction to the caller. With records of 200 bytes starting at
// 1000, address 1400 is position 2, and 1450 is refused because it is not the start of a record.
int TXAudio2SoundManager::_GetSoundIndex(const TSound* sound)
{
    if (!sound)
    {
        LOG_ERROR("TXAudio2SoundManager::_GetSoundIndex(): error: ", "null sound.");
        return -1;
    }
    if (sounds.Count() == 0)
        return -1;
    // Addresses compared as numbers: the sound need not lie in the pool.
    const uintptr_t base = reinterpret_cast<uintptr_t>(sounds.Data());
    const uintptr_t address = reinterpret_cast<uintptr_t>(static_cast<const TXAudio2Sound*>(sound));
    if (address < base || (address - base) % sizeof(TXAudio2Sound) != 0)
        return -1;
    const uintptr_t position = (address - base) / sizeof(TXAudio2Sound);
    if (position >= static_cast<uintptr_t>(_PoolSize()))
        return -1;
    return static_cast<int>(position);
}

// The voice settings run parallel to the pool: entry n belongs to sound n. A sound outside the
// pool has none and gets null.
TXAudio2VoiceSettings* TXAudio2SoundManager::_VoiceSettings(const TXAudio2Sound* sound)
{
    const int position = _GetSoundIndex(sound);
    return position < 0 ? nullptr : &voiceSettings[position];
}

// Pops a position off the end of the free stack: with count 3 it takes entry 2 and leaves count 2.
// The position then has to reach another list through _OnSoundPlayed or _OnPlayFailed, or it does
// not come back to the stack by way of _ProcessFinished.
TXAudio2Sound* TXAudio2SoundManager::_AllocDynamicSound()
{
    TPoolGuard guard(poolLock);
    TSoundIndexList& free = lists[ListFree];
    const int32_t position = free.count > 0 ? free.entries[--free.count] : -1;
    if (position < 0 || position >= _PoolSize())
    {
        LOG_ERROR("TXAudio2SoundManager::_AllocDynamicSound(): error: ", "No free dynamic sounds left.");
        return nullptr;
    }
    TXAudio2Sound* sound = &sounds[position];
    // The owner link is the last user's: only whoever takes the record now
    // may hear of its end.
    sound->pOwner = nullptr;
    // The serial skips 0 when it wraps: after 0xFFFFFFFF comes 1, so an allocated sound never
    // carries serial 0.
    if (++g_XAudio2State.serial == 0)
        g_XAudio2State.serial = 1;
    sound->serial = g_XAudio2State.serial;
    return sound;
}

// Finished sounds still count towards the limit until _ProcessFinished takes them off the playing
// list.
int TXAudio2SoundManager::_CanSoundPlay()
{
    TPoolGuard guard(poolLock);
    if (lists[ListPlaying].count >= MaxPlaying)
    {
        LOG_ERROR("TXAudio2SoundManager::_CanSoundPlay(): error: ", "Maximum number of simultaneous sounds reached.");
        return 0;
    }
    return 1;
}

// From here on _UpdatePool and _QueryVoices visit the sound, as both walk the playing list.
void TXAudio2SoundManager::_OnSoundPlayed(TXAudio2Sound* sound)
{
    TPoolGuard guard(poolLock);
    const int position = _GetSoundIndex(sound);
    if (position < 0)
    {
        LOG_ERROR("TXAudio2SoundManager::_OnSoundPlayed(): error: ", "Unknown sound index.");
        return;
    }
    lists[ListPlaying].Push(position);
}

// A sound that was allocated but could not start is on no list, and its position would be lost to
// the pool. Putting it on the finished list lets _ProcessFinished clean it up and free it. A sound
// already listed somewhere is left alone.
void TXAudio2SoundManager::_OnPlayFailed(TXAudio2Sound* sound)
{
    TPoolGuard guard(poolLock);
    const int position = _GetSoundIndex(sound);
    if (position < 0 || lists[ListFree].Find(position) >= 0 || lists[ListPlaying].Find(position) >= 0 ||
        lists[ListFinished].Find(position) >= 0)
        return;
    lists[ListFinished].Push(position);
}

// Tells the sound methods, takes the sound off the playing list and detaches its node. The
// position does not go back on the free stack here; _ProcessFinished does that after the whole
// teardown.
void TXAudio2SoundManager::_FreeDynamicSound(TXAudio2Sound* sound)
{
    TPoolGuard guard(poolLock);
    const int position = _GetSoundIndex(sound);
    if (position < 0)
    {
        LOG_ERROR("TXAudio2SoundManager::_FreeDynamicSound(): error: ", "Tried to free a non-dynamic sound.");
        return;
    }
    // During a cluster unload the sound methods are not told of the end; the rest of the release
    // still happens.
    if (!g_XAudio2State.unloading)
    {
        for (int i = 0; i < soundMethods.Count(); ++i)
            soundMethods[i]->OnSoundFinished(sound);
    }
    lists[ListPlaying].Remove(position);
    sound->pNode = nullptr;
}

// Returns null when audio is not running or no record is free. When play is set, the sound is
// returned whatever becomes of Play.
TSound* TXAudio2SoundManager::CreateDynamicSound(TSoundData* data, TNode* node, int playArgument, int play)
{
    TPoolGuard guard(poolLock);
    if (!(flags & FlagRunning))
        return nullptr;
    TXAudio2Sound* sound = _AllocDynamicSound();
    if (!sound)
        return nullptr;
    auto* soundData = static_cast<TXAudio2SoundData*>(data);
    sound->pSoundData = soundData;
    // Current and target volume get the same value, so the sound starts at its default volume
    // without a fade.
    if (soundData)
        sound->volumeFader.current = sound->volumeFader.target = soundData->defaultVolume;
    sound->pNode = node;
    // Row 3 of the world matrix is the node's translation. Without a node the sound starts at the
    // origin.
    sound->lastPosition = node ? node->worldMatrix.GetRow(3) : TVector(0.0f, 0.0f, 0.0f, 1.0f);
    if (play)
        sound->Play(playArgument);
    return sound;
}

// Creates the sound without playing it, so that both parameters are set before playback begins. A
// negative id skips its parameter, and ParamPrepareOnly as either id leaves the start to the
// caller.
TSound* TXAudio2SoundManager::CreateDynamicSoundEx(TSoundData* data, TNode* node, int id1, float value1, int id2,
                                                   float value2)
{
    TPoolGuard guard(poolLock);
    TSound* sound = CreateDynamicSound(data, node, -1, 0);
    if (!sound)
        return nullptr;
    if (id1 >= 0)
        sound->SetParameter(id1, value1);
    if (id2 >= 0)
        sound->SetParameter(id2, value2);
    if (id1 != TSound::ParamPrepareOnly && id2 != TSound::ParamPrepareOnly)
        sound->Play(-1);
    return sound;
}

// Replays the sounds of a restored playing list, once per restore. The lists are validated first,
// since their entries index the pool; if they had to be rebuilt, the flag is gone and nothing is
// replayed. Without an engine the request is dropped.
void TXAudio2SoundManager::_RestartVoices()
{
    TPoolGuard guard(poolLock);
    _ValidateLists();
    if (!(flags & FlagListsRestored))
        return;
    flags &= ~FlagListsRestored;
    if (!g_XAudio2State.engine)
        return;
    TSoundIndexList& playing = lists[ListPlaying];
    // Every restored playing sound plays again from its data (one whose
    // start delay was still pending waits for it again); one that cannot
    // play is freed at this update like a finished one.
    const TSoundIndexList restored = playing;
    // The live list is emptied and the loop walks the copy, so sounds can join the playing list
    // again while they are being started.
    playing.count = 0;
    for (int i = 0; i < restored.count; ++i)
    {
        TXAudio2Sound& sound = sounds[restored.entries[i]];
        sound.PrepareReplay();
        sound.Play(-1);
    }
}

// Updates the playing sounds and notes the ended ones on the finished list. They stay on the
// playing list until _ProcessFinished, so the loop's indices hold. Without FlagRunning every
// playing sound counts as ended, which _Stop uses to empty the pool.
void TXAudio2SoundManager::_UpdatePool(float dt)
{
    TPoolGuard guard(poolLock);
    if (flags & FlagListsRestored)
        _RestartVoices();
    const TSoundIndexList& playing = lists[ListPlaying];
    TSoundIndexList& finished = lists[ListFinished];
    for (int i = 0; i < playing.count; ++i)
    {
        TXAudio2Sound& sound = sounds[playing.entries[i]];
        if (sound.IsFinished() || !(flags & FlagRunning))
        {
            // An ended sound is met again by each update that runs before _ProcessFinished, so it
            // is added only once.
            if (finished.Find(playing.entries[i]) < 0)
                finished.Push(playing.entries[i]);
        }
        else
            sound.Update(dt);
    }
}

// Works in two passes: first every finished sound is torn down, then the positions become free. An
// end script that creates a sound therefore cannot be given a record that is still being cleaned
// up here.
void TXAudio2SoundManager::_ProcessFinished()
{
    TPoolGuard guard(poolLock);
    TSoundIndexList& finished = lists[ListFinished];
    for (int i = 0; i < finished.count; ++i)
    {
        TXAudio2Sound& sound = sounds[finished.entries[i]];
        sound.flags &= ~TXAudio2Sound::FlagVoiceStarted;
        // This comes before the end script, so the sound methods hear of the end first and the
        // script runs with the node already detached. The sound data stays set until the voice is
        // destroyed.
        _FreeDynamicSound(&sound);
        sound.RunEndScript();
        sound.DestroyVoice();
        sound.pSoundData = nullptr;
        sound.Reset();
    }
    TSoundIndexList& free = lists[ListFree];
    // The search keeps a position from being on the free stack twice, which would hand one record
    // to two users.
    for (int i = 0; i < finished.count; ++i)
    {
        if (free.Find(finished.entries[i]) < 0 && free.count < TSoundIndexList::Capacity)
            free.Push(finished.entries[i]);
    }
    finished.count = 0;
}

// Polls the voices for sounds that have run out of buffers. It only marks them; moving them
// between lists is left to the other updates.
void TXAudio2SoundManager::_QueryVoices()
{
    TPoolGuard guard(poolLock);
    const TSoundIndexList& playing = lists[ListPlaying];
    for (int i = 0; i < playing.count; ++i)
    {
        TXAudio2Sound& sound = sounds[playing.entries[i]];
        // A voice that has not started may have an empty queue too, and must not be taken for one
        // that has ended.
        if (!sound.voice || !(sound.flags & TXAudio2Sound::FlagVoiceStarted))
            continue;
        XAUDIO2_VOICE_STATE state;
        sound.voice->GetState(&state);
        if (state.BuffersQueued == 0)
            sound.MarkFinished();
    }
}
