#pragma once
// TPropManager: the manager "Prop". It owns the cluster arrays of prop
// instances (class type 29), props (32) and pools (30) and decides, frame by
// frame, which props hold the instances of their template.
//
// - ThreadUpdateManager, on a manager worker, recomputes the keys: all of
//   them when there is no main camera or it moved more than 10 units since
//   the last refresh, otherwise a slice of 5,000 from a cursor. It then
//   keeps each pool's update and holder lists sorted: one bubble pass per
//   frame, and a stable merge sort when a member belongs two or more places
//   nearer the front (or after a full refresh).
// - UpdateManager, the lending pass on the main thread, walks each pool's
//   update list from the best key as far as instances or the imposter range
//   reach and runs TProp::__UpdateLod on every prop walked.
//
// Arrays handed over by a cluster are checked first: a pool's free count
// and free indices, an instance's index and its node-map count; a bad entry
// is dropped with an error line, so lending never reaches outside the
// arrays.

#include "core/cluster/TClusterMethods.h"
#include "core/math/TVector.h"
#include "core/system/templates/DArray.h"
#include "engine/render/props/TProp.h"
#include "engine/render/props/TPropData.h"
#include "engine/render/props/TPropProxy.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/resources/TResourceMethods.h"
#include "engine/system/state/TStateMethods.h"

#include <cstdint>

class TPropManager : public TManager, public TClusterMethods, public TResourceMethods, public TStateMethods
{
public:
    static constexpr int MaxListeners = 16;
    static constexpr int SliceSize = 5000;
    static constexpr float JumpDistance = 10.0f;
    // Added to a bubble pass's swap count when a member belongs two or more
    // places nearer the front.
    static constexpr int SortMark = 10000;
    static constexpr float WorstWithoutHolder = 10000000.0f;
    static constexpr float FullRefreshLimit = 100000.0f;
    static constexpr float LimitMargin = 0.2f;

    TPropManager();
    ~TPropManager() override;

    int InitializeManager() override { return 0; }
    void FinalizeManager() override { listenerCount = 0; }
    void BeginManager() override;
    void ThreadUpdateManager(float dt) override;
    void UpdateManager(float dt) override;

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

    void OnClusterUnload() override;
    void OnClusterLoad() override;
    int OnSaveState(int pass, TStream* stream) override;
    int OnLoadState(int pass, TStream* stream) override;

    // Sorts a list by key, stable, through the given links, and rebuilds the
    // back links and the last pointer.
    static void __SortList(TPropList& list, TProp* TProp::*next, TProp* TProp::*prev);
    // One bubble pass; the swap count, plus SortMark when the pass ended
    // early.
    static int __BubblePass(TPropList& list, TProp* TProp::*next, TProp* TProp::*prev);

    int GetPropCount() const { return props.Count(); }
    TProp* GetProp(int index) { return &props[index]; }
    int GetPropDataCount() const { return propData.Count(); }
    TPropData* GetPropData(int index) { return &propData[index]; }
    int GetPoolCount() const { return pools.Count(); }
    TPropDataPool* GetPool(int index) { return &pools[index]; }
    int GetListenerCount() const { return listenerCount; }
    TPropMethods* GetListener(int index) const { return aListener[index]; }
    // For the game systems that watch flagged props.
    int AddListener(TPropMethods* listener);

    int32_t parking = 1;
    TVector lastCameraPosition{-1000000.0f, -1000000.0f, -1000000.0f, 1.0f};
    int32_t cursor = 0;
    int32_t fullRefresh = 0;

private:
    void _CheckArrays();

    DArray<TPropData, 1> propData;
    DArray<TProp, 1> props;
    DArray<TPropDataPool, 1> pools;
    int32_t listenerCount = 0;
    TPropMethods* aListener[MaxListeners] = {};
};

// The program's prop manager.
extern TPropManager* g_PropManager;
