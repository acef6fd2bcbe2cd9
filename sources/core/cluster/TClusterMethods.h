#pragma once
// TClusterMethods: a cluster listener. Listeners register with
// g_Cluster->AddMethods and hear, in registration order, of every unload
// (before the arrays are taken back) and of every load (after every array and
// memory block is in place and relocated). Both run on the main thread.

class TClusterMethods
{
public:
    virtual ~TClusterMethods() = default;

    virtual void OnClusterUnload() {}
    virtual void OnClusterLoad() {}
};
