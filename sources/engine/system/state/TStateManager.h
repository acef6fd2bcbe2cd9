#pragma once
// TStateManager: the manager "State". It saves the dynamic state of the
// engine's managers into game-state files, "<save folder>/<name>.save", and
// restores it. It knows no manager's data: every manager with state
// implements TStateMethods and registers in its BeginManager; a save asks all
// of them, in five passes, to write their parts to one stream, and a load
// asks them in the same order to read the parts back (TStateFile.h has the
// layout).
//
// A state file names the level (repository) it was saved on. Loading a state
// of another level first requests that level and returns; loading the same
// state again after the level has loaded reads it.
//
// Rules:
// - A save is built and packed in memory and written whole over the old save
//   (__WriteWholeFile) only when everything succeeded, so a failed save, or
//   a program killed while saving, never costs the previous one.
// - A load whose part fails (a state object's error, a check word that does
//   not match) puts the objects back into the state they had before it.
// - At most 32 state objects; paths of at most 255 characters. Main thread
//   only.

#include "core/cluster/TClusterMethods.h"
#include "core/stream/TMemoryStream.h"
#include "core/system/templates/SArray.h"
#include "core/system/templates/SString.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/state/TStateMethods.h"

#include <cstdint>

class TStream;

class TStateManager : public TManager, public TClusterMethods
{
public:
    static constexpr int MaxMethods = 32;
    static constexpr int PathSize = 256;
    static constexpr int PassCount = 5;

    // Results of Save, Load and LoadLatest.
    static constexpr int StateDone = 0;
    // Save: the file could not be created or written. Load: the file cannot
    // be read or is no state file. LoadLatest: there is no state file.
    static constexpr int StateNoFile = 1;
    static constexpr int StateBadVersion = 2;
    static constexpr int StateObjectFailed = 3;
    static constexpr int StateCheckFailed = 4;

    // Progress-marker phases of the manager system.
    static constexpr int PhaseSave = 8;
    static constexpr int PhaseLoad = 9;

    TStateManager();
    ~TStateManager() override;

    // Listens to the cluster.
    void BeginManager() override;
    // Forgets every state object.
    void FinalizeManager() override;

    // Appends a state object (no duplicate check); a 33rd is fatal.
    void AddMethod(TStateMethods* method);
    int GetMethodCount() const { return methods.Count(); }
    TStateMethods* GetMethod(int index) const { return methods[index]; }

    // Saves into "<save folder>/<name>.save": 0, 1 or 3.
    int Save(const char* name);
    // Loads a state file by its path: 0 (also when it became a level
    // request), 1, 2, 3 or 4.
    int Load(const char* path);
    // Loads the save with the newest last-write time: 0; 1 when there is
    // none; else the load's result.
    int LoadLatest();

    // A folder of more than 255 characters is refused with a log line.
    void SetSaveFolder(const char* folder);
    const char* GetSaveFolder() const { return saveFolder.c_str(); }
    // The state file that waits for its level to load; "" when none.
    const char* GetWaitingStateFile() const { return waitingStateFile.c_str(); }

protected:
    // The level, through the resource manager: the name of the open
    // repository with the lowest id ("" when none is open), a request to load
    // another, and whether a request waits.
    virtual const char* _GetRepositoryName();
    virtual void _RequestRepository(const char* name);
    virtual int _IsRepositoryPending();

private:
    // The five passes over every object; marked writes the progress marker;
    // failures are logged with the prefix and the path. 0, 1 when a check
    // word could not be written, 3.
    int _WriteParts(TStream* stream, const char* prefix, const char* path, int marked);
    // 0, 3 or 4.
    int _ReadParts(TStream* stream, const char* prefix, const char* path, int marked);
    void _Progress(int phase, int index);

    SString<PathSize> waitingStateFile;
    SString<PathSize> saveFolder;
    // The objects' present state while a load runs, to put back when a part
    // fails. A level's state is megabytes, written by every load: the
    // memory stays from one load to the next.
    TMemoryStream previousState;
    SArray<TStateMethods*, MaxMethods, 0> methods;
};

// The state manager; null until it is constructed.
extern TStateManager* g_StateManager;
