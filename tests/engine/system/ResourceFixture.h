#pragma once
// A resource manager of its own for each test, installed as the global one,
// over a fresh cluster registry that also knows the test resources' array, a
// manager system of its own that is initialised (so registration is
// allowed), and the command fixture's managers, log and folder.
#include "ClusterImage.h"
#include "CommandFixture.h"
#include "ResourceTestClasses.h"
#include "core/cluster/TCluster.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

class ResourceTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        ResourceEvents::Reset();
        previousSystem = g_ManagerManager;
        system = TrackedNew<TManagerManager>();
        g_ManagerManager = system;
        system->CreateSystem(TName("Normal"));
        system->Initialize();
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        previousManager = g_ResourceManager;
        manager = TrackedNew<TResourceManager>();
        g_ResourceManager = manager;
        g_Cluster->AddManager(&resourceArray, &g_TestResourceDescription);
        g_Cluster->__BuildTypeTable();
        linkArray = g_Cluster->GetType(TResourceLink::TypeId).manager;
    }
    void TearDown() override
    {
        TrackedDelete(manager);
        g_ResourceManager = previousManager;
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        g_ManagerManager = previousSystem;
        TrackedDelete(system);
        CommandTest::TearDown();
    }

    // count fresh resources labelled 1 to count.
    TTestResource* Resources(int count)
    {
        owned.push_back(std::make_unique<TTestResource[]>(count));
        TTestResource* made = owned.back().get();
        for (int i = 0; i < count; ++i)
            made[i].label = i + 1;
        return made;
    }

    // Moves the links of the resources into one link array, as a cluster
    // image holds them, and saves the resources and that array as an image.
    std::vector<uint8_t> SaveImage(TTestResource* items, int count)
    {
        linkStorage.clear();
        for (int i = 0; i < count; ++i)
        {
            for (DArray<TResourceLink, 1>* links : {&items[i].dependencies, &items[i].dependents})
            {
                for (int k = 0; k < links->Count(); ++k)
                    linkStorage.push_back((*links)[k]);
            }
        }
        size_t next = 0;
        for (int i = 0; i < count; ++i)
        {
            for (DArray<TResourceLink, 1>* links : {&items[i].dependencies, &items[i].dependents})
            {
                const int n = links->Count();
                if (n == 0)
                    links->Clear();
                else
                    links->Attach(&linkStorage[next], n);
                next += n;
            }
        }
        resourceArray.items = items;
        resourceArray.count = count;
        linkArray->SetArray(TResourceLink::TypeId, linkStorage.data(), static_cast<int32_t>(linkStorage.size()));
        return SaveClusterImage({&resourceArray, linkArray});
    }

    // The log's lines that hold a text.
    std::vector<std::string> LogLines(const std::string& part) const { return LogLinesHolding(part); }
    bool Logged(const std::string& part) const { return !LogLines(part).empty(); }

    TManagerManager* system = nullptr;
    TManagerManager* previousSystem = nullptr;
    TResourceManager* manager = nullptr;
    TResourceManager* previousManager = nullptr;
    TCluster* previousCluster = nullptr;
    TTestResourceArray resourceArray;
    TClusterManager* linkArray = nullptr;
    std::vector<TResourceLink> linkStorage;
    std::vector<std::unique_ptr<TTestResource[]>> owned;
};
