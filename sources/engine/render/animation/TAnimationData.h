#pragma once
// TAnimationData: the keys of one animation, a resource (class type 55,
// resource kind 10) whose key block stays in the repository: while the
// resource is loaded its key array is a view of the repository's bytes (or a
// copy of its own when the repository cannot lend them in place). Track t,
// frame f is key f + t x (length + 1); every track has frames 0 to length.
//
// The data also holds up to 16 events, sorted by time in frames, and the
// root key of the whole animation. A key block that would pass the
// resource's bytes fails to load; a track count over 60 is limited.

#include "core/system/TName.h"
#include "core/system/templates/DArray.h"
#include "core/system/templates/SSet.h"
#include "core/system/templates/TMapKey.h"
#include "engine/render/animation/TAnimationKey.h"
#include "engine/system/resources/TResource.h"

#include <cstdint>

class TAnimationData : public TResource
{
public:
    static constexpr uint16_t TypeId = 55;
    static constexpr int MaxTracks = 60;
    static constexpr int MaxEvents = 16;
    // The interpolation value that uses each frame's key as it is.
    static constexpr int32_t InterpolationNone = 2;

    // An event: its time in frames and a word that is carried along.
    using TEvent = TMapKey<float, int32_t>;
    using TEvents = SSet<TEvent, MaxEvents, float, 0>;

    TAnimationData() { kind = KindAnimation; }
    TAnimationData(const TAnimationData& other);
    ~TAnimationData() override;

    // Attaches the key array to the resource's bytes and marks it loaded; a
    // block the bytes cannot hold leaves it unloaded (logged).
    int OnResourceLoad() override;
    // Empties the key array.
    int OnResourceUnload() override;

    // The key of a track at a time: the frame's key when the time falls on a
    // frame, the interpolation is none or the frame is the last; otherwise
    // the blend towards the next frame's key. Times are held to 0..length;
    // a track or key outside the array gives the zero key.
    TAnimationKey SampleKey(int track, float time) const;

    bool IsLoaded() const { return state == StateLoaded; }
    // The track count held to 0..60.
    int GetTrackCount() const;
    // The events usable: the count held to 0..16.
    int GetEventCount() const;
    // Forgets a key view an image carried and leaves the record unloaded.
    void __ResetRuntime();

    static TClassDescription& GetDescription();

    int32_t length = 0;
    int32_t reserved = 0;
    int32_t interpolation = 0;
    TEvents events;
    TAnimationKey rootKey{};
    int32_t trackCount = 0;
    TName trackNames[MaxTracks];
    DArray<TAnimationKey, 0> keys;
};

static_assert(sizeof(TAnimationData::TEvents) == 136, "the events are a reserved word, a count and 16 pairs");
