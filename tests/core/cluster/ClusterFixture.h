#pragma once
// A cluster registry, a name manager registered with it, and an unlocked log
// in a temporary folder, installed as the global ones for one test.
#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterMethods.h"
#include "core/system/LogFixture.h"
#include "core/system/TrackedMemory.h"

#include <string>
#include <utility>
#include <vector>

// A cluster listener that records "<name> unload" and "<name> load".
class TRecordingListener : public TClusterMethods
{
public:
    TRecordingListener(std::vector<std::string>* events, std::string name) : events(events), name(std::move(name)) {}
    void OnClusterUnload() override { events->push_back(name + " unload"); }
    void OnClusterLoad() override { events->push_back(name + " load"); }

    std::vector<std::string>* events;
    std::string name;
};

// The log fixture's name manager, lock and log over a cluster registry made
// first, so that the name manager registers its blocks with it; the file
// system is unlocked.
class ClusterTest : public LogTest
{
protected:
    void SetUp() override
    {
        g_Cluster = TrackedNew<TCluster>();
        LogTest::SetUp();
        Unlock();
    }
    void TearDown() override
    {
        LogTest::TearDown();
        TrackedDelete(g_Cluster);
        g_Cluster = nullptr;
    }
};
