/*
 * Stores the controllers and registers the store with the manager system when the static instance
 * is constructed. The records lie in one growing array, either adopted from an image through
 * SetArray or appended by CreateController. Nodes keep raw pointers to the records, so an append
 * that moves the array must also repair those pointers. FindController and the cluster calls work
 * on the same array.
 */
#include "ageia/TNxControllerManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNode.h"

#include <cstdint>

namespace {

// The program's controller store, registered as ("Controller", "Nx").
struct TControllerManagerInstance
{
    // Declared before registered, so the manager is fully constructed when its address is handed
    // to RegisterManager.
    TNxControllerManager manager;
    int registered;
    TControllerManagerInstance()
        : registered(g_ManagerManager->RegisterManager("Controller", "Nx", &g_ControllerManager, &manager))
    {
    }
    ~TControllerManagerInstance()
    {
        // Clears the global only if it still refers to this store, leaving another registered
        // manager in place.
        if (g_ControllerManager == &manager)
            g_ControllerManager = nullptr;
    }
};

TControllerManagerInstance s_ControllerManager;

} // namespace

int __ControllerManagerLinkAnchor()
{
    return s_ControllerManager.registered;
}

TNxControllerManager::TNxControllerManager()
{
    flags = 1;
    workerPreference = 1;
    if (g_Cluster)
        g_Cluster->AddManager(this, &TController::GetDescription());
}

// Owned records are destroyed by the array; a loaded image's are not ours.
TNxControllerManager::~TNxControllerManager() = default;

void TNxControllerManager::BeginManager()
{
    if (g_Cluster)
        g_Cluster->AddMethods(this);
}

// The returned pointer holds until a later append moves the array; after that, fetch the record
// again through its node or index.
TController* TNxControllerManager::CreateController(TNode* node)
{
    // Growing moves the records: the nodes they hang on are pointed at the
    // new places, so that no node keeps a pointer into the old block.
    const uintptr_t before = reinterpret_cast<uintptr_t>(controllers.Data());
    controllers.Add(TNxController());
    if (reinterpret_cast<uintptr_t>(controllers.Data()) != before)
    {
        // Stops short of the last record, which is the new one: it had no old place and no node
        // refers to it yet.
        for (int i = 0; i + 1 < controllers.Count(); ++i)
        {
            TNode* owner = controllers[i].pNode;
            // Record i used to lie i records past the old start, so with 3 older records the old
            // places are before plus 0, 1 and 2 record sizes.
            const uintptr_t old = before + uintptr_t(i) * sizeof(TNxController);
            for (int k = 0; owner && k < owner->objectCount; ++k)
            {
                if (reinterpret_cast<uintptr_t>(owner->aObject[k]) == old)
                    owner->aObject[k] = &controllers[i];
            }
        }
    }
    TNxController* created = &controllers[controllers.Count() - 1];
    if (node)
        node->AddObject(created);
    return created;
}

TController* TNxControllerManager::FindController(const TName* name)
{
    for (int i = 0; i < controllers.Count(); ++i)
    {
        // Records without a node and those on disabled nodes are passed over; among equal names
        // the lowest index wins.
        const TNode* node = controllers[i].pNode;
        if (node && node->name == *name && node->IsEnabled())
            return &controllers[i];
    }
    return nullptr;
}

int TNxControllerManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TController::TypeId, controllers, TController::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TNxControllerManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    if (typeId != TController::TypeId)
        return 1;
    // Null data attaches as zero records whatever count says, so loops over the array find nothing
    // to read.
    controllers.Attach(static_cast<TNxController*>(data), data ? count : 0);
    return 0;
}
