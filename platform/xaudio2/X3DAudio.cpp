// The 3-D audio calculation, F3DAudio's; the records are copied field by
// field because the library's are byte-packed.
#include "platform/xaudio2/X3DAudio.h"

#include <F3DAudio.h>

#include <vector>

// The caller's handle goes to the library as it is, so a smaller array here would let
// F3DAudioInitialize write past its end.
static_assert(X3DAUDIO_HANDLE_BYTESIZE == F3DAUDIO_HANDLE_BYTESIZE, "same handle size");

namespace {

F3DAUDIO_VECTOR ToNative(const X3DAUDIO_VECTOR& vector)
{
    return {vector.x, vector.y, vector.z};
}

F3DAUDIO_CONE ToNative(const X3DAUDIO_CONE& cone)
{
    // The values are matched by position and are all floats, so a swapped pair would still
    // compile.
    return {cone.InnerAngle, cone.OuterAngle, cone.InnerVolume, cone.OuterVolume,
            cone.InnerLPF,   cone.OuterLPF,   cone.InnerReverb, cone.OuterReverb};
}

// A distance curve copied for the library; empty when there is none.
struct TCurve
{
    // A null curve leaves valid false, so Get passes null on to the library. A curve with no
    // points still counts as one, with a PointCount of 0.
    explicit TCurve(const X3DAUDIO_DISTANCE_CURVE* curve)
    {
        if (!curve)
            return;
        for (UINT32 i = 0; i < curve->PointCount; ++i)
            points.push_back({curve->pPoints[i].Distance, curve->pPoints[i].DSPSetting});
        // Taken only after the loop, since push_back may move the storage; points must not grow
        // after this.
        native.pPoints = points.data();
        native.PointCount = static_cast<uint32_t>(points.size());
        valid = true;
    }
    // The pointer leads into this object, which must outlive its use. A copied TCurve would still
    // have native.pPoints aimed at the first one's points.
    F3DAUDIO_DISTANCE_CURVE* Get() { return valid ? &native : nullptr; }

    std::vector<F3DAUDIO_DISTANCE_CURVE_POINT> points;
    F3DAUDIO_DISTANCE_CURVE native{};
    bool valid = false;
};

} // namespace

void X3DAudioInitialize(UINT32 speakerChannelMask, float speedOfSound, X3DAUDIO_HANDLE instance)
{
    F3DAudioInitialize(speakerChannelMask, speedOfSound, instance);
}

// The listener, emitter and settings must not be null, as they are read unchecked; their cones and
// the emitter's curves may be. The translated records are all locals, so calls share nothing here
// beyond what their callers pass in.
void X3DAudioCalculate(const X3DAUDIO_HANDLE instance, const X3DAUDIO_LISTENER* listener,
                       const X3DAUDIO_EMITTER* emitter, UINT32 flags, X3DAUDIO_DSP_SETTINGS* settings)
{
    // Declared outside the if below because nativeListener keeps its address until the calculation
    // has run.
    F3DAUDIO_CONE listenerCone{};
    F3DAUDIO_LISTENER nativeListener = {ToNative(listener->OrientFront), ToNative(listener->OrientTop),
                                        ToNative(listener->Position), ToNative(listener->Velocity), nullptr};
    if (listener->pCone)
    {
        listenerCone = ToNative(*listener->pCone);
        nativeListener.pCone = &listenerCone;
    }

    F3DAUDIO_CONE emitterCone{};
    // Named locals rather than temporaries: nativeEmitter holds pointers into all five until
    // F3DAudioCalculate returns. Each curve that is present has its points copied again on every
    // call.
    TCurve volume(emitter->pVolumeCurve);
    TCurve lfe(emitter->pLFECurve);
    TCurve lpfDirect(emitter->pLPFDirectCurve);
    TCurve lpfReverb(emitter->pLPFReverbCurve);
    TCurve reverb(emitter->pReverbCurve);
    // Filled by position, so the order must follow F3DAUDIO_EMITTER: the cone comes first here but
    // last in the listener. The channel azimuths are not copied; the library reads the caller's
    // array.
    F3DAUDIO_EMITTER nativeEmitter = {nullptr,
                                      ToNative(emitter->OrientFront),
                                      ToNative(emitter->OrientTop),
                                      ToNative(emitter->Position),
                                      ToNative(emitter->Velocity),
                                      emitter->InnerRadius,
                                      emitter->InnerRadiusAngle,
                                      emitter->ChannelCount,
                                      emitter->ChannelRadius,
                                      emitter->pChannelAzimuths,
                                      volume.Get(),
                                      lfe.Get(),
                                      lpfDirect.Get(),
                                      lpfReverb.Get(),
                                      reverb.Get(),
                                      emitter->CurveDistanceScaler,
                                      emitter->DopplerScaler};
    if (emitter->pCone)
    {
        emitterCone = ToNative(*emitter->pCone);
        nativeEmitter.pCone = &emitterCone;
    }

    // The matrix and delay arrays are the caller's own, so the library's writes to them need no
    // copying back. The eight single results start at 0 and do need it.
    F3DAUDIO_DSP_SETTINGS nativeSettings = {settings->pMatrixCoefficients,
                                            settings->pDelayTimes,
                                            settings->SrcChannelCount,
                                            settings->DstChannelCount,
                                            0.0f,
                                            0.0f,
                                            0.0f,
                                            0.0f,
                                            0.0f,
                                            0.0f,
                                            0.0f,
                                            0.0f};
    F3DAudioCalculate(instance, &nativeListener, &nativeEmitter, flags, &nativeSettings);
    // All eight are copied whatever the flags asked for, so values from an earlier call do not
    // survive in settings: a DopplerFactor of 1.5 becomes 0 if the library leaves that field alone
    // this time.
    settings->LPFDirectCoefficient = nativeSettings.LPFDirectCoefficient;
    settings->LPFReverbCoefficient = nativeSettings.LPFReverbCoefficient;
    settings->ReverbLevel = nativeSettings.ReverbLevel;
    settings->DopplerFactor = nativeSettings.DopplerFactor;
    settings->EmitterToListenerAngle = nativeSettings.EmitterToListenerAngle;
    settings->EmitterToListenerDistance = nativeSettings.EmitterToListenerDistance;
    settings->EmitterVelocityComponent = nativeSettings.EmitterVelocityComponent;
    settings->ListenerVelocityComponent = nativeSettings.ListenerVelocityComponent;
}
