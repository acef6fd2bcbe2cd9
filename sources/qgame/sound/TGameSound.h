#pragma once
// TGameSound: a node object (class type 111) that plays one of up to 16
// sound data variants through pooled dynamic sounds at its node. A play mode
// picks the variant, every play draws its volume and pitch from a base and
// a range, and the maximum instances bound how many of its sounds play at
// once. A non-looping game sound with several variants plays them one after
// another (count plays), then falls idle; a single-variant one falls idle
// when its sound ends. Levels, vehicles and UX styles hold them in cluster
// images: the fields below are the image's record, in order.
//
// Rules:
// - Each pooled sound it plays names it as its owner; the game-sound
//   manager passes that sound's end back to it (OnSoundEnd). Stop lets go of
//   the sound it stops, whose later end then concerns it no more.
// - A variant count from an image above 16 is cut to 16 (logged); a game
//   sound without variants plays nothing and stays idle.
// - Variants walk in order in every mode but 2 and 3: past the last one a
//   looping game sound returns to the first, a non-looping one has used up
//   its plays.

#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

class TClassDescription;
class TSound;
class TSoundData;

class TGameSound : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 111;
    static constexpr int MaxVariants = 16;

    // Play modes: the first variant, random, random without the variant just
    // played, the first of a shuffled list; other values keep the index.
    static constexpr int32_t ModeFirst = 1;
    static constexpr int32_t ModeRandom = 2;
    static constexpr int32_t ModeRandomNoRepeat = 3;
    static constexpr int32_t ModeShuffled = 4;

    // Results of PlayNext.
    static constexpr int Played = 0;
    static constexpr int InstanceLimit = 1;
    static constexpr int NoPooledSound = 2;
    static constexpr int Finished = 3;

    TGameSound();

    // Starts the game sound; a started one is left alone.
    void Start();
    // Idle at once; the kept sound (maximum instances 1) fades out.
    void Stop();
    // Passed on to the kept sound, when there is one.
    void SetParameter(int id, float value);
    // Plays the next variant; one of the results above.
    int PlayNext();
    // One of its pooled sounds ended.
    void OnSoundEnd(TSound* sound);

    // Nonzero starts, zero stops.
    void OnEnable(int flag) override;
    void OnTransform(TName cause) override { (void)cause; }

    // True when the object is a game sound (by its virtual table): what a
    // pooled sound's owner link points at need not be one.
    static bool IsGameSound(const void* object);

    static TClassDescription& GetDescription();

    int32_t reserved0 = 0;
    int32_t playMode = ModeFirst;
    // Passed to TSound::Play: nonzero loops every variant.
    int32_t loop = 0;
    int32_t reserved1[2] = {};
    int32_t maxInstances = 1;
    float volumeBase = 1.0f;
    float volumeRange = 0.0f;
    float pitchBase = 1.0f;
    float pitchRange = 0.0f;
    int32_t reserved2 = 0;
    float startDelay = 0.0f;
    float fadeInTime = 0.0f;
    float fadeOutTime = 0.0f;
    int32_t reserved3[2] = {};
    int32_t count = 0;
    TSoundData* aSoundData[MaxVariants] = {};
    // The sound playing now; kept only for maximum instances 1.
    TSound* pSound = nullptr;
    int32_t started = 0;
    // How many of its sounds play now.
    int32_t playing = 0;
    // The variant to play next.
    int32_t index = 0;
    // Plays left; -1: no limit.
    int32_t remaining = -1;
    int32_t reserved4[2] = {};

private:
    // The count held within 0..16; a count above is cut with a log line.
    int32_t _VariantCount();
    // Mode 4: aSoundData reordered in place.
    void _Shuffle(int32_t variants);
    int32_t _NextIndex(int32_t variants) const;
};
