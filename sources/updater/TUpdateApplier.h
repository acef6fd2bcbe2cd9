#pragma once
// TUpdateApplier: turns a completely downloaded payload into the new version
// of the installation, working in the installation folder (the current one).
//
// Steps, each reported through the update listener: read the update data;
// check the targets that must be there and their sizes; wait until no
// target is locked by another holder; build every new file in the staging
// folder ".autoupdate/<to-version>" and test its checksum; copy every file
// that will change into ".autoupdate/.backup/<from-version>"; then move the
// new files into place and delete the removed ones. A move that fails puts
// every backup back (and removes files the update added). Until the first
// move nothing installed has changed; each installed file is only ever
// replaced by a rename, so it is always wholly old or wholly new.

#include "core/system/templates/DArray.h"
#include "updater/TString.h"
#include "updater/UpdateData.h"

#include <cstdint>

class TMemoryStream;

class TUpdateApplier
{
public:
    // Seconds the wait for locked files goes on while no one sees its box.
    float lockWaitLimit = 30.0f;
    // Seconds between two looks at the locked files while no one sees the box.
    float lockRetryInterval = 1.0f;

    // A TUpdateResult code: 0, or 15, 21, 22, 23 or 8 as the step that
    // failed says.
    int Apply(TMemoryStream* payload);

private:
    int _PreCheck();
    int _WaitForLockedFiles();
    int _Stage();
    int _StageAction(int i);
    int _BackUp();
    // The index of the action whose move failed, or -1.
    int _Activate();
    void _Restore();

    const char* _Target(int i) const { return data.targets[i].Text(); }
    float _Percent(int i) const
    {
        return static_cast<float>(i) * 100.0f / static_cast<float>(data.actions.Count());
    }

    TUpdateData data;
    DArray<TString, 1> staged;
    DArray<TString, 1> backups;
    // Whether each target existed before the update.
    DArray<uint8_t, 0> existed;
};

// Applies with the default waits.
int _ApplyUpdate(TMemoryStream* payload);

// Whether an action kind changes its target (and so is staged or deleted,
// backed up and restored).
bool __ChangesTarget(int kind);
