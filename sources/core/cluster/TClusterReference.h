#pragma once
// TClusterReference: a cluster object named by its user id (the TName of its
// name, e.g. "Shader_canvas"), resolved on first use. The resolved pointer is
// cached and its word registered with the cluster registry, so the next
// unload clears it and the next use resolves again in the new cluster.

#include "core/system/TName.h"

class TClusterReference
{
public:
    constexpr TClusterReference() = default;
    constexpr explicit TClusterReference(TName userId) : userId(userId) {}
    ~TClusterReference() { Release(); }
    // The cache word is registered by address.
    TClusterReference(const TClusterReference&) = delete;
    TClusterReference& operator=(const TClusterReference&) = delete;

    // The object, or null while no loaded cluster has the user id.
    void* Get();
    template <class T>
    T* GetAs()
    {
        return static_cast<T*>(Get());
    }

    // Names another object; the cache of the old one is dropped.
    void Set(TName newUserId);
    // Forgets the cached pointer and unregisters its word.
    void Release();

    TName GetUserId() const { return userId; }

private:
    TName userId;
    void* cached = nullptr;
};
