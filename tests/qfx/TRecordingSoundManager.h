/*
 * Presents an empty sound system that still says it is running: counts are 0, and lookups and
 * creations give null. CreateDynamicSound is the one call that leaves a trace, appending its
 * arguments to starts in call order for a test to inspect.
 */
#pragma once
// A sound manager that owns nothing and records every dynamic sound asked
// of it.

#include "engine/sound/TSoundManager.h"

#include <vector>

class TRecordingSoundManager : public TSoundManager
{
public:
    // Keeps the pointers as passed, without owning what they point to; the field order must match
    // the braces in CreateDynamicSound.
    struct TStart
    {
        TSoundData* data;
        TNode* node;
        int playArgument;
        int play;
    };

    int GetGroupCount() override { return 0; }
    // Clears the caller's variable and returns null in one step, so the out pointer itself must be
    // valid; the other calls with an out pointer do the same.
    TSoundGroup* GetGroup(TSoundGroup** group, int) override { return *group = nullptr; }
    int GetSoundDataLibraryCount() override { return 0; }
    TSoundDataLibrary* GetSoundDataLibrary(TSoundDataLibrary** library, int) override { return *library = nullptr; }
    TSoundDataLibrary* CreateSoundDataLibrary(TSoundDataLibrary** library) override { return *library = nullptr; }
    int GetSoundDataCount() override { return 0; }
    TSoundData* GetSoundData(TSoundData** data, int) override { return *data = nullptr; }
    int GetSoundCount() override { return 0; }
    TSound* GetSound(TSound** sound, int) override { return *sound = nullptr; }
    TSound* CreateSound(TSound** sound) override { return *sound = nullptr; }
    int GetSoundReverbCount() override { return 0; }
    TSoundReverb* GetSoundReverb(TSoundReverb** reverb, int) override { return *reverb = nullptr; }
    TSoundReverb* CreateSoundReverb(TSoundReverb** reverb) override { return *reverb = nullptr; }
    // The caller's fallback index comes back whatever the name.
    int FindReverbPresetIndex(TName, int defaultIndex) override { return defaultIndex; }
    void SetReverbIndex(int) override {}
    void SetReverb(TName) override {}
    void SetAmbientReverbIndex(int) override {}
    void SetAmbientReverb(TName) override {}
    int GetSoundGeometryCount() override { return 0; }
    TSoundGeometry* GetSoundGeometry(TSoundGeometry** geometry, int) override { return *geometry = nullptr; }
    TSoundGeometry* CreateSoundGeometry(TSoundGeometry** geometry) override { return *geometry = nullptr; }
    int IsRunning() override { return 1; }

    // The start is recorded although the result is null, so the calling code must cope with
    // getting no sound.
    TSound* CreateDynamicSound(TSoundData* data, TNode* node, int playArgument, int play) override
    {
        starts.push_back({data, node, playArgument, play});
        return nullptr;
    }
    TSound* CreateDynamicSoundEx(TSoundData*, TNode*, int, float, int, float) override { return nullptr; }

    std::vector<TStart> starts;
};
