/*
 * Describes the three XAudio2 sound records to the cluster code. Each Description() builds a
 * default prototype and a TClassDescription on its first call, and returns the same object
 * afterwards. The references at the end make those calls during static initialisation; because the
 * objects are function-local statics, a caller in another unit that runs earlier still gets a
 * finished description.
 */
#include "xaudio2/TXAudio2SoundData.h"

#include "core/cluster/TClassDescription.h"
#include "engine/sound/TSoundGroup.h"

#include <cstddef>

TClassDescription& TXAudio2SoundDataLibrary::Description()
{
    static const TXAudio2SoundDataLibrary prototype;
    static TClassDescription description("TSoundDataLibrary", TypeId, sizeof(TXAudio2SoundDataLibrary), &prototype,
                                         1, {TResource::DependenciesField(), TResource::DependentsField()});
    return description;
}

TClassDescription& TXAudio2SoundData::Description()
{
    static const TXAudio2SoundData prototype;
    // Both pointers are listed by offset with the type id of their target; plain values such as
    // dataFlags are not listed.
    static TClassDescription description(
        "TSoundData", TypeId, sizeof(TXAudio2SoundData), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TSoundData::pGroup", offsetof(TXAudio2SoundData, pGroup),
                              TSoundGroup::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TSoundData::pLibrary",
                              offsetof(TXAudio2SoundData, pLibrary), TSoundDataLibrary::TypeId),
            TResource::DependenciesField(),
            TResource::DependentsField(),
        });
    return description;
}

TClassDescription& TXAudio2SoundParameter::Description()
{
    static const TXAudio2SoundParameter prototype;
    static TClassDescription description =
        TClassDescription::Init("TSoundParameter", TypeId, sizeof(TXAudio2SoundParameter), &prototype, 1);
    return description;
}

namespace {

// Registered with the other descriptions during static initialisation.
[[maybe_unused]] TClassDescription& s_Library = TXAudio2SoundDataLibrary::Description();
[[maybe_unused]] TClassDescription& s_Data = TXAudio2SoundData::Description();
[[maybe_unused]] TClassDescription& s_Parameter = TXAudio2SoundParameter::Description();

} // namespace
