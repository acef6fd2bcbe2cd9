/*
 * Loads the key block of an animation and samples keys from it. OnResourceLoad works out the
 * block's size from the length and track count, checks it against the resource's size, and then
 * either views the bytes in place or copies them into the key array. SampleKey turns a track and a
 * time into an index in that array and blends two neighbouring frames. Unloading empties the
 * array, after which sampling gives the zero key.
 */
#include "engine/render/animation/TAnimationData.h"

#include "core/cluster/TClassDescription.h"
#include "core/system/TSystemLog.h"
#include "engine/system/resources/TRepository.h"

#include <cinttypes>
#include <cmath>
#include <cstddef>
#include <cstring>

TClassDescription& TAnimationData::GetDescription()
{
    static const TAnimationData prototype;
    static TClassDescription description("TAnimationData", TypeId, sizeof(TAnimationData), &prototype, 1,
                                         {TResource::DependenciesField(), TResource::DependentsField()});
    return description;
}

namespace {

[[maybe_unused]] TClassDescription& s_AnimationDataDescription = TAnimationData::GetDescription();

} // namespace

// The keys are not copied, so the new record samples as zero until it has loaded its own.
TAnimationData::TAnimationData(const TAnimationData& other)
    : TResource(other), length(other.length), reserved(other.reserved), interpolation(other.interpolation),
      events(other.events), rootKey(other.rootKey), trackCount(other.trackCount)
{
    for (int t = 0; t < MaxTracks; ++t)
        trackNames[t] = other.trackNames[t];
}

TAnimationData::~TAnimationData()
{
    keys.Clear();
}

void TAnimationData::__ResetRuntime()
{
    // Marked before Clear, so that the array lets go of the carried pointer as memory it does not
    // own.
    keys._MarkOutside();
    keys.Clear();
    repository = nullptr;
    state = StateUnloaded;
}

int TAnimationData::GetTrackCount() const
{
    // A stored count of -3 reads as 0 and one of 75 as 60, so loops over tracks stay inside the
    // name array.
    return trackCount < 0 ? 0 : trackCount > MaxTracks ? MaxTracks : trackCount;
}

int TAnimationData::GetEventCount() const
{
    const int count = events.Count();
    return count < 0 ? 0 : count > MaxEvents ? MaxEvents : count;
}

int TAnimationData::OnResourceLoad()
{
    if (trackCount > MaxTracks)
    {
        LOG_ERROR("TAnimationData::OnResourceLoad(): error: ", "'%s': %d tracks, %d used", name.asChar(), trackCount,
                  MaxTracks);
        trackCount = MaxTracks;
    }
    // Frames run from 0 to length inclusive, so length 30 with 4 tracks needs 31 x 4 = 124 keys.
    // The sums use 64 bits because a large length could overflow 32. A negative length needs no
    // keys and still loads.
    const int64_t frames = length < 0 ? 0 : static_cast<int64_t>(length) + 1;
    const int64_t count = frames * GetTrackCount();
    const int64_t bytes = count * static_cast<int64_t>(sizeof(TAnimationKey));
    if (bytes > static_cast<int64_t>(size))
    {
        LOG_ERROR("TAnimationData::OnResourceLoad(): error: ",
                  "'%s': %d tracks of %" PRId64 " keys need %" PRId64 " bytes, the resource holds %u", name.asChar(),
                  GetTrackCount(), frames, bytes, size);
        SetLoaded(TResource::NotLoaded, TResource::KeepPages);
        return 1;
    }
    // Nothing is read for an empty block, so a null pointer means failure only when there are keys
    // to fetch.
    const uint8_t* data = count > 0 ? ReadData(0, static_cast<int32_t>(bytes)) : nullptr;
    if (count > 0 && !data)
    {
        SetLoaded(TResource::NotLoaded, TResource::KeepPages);
        return 1;
    }
    keys.Clear();
    // A repository read through its mapping hands out a buffer that the next
    // read reuses, and keys must lie at a 4-byte boundary: either way the
    // array takes a copy of its own.
    const bool inPlace =
        repository && repository->Data() && reinterpret_cast<uintptr_t>(data) % alignof(TAnimationKey) == 0;
    // An attached array is only a view, so the repository's bytes must stay in place until the
    // keys are cleared.
    if (count > 0 && inPlace)
        keys.Attach(reinterpret_cast<TAnimationKey*>(const_cast<uint8_t*>(data)), static_cast<int>(count));
    else if (count > 0)
    {
        keys._Resize(static_cast<int>(count));
        keys.SetCount(static_cast<int>(count));
        memcpy(keys.Data(), data, static_cast<size_t>(bytes));
    }
    SetLoaded(TResource::Loaded, TResource::KeepPages);
    return 0;
}

int TAnimationData::OnResourceUnload()
{
    keys.Clear();
    return 0;
}

// At length 30, track 2 and time 10.25 give frame 10 and fraction 0.25. The index is 10 + 2 x 31 =
// 72, and keys 72 and 73 are blended.
TAnimationKey TAnimationData::SampleKey(int track, float time) const
{
    const int last = length < 0 ? 0 : length;
    float frame = std::isnan(time) ? 0.0f : std::floor(time);
    float fraction = std::isnan(time) ? 0.0f : time - frame;
    // Both ends drop the fraction. At the last frame this matters, because the key after it
    // belongs to the next track or lies past the array.
    if (frame < 0.0f)
        frame = 0.0f, fraction = 0.0f;
    else if (frame >= static_cast<float>(last))
        frame = static_cast<float>(last), fraction = 0.0f;
    if (track < 0 || track >= GetTrackCount())
        return TAnimationKey::Zero();
    const int64_t index = static_cast<int64_t>(frame) + static_cast<int64_t>(track) * (last + 1);
    // Covers a record whose keys are not loaded, where the array is empty while the length and
    // track count are still set.
    if (index >= keys.Count())
        return TAnimationKey::Zero();
    if (fraction == 0.0f || interpolation == InterpolationNone)
        return keys[static_cast<int>(index)];
    return TAnimationKey::Interpolate(keys[static_cast<int>(index)], keys[static_cast<int>(index) + 1], fraction);
}
