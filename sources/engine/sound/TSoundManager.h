#pragma once
// TSoundManager: the engine's sound service, the manager kind "Sound". One
// implementation registers into g_SoundManager; everything else reaches
// sound through that pointer and the operations below, and skips the call
// with a log line while it is null (a program or test without sound).
//
// The manager owns the sound objects of the loaded cluster image (groups,
// sound data, the pool of sounds) and the named reverb presets. Sound
// listeners (TSoundMethods) hear of every pooled sound that finishes; the
// listener handler (one for the process; null selects the implementation's
// default) says where sounds are heard from. Operations that hand out an
// object write it to the out pointer and also return it.

#include "core/system/TName.h"
#include "core/system/templates/DArray.h"
#include "engine/sound/TSound.h"
#include "engine/sound/TSoundData.h"
#include "engine/sound/TSoundGroup.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/nodes/TNode.h"


// Appends a pointer to a listener array unless it is already there.
template <class T>
void __AddUniquePointer(DArray<T*, 0>& array, T* pointer)
{
    for (int i = 0; i < array.Count(); ++i)
    {
        if (array[i] == pointer)
            return;
    }
    array.Add(pointer);
}

class TSoundManager : public TManager
{
public:
    virtual int GetGroupCount() = 0;
    virtual TSoundGroup* GetGroup(TSoundGroup** group, int index) = 0;
    // The first group of that name; null when none.
    virtual TSoundGroup* FindGroup(TName name)
    {
        const int count = GetGroupCount();
        for (int i = 0; i < count; ++i)
        {
            TSoundGroup* group = nullptr;
            if (GetGroup(&group, i) && group->name == name)
                return group;
        }
        return nullptr;
    }

    virtual int GetSoundDataLibraryCount() = 0;
    virtual TSoundDataLibrary* GetSoundDataLibrary(TSoundDataLibrary** library, int index) = 0;
    virtual TSoundDataLibrary* CreateSoundDataLibrary(TSoundDataLibrary** library) = 0;

    virtual int GetSoundDataCount() = 0;
    virtual TSoundData* GetSoundData(TSoundData** data, int index) = 0;
    // The first sound data of that name; null when none.
    virtual TSoundData* FindSoundData(TName name)
    {
        const int count = GetSoundDataCount();
        for (int i = 0; i < count; ++i)
        {
            TSoundData* data = nullptr;
            if (GetSoundData(&data, i) && data->name == name)
                return data;
        }
        return nullptr;
    }

    // The pool of sounds.
    virtual int GetSoundCount() = 0;
    virtual TSound* GetSound(TSound** sound, int index) = 0;
    virtual TSound* CreateSound(TSound** sound) = 0;

    // The reverb presets.
    virtual int GetSoundReverbCount() = 0;
    virtual TSoundReverb* GetSoundReverb(TSoundReverb** reverb, int index) = 0;
    virtual TSoundReverb* CreateSoundReverb(TSoundReverb** reverb) = 0;
    // The first reverb whose node has that name; null when none.
    virtual TSoundReverb* FindSoundReverb(TName name)
    {
        const int count = GetSoundReverbCount();
        for (int i = 0; i < count; ++i)
        {
            TSoundReverb* reverb = nullptr;
            if (GetSoundReverb(&reverb, i) && reverb->GetNodeOrRoot()->name == name)
                return reverb;
        }
        return nullptr;
    }
    // The preset index of a name, or -1; the default for the empty name.
    virtual int FindReverbPresetIndex(TName name, int defaultIndex) = 0;
    virtual void SetReverbIndex(int index) = 0;
    virtual void SetReverb(TName name) = 0;
    virtual void SetAmbientReverbIndex(int index) = 0;
    virtual void SetAmbientReverb(TName name) = 0;

    virtual int GetSoundGeometryCount() = 0;
    virtual TSoundGeometry* GetSoundGeometry(TSoundGeometry** geometry, int index) = 0;
    virtual TSoundGeometry* CreateSoundGeometry(TSoundGeometry** geometry) = 0;

    // A pooled sound for the data at the node (null: no position), played
    // with playArgument when play is nonzero; null when audio does not run
    // or the pool is empty.
    virtual TSound* CreateDynamicSound(TSoundData* data, TNode* node, int playArgument, int play) = 0;
    // The same with up to two parameters (an id below 0 sets nothing), then
    // played unless either id is TSound::ParamPrepareOnly.
    virtual TSound* CreateDynamicSoundEx(TSoundData* data, TNode* node, int id1, float value1, int id2,
                                         float value2) = 0;
    virtual void SetListenerHandler(TSoundListenerMethods* handler) { s_ListenerHandler = handler; }
    virtual TSoundListenerMethods* GetListenerHandler() { return s_ListenerHandler; }

    // Reserved: takes one argument and does nothing.
    virtual void Reserved(void* argument) { (void)argument; }
    // Nonzero while audio plays: the engine exists, an update has run since
    // the last cluster load or unload, and the last start succeeded.
    virtual int IsRunning() = 0;

    void AddSoundMethods(TSoundMethods* listener) { __AddUniquePointer(soundMethods, listener); }
    void RemoveSoundMethods(TSoundMethods* listener) { soundMethods.RemoveSwap(listener); }

    DArray<TSoundMethods*, 0> soundMethods;

private:
    static inline TSoundListenerMethods* s_ListenerHandler = nullptr;
};

// The program's sound manager; null until one registers.
inline TSoundManager* g_SoundManager = nullptr;
