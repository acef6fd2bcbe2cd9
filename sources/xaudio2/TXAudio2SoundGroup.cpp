/*
 * Computes the volume and pitch of a group from its own values and its parent's, and pauses or
 * stops its playing sounds. Setters either apply a value at once or give a fader a target, which
 * AdvanceFaders later turns into own and effective values. Effective values are stored, so a
 * parent's change reaches a child only when the child is next applied.
 */
#include "xaudio2/TXAudio2SoundGroup.h"

#include "core/cluster/TClassDescription.h"
#include "xaudio2/TXAudio2SoundManager.h"

#include <mutex>

TClassDescription& TXAudio2SoundGroup::Description()
{
    static const TXAudio2SoundGroup prototype;
    static TClassDescription description("TSoundGroup", TypeId, sizeof(TXAudio2SoundGroup), &prototype, 1,
                                         {TResource::DependenciesField(), TResource::DependentsField()});
    return description;
}

namespace {

// Registered with the other descriptions during static initialisation.
[[maybe_unused]] TClassDescription& s_XAudio2SoundGroupDescription = TXAudio2SoundGroup::Description();

} // namespace

TXAudio2SoundGroup* TXAudio2SoundGroup::Parent()
{
    return dependencies.Count() > 0 ? static_cast<TXAudio2SoundGroup*>(dependencies[0].resource) : nullptr;
}

void TXAudio2SoundGroup::_ApplyVolume(float value)
{
    ownVolume = value;
    TXAudio2SoundGroup* parent = Parent();
    // GetVolume() includes the parent's gain: value 0.5 under a parent with effective volume 0.8
    // and gain 0.5 gives 0.2. The group's own gain is left out here, as its GetVolume() adds it.
    effectiveVolume = parent ? value * parent->GetVolume() : value;
}

void TXAudio2SoundGroup::_ApplyPitch(float value)
{
    ownPitch = value;
    TXAudio2SoundGroup* parent = Parent();
    effectivePitch = parent ? value * parent->effectivePitch : value;
}

void TXAudio2SoundGroup::SetVolume(float value, float time)
{
    if (time == 0.0f)
    {
        volumeFader.target = value;
        volumeFader.current = value;
        Request();
        // An unloaded group keeps the value in its fader, and AdvanceFaders applies it once the
        // group is loaded.
        if (IsLoaded())
            _ApplyVolume(value);
        return;
    }
    volumeFader.target = value;
    if (time > 0.0f)
        volumeFader.rate = 1.0f / time;
}

void TXAudio2SoundGroup::SetPitch(float value, float time)
{
    if (time == 0.0f)
    {
        pitchFader.target = value;
        pitchFader.current = value;
        pitchFader.rate = 1.0f;
        Request();
        if (IsLoaded())
            _ApplyPitch(value);
        return;
    }
    pitchFader.target = value;
    // A time of 4 gives a rate of 0.25; a negative time changes the target and keeps the former
    // rate.
    if (time > 0.0f)
        pitchFader.rate = 1.0f / time;
}

void TXAudio2SoundGroup::AdvanceFaders(float dt)
{
    volumeFader.Advance(dt);
    pitchFader.Advance(dt);
    if (!IsLoaded())
        return;
    _ApplyVolume(volumeFader.current);
    _ApplyPitch(pitchFader.current);
}

namespace {

// Calls the operation on every playing sound of the group.
template <class Operation>
void ForPlayingSounds(TXAudio2SoundGroup* group, Operation operation)
{
    TXAudio2SoundManager* manager = g_XAudio2SoundManager;
    if (!manager || !group->IsLoaded())
        return;
    // The mutex is recursive, so an operation may lock the pool again on this thread.
    std::lock_guard<std::recursive_mutex> guard(manager->PoolLock());
    const TSoundIndexList& playing = manager->List(TXAudio2SoundManager::ListPlaying);
    for (int i = 0; i < playing.count; ++i)
    {
        TXAudio2Sound* sound = manager->Sound(playing.entries[i]);
        if (sound->Group() == group)
            operation(sound);
    }
}

} // namespace

void TXAudio2SoundGroup::PauseSounds(int flag)
{
    ForPlayingSounds(this, [flag](TXAudio2Sound* sound) { flag ? sound->Pause() : sound->Resume(0); });
}

void TXAudio2SoundGroup::StopSounds()
{
    ForPlayingSounds(this, [](TXAudio2Sound* sound) { sound->Stop(0); });
}
