#pragma once
// TSkeletonManager: the manager "Skeleton". It owns the cluster arrays of
// skeleton data (class type 51), skeleton mesh data (52), skeletons (53) and
// poses (54). Its threaded step (on worker 0, after the animations) writes
// each skeleton's back arrays; its main-thread update exchanges the front
// and back arrays, re-applies the joints, and drives the mapped nodes.
// Skeletons with FlagManual, with a disabled node or whose pose is not
// loaded are left alone.
// The program's one manager also installs the dynamics bodies' access to
// skeletons (TSkeletonDynamicsAccess) for as long as it lives.

#include "core/system/TName.h"
#include "core/system/templates/DArray.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/render/animation/TSkeletonData.h"
#include "engine/render/animation/TSkeletonPose.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TMeshData;

class TSkeletonManager : public TManager
{
public:
    // Registers the four arrays; tier 0, worker preference 1, every step run.
    TSkeletonManager();
    ~TSkeletonManager() override;

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;
    void ThreadUpdateManager(float dt) override;
    void UpdateManager(float dt) override;

    // The first skeleton whose skeleton data has that resource name; null
    // when none.
    TSkeleton* FindSkeleton(TName skeletonName);
    // The skeleton mesh data of a mesh data, the one for the skeleton data
    // first; null when none.
    TSkeletonMeshData* FindSkeletonMeshData(const TMeshData* meshData, const TSkeletonData* skeletonData);

    int GetSkeletonCount() const { return skeletons.Count(); }
    TSkeleton* GetSkeleton(int index) { return &skeletons[index]; }

private:
    // Logs what an image's skeleton records hold beyond their limits.
    void _CheckSkeletonData();
    void _CheckSkeletons();
    // Active: not manual, node enabled.
    static bool _IsActive(const TSkeleton& skeleton);

    DArray<TSkeletonData, 1> skeletonData;
    DArray<TSkeletonMeshData, 1> meshData;
    DArray<TSkeletonPose, 1> poses;
    DArray<TSkeleton, 1> skeletons;
};

// The program's skeleton manager.
extern TSkeletonManager* g_SkeletonManager;
