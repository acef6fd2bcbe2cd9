/*
 * Finds a cluster object by user id on demand and keeps its pointer registered while it is cached.
 */
#include "core/cluster/TClusterReference.h"

#include "core/cluster/TCluster.h"

void* TClusterReference::Get()
{
    if (cached || !g_Cluster)
        return cached;
    // A null result is not kept, so the next call searches again.
    cached = g_Cluster->FindUserIdObject(userId).Get();
    if (cached)
        g_Cluster->AddPointer(&cached);
    return cached;
}

void TClusterReference::Set(TName newUserId)
{
    Release();
    userId = newUserId;
}

void TClusterReference::Release()
{
    if (cached && g_Cluster)
        g_Cluster->RemovePointer(&cached);
    cached = nullptr;
}
