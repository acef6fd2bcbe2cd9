#pragma once
// The 3-D audio calculation: from a listener and an emitter (positions,
// orientations, velocities, channel layout) it gives the output matrix of the
// emitter's channels on the output speakers, the low-pass coefficients of
// the direct and reverb paths, the reverb send level and the doppler factor.
// X3DAudioInitialize fills a handle for one speaker layout and speed of
// sound; X3DAudioCalculate reads it and may run on any thread.

#include "platform/win32/WinTypes.h"

constexpr int X3DAUDIO_HANDLE_BYTESIZE = 20;
using X3DAUDIO_HANDLE = BYTE[X3DAUDIO_HANDLE_BYTESIZE];

constexpr float X3DAUDIO_SPEED_OF_SOUND = 343.5f;

// What X3DAudioCalculate computes.
constexpr UINT32 X3DAUDIO_CALCULATE_MATRIX = 0x00000001;
constexpr UINT32 X3DAUDIO_CALCULATE_DELAY = 0x00000002;
constexpr UINT32 X3DAUDIO_CALCULATE_LPF_DIRECT = 0x00000004;
constexpr UINT32 X3DAUDIO_CALCULATE_LPF_REVERB = 0x00000008;
constexpr UINT32 X3DAUDIO_CALCULATE_REVERB = 0x00000010;
constexpr UINT32 X3DAUDIO_CALCULATE_DOPPLER = 0x00000020;
constexpr UINT32 X3DAUDIO_CALCULATE_EMITTER_ANGLE = 0x00000040;
constexpr UINT32 X3DAUDIO_CALCULATE_ZEROCENTER = 0x00010000;
constexpr UINT32 X3DAUDIO_CALCULATE_REDIRECT_TO_LFE = 0x00020000;

struct X3DAUDIO_VECTOR
{
    float x;
    float y;
    float z;
};

struct X3DAUDIO_DISTANCE_CURVE_POINT
{
    float Distance;
    float DSPSetting;
};

struct X3DAUDIO_DISTANCE_CURVE
{
    X3DAUDIO_DISTANCE_CURVE_POINT* pPoints;
    UINT32 PointCount;
};

struct X3DAUDIO_CONE
{
    float InnerAngle;
    float OuterAngle;
    float InnerVolume;
    float OuterVolume;
    float InnerLPF;
    float OuterLPF;
    float InnerReverb;
    float OuterReverb;
};

struct X3DAUDIO_LISTENER
{
    X3DAUDIO_VECTOR OrientFront;
    X3DAUDIO_VECTOR OrientTop;
    X3DAUDIO_VECTOR Position;
    X3DAUDIO_VECTOR Velocity;
    X3DAUDIO_CONE* pCone;
};

struct X3DAUDIO_EMITTER
{
    X3DAUDIO_CONE* pCone;
    X3DAUDIO_VECTOR OrientFront;
    X3DAUDIO_VECTOR OrientTop;
    X3DAUDIO_VECTOR Position;
    X3DAUDIO_VECTOR Velocity;
    float InnerRadius;
    float InnerRadiusAngle;
    UINT32 ChannelCount;
    float ChannelRadius;
    float* pChannelAzimuths;
    X3DAUDIO_DISTANCE_CURVE* pVolumeCurve;
    X3DAUDIO_DISTANCE_CURVE* pLFECurve;
    X3DAUDIO_DISTANCE_CURVE* pLPFDirectCurve;
    X3DAUDIO_DISTANCE_CURVE* pLPFReverbCurve;
    X3DAUDIO_DISTANCE_CURVE* pReverbCurve;
    float CurveDistanceScaler;
    float DopplerScaler;
};

// The caller provides pMatrixCoefficients (SrcChannelCount x DstChannelCount
// floats) and, when asked for delays, pDelayTimes.
struct X3DAUDIO_DSP_SETTINGS
{
    float* pMatrixCoefficients;
    float* pDelayTimes;
    UINT32 SrcChannelCount;
    UINT32 DstChannelCount;
    float LPFDirectCoefficient;
    float LPFReverbCoefficient;
    float ReverbLevel;
    float DopplerFactor;
    float EmitterToListenerAngle;
    float EmitterToListenerDistance;
    float EmitterVelocityComponent;
    float ListenerVelocityComponent;
};

void X3DAudioInitialize(UINT32 speakerChannelMask, float speedOfSound, X3DAUDIO_HANDLE instance);
void X3DAudioCalculate(const X3DAUDIO_HANDLE instance, const X3DAUDIO_LISTENER* listener,
                       const X3DAUDIO_EMITTER* emitter, UINT32 flags, X3DAUDIO_DSP_SETTINGS* settings);
