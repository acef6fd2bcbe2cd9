#pragma once
// TDamageManager: the manager "Damage" (g_DamageManager). Shots post damage
// events from any thread (AddDamage); the worker step (20 Hz) takes the
// waiting events under the queue's lock and applies each to every enabled
// actor that is not destroyed, with g_DamageProcessing set so that stage
// changes only wait; the main-thread update then shows the waiting stages.
// Levels bring the actors (class type 100) in their cluster image. At state
// pass 3 the manager keeps one float per prop of the prop manager: its
// "health", 1.0 for a prop without one.
//
// Threads: the queue is the one thing two threads write, and only under its
// lock; the worker step works on its own copy. Actors and props are written
// by the worker step only while the main thread renders, and by the main
// thread otherwise: the manager system joins the step before the next update.

#include "core/system/TName.h"
#include "core/system/templates/DArray.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/state/TStateMethods.h"
#include "qgame/damage/TDamageActor.h"
#include "qgame/damage/TDamageEvent.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class TNode;
class TVector;

class TDamageManager : public TManager, public TStateMethods
{
public:
    static constexpr int QueueCapacity = 1024;
    static constexpr int StatePass = 3;
    static constexpr TName HealthName{NameHash("health")};

    TDamageManager();
    ~TDamageManager() override;

    // Queues one hit; dropped silently while QueueCapacity events wait. Any
    // thread.
    void AddDamage(const TVector& position, const float values[TDamageEvent::ValueCount], TNode* hitNode);
    // Events waiting for the next worker step.
    int GetQueuedCount();

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    // Counts an image gives above the four stored entries are cut to four,
    // with a log line.
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

    int InitializeManager() override;
    void BeginManager() override;
    void ThreadUpdateManager(float dt) override;
    void UpdateManager(float dt) override;

    int OnSaveState(int pass, TStream* stream) override;
    int OnLoadState(int pass, TStream* stream) override;

    int GetActorCount() const { return actors.Count(); }
    TDamageActor* GetActor(int index) { return &actors[index]; }

private:
    std::mutex queueLock;
    int32_t queueCount = 0;
    TDamageEvent queue[QueueCapacity];
    // The worker step's copy of the queue.
    int32_t processingCount = 0;
    TDamageEvent processing[QueueCapacity];
    DArray<TDamageActor, 1> actors;
};

extern TDamageManager* g_DamageManager;
// Set while the worker step applies events.
extern std::atomic<int32_t> g_DamageProcessing;
