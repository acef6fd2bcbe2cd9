/*
 * Copies the links of all resources into one vector, then points each resource's arrays at their
 * own stretch of it and registers the whole with the cluster. Both passes walk the resources in
 * the same order, which is what matches each stretch to its array. Afterwards the vector must
 * outlive the arrays and not be resized.
 */
#include "tools/content/ResourceLinkContent.h"

#include "core/cluster/TCluster.h"
#include "engine/system/resources/TResource.h"
#include "engine/system/resources/TResourceManager.h"

#include <cstring>

void GatherResourceLinks(const std::vector<TResource*>& resources, std::vector<TResourceLink>& links)
{
    // Built aside first: a resource's arrays may refer to links already.
    std::vector<TResourceLink> gathered;
    for (TResource* resource : resources)
        for (DArray<TResourceLink, 1>* array : {&resource->dependencies, &resource->dependents})
            for (int k = 0; k < array->Count(); ++k)
            {
                // Field by field into zeroed bytes: the padding goes into
                // the image, which must be the same in every run.
                gathered.emplace_back();
                TResourceLink& link = gathered.back();
                std::memset(static_cast<void*>(&link), 0, sizeof(link));
                link.backIndex = (*array)[k].backIndex;
                link.flag = (*array)[k].flag;
                link.resource = (*array)[k].resource;
            }
    // Frees the old contents of links, which is only possible now that every array has been read.
    links = std::move(gathered);
    size_t next = 0;
    for (TResource* resource : resources)
        for (DArray<TResourceLink, 1>* array : {&resource->dependencies, &resource->dependents})
        {
            const int count = array->Count();
            // An empty array has no element to refer to, and at the end of links the index would
            // be out of range.
            if (count == 0)
                array->Clear();
            else
                array->Attach(&links[next], count);
            // Arrays of 2, 0 and 3 links start at 0, nowhere and 2.
            next += static_cast<size_t>(count);
        }
    TClusterManager* linkArray = g_Cluster->GetType(TResourceLink::TypeId).manager;
    if (!linkArray)
        linkArray = g_Cluster->AddDynManager(TResourceLink::GetDescription(), TResourceManager::LinkArrayCapacity);
    linkArray->SetArray(TResourceLink::TypeId, links.empty() ? nullptr : links.data(),
                        static_cast<int32_t>(links.size()));
}
