#pragma once
// TAutomatManager: the manager "Automat". It owns the cluster arrays of
// automat states (class type 83) and automats (type 84) and, at each update
// step of its frequency tier, runs the update script of the active state of
// every enabled automat, in array order. Activation and deactivation scripts
// are left to the scripts themselves.

#include "core/system/templates/DArray.h"
#include "engine/render/animation/TAutomat.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TAutomatManager : public TManager
{
public:
    // Registers the arrays of types 83 and 84.
    TAutomatManager();
    ~TAutomatManager() override;

    int InitializeManager() override { return 0; }
    void UpdateManager(float dt) override;

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

    int GetStateCount() const { return states.Count(); }
    TAutomatState* GetState(int index) { return &states[index]; }
    int GetAutomatCount() const { return automats.Count(); }
    TAutomat* GetAutomat(int index) { return &automats[index]; }

private:
    DArray<TAutomatState, 0> states;
    DArray<TAutomat, 1> automats;
};

// The program's automat manager.
extern TAutomatManager* g_AutomatManager;
