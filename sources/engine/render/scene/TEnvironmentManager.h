#pragma once
// TEnvironmentManager: the manager "Environment". It owns the cluster array
// of environments (class type 77); entry 0 is the global environment, later
// entries are local ones. Until a cluster is loaded the array holds one
// default environment; a loaded cluster's array replaces it, and after an
// unload the array is empty.
//
// FindEnvironment picks for a world point the nearest local environment in
// reach (a later entry wins a tie) and a blend factor towards the global
// one; the TReflection shader parameter uses it for the object being drawn.

#include "core/system/templates/DArray.h"
#include "engine/render/scene/TEnvironment.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TTexture;
class TVector;

class TEnvironmentManager : public TManager
{
public:
    // Distances start from this value; farther candidates never win.
    static constexpr float FarDistance = 10000.0f;

    // One default environment; registers the array of type 77.
    TEnvironmentManager();
    ~TEnvironmentManager() override;

    int InitializeManager() override { return 0; }

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

    // The environment texture, the second texture (or null) and the blend
    // factor for a world point. Without a winner: the global texture with
    // blend 1, or no texture and blend 0 when there is none (also when the
    // array is empty).
    void FindEnvironment(const TVector& point, TTexture** texture, TTexture** second, float* blend);

    int GetEnvironmentCount() const { return environments.Count(); }
    TEnvironment* GetEnvironment(int index) { return &environments[index]; }

private:
    TEnvironment defaultEnvironment;
    DArray<TEnvironment, 1> environments;
};

// The program's environment manager.
extern TEnvironmentManager* g_EnvironmentManager;
