/*
 * Declares the native reverb block, the I3DL2 room it can be made from and a set of ready rooms. A
 * caller initialises an I3DL2 record from a preset macro, passes it to ReverbConvertI3DL2ToNative
 * and hands the resulting native block to the effect. The two records differ in units as well as
 * layout: I3DL2 levels are integer millibels and its delays seconds, while the native ones are
 * decibels and whole milliseconds. The presets are positional initialisers, so the field order of
 * the I3DL2 record is part of their meaning.
 */
#pragma once
// The reverb effect of the audio engine: made through CoCreateInstance
// (CLSID_AudioReverb, IID_IUnknown), put in a voice's effect chain, and
// driven by its native parameter block. Rooms are usually described in the
// I3DL2 form (thirteen values, levels in millibels), which
// ReverbConvertI3DL2ToNative turns into the native block; the I3DL2 room
// presets follow.

#include "platform/win32/WinTypes.h"

extern const CLSID CLSID_AudioReverb;

// Both records are byte-packed, as effect parameter blocks are passed.
#pragma pack(push, 1)
struct XAUDIO2FX_REVERB_PARAMETERS
{
    // A percentage: 0 leaves only the dry input, 100 only the reverberated signal.
    float WetDryMix;
    // Whole milliseconds, where the I3DL2 record has seconds: the mountains preset's 0.300f is 300
    // ms, more than a BYTE could hold.
    UINT32 ReflectionsDelay;
    BYTE ReverbDelay;
    BYTE RearDelay;
    BYTE PositionLeft;
    BYTE PositionRight;
    BYTE PositionMatrixLeft;
    BYTE PositionMatrixRight;
    BYTE EarlyDiffusion;
    BYTE LateDiffusion;
    // The four equaliser bytes are step numbers, not decibels or hertz.
    BYTE LowEQGain;
    BYTE LowEQCutoff;
    BYTE HighEQGain;
    BYTE HighEQCutoff;
    // The twelve BYTE fields end at offset 20 (4 + 4 + 12), so the floats from here on keep their
    // four-byte alignment although the record is packed.
    float RoomFilterFreq;
    float RoomFilterMain;
    float RoomFilterHF;
    // Decibels as a float: an I3DL2 level of -2602 corresponds to -26.02 here.
    float ReflectionsGain;
    float ReverbGain;
    float DecayTime;
    float Density;
    float RoomSize;
};

struct XAUDIO2FX_REVERB_I3DL2_PARAMETERS
{
    float WetDryMix;
    // Hundredths of a decibel: -1000 is -10 dB, an amplitude factor of about 0.32.
    int32_t Room;
    int32_t RoomHF;
    float RoomRolloffFactor;
    float DecayTime;
    // High-frequency decay relative to DecayTime. Above 1 the treble rings longer than the rest,
    // as in the cave preset, where 2.91 s * 1.30 gives about 3.8 s.
    float DecayHFRatio;
    int32_t Reflections;
    float ReflectionsDelay;
    int32_t Reverb;
    float ReverbDelay;
    float Diffusion;
    float Density;
    float HFReference;
};
#pragma pack(pop)

static_assert(sizeof(XAUDIO2FX_REVERB_PARAMETERS) == 52, "the native reverb block is 52 bytes");
// The two records have the same size, so a size check cannot tell them apart; only the pointer
// type keeps an unconverted room from being taken for a native block.
static_assert(sizeof(XAUDIO2FX_REVERB_I3DL2_PARAMETERS) == 52, "an I3DL2 room is thirteen 32-bit values");

void ReverbConvertI3DL2ToNative(const XAUDIO2FX_REVERB_I3DL2_PARAMETERS* i3dl2, XAUDIO2FX_REVERB_PARAMETERS* native);

// The I3DL2 rooms: wet-dry mix, room, room HF, room rolloff, decay time,
// decay HF ratio, reflections, reflections delay, reverb, reverb delay,
// diffusion, density, HF reference.
#define XAUDIO2FX_I3DL2_PRESET_DEFAULT \
    {100,-10000,    0,0.0f, 1.00f,0.50f,-10000,0.020f,-10000,0.040f,100.0f,100.0f,5000.0f}
