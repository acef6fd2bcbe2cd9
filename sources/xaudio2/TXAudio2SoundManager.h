#pragma once
// TXAudio2SoundManager: the sound manager ("Sound", "XAudio2") over the audio
// engine of platform/xaudio2. It owns the groups and sound data of the
// loaded cluster image, starts audio at every cluster load and stops it at
// every unload: engine, one mastering voice on the chosen device (at most
// 6 channels, 44,100 Hz and 16 bits), one reverb submix voice running the
// reverb effect with the chosen preset, and the 3-D audio handle.
//
// The pool: the sounds of the cluster image (at most 256 are pooled) with
// three lists of positions, the free stack, the playing list and the
// finished list, which travel in images and saved games as the memory
// blocks 0, 1 and 2 under the key 73. A dynamic sound is popped from the free
// stack, plays, and when it finishes is freed at the next update: its
// listeners hear of it, its end script runs, its voice goes and the record
// returns to the free stack.
//
// Reverb zones of the image (type 76): a listener that comes within a
// zone's inner distance of its node hears the zone's preset until it is
// farther than the outer distance; outside every zone it hears the ambient
// preset. An image without zones leaves the reverb to SetReverb.
//
// A start that fails at any step logs the step and its result, leaves audio
// stopped and sets sound_enabled to 0, so that later starts only log "Sound
// disabled.". Voice changes of an update carry the current operation set and
// are committed together at its end.
//
// Threads: the main thread runs everything but ThreadUpdateManager, which
// queries the voices and advances the group faders on a worker while the
// main thread renders. Other threads may make dynamic sounds: the pool lock
// guards allocation, play, stop and every walk of the lists.

#include "core/cluster/TClusterMethods.h"
#include "core/system/TName.h"
#include "core/system/templates/DArray.h"
#include "core/system/templates/SSet.h"
#include "core/system/templates/TMapKey.h"
#include "engine/sound/TSoundManager.h"
#include "engine/system/resources/TResourceMethods.h"
#include "engine/system/state/TStateMethods.h"
#include "platform/xaudio2/X3DAudio.h"
#include "platform/xaudio2/XAudio2.h"
#include "platform/xaudio2/XAudio2fx.h"
#include "xaudio2/LinkAnchorSound.h"
#include "xaudio2/TXAudio2SoundData.h"
#include "xaudio2/TXAudio2Sound.h"
#include "xaudio2/TXAudio2SoundGroup.h"
#include "xaudio2/TXAudio2SoundObjects.h"
#include "xaudio2/TXAudio2VoiceSettings.h"

#include <cstdint>
#include <memory>
#include <mutex>

// A list of pool positions: a count and 256 entries, stored as it is.
struct TSoundIndexList
{
    static constexpr int Capacity = 256;

    int32_t count = 0;
    int32_t entries[Capacity] = {};

    int Find(int32_t position) const;
    void Push(int32_t position) { entries[count++] = position; }
    // Removes an entry; those behind it move up.
    void Remove(int32_t position);
};

static_assert(sizeof(TSoundIndexList) == 1028, "a list is a count and 256 entries");

// The mastering format a start chose.
struct TXAudio2MasterFormat
{
    int32_t channels = 0;
    int32_t sampleRate = 0;
    int32_t bitsPerSample = 0;
    uint32_t channelMask = 0;
};

class TXAudio2SoundManager : public TSoundManager, public TResourceMethods, public TClusterMethods, public TStateMethods
{
public:
    static constexpr int MaxReverbPresets = 31;
    static constexpr float SpeedOfSound = 343.5f;
    static constexpr float MaxTimeStep = 0.1f;

    // Sound geometry of an image is accepted and has no effect.
    static constexpr uint32_t SoundGeometryTypeId = TSoundGeometry::TypeId;
    static constexpr uint32_t SoundReverbTypeId = TSoundReverb::TypeId;

    static constexpr int32_t MemoryKey = 73;
    static constexpr int PoolCapacity = TSoundIndexList::Capacity;
    // Simultaneous sounds: one less than the list's entries.
    static constexpr int MaxPlaying = PoolCapacity - 1;
    static constexpr int ListCount = 3;
    static constexpr int ListFree = 0;
    static constexpr int ListPlaying = 1;
    static constexpr int ListFinished = 2;

