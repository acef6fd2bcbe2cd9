// Fixed stepping, sleep and the sleep reports of a scene.
#include "platform/physx/TBulletScene.h"

#include "platform/physx/TSdkReport.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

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
        for (auto& actor : actors)
            actor->EndSimulate();
    lastSteps = steps;
    simulating = true;
}

void TBulletScene::StepOnce(float step, int index, int count)
{
    ApplyRefilter();
    RunDeferred();
    for (auto& actor : actors)
        if (actor->isDynamic())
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
}

// Sleep works on islands, as Bullet builds them: an island sleeps once the
// wake-up counter of every body in it has run out; a sleeping body that
// Bullet activated (an awake body joined its island) wakes.
void TBulletScene::UpdateSleep(float step)
{
    std::unordered_map<int, bool> islandCanSleep;
    for (auto& actor : actors)
    {
        if (!actor->isDynamic())
            continue;
        if (actor->Sleeping())
        {
            if (actor->Body()->getActivationState() != ISLAND_SLEEPING)
                actor->Wake(0.4f);
            continue;
        }
        actor->AfterStep(step);
        if (actor->IsMoving())
        {
            auto [entry, added] = islandCanSleep.try_emplace(actor->Body()->getIslandTag(), true);
            entry->second = entry->second && actor->CounterElapsed();
        }
    }
    for (auto& actor : actors)
    {
        if (!actor->isDynamic() || actor->Sleeping() || !actor->CounterElapsed())
            continue;
        if (actor->IsKinematic() || islandCanSleep[actor->Body()->getIslandTag()])
            actor->Sleep();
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
    for (auto& owned : actors)
    {
        TBulletActor* actor = owned.get();
        if (!sleepChanges.count(actor))
            continue;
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
