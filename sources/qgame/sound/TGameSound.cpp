#include "qgame/sound/TGameSound.h"

#include "core/cluster/TClassDescription.h"
#include "core/math/TRandom.h"
#include "core/system/NameHash.h"
#include "core/system/TSystemLog.h"
#include "engine/sound/TSoundManager.h"
#include "engine/system/nodes/TNode.h"
#include "xaudio2/TXAudio2Sound.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// Fixed at compile time: the prototype may be made by any static initialiser.
constexpr TName GameSoundName{NameHash("TGameSound")};

// base + range x u with u a 32-bit random word x 2^-32, the base alone for
// range 0. The sum is kept below base + range, where float rounding of a
// word near the top would otherwise land on it.
float RandomValue(float base, float range)
{
    if (range == 0.0f)
        return base;
    const double unit = std::ldexp(static_cast<double>(g_Random.Next()), -32);
    const float value = static_cast<float>(base + range * unit);
    const float top = base + range;
    if (range > 0.0f && value >= top)
        return std::max(base, std::nextafter(top, base));
    return value;
}

} // namespace

TGameSound::TGameSound() : TNodeObject(GameSoundName)
{
}

int32_t TGameSound::_VariantCount()
{
    if (count > MaxVariants)
    {
        LOG_ERROR("TGameSound::_VariantCount(): error: ", "%d variants, cut to %d", static_cast<int>(count),
                  MaxVariants);
        count = MaxVariants;
    }
    return std::max(count, 0);
}

void TGameSound::Start()
{
    if (started)
        return;
    remaining = -1;
    const int32_t variants = _VariantCount();
    switch (playMode)
    {
    case ModeFirst: index = 0; break;
    case ModeRandom:
    case ModeRandomNoRepeat:
        index = variants > 0 ? static_cast<int32_t>(g_Random.GetInt(static_cast<uint32_t>(variants - 1))) : 0;
        break;
    case ModeShuffled:
        index = 0;
        _Shuffle(variants);
        break;
    default: break;
    }
    if (variants != 0 && !loop)
        remaining = variants;
    if (PlayNext() == Played)
        started = 1;
}

void TGameSound::_Shuffle(int32_t variants)
{
    TSoundData* scratch[MaxVariants];
    std::copy(aSoundData, aSoundData + variants, scratch);
    int32_t left = variants;
    for (int32_t i = 0; i < variants; ++i)
    {
        const int32_t r = std::clamp(static_cast<int32_t>(g_Random.GetInt(static_cast<uint32_t>(left - 1))), 0,
                                     left - 1);
        aSoundData[i] = scratch[r];
        scratch[r] = scratch[left - 1];
        --left;
    }
}

int32_t TGameSound::_NextIndex(int32_t variants) const
{
    const auto draw = [variants] { return static_cast<int32_t>(g_Random.GetInt(static_cast<uint32_t>(variants - 1))); };
    if (playMode == ModeRandom)
        return draw();
    if (playMode == ModeRandomNoRepeat)
    {
        // One past the end when it meets the last variant: the clamp of the
        // next play turns that back into the last.
        const int32_t next = draw();
        return next == index ? next + 1 : next;
    }
    const int32_t next = index + 1;
    return next >= variants && loop ? 0 : next;
}

int TGameSound::PlayNext()
{
    if (playing >= maxInstances)
        return InstanceLimit;
    const int32_t variants = _VariantCount();
    if (variants == 0)
    {
        Stop();
        return Finished;
    }
    ++playing;
    if (remaining >= 0 && remaining-- == 0)
    {
        // No play happened: the count of playing sounds stays true.
        --playing;
        Stop();
        return Finished;
    }
    index = std::clamp(index, 0, variants - 1);
    const int32_t next = _NextIndex(variants);
    TSound* sound = nullptr;
    if (!g_SoundManager)
        LOG_PRINT("TGameSound::PlayNext(): ", "no sound manager; the game sound plays nothing");
    else
        sound = g_SoundManager->CreateDynamicSound(aSoundData[index], pNode, loop, 0);
    if (!sound)
    {
        --playing;
        return NoPooledSound;
    }
    index = next;
    static_cast<TXAudio2Sound*>(sound)->pOwner = this;
    sound->SetParameter(TSound::ParamVolumeTarget, RandomValue(volumeBase, volumeRange));
    sound->SetParameter(TSound::ParamPitchTarget, RandomValue(pitchBase, pitchRange));
    sound->SetParameter(TSound::ParamFadeInTime, fadeInTime);
    sound->SetParameter(TSound::ParamFadeOutTime, fadeOutTime);
    sound->SetParameter(TSound::ParamStartDelay, startDelay);
    if (maxInstances == 1)
        pSound = sound;
    sound->Play(loop);
    return Played;
}

void TGameSound::Stop()
{
    started = 0;
    if (!pSound)
        return;
    playing = 0;
    // Its end, after the fade-out, no longer concerns this game sound, which
    // may meanwhile play again.
    static_cast<TXAudio2Sound*>(pSound)->pOwner = nullptr;
    pSound->Stop(0);
    pSound = nullptr;
}

void TGameSound::SetParameter(int id, float value)
{
    if (pSound)
        pSound->SetParameter(id, value);
}

void TGameSound::OnSoundEnd(TSound* sound)
{
    if (playing > 0)
        --playing;
    // The ended sound goes back to the pool: never kept past its end.
    if (sound && sound == pSound)
        pSound = nullptr;
    if (_VariantCount() != 1)
    {
        if (started)
            PlayNext();
        return;
    }
    started = 0;
    if (pSound)
    {
        playing = 0;
        static_cast<TXAudio2Sound*>(pSound)->pOwner = nullptr;
        pSound->Stop(0);
        pSound = nullptr;
    }
}

void TGameSound::OnEnable(int flag)
{
    if (flag)
        Start();
    else
        Stop();
}

bool TGameSound::IsGameSound(const void* object)
{
    static const TGameSound probe;
    if (!object)
        return false;
    void* table = nullptr;
    void* own = nullptr;
    memcpy(&table, object, sizeof(table));
    memcpy(&own, static_cast<const void*>(&probe), sizeof(own));
    return table == own;
}

TClassDescription& TGameSound::GetDescription()
{
    static const TGameSound prototype;
    static TClassDescription description(
        "TGameSound", TypeId, sizeof(TGameSound), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TNodeObject::pNode", offsetof(TGameSound, pNode),
                              TNode::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TGameSound::aSoundData", offsetof(TGameSound, aSoundData),
                              TSoundData::TypeId, MaxVariants),
            TFieldDescription(TFieldDescription::Pointer, "TGameSound::pSound", offsetof(TGameSound, pSound),
                              TSound::TypeId),
        });
    return description;
}

namespace {

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_GameSoundDescription = TGameSound::GetDescription();

} // namespace
