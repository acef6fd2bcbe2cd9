/*
 * Keeps the program's animations and their data, and moves them on in two steps. The threaded step
 * advances times; the main-thread step reads the timer, requests data and fires events. The two
 * share realFrameTime, written by the main thread and read by the threaded step. A static instance
 * registers the manager at start-up, and the cluster hands over or asks for the arrays through
 * SetArray and GetArray.
 */
#include "engine/render/animation/TAnimationManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/system/TTimer.h"
#include "engine/system/managers/TManagerManager.h"

TAnimationManager* g_AnimationManager = nullptr;

namespace {

// The program's animation manager, registered as ("Animation", "Animation").
struct TAnimationManagerInstance
{
    // Must stay declared before registered: members are built in declaration order, and the
    // registration passes this manager's address.
    TAnimationManager manager;
    int registered;
    TAnimationManagerInstance()
        : registered(g_ManagerManager->RegisterManager("Animation", "Animation", &g_AnimationManager, &manager))
    {
    }
    ~TAnimationManagerInstance()
    {
        // Cleared only while it still points here, so a pointer since set to another manager
        // survives.
        if (g_AnimationManager == &manager)
            g_AnimationManager = nullptr;
    }
};

TAnimationManagerInstance s_AnimationManager;

} // namespace

int __AnimationManagerLinkAnchor()
{
    return s_AnimationManager.registered;
}

TAnimationManager::TAnimationManager()
{
    tier = TierEveryFrame;
    workerPreference = 1;
    flags &= ~FlagSkipIdle;
    if (g_Cluster)
    {
        g_Cluster->AddManager(this, &TAnimationData::GetDescription());
        g_Cluster->AddManager(this, &TAnimation::GetDescription());
    }
}

TAnimationManager::~TAnimationManager()
{
    // Animations go first because they point at the animation data.
    animations.Clear();
    animationData.Clear();
}

int TAnimationManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TAnimationData::TypeId, animationData, TAnimationData::GetDescription()),
        ClusterArray(TAnimation::TypeId, animations, TAnimation::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TAnimationManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    // Null data or a negative count gives an empty array, and the reset loops below then do
    // nothing.
    if (!data || count < 0)
        count = 0;
    switch (typeId)
    {
    case TAnimationData::TypeId:
        animationData.Attach(static_cast<TAnimationData*>(data), count);
        // An image carries the key view its saving program had: none of it
        // exists here.
        for (int i = 0; i < count; ++i)
            animationData[i].__ResetRuntime();
        return 0;
    case TAnimation::TypeId:
        animations.Attach(static_cast<TAnimation*>(data), count);
        // The pointer arrived with the attached bytes, so it is dropped before anything can follow
        // it.
        for (int i = 0; i < count; ++i)
            animations[i].pTrackWeights = nullptr;
        return 0;
    default:
        // Tells the caller that this manager does not hold the type; 0 means the array was taken.
        return 1;
    }
}

TAnimation* TAnimationManager::LookupAnimation(TName animationName)
{
    // The result points into the array itself, so it should not be kept across a SetArray.
    for (int i = 0; i < animations.Count(); ++i)
    {
        const TAnimationData* data = animations[i].pAnimationData;
        if (data && data->name == animationName)
            return &animations[i];
    }
    return nullptr;
}

void TAnimationManager::ThreadUpdateManager(float dt)
{
    // Before the first update the workers run while the main thread waits.
    float realTime = realFrameTime;
    if (realTime < 0.0f)
        realTime = g_Timer ? g_Timer->GetSmoothedTime() : dt;
    for (int i = 0; i < animations.Count(); ++i)
    {
        TAnimation& animation = animations[i];
        animation.__Advance((animation.flags & TAnimation::FlagRealTime) ? realTime : dt);
    }
}

void TAnimationManager::UpdateManager(float dt)
{
    realFrameTime = g_Timer ? g_Timer->GetSmoothedTime() : dt;
    for (int i = 0; i < animations.Count(); ++i)
    {
        TAnimation& animation = animations[i];
        // An animation without data has nothing to request and fires no events, though the
        // threaded step still calls __Advance on it.
        if (!animation.pAnimationData)
            continue;
        animation.pAnimationData->Request();
        animation.__FireEvents();
    }
}
