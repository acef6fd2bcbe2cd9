#pragma once
// TClusterManager: what a manager offers the cluster registry so that its
// data travels in cluster images. Array managers hand out and adopt arrays of
// objects by class type id; memory managers hand out and restore raw blocks.
// Every operation has a neutral default, so a manager overrides only what it
// owns.
//
// An array manager registers once per class it owns and answers only those
// type ids:
//
//     TTreeManager::TTreeManager() { g_Cluster->AddManager(this, &s_TreeDescription); }
//
//     // The manager's arrays as rows of a table (TClusterArray.h).
//     int TTreeManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
//     {
//         const TClusterArray arrays[] = {{s_TreeDescription.GetTypeId(), trees, treeCount, &s_TreeDescription}};
//         return AnswerClusterArray(arrays, typeId, base, count, description);
//     }
//
//     // A loaded image's array is used in place until the next unload, which
//     // hands null and 0.
//     int TTreeManager::SetArray(uint32_t typeId, void* data, int32_t count) { ... return 0; }
//
// A memory manager registers under a key (g_Cluster->AddMemoryManager(this,
// key)) and answers GetBlockCount, GetBlock and SetBlock. SetBlock receives
// bytes straight from an image: it validates them before using them and
// copies what it keeps.

#include "core/system/TName.h"

#include <cstdint>

class TClassDescription;

class TClusterManager
{
public:
    virtual ~TClusterManager() = default;

    virtual TName GetName() { return TName(); }

    // The array of the given class type: base, element count and description;
    // 0 when the manager owns that type.
    virtual int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
    {
        (void)typeId, (void)base, (void)count, (void)description;
        return 0;
    }

    // Adopts an array of a loaded image (null and 0 when it is unloaded); 0
    // when accepted.
    virtual int SetArray(uint32_t typeId, void* data, int32_t count)
    {
        (void)typeId, (void)data, (void)count;
        return 0;
    }

    virtual int GetBlockCount() { return 0; }
    virtual int GetDataSize() { return 0; }

    // Memory block by index: its address and byte size; 0 on success.
    virtual int GetBlock(int index, const void** data, int32_t* size)
    {
        (void)index, (void)data, (void)size;
        return 0;
    }

    // Restores a memory block from an image; 0 on success.
    virtual int SetBlock(int index, const void* data, int32_t size)
    {
        (void)index, (void)data, (void)size;
        return 0;
    }
};
