// A sound's update: start delay, faders, fades, and the voice's volume,
// frequency ratio and routing, in 3-D when the sound has a node.
#include "core/math/TMatrix.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/variables/TVariableValue.h"
#include "xaudio2/SoundVariables.h"
#include "xaudio2/TXAudio2Sound.h"
#include "xaudio2/TXAudio2SoundData.h"
#include "xaudio2/TXAudio2SoundGroup.h"
#include "xaudio2/TXAudio2SoundManager.h"
#include "xaudio2/TXAudio2SoundManager_Private.h"
#include "xaudio2/XAudio2OutputMatrix.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr int MatrixSize = MaxMatrixChannels * MaxMatrixChannels;

X3DAUDIO_VECTOR ToAudio(const TVector& v)
{
    return {v.x, v.y, v.z};
}

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// The low-pass send filter of a 3-D path coefficient.
XAUDIO2_FILTER_PARAMETERS SendFilter(float coefficient, float oneOverQ)
{
    // With coefficient 1 the frequency is 2 x sin(30 degrees) = 1.0, the highest the filter takes;
    // 0.5 gives about 0.52, and 0 closes the filter.
    return {LowPassFilter, 2.0f * std::sin(Pi / 6.0f * coefficient), oneOverQ};
}

void Scale(float* levels, float factor)
{
    // Scales the whole array, used or not. DefaultOutputMatrix zeroes the entries it does not set,
    // so the unused ones stay 0.
    for (int i = 0; i < MatrixSize; ++i)
        levels[i] *= factor;
}

} // namespace

void TXAudio2Sound::Update(float dt)
{
    // While the delay lasts, faders and fades stand still as well. A delay of 0.05 with dt 0.02
    // leaves 0.03, then 0.01; the third update falls below 0 and goes on with its full dt.
    if (!(flags & FlagVoiceStarted) && startDelay > 0.0f)
    {
        startDelay -= dt;
        if (startDelay > 0.0f)
            return;
        startDelay = 0.0f;
    }

    pitchFader.Advance(dt);
    volumeFader.Advance(dt);
    currentPitch = pitchFader.current;
    currentVolume = volumeFader.current;

    // Only noted here and acted on at the end, so that the voice is handed its final level of 0
    // before Stop.
    bool stop = false;
    if ((flags & FadeBits) == FlagFadeIn)
    {
        if (fadeInTime > 0.0f)
        {
            // Continues from whatever level the sound has. With fadeInTime 0.5 and dt 0.1 each
            // update adds 0.2; the fade bits are cleared only once the sum passes 1.
            fadeLevel += dt / fadeInTime;
            if (fadeLevel > 1.0f)
                fadeLevel = 1.0f, flags &= ~FadeBits;
        }
        else
            flags &= ~FadeBits;
    }
    else if ((flags & FadeBits) == FadeBits)
    {
        if (fadeOutTime > 0.0f)
        {
            fadeLevel -= dt / fadeOutTime;
            // The fade bits stay set at the floor, so a further update in this state goes below 0,
            // clamps and asks for the stop again.
            if (fadeLevel < 0.0f)
            {
                fadeLevel = 0.0f;
                stop = (flags & FlagStopAfterFadeOut) != 0;
            }
        }
        else
            flags &= ~FadeBits;
    }

    TXAudio2SoundGroup* group = Group();
    // Without a voice or group nothing can be routed, but the faders and the fade have advanced,
    // and a finished fade-out still stops the sound.
    if (!voice || !group)
    {
        if (stop)
            Stop(1);
        return;
    }
    // A sound outside the pool keeps nothing: its voice gets every call.
    static thread_local TXAudio2VoiceSettings unkept;
    TXAudio2VoiceSettings* kept = g_XAudio2SoundManager ? g_XAudio2SoundManager->_VoiceSettings(this) : nullptr;
    // The fallback is shared by all such sounds of the thread. Without forgetting, a value given
    // to one voice would suppress the same call for another.
    if (!kept)
        unkept.Forget();
    TXAudio2VoiceSettings& given = kept ? *kept : unkept;
    // _Position multiplies the Doppler factor into this ratio, so it goes to the voice only after
    // the routing.
    float ratio = group->effectivePitch * currentPitch;
    if (pNode)
        _Position(dt, &ratio, given);
    else
        _RouteFlat(given);

    const uint32_t set = g_XAudio2State.operationSet;
    // The three gains multiply: a group at 0.8, a sound at 0.5 and a fade at 0.25 give 0.1.
    given.SetVolume(voice, group->GetVolume() * currentVolume * fadeLevel, set);
    given.SetFrequencyRatio(voice, ratio, set);
    if (stop)
        Stop(1);
    else if (!(flags & FlagVoiceStarted) && state != StatePaused)
    {
        voice->Start(0, set);
        flags |= FlagVoiceStarted;
    }
}

