#pragma once
// TAnimationManager: the manager "Animation". It owns the cluster arrays of
// animation data (class type 55) and animations (type 56), advances every
// animation in its threaded step (on worker 0 with the skeletons, which run
// after it in the update list and sample the times it wrote) and, on the
// main thread, requests each animation's data and fires its events.
// Animations with FlagRealTime advance by the timer's real frame time as the
// last update read it, so the worker never reads the timer while the main
// thread moves it.

#include "core/system/TName.h"
#include "core/system/templates/DArray.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/render/animation/TAnimationData.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TAnimationManager : public TManager
{
public:
    // Registers both arrays; tier 0, worker preference 1, every step run.
    TAnimationManager();
    ~TAnimationManager() override;

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;
    void ThreadUpdateManager(float dt) override;
    void UpdateManager(float dt) override;

    // The first animation whose data has that resource name; null when none.
    TAnimation* LookupAnimation(TName animationName);

    int GetAnimationCount() const { return animations.Count(); }
    TAnimation* GetAnimation(int index) { return &animations[index]; }
    int GetAnimationDataCount() const { return animationData.Count(); }
    TAnimationData* GetAnimationData(int index) { return &animationData[index]; }

private:
    // The timer's real frame time, taken by the update on the main thread
    // for the next threaded step; -1 before the first update.
    float realFrameTime = -1.0f;
    DArray<TAnimationData, 1> animationData;
    DArray<TAnimation, 1> animations;
};

// The program's animation manager.
extern TAnimationManager* g_AnimationManager;
