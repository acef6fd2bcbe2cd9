// The reverb effect and the conversion of I3DL2 rooms into its native block,
// both the mixer's.
#include "platform/xaudio2/ComBase.h"
#include "platform/xaudio2/StandInObjects.h"
#include "platform/xaudio2/XAudio2fx.h"

#include <FAudioFX.h>

#include <cstddef>
#include <new>

namespace {

// The native block goes to the mixer's reverb as it is.
static_assert(sizeof(FAudioFXReverbParameters) == sizeof(XAUDIO2FX_REVERB_PARAMETERS), "same reverb block");
// Equal sizes alone would not catch two fields that changed places, so the position of two later
// fields is compared as well. The byte copy in the conversion below depends on it.
static_assert(offsetof(FAudioFXReverbParameters, RoomFilterFreq) ==
                  offsetof(XAUDIO2FX_REVERB_PARAMETERS, RoomFilterFreq) &&
              offsetof(FAudioFXReverbParameters, RoomSize) == offsetof(XAUDIO2FX_REVERB_PARAMETERS, RoomSize),
              "same reverb block layout");
static_assert(sizeof(FAudioFXReverbI3DL2Parameters) == sizeof(XAUDIO2FX_REVERB_I3DL2_PARAMETERS),
              "same I3DL2 record");

} // namespace

void ReverbConvertI3DL2ToNative(const XAUDIO2FX_REVERB_I3DL2_PARAMETERS* i3dl2, XAUDIO2FX_REVERB_PARAMETERS* native)
{
    // The fields are matched by position, so this order must follow the mixer's declaration. Two
    // swapped floats would still compile.
    FAudioFXReverbI3DL2Parameters room = {i3dl2->WetDryMix,        i3dl2->Room,         i3dl2->RoomHF,
                                          i3dl2->RoomRolloffFactor, i3dl2->DecayTime,    i3dl2->DecayHFRatio,
                                          i3dl2->Reflections,       i3dl2->ReflectionsDelay, i3dl2->Reverb,
                                          i3dl2->ReverbDelay,       i3dl2->Diffusion,    i3dl2->Density,
                                          i3dl2->HFReference};
    // The mixer's own types pick its overload of the converter in the next call; with the
    // XAUDIO2FX types the function would call itself.
    FAudioFXReverbParameters converted;
    ::ReverbConvertI3DL2ToNative(&room, &converted);
    static_assert(sizeof(converted) == sizeof(*native));
    __builtin_memcpy(native, &converted, sizeof(converted));
}

namespace XAudio2StandIn {

HRESULT TReverbEffect::QueryInterface(REFIID interfaceId, void** object)
{
    return _Answer(interfaceId, object, {IID_IUnknown});
}

// Drops the reference that came from FAudioCreateReverb.
TReverbEffect::~TReverbEffect()
{
    // Voices whose chain holds the effect keep references of their own.
    effect->Release(effect);
}

HRESULT CreateReverb(IUnknown** made)
{
    *made = nullptr;
    FAPO* effect = nullptr;
    // A success code without an object is treated as a failure too, so TReverbEffect never wraps
    // null here.
    if (FAudioCreateReverb(&effect, 0) != 0 || !effect)
        return XAUDIO2_E_XAPO_CREATION_FAILED;
    TReverbEffect* reverb = new (std::nothrow) TReverbEffect(effect);
    if (!reverb)
    {
        // Ownership passes to the wrapper only once it exists; until then the effect has to be
        // released by hand.
        effect->Release(effect);
        return E_OUTOFMEMORY;
    }
    *made = reverb;
    return S_OK;
}

} // namespace XAudio2StandIn
