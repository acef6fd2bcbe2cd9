/*
 * Runs the prop manager inside the real system loop to check that ranking happens on a worker
 * thread and lending on the updating thread, each lending pass seeing a finished ranking. A
 * subclass notes the threads and the count of rankings around the base class calls. Arrays are
 * handed over before the system starts and taken back after it has ended, so no worker is using
 * them at either point.
 */
#include "PropFixture.h"
#include "engine/system/managers/TManagerManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// The prop manager with a record of where and in which order its two
// halves ran.
class TWatchedPropManager : public TPropManager
{
public:
    void ThreadUpdateManager(float dt) override
    {
        {
            // The set can be filled from another thread than the one that reads it, so inserts are
            // locked. The lock is released before the ranking itself runs.
            std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
        }
        TPropManager::ThreadUpdateManager(dt);
        // Raised only after the base call, so a count seen by the lending pass stands for rankings
        // that are complete.
        rankings.fetch_add(1);
    }
    void UpdateManager(float dt) override
    {
        // Count and key are read before the base call, so they show what the ranking left and not
        // what lending changed.
        rankingsBeforeLending.push_back(rankings.load());
        keysBeforeLending.push_back(GetPropCount() > 0 ? GetProp(0)->key : 0.0f);
        TPropManager::UpdateManager(dt);
    }

    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> rankings{0};
    std::vector<int> rankingsBeforeLending;
    std::vector<float> keysBeforeLending;
};

using TPropManagerWorkerTest = PropTest;

TEST_F(TPropManagerWorkerTest, TheRankingRunsOnAWorkerAndTheLendingPassInTheNextUpdate)
{
    BuildProps(3, 1);
    // Takes the records away from the fixture's manager, so that only the watched one works on
    // them.
    for (uint32_t type : {TProp::TypeId, TPropData::TypeId, TPropDataPool::TypeId})
        props->SetArray(type, nullptr, 0);
    TWatchedPropManager watched;
    g_PropManager = &watched;
    watched.SetArray(TPropData::TypeId, instances.data(), static_cast<int32_t>(instances.size()));
    watched.SetArray(TPropDataPool::TypeId, pools.data(), 1);
    watched.SetArray(TProp::TypeId, propRecords.data(), static_cast<int32_t>(propRecords.size()));
    Place(0, 20.0f);
    Place(1, 60.0f);
    Place(2, 80.0f);
    for (int i = 0; i < 3; ++i)
        Prop(i).__Queue();

    Intern({"Props"});
    system->CreateSystem(TName("Props"));
    system->__ActivateSystem(TName("Props"));
    system->AddUpdateManager(&watched, 0);
    system->__SetProcessorCount(4, 1);
    ASSERT_EQ(watched.workerIndex, 2);
    system->Initialize();
    system->Begin();
    const int frames = 4;
    for (int frame = 0; frame < frames; ++frame)
    {
        system->Update(1.0f / 60.0f);
        system->Render();
    }
    system->End();
    system->Finalize();

    EXPECT_EQ(watched.threads.size(), 1u);
    EXPECT_EQ(watched.threads.count(std::this_thread::get_id()), 0u);
    // Each lending pass sees the ranking released after the update before
    // it, complete (the first update ranks once before its own walk).
    ASSERT_EQ(watched.rankingsBeforeLending.size(), static_cast<size_t>(frames));
    for (int frame = 0; frame < frames; ++frame)
    {
        // One ranking precedes the first walk and each update releases another, so the four walks
        // see 1, 2, 3 and 4.
        EXPECT_EQ(watched.rankingsBeforeLending[frame], frame + 1);
        // The key of prop 0 is 5 * 5000 for its default priority plus its distance of 20.
        EXPECT_FLOAT_EQ(watched.keysBeforeLending[frame], 25020.0f);
    }
    // The single instance goes to the nearest of the three waiting props.
    EXPECT_EQ(Prop(0).pPropData, &instances[0]);
    EXPECT_EQ(Prop(1).pPropData, nullptr);

    for (uint32_t type : {TProp::TypeId, TPropData::TypeId, TPropDataPool::TypeId})
        watched.SetArray(type, nullptr, 0);
    // The watched manager is a local, so it gives up the arrays and the global pointer before it
    // goes out of scope.
    g_PropManager = props;
}

} // namespace
