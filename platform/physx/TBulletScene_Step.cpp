// Fixed stepping, sleep and the sleep reports of a scene.
#include "platform/physx/TBulletScene.h"

#include "platform/physx/TBulletWorld.h"
#include "platform/physx/TSdkReport.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>

#include <cmath>
#include <mutex>
#include <shared_mutex>
#include <utility>

void TBulletScene::simulate(NxReal elapsedTime)
{
    if (!(elapsedTime >= 0))
    {
        SDK_REPORT(Output(), NXE_INVALID_PARAMETER, "simulate: the elapsed time must not be negative");
        return;
    }
    // Changes made through the API since the last fetch.
    DeliverSleepReports();
    std::unique_lock guard(lock);
    int steps;
    float step;
    if (stepMethod == NX_TIMESTEP_FIXED)
    {
        accumulator += elapsedTime;
        // A little tolerance, so that 0.25 s makes 30 steps of 1/120 s.
        double due = std::floor(accumulator / stepLength + 1e-4);
        accumulator = std::max(0.0, accumulator - due * stepLength);
        steps = int(std::min<double>(due, maxSteps));
        step = stepLength;
    }
    else
    {
        steps = elapsedTime > 0 ? 1 : 0;
        step = elapsedTime;
    }
    for (int index = 0; index < steps; ++index)
        StepOnce(step, index, steps);
    if (steps > 0)
    {
        for (TBulletActor* actor : awakeActors)
            actor->EndSimulate();
        // Forces given to actors that slept through the steps lapse too.
        for (TBulletActor* actor : pendingActors)
            actor->EndSimulate();
        pendingActors.clear();
    }
    lastSteps = steps;
    simulating = true;
}

void TBulletScene::StepOnce(float step, int index, int count)
{
    ApplyRefilter();
    RunDeferred();
    for (TBulletActor* actor : awakeActors)
        actor->BeforeStep(step, index, count);
    StepWheels(step);
    PrepareJointsForStep();
    stepping = true;
    world->stepSimulation(step, 0, step);
    stepping = false;
    CollectContacts(step);
    CollectTriggers();
    FindJointBreaks(step);
    UpdateSleep(step);
    // After the sleep update, which reads Bullet's islands by the indices
    // of the step's list.
    for (TBulletActor* actor : std::exchange(restoreAfterStep, {}))
        UpdateSetAside(*actor);
}

// Sleep works on islands, as Bullet builds them: an island sleeps once the
// wake-up counter of every body in it has run out; a sleeping body that
// Bullet activated (an awake body joined its island) wakes. Only the awake
// actors are looked at.
void TBulletScene::UpdateSleep(float step)
{
    // The counters of the actors that were awake for the step run; those
    // woken by it start from a full counter.
    steppedActors.assign(awakeActors.begin(), awakeActors.end());
    WakeWhatBulletWoke();
    // A moving body's island tag is its island's first member in Bullet's
    // union find; any other tag shares the last slot.
    const int islands = world->getSimulationIslandManager()->getUnionFind().getNumElements();
    const auto slotOf = [islands](const TBulletActor* actor) {
        const int tag = actor->Body()->getIslandTag();
        return size_t(tag >= 0 && tag < islands ? tag : islands);
    };
    islandCanSleep.assign(size_t(islands) + 1, 1);
    sleepCandidates.clear();
    for (TBulletActor* actor : steppedActors)
    {
        actor->AfterStep(step);
        if (actor->IsMoving() && !actor->CounterElapsed())
            islandCanSleep[slotOf(actor)] = 0;
        if (actor->CounterElapsed())
            sleepCandidates.push_back(actor);
    }
    for (TBulletActor* actor : sleepCandidates)
        if (actor->IsKinematic() || islandCanSleep[slotOf(actor)])
            actor->Sleep();
}

void TBulletScene::WakeWhatBulletWoke()
{
    if (awakeActors.size() == dynamicActors)
        return;
    const auto wakeIfWoken = [](const btCollisionObject* object) {
        TBulletActor* actor = TBulletActor::Of(object);
        if (actor && actor->Sleeping() && object->getActivationState() != ISLAND_SLEEPING)
            actor->Wake(0.4f);
    };
    // A moving kinematic body activates what it touches.
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i)
    {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        wakeIfWoken(manifold->getBody0());
        wakeIfWoken(manifold->getBody1());
    }
    // The islands of the awake moving bodies: Bullet's island manager keeps
    // the step's bodies sorted by island, each with its index in the world.
    std::vector<int> islands;
    for (const TBulletActor* actor : awakeActors)
        if (actor->IsMoving() && actor->Body()->getIslandTag() >= 0)
            islands.push_back(actor->Body()->getIslandTag());
    std::sort(islands.begin(), islands.end());
    islands.erase(std::unique(islands.begin(), islands.end()), islands.end());
    btUnionFind& members = world->getSimulationIslandManager()->getUnionFind();
    const int count = members.getNumElements();
    const btCollisionObjectArray& objects = world->getCollisionObjectArray();
    for (int island : islands)
    {
        int low = 0, high = count;
        while (low < high)
        {
            int middle = (low + high) / 2;
            if (members.getElement(middle).m_id < island)
                low = middle + 1;
            else
                high = middle;
        }
        for (int i = low; i < count && members.getElement(i).m_id == island; ++i)
        {
            int index = members.getElement(i).m_sz;
            if (index >= 0 && index < objects.size())
                wakeIfWoken(objects[index]);
        }
    }
}

void TBulletScene::flushStream()
{
    // Calls take effect at once; nothing waits in a command stream.
}

bool TBulletScene::checkResults(NxSimulationStatus, bool)
{
    std::shared_lock guard(lock);
    return simulating;
}

bool TBulletScene::fetchResults(NxSimulationStatus, bool, NxU32* errorState)
{
    if (errorState)
        *errorState = 0;
    {
        std::unique_lock guard(lock);
        if (!simulating)
            return false;
        simulating = false;
    }
    DeliverSleepReports();
    DeliverJointBreaks();
    DeliverReports();
    return true;
}

void TBulletScene::DeliverSleepReports()
{
    std::vector<NxActor*> woken, slept;
    if (sleepChanges.empty())
        return;
    // In creation order, so that reports do not depend on addresses.
    std::vector<TBulletActor*> changed(sleepChanges.begin(), sleepChanges.end());
    std::sort(changed.begin(), changed.end(),
              [](const TBulletActor* a, const TBulletActor* b) { return a->Order() < b->Order(); });
    for (TBulletActor* actor : changed)
    {
        bool awake = !actor->Sleeping();
        if (awake == actor->ReportedAwake())
            continue;
        actor->SetReportedAwake(awake);
        (awake ? woken : slept).push_back(actor);
    }
    sleepChanges.clear();
    if (!userNotify)
        return;
    if (!woken.empty())
        userNotify->onWake(woken.data(), NxU32(woken.size()));
    if (!slept.empty())
        userNotify->onSleep(slept.data(), NxU32(slept.size()));
}
