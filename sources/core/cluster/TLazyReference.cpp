/*
 * Resolves a handle on demand and caches the pointer, registering the cache word only when there
 * is a cluster registry.
 */
#include "core/cluster/TLazyReference.h"

#include "core/cluster/TCluster.h"

TLazyReference& TLazyReference::operator=(const TLazyReference& other)
{
    // Self-assignment skips Set and so keeps the cache; any other assignment drops it.
    if (this != &other)
        Set(other.handle);
    return *this;
}

void* TLazyReference::Get()
{
    if (cached)
        return cached;
    cached = handle.Get();
    if (cached && g_Cluster)
        g_Cluster->AddPointer(&cached);
    return cached;
}

void TLazyReference::Set(TClusterHandle newHandle)
{
    Release();
    handle = newHandle;
}

void TLazyReference::Release()
{
    if (cached && g_Cluster)
        g_Cluster->RemovePointer(&cached);
    cached = nullptr;
}
