/*
 * Builds the class description of the emitter animation, in which the embedded key frames are laid
 * out flat: a field of a frame is listed at its offset from the start of the animation, not from
 * the start of the frame. A macro lists the same set of fields for one frame, and GetDescription
 * repeats it for each frame after the animation's own two link arrays. The playback operations
 * that need more than the plain fields end in ABORT.
 */
#include "qfx/TQParticleEmitterAnimation.h"

#include "core/cluster/TClassDescription.h"
#include "core/system/Abort.h"
#include "engine/render/materials/TTexture.h"
#include "engine/sound/TSoundData.h"

#include <cstddef>

namespace {

// Field names of the key frames' relocated words, one set per frame.
struct TKeyFrameFieldNames
{
    char names[TQParticleEmitterAnimation::KeyFrameCount][7][48];
};

// Byte offset of key frame k within the animation; frame 2, for example, starts two record sizes
// after keyFrames. Offsets taken inside a TQParticleEmitterData are added to this.
constexpr size_t KeyFrameOffset(int k)
{
    return offsetof(TQParticleEmitterAnimation, keyFrames) + k * sizeof(TQParticleEmitterData);
}

// The count is the number of consecutive pointers or elements at the offset; among the key frame
// fields only aSubEmitter passes one, so its whole array is covered by a single entry.
TFieldDescription KeyField(TFieldDescription::TKind kind, const char* name, size_t offset, int32_t typeId,
                           int32_t count = 1)
{
    return TFieldDescription(kind, name, offset, typeId, count);
}

} // namespace

TClassDescription& TQParticleEmitterAnimation::GetDescription()
{
    static const TQParticleEmitterAnimation prototype;
    using TData = TQParticleEmitterData;
    // Measured from the start of a TResource, so the same two distances serve every key frame once
    // KeyFrameOffset(k) is added.
    const size_t links = offsetof(TResource, dependencies) + LinkArrayPointerOffset;
    const size_t dependents = offsetof(TResource, dependents) + LinkArrayPointerOffset;
    // Each key frame is an object of its own: its virtual table, its two
    // link arrays and its four pointer fields.
#define QFX_KEY_FRAME(k)                                                                                           \
    KeyField(TFieldDescription::VirtualTable, "TParticleEmitterData::vtable", KeyFrameOffset(k), TData::TypeId),    \
        KeyField(TFieldDescription::Embedded, "TParticleEmitterData::dependencies", KeyFrameOffset(k) + links,       \
                 TResourceLink::TypeId),                                                                           \
        KeyField(TFieldDescription::Embedded, "TParticleEmitterData::dependents", KeyFrameOffset(k) + dependents,    \
                 TResourceLink::TypeId),                                                                           \
        KeyField(TFieldDescription::Pointer, "TParticleEmitterData::pTexture",                                     \
                 KeyFrameOffset(k) + offsetof(TData, pTexture), TTexture::TypeId),                                 \
        KeyField(TFieldDescription::Pointer, "TParticleEmitterData::pEmitEmitter",                                 \
                 KeyFrameOffset(k) + offsetof(TData, pEmitEmitter), TData::TypeId),                                \
        KeyField(TFieldDescription::Pointer, "TParticleEmitterData::aSubEmitter",                                  \
                 KeyFrameOffset(k) + offsetof(TData, aSubEmitter), TData::TypeId, TData::MaxSubEmitters),          \
        KeyField(TFieldDescription::Pointer, "TParticleEmitterData::pSoundData",                                   \
                 KeyFrameOffset(k) + offsetof(TData, pSoundData), TSoundData::TypeId)
    // The frames are written out by hand, so the entries 0 to 7 must match KeyFrameCount; a frame
    // left out here would have none of its pointers described. Each entry expands to seven fields,
    // which makes 58 with the two of the animation itself.
    static TClassDescription description("TParticleEmitterAnimation", TypeId, sizeof(TQParticleEmitterAnimation),
                                         &prototype, 1,
                                         {
                                             TResource::DependenciesField(),
                                             TResource::DependentsField(),
                                             QFX_KEY_FRAME(0),
                                             QFX_KEY_FRAME(1),
                                             QFX_KEY_FRAME(2),
                                             QFX_KEY_FRAME(3),
                                             QFX_KEY_FRAME(4),
                                             QFX_KEY_FRAME(5),
                                             QFX_KEY_FRAME(6),
                                             QFX_KEY_FRAME(7),
                                         });
#undef QFX_KEY_FRAME
    return description;
}

void TQParticleEmitterAnimation::Play()
{
    ABORT("TQParticleEmitterAnimation::Play", "unimplemented");
}

void TQParticleEmitterAnimation::Stop()
{
    ABORT("TQParticleEmitterAnimation::Stop", "unimplemented");
}

void TQParticleEmitterAnimation::Pause()
{
    ABORT("TQParticleEmitterAnimation::Pause", "unimplemented");
}

void TQParticleEmitterAnimation::SetLoop(int loop)
{
    (void)loop;
    ABORT("TQParticleEmitterAnimation::SetLoop", "unimplemented");
}

// No return statement follows the ABORT, so this relies on ABORT not coming back.
TParticleEmitterData* TQParticleEmitterAnimation::GetCurrentFrameData()
{
    ABORT("TQParticleEmitterAnimation::GetCurrentFrameData", "unimplemented");
}
