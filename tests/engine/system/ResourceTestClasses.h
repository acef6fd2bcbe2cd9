#pragma once
// A resource class for the tests, its array manager and listeners that write
// what they hear into one shared event list.
#include "core/cluster/TClassDescription.h"
#include "core/cluster/TClusterManager.h"
#include "core/cluster/TClusterMethods.h"
#include "engine/system/resources/TResource.h"
#include "engine/system/resources/TResourceMethods.h"

#include <cstdint>
#include <string>
#include <vector>

enum : uint16_t
{
    TestResourceType = 1000,
};

namespace ResourceEvents {

// "load 1", "unload 1", "data 1 7", "device lost 1", "cluster unload",
// "repository name.data" ... in the order they happened.
extern std::vector<std::string> events;
// Data handlers that ran on another thread than the tests' own.
extern int foreignThreadCalls;

void Reset();
void Add(const std::string& event);

} // namespace ResourceEvents

// Labelled by a number; loads at once, refuses, waits for the test, or reads
// its bytes through the loader and counts as loaded when they arrive.
class TTestResource : public TResource
{
public:
    enum TMode : int32_t
    {
        LoadAtOnce = 0,
        LoadRefused = 1,
        LoadManually = 2,
        LoadQueued = 3,
    };

    int OnResourceLoad() override;
    int OnResourceUnload() override;
    void OnDeviceLost() override;
    void OnDeviceReset() override;
    int OnResourceData(int32_t user, int32_t reserved) override;

    int32_t label = 0;
    int32_t mode = LoadAtOnce;
    // LoadQueued: where the bytes go.
    uint8_t* destination = nullptr;
    // Releases itself when the device is lost.
    int32_t releaseOnDeviceLost = 0;
};

extern TClassDescription g_TestResourceDescription;

// Owns one array of test resources and adopts loaded ones.
class TTestResourceArray : public TClusterManager
{
public:
    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

    TTestResource* items = nullptr;
    int32_t count = 0;
};

class TEventClusterListener : public TClusterMethods
{
public:
    void OnClusterUnload() override { ResourceEvents::Add("cluster unload"); }
    void OnClusterLoad() override { ResourceEvents::Add("cluster load"); }
};

class TEventResourceListener : public TResourceMethods
{
public:
    void OnRepositoryLoad(const char* name) override { ResourceEvents::Add(std::string("repository ") + name); }
};
