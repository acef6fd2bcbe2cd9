/*
 * Gives the cluster a small resource type with its description and array manager. Registration
 * ties the two together; the manager then hands its array out or takes a new one, matching on the
 * type id.
 */
#include "FuzzResource.h"

#include "core/cluster/TCluster.h"

namespace {

const TFuzzResource s_Prototype;

TClassDescription s_Description("TFuzzResource", TFuzzResource::TypeId, sizeof(TFuzzResource), &s_Prototype, 1,
                                {TResource::DependenciesField(), TResource::DependentsField()},
                                TResource::ImageRules());

} // namespace

TFuzzResourceArray g_FuzzResources;

void FuzzRegisterResources()
{
    g_Cluster->AddManager(&g_FuzzResources, &s_Description);
}

int TFuzzResource::OnResourceLoad()
{
    // Cleared first so that a reload does not add to the old sum; when ReadData gives null the sum
    // stays 0 and the resource still becomes loaded.
    sum = 0;
    if (const uint8_t* bytes = ReadData(0, 0))
    {
        for (uint32_t i = 0; i < size; ++i)
            sum += bytes[i];
    }
    SetLoaded(TResource::Loaded, TResource::KeepPages);
    return 0;
}

int TFuzzResourceArray::GetArray(uint32_t typeId, void** base, int32_t* arrayCount, TClassDescription** description)
{
    if (typeId != TFuzzResource::TypeId)
        return 1;
    *base = items;
    *arrayCount = count;
    *description = &s_Description;
    return 0;
}

int TFuzzResourceArray::SetArray(uint32_t typeId, void* data, int32_t dataCount)
{
    if (typeId != TFuzzResource::TypeId)
        return 1;
    // Only the pointer is kept, so the array must outlive its use here.
    items = static_cast<TFuzzResource*>(data);
    count = dataCount;
    return 0;
}