// In this and the later presets Room stays at -1000 and the values after it make the difference.
// The default above has -10000 (-100 dB) with a fully wet mix, which leaves practically no sound.
#define XAUDIO2FX_I3DL2_PRESET_GENERIC \
    {100, -1000, -100,0.0f, 1.49f,0.83f, -2602,0.007f,   200,0.011f,100.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_PADDEDCELL \
    {100, -1000,-6000,0.0f, 0.17f,0.10f, -1204,0.001f,   207,0.002f,100.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_ROOM \
    {100, -1000, -454,0.0f, 0.40f,0.83f, -1646,0.002f,    53,0.003f,100.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_BATHROOM \
    {100, -1000,-1200,0.0f, 1.49f,0.54f,  -370,0.007f,  1030,0.011f,100.0f, 60.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_LIVINGROOM \
    {100, -1000,-6000,0.0f, 0.50f,0.10f, -1376,0.003f, -1104,0.004f,100.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_STONEROOM \
    {100, -1000, -300,0.0f, 2.31f,0.64f,  -711,0.012f,    83,0.017f,100.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_AUDITORIUM \
    {100, -1000, -476,0.0f, 4.32f,0.59f,  -789,0.020f,  -289,0.030f,100.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_CONCERTHALL \
    {100, -1000, -500,0.0f, 3.92f,0.70f, -1230,0.020f,    -2,0.029f,100.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_CAVE \
    {100, -1000,    0,0.0f, 2.91f,1.30f,  -602,0.015f,  -302,0.022f,100.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_ARENA \
    {100, -1000, -698,0.0f, 7.24f,0.33f, -1166,0.020f,    16,0.030f,100.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_HANGAR \
    {100, -1000,-1000,0.0f,10.05f,0.23f,  -602,0.020f,   198,0.030f,100.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_CARPETEDHALLWAY \
    {100, -1000,-4000,0.0f, 0.30f,0.10f, -1831,0.002f, -1630,0.030f,100.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_HALLWAY \
    {100, -1000, -300,0.0f, 1.49f,0.59f, -1219,0.007f,   441,0.011f,100.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_STONECORRIDOR \
    {100, -1000, -237,0.0f, 2.70f,0.79f, -1214,0.013f,   395,0.020f,100.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_ALLEY \
    {100, -1000, -270,0.0f, 1.49f,0.86f, -1204,0.007f,    -4,0.011f,100.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_FOREST \
    {100, -1000,-3300,0.0f, 1.49f,0.54f, -2560,0.162f,  -613,0.088f, 79.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_CITY \
    {100, -1000, -800,0.0f, 1.49f,0.67f, -2273,0.007f, -2217,0.011f, 50.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_MOUNTAINS \
    {100, -1000,-2500,0.0f, 1.49f,0.21f, -2780,0.300f, -2014,0.100f, 27.0f,100.0f,5000.0f}
// Reflections of -10000 are practically silent, so this room is heard through its late reverb, at
// +5 dB.
#define XAUDIO2FX_I3DL2_PRESET_QUARRY \
    {100, -1000,-1000,0.0f, 1.49f,0.83f,-10000,0.061f,   500,0.025f,100.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_PLAIN \
    {100, -1000,-2000,0.0f, 1.49f,0.50f, -2466,0.179f, -2514,0.100f, 21.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_PARKINGLOT \
    {100, -1000,    0,0.0f, 1.65f,1.50f, -1363,0.008f, -1153,0.012f,100.0f,100.0f,5000.0f}
// Levels may lie above 0: 429 and 648 are gains of 4.29 and 6.48 dB.
#define XAUDIO2FX_I3DL2_PRESET_SEWERPIPE \
    {100, -1000,-1000,0.0f, 2.81f,0.14f,   429,0.014f,   648,0.021f, 80.0f, 60.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_UNDERWATER \
    {100, -1000,-4000,0.0f, 1.49f,0.10f,  -449,0.007f,  1700,0.011f,100.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_SMALLROOM \
    {100, -1000, -600,0.0f, 1.10f,0.83f,  -400,0.005f,   500,0.010f,100.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_MEDIUMROOM \
    {100, -1000, -600,0.0f, 1.30f,0.83f, -1000,0.010f,  -200,0.020f,100.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_LARGEROOM \
    {100, -1000, -600,0.0f, 1.50f,0.83f, -1600,0.020f, -1000,0.040f,100.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_MEDIUMHALL \
    {100, -1000, -600,0.0f, 1.80f,0.70f, -1300,0.015f,  -800,0.030f,100.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_LARGEHALL \
    {100, -1000, -600,0.0f, 1.80f,0.70f, -2000,0.030f, -1400,0.060f,100.0f,100.0f,5000.0f}
#define XAUDIO2FX_I3DL2_PRESET_PLATE \
    {100, -1000, -200,0.0f, 1.30f,0.90f,     0,0.002f,     0,0.010f,100.0f, 75.0f,5000.0f}
