/*
 * Serves one class's objects from a byte array: Setup supplies the description, SetArray attaches
 * or clears the bytes, and GetArray reports them as elements; until a description is set, both
 * answer 1.
 */
#include "core/cluster/TClusterDynManager.h"

#include "core/cluster/TClassDescription.h"
#include "core/cluster/TClusterArray.h"

void TClusterDynManager::Setup(TClassDescription* classDescription, int32_t capacity)
{
    description = classDescription;
    initialCapacity = capacity;
}

int TClusterDynManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** classDescription)
{
    if (!description)
        return 1;
    // The byte count divided by the object size gives the elements, so 96 bytes of 48-byte objects
    // answer 2.
    const TClusterArray arrays[] = {
        {description->GetTypeId(), objects.Count() > 0 ? objects.Data() : nullptr,
         objects.Count() / description->GetObjectSize(), description},
    };
    return AnswerClusterArray(arrays, typeId, base, count, classDescription);
}

int TClusterDynManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    if (!description || typeId != description->GetTypeId())
        return 1;
    if (!data || count <= 0)
        objects.Clear();
    else
        objects.Attach(static_cast<uint8_t*>(data), count * description->GetObjectSize());
    return 0;
}
