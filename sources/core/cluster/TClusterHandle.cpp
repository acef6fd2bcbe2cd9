/*
 * Resolves a handle through the registry, giving null while none exists.
 */
#include "core/cluster/TClusterHandle.h"

#include "core/cluster/TCluster.h"

void* TClusterHandle::Get() const
{
    return g_Cluster ? g_Cluster->GetObject(*this) : nullptr;
}