    // Flags.
    static constexpr int32_t FlagListsRestored = 0x1;
    static constexpr int32_t FlagRunning = 0x2;

    using TReverbPreset = TMapKey<TName, XAUDIO2FX_REVERB_PARAMETERS>;
    using TReverbPresets = SSet<TReverbPreset, MaxReverbPresets, TName, 0>;

    // Registers the arrays it owns with the cluster registry.
    TXAudio2SoundManager();
    ~TXAudio2SoundManager() override;

    // Manager hooks.
    int InitializeManager() override;
    void FinalizeManager() override { _Stop(); }
    void BeginManager() override;
    void EndManager() override { _Stop(); }
    void RenderManager() override;
    void ThreadUpdateManager(float dt) override;
    void UpdateManager(float dt) override;

    // TSoundManager.
    int GetGroupCount() override { return groups.Count(); }
    TSoundGroup* GetGroup(TSoundGroup** group, int index) override;
    int GetSoundDataLibraryCount() override { return 0; }
    TSoundDataLibrary* GetSoundDataLibrary(TSoundDataLibrary** library, int index) override;
    TSoundDataLibrary* CreateSoundDataLibrary(TSoundDataLibrary** library) override;
    int GetSoundDataCount() override { return soundData.Count(); }
    TSoundData* GetSoundData(TSoundData** data, int index) override;
    int GetSoundCount() override { return _PoolSize(); }
    TSound* GetSound(TSound** sound, int index) override;
    TSound* CreateSound(TSound** sound) override;
    int GetSoundReverbCount() override { return reverbPresets.Count(); }
    TSoundReverb* GetSoundReverb(TSoundReverb** reverb, int index) override;
    TSoundReverb* CreateSoundReverb(TSoundReverb** reverb) override;
    int FindReverbPresetIndex(TName name, int defaultIndex) override;
    void SetReverbIndex(int index) override;
    void SetReverb(TName name) override;
    void SetAmbientReverbIndex(int index) override { ambientReverbIndex = index; }
    void SetAmbientReverb(TName name) override;
    int GetSoundGeometryCount() override { return 0; }
    TSoundGeometry* GetSoundGeometry(TSoundGeometry** geometry, int index) override;
    TSoundGeometry* CreateSoundGeometry(TSoundGeometry** geometry) override;
    TSound* CreateDynamicSound(TSoundData* data, TNode* node, int playArgument, int play) override;
    TSound* CreateDynamicSoundEx(TSoundData* data, TNode* node, int id1, float value1, int id2,
                                 float value2) override;
    int IsRunning() override;

    // Cluster arrays: groups (69), sound data (71), sounds (73, of which
    // the first 256 are pooled; a new array rebuilds the lists, and the
    // voice words it carries are forgotten) and reverb zones (76).
    // Libraries (70), parameters (72) and sound geometry (75) are answered
    // empty and accepted without effect.
    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;
    // The three lists. A block that is not a list, or a count above 256,
    // is refused and the lists are rebuilt as a stop leaves them.
    int GetBlockCount() override { return ListCount; }
    int GetDataSize() override { return ListCount * static_cast<int>(sizeof(TSoundIndexList)); }
    int GetBlock(int index, const void** data, int32_t* size) override;
    int SetBlock(int index, const void* data, int32_t size) override;
    void OnClusterUnload() override;
    void OnClusterLoad() override;

    // Game-state files: pass 1 releases every group and sound data; pass 4
    // of loading makes every pooled sound forget its voice.
    int OnSaveState(int pass, TStream* stream) override;
    int OnLoadState(int pass, TStream* stream) override;

    // Audio.
    void _Start();
    void _Stop();
    // The device the start uses (see sound_device_index).
    int _GetDeviceIndex();

