#include "ResourceTestClasses.h"

#include <cstddef>
#include <pthread.h>

namespace ResourceEvents {

std::vector<std::string> events;
int foreignThreadCalls = 0;

namespace {
pthread_t testThread = pthread_self();
}

void Reset()
{
    events.clear();
    foreignThreadCalls = 0;
    testThread = pthread_self();
}

void Add(const std::string& event)
{
    events.push_back(event);
}

} // namespace ResourceEvents

namespace {

const TTestResource TestResourcePrototype;

std::string Labelled(const char* what, int label)
{
    return std::string(what) + " " + std::to_string(label);
}

} // namespace

TClassDescription g_TestResourceDescription("TTestResource", TestResourceType, sizeof(TTestResource),
                                            &TestResourcePrototype, 1,
                                            {TResource::DependenciesField(), TResource::DependentsField()},
                                            TResource::ImageRules());

int TTestResource::OnResourceLoad()
{
    ResourceEvents::Add(Labelled("load", label));
    switch (mode)
    {
    case LoadRefused: state = StateUnloaded; break;
    case LoadManually: break;
    case LoadQueued:
        if (ReadAsync(destination, 0, 0, label, ReadQueued) != 0)
            state = StateUnloaded;
        break;
    default: SetLoaded(TResource::Loaded, TResource::KeepPages); break;
    }
    return 0;
}

int TTestResource::OnResourceUnload()
{
    ResourceEvents::Add(Labelled("unload", label));
    return 0;
}

void TTestResource::OnDeviceLost()
{
    ResourceEvents::Add(Labelled("device lost", label));
    if (releaseOnDeviceLost)
        Release();
}

void TTestResource::OnDeviceReset()
{
    ResourceEvents::Add(Labelled("device reset", label));
}

int TTestResource::OnResourceData(int32_t user, int32_t)
{
    if (!pthread_equal(pthread_self(), ResourceEvents::testThread))
        ++ResourceEvents::foreignThreadCalls;
    ResourceEvents::Add(Labelled("data", label) + " " + std::to_string(user));
    if (mode == LoadQueued && state == StateLoading)
        SetLoaded(TResource::Loaded, TResource::KeepPages);
    return 0;
}

int TTestResourceArray::GetArray(uint32_t typeId, void** base, int32_t* arrayCount, TClassDescription** description)
{
    if (typeId != TestResourceType)
        return 1;
    *base = items;
    *arrayCount = count;
    *description = &g_TestResourceDescription;
    return 0;
}

int TTestResourceArray::SetArray(uint32_t typeId, void* data, int32_t dataCount)
{
    if (typeId != TestResourceType)
        return 1;
    items = static_cast<TTestResource*>(data);
    count = dataCount;
    return 0;
}