void TXAudio2Sound::_Position(float dt, float* ratio, TXAudio2VoiceSettings& given)
{
    const TXAudio2AudioState& audio = g_XAudio2State;
    const TMatrix& world = pNode->worldMatrix;
    const TVector position = world.GetRow(3);

    // Velocity is averaged over an interval, not taken per update. With an interval of 0.1 and dt
    // 0.04, the third update divides the movement by 0.12; in between, the last velocity stays in
    // use.
    velocityTime += dt;
    if (velocityTime > SoundVariables::updateInterval.GetValue().ToFloat())
    {
        velocity = TVector::Multiply(TVector::Subtract(position, lastPosition), 1.0f / velocityTime);
        velocity.w = 1.0f;
        lastPosition = position;
        velocityTime = 0.0f;
    }

    // Angles run clockwise from the front: channel 0 sits to the left, channel 1 to the right, and
    // the rest stay at 0, in front.
    float azimuths[MaxMatrixChannels] = {3.0f * Pi / 2.0f, Pi / 2.0f};
    X3DAUDIO_EMITTER emitter = {};
    emitter.OrientFront = ToAudio(world.GetRow(2));
    emitter.OrientTop = ToAudio(world.GetRow(1));
    emitter.Position = ToAudio(position);
    emitter.Velocity = ToAudio(velocity);
    emitter.ChannelCount = static_cast<UINT32>(sourceChannels);
    emitter.pChannelAzimuths = azimuths;
    const float distanceScale = SoundVariables::distanceScale.GetValue().ToFloat();
    // X3DAudio takes no distance scaler below FLT_MIN and no negative Doppler scaler, so console
    // values outside those ranges are raised to the limit.
    emitter.CurveDistanceScaler = distanceScale > FLT_MIN ? distanceScale : FLT_MIN;
    const float dopplerScale = SoundVariables::dopplerScale.GetValue().ToFloat();
    emitter.DopplerScaler = dopplerScale > 0.0f ? dopplerScale : 0.0f;

    float matrix[MatrixSize] = {};
    X3DAUDIO_DSP_SETTINGS settings = {};
    settings.pMatrixCoefficients = matrix;
    settings.SrcChannelCount = static_cast<UINT32>(sourceChannels);
    settings.DstChannelCount = static_cast<UINT32>(audio.format.channels);
    X3DAudioCalculate(audio.audio3D, &audio.listener3D, &emitter,
                      X3DAUDIO_CALCULATE_MATRIX | X3DAUDIO_CALCULATE_LPF_DIRECT | X3DAUDIO_CALCULATE_LPF_REVERB |
                          X3DAUDIO_CALCULATE_REVERB | X3DAUDIO_CALCULATE_DOPPLER,
                      &settings);

    const uint32_t set = audio.operationSet;
    given.SetOutputMatrix(voice, TXAudio2VoiceSettings::DirectMatrix, audio.masteringVoice, settings.SrcChannelCount,
                          settings.DstChannelCount, matrix, set);
    // Data with a packet table gets neither send filter; its matrices and Doppler factor still
    // apply.
    if (!(pSoundData->dataFlags & TXAudio2SoundData::FlagPacketTable))
    {
        const float oneOverQ = SoundVariables::filterQ.GetValue().ToFloat();
        const XAUDIO2_FILTER_PARAMETERS direct = SendFilter(settings.LPFDirectCoefficient, oneOverQ);
        const XAUDIO2_FILTER_PARAMETERS reverb = SendFilter(settings.LPFReverbCoefficient, oneOverQ);
        given.SetOutputFilterParameters(voice, TXAudio2VoiceSettings::DirectFilter, audio.masteringVoice, direct, set);
        given.SetOutputFilterParameters(voice, TXAudio2VoiceSettings::ReverbFilter, audio.reverbVoice, reverb, set);
    }
    *ratio *= settings.DopplerFactor;

    // The reverb send has two inputs and uses the default spread, not the calculated matrix. A
    // mono source at reverb level 0.3 sends 0.3 to both.
    float levels[MatrixSize];
    DefaultOutputMatrix(sourceChannels, 2, levels);
    Scale(levels, Clamp01(settings.ReverbLevel));
    given.SetOutputMatrix(voice, TXAudio2VoiceSettings::ReverbMatrix, audio.reverbVoice,
                          static_cast<UINT32>(sourceChannels), 2, levels, set);
}

// Routing without a node: fixed levels, with no filters, and the frequency ratio left alone. A
// stereo source on two outputs with directLevel 0.5 gets 0.5 on each own side and 0 across.
void TXAudio2Sound::_RouteFlat(TXAudio2VoiceSettings& given)
{
    const TXAudio2AudioState& audio = g_XAudio2State;
    const uint32_t set = audio.operationSet;
    float levels[MatrixSize];
    DefaultOutputMatrix(sourceChannels, audio.format.channels, levels);
    Scale(levels, directLevel);
    given.SetOutputMatrix(voice, TXAudio2VoiceSettings::DirectMatrix, audio.masteringVoice,
                          static_cast<UINT32>(sourceChannels), static_cast<UINT32>(audio.format.channels), levels, set);
    // The array can be reused because DefaultOutputMatrix rewrites every entry, so directLevel
    // does not carry over into the reverb send.
    DefaultOutputMatrix(sourceChannels, 2, levels);
    Scale(levels, reverbSend);
    given.SetOutputMatrix(voice, TXAudio2VoiceSettings::ReverbMatrix, audio.reverbVoice,
                          static_cast<UINT32>(sourceChannels), 2, levels, set);
}