    // The pool.
    int _GetSoundIndex(const TSound* sound);
    TXAudio2Sound* _AllocDynamicSound();
    int _CanSoundPlay();
    void _OnSoundPlayed(TXAudio2Sound* sound);
    void _FreeDynamicSound(TXAudio2Sound* sound);
    // A play that was refused or failed: a record taken from the free stack
    // goes to the finished list, to be freed at the next update.
    void _OnPlayFailed(TXAudio2Sound* sound);
    // What the voice of a pooled sound was last given; null for a sound
    // outside the pool.
    TXAudio2VoiceSettings* _VoiceSettings(const TXAudio2Sound* sound);
    std::recursive_mutex& PoolLock() { return poolLock; }
    const TSoundIndexList& List(int index) const { return lists[index]; }
    TXAudio2Sound* Sound(int index) { return &sounds[index]; }
    const TSoundListener& Listener() const { return listener; }

    // What a start made; null and zeros while audio is stopped.
    static IXAudio2* Engine();
    static IXAudio2MasteringVoice* MasteringVoice();
    static IXAudio2SubmixVoice* ReverbVoice();
    static const TXAudio2MasterFormat& MasterFormat();
    static const X3DAUDIO_HANDLE& Audio3D();
    static uint32_t OperationSet();
    // Back to the state of a fresh process (3-D audio not yet initialised,
    // operation set 0); for tests, with audio stopped.
    static void __ResetAudioState();

    TXAudio2SoundGroup* Group(int index) { return &groups[index]; }
    TXAudio2SoundData* Data(int index) { return &soundData[index]; }
    const TReverbPresets& ReverbPresets() const { return reverbPresets; }
    // The index the preset of the name has in the set every start builds
    // (the order does not depend on audio); -1 when there is none.
    static int PresetIndexOf(TName name);
    int GetReverbZoneCount() const { return reverbZones.Count(); }
    TXAudio2SoundReverb* ReverbZone(int index) { return &reverbZones[index]; }
    // The zone the listener is in; -1 outside every zone.
    int CurrentReverbZone() const { return currentZone; }
    int AppliedReverbIndex() const { return reverbIndex; }
    int AmbientReverbIndex() const { return ambientReverbIndex; }

    int32_t flags = 0;

private:
    // A start step: logs its name when the result is a success, or fails
    // the start; true when it succeeded.
    bool _Step(const char* step, HRESULT result);
    // Logs the failed step, releases the engine and disables sound.
    void _FailStart(const char* step, HRESULT result);
    // Releases every sound data and group resource.
    void _ReleaseResources();
    int _PoolSize() const { return sounds.Count() < PoolCapacity ? sounds.Count() : PoolCapacity; }
    // Main update steps: the listener, the pool and the finished sounds.
    void _UpdateListener(float dt);
    void _UpdatePool(float dt);
    void _ProcessFinished();
    // Starts again the voices of playing sounds that had them, after the
    // lists were restored.
    void _RestartVoices();
    // Empty playing and finished lists; every position on the free stack in
    // ascending order.
    void _ResetLists();
    // Checks restored lists against the pool: positions inside it (the free
    // stack may hold -1) and none twice; rebuilds them when they fail.
    void _ValidateLists();
    // The worker's look at the voices: a started voice with nothing queued
    // has played its buffer.
    void _QueryVoices();
    // Builds the 30 presets from their I3DL2 rooms.
    void _BuildReverbPresets();
    // Chooses the zone the listener is in and applies its preset, or the
    // ambient preset outside every zone; nothing without zones.
    void _UpdateReverbZone();
    // Creates the reverb voice with its effect and routing; false after a
    // failure (already reported).
    bool _StartReverb();

    int32_t reverbIndex = 0;
    int32_t ambientReverbIndex = 0;
    DArray<TXAudio2SoundGroup, 1> groups;
    DArray<TXAudio2SoundData, 1> soundData;
    TReverbPresets reverbPresets;
    DArray<TXAudio2SoundReverb, 1> reverbZones;
    int32_t currentZone = -1;
    DArray<TXAudio2Sound, 1> sounds;
    TSoundIndexList lists[ListCount];
    // One for each pool position.
    std::unique_ptr<TXAudio2VoiceSettings[]> voiceSettings = std::make_unique<TXAudio2VoiceSettings[]>(PoolCapacity);
    std::recursive_mutex poolLock;
    TSoundListener listener;
};

// The process-wide sound manager of this implementation; null until it
// initialises.
extern TXAudio2SoundManager* g_XAudio2SoundManager;
