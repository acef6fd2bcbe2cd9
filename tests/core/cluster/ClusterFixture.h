#pragma once
// A cluster registry, a name manager registered with it, and an unlocked log
// in a temporary folder, installed as the global ones for one test.
#include "TemporaryFolder.h"
#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterMethods.h"
#include "core/system/TFileSystemLock.h"
#include "core/system/TNameManager.h"
#include "core/system/TSystemLog.h"
#include "core/system/TrackedMemory.h"

#include <gtest/gtest.h>

#include <memory>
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

class ClusterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = std::make_unique<TemporaryFolder>();
        g_Cluster = TrackedNew<TCluster>();
        g_NameManager = TrackedNew<TNameManager>();
        g_FileSystemLock = TrackedNew<TFileSystemLock>();
        g_FileSystemLock->Unlock(TName("data"));
        g_SystemLog = TrackedNew<TSystemLog>();
    }
    void TearDown() override
    {
        TrackedDelete(g_SystemLog);
        g_SystemLog = nullptr;
        TrackedDelete(g_FileSystemLock);
        g_FileSystemLock = nullptr;
        TrackedDelete(g_NameManager);
        g_NameManager = nullptr;
        TrackedDelete(g_Cluster);
        g_Cluster = nullptr;
        folder.reset();
    }

    std::string LogText() const { return ReadWholeFile(folder->Path() / "system.log.js"); }

    std::unique_ptr<TemporaryFolder> folder;
};
