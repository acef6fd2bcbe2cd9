#pragma once
// TLazyReference: a cluster object named by its handle, resolved at first use.
// The resolved pointer is cached and the cache word registered with the
// cluster registry, so the next unload clears it and the next use resolves
// again. Records keep these as {handle, cache} pairs; a copy takes the handle
// only, since the registry knows the cache word by its address.

#include "core/cluster/TClusterHandle.h"

class TLazyReference
{
public:
    constexpr TLazyReference() = default;
    constexpr explicit TLazyReference(TClusterHandle handle) : handle(handle) {}
    TLazyReference(const TLazyReference& other) : handle(other.handle) {}
    TLazyReference& operator=(const TLazyReference& other);
    ~TLazyReference() { Release(); }

    // The object, or null while the handle resolves to nothing.
    void* Get();
    template <class T>
    T* GetAs()
    {
        return static_cast<T*>(Get());
    }

    // Names another object; the cache of the old one is dropped.
    void Set(TClusterHandle newHandle);
    // Forgets the cached pointer and unregisters its word.
    void Release();

    TClusterHandle GetHandle() const { return handle; }

private:
    TClusterHandle handle;
    void* cached = nullptr;
};

static_assert(sizeof(TLazyReference) == 16, "a handle word, padding and a pointer-sized cache");
