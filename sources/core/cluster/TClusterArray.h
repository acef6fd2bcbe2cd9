#pragma once
// TClusterArray: one array a manager hands to cluster images, as a row of
// the table its GetArray answers from. A manager lists each array it owns
// once, with its class type id, and lets AnswerClusterArray pick the row:
//
//     int TTreeManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
//     {
//         const TClusterArray arrays[] = {
//             ClusterArray(TTree::TypeId, trees, TTree::GetDescription()),
//             ClusterArray(TTrunk::TypeId, trunks, TTrunk::GetDescription()),
//         };
//         return AnswerClusterArray(arrays, typeId, base, count, description);
//     }
//
// A manager that keeps a plain pointer and count writes its row as
// {type id, pointer, count, &description}.

#include <cstdint>
#include <span>

class TClassDescription;

struct TClusterArray
{
    uint32_t typeId;
    void* base;
    int32_t count;
    TClassDescription* description;
};

// The row of an array with Count() and Data(); its base is null while it is
// empty.
template <class TArray>
TClusterArray ClusterArray(uint32_t typeId, TArray& array, TClassDescription& description)
{
    const int32_t count = array.Count();
    return {typeId, count > 0 ? static_cast<void*>(array.Data()) : nullptr, count, &description};
}

// GetArray's answer from one row: fills base, count and description (when
// description is not null); 0.
inline int AnswerClusterArray(const TClusterArray& array, void** base, int32_t* count,
                              TClassDescription** description)
{
    *base = array.base;
    *count = array.count;
    if (description)
        *description = array.description;
    return 0;
}

// GetArray's answer from a manager's rows: the row of typeId answers as
// above; a type no row holds gives 1 and leaves the outputs as they were.
inline int AnswerClusterArray(std::span<const TClusterArray> arrays, uint32_t typeId, void** base, int32_t* count,
                              TClassDescription** description)
{
    for (const TClusterArray& array : arrays)
    {
        if (array.typeId == typeId)
            return AnswerClusterArray(array, base, count, description);
    }
    return 1;
}
