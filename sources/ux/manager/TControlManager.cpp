/*
 * Holds a view of one control class's record array and resolves handles across the classes. The
 * constructor registers the manager with the cluster and the UX manager; the cluster then delivers
 * records through SetArray, and FindControl searches the registered managers by type.
 */
#include "ux/manager/TControlManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "ux/forms/TControl.h"
#include "ux/manager/TUXManager.h"

TControlManager::TControlManager(const char* className, TClassDescription* description)
    : className(className), pDescription(description)
{
    // Managers are static objects too, so the UX manager is made here before its pointer is
    // tested.
    __LinkAnchorUX();
    if (g_Cluster)
        g_Cluster->AddManager(this, description);
    if (g_UXManager)
        g_UXManager->RegisterControlManager(this);
}

// An adopted array is the image's; only the view of it goes.
TControlManager::~TControlManager()
{
    capacity = 0;
    count = 0;
    pData = nullptr;
}

uint16_t TControlManager::GetTypeId() const
{
    return pDescription->GetTypeId();
}

int TControlManager::GetArray(uint32_t typeId, void** base, int32_t* countOut, TClassDescription** description)
{
    // A null base goes with a count of 0, so an empty class offers no array address.
    const TClusterArray arrays[] = {
        {GetTypeId(), count != 0 ? pData : nullptr, count, pDescription},
    };
    return AnswerClusterArray(arrays, typeId, base, countOut, description);
}

int TControlManager::SetArray(uint32_t typeId, void* data, int32_t newCount)
{
    // A result of 1 says that the array is not this class's; nothing is changed.
    if (typeId != GetTypeId())
        return 1;
    if (!data || newCount <= 0)
    {
        capacity = 0;
        count = 0;
        pData = nullptr;
        return 0;
    }
    capacity = -1;
    count = newCount;
    pData = data;
    // Must follow the assignments above, because _ClampLoaded reaches each record through pData.
    for (int i = 0; i < count; ++i)
        _ClampLoaded(i);
    return 0;
}

UX::TControl* TControlManager::FindControl(TClusterHandle handle)
{
    if (handle.IsNull() || !g_UXManager)
        return nullptr;
    for (int i = 0; i < g_UXManager->GetControlManagerCount(); ++i)
    {
        const TControlManager* manager = g_UXManager->GetControlManager(i);
        // The first manager with the handle's type decides: an index past its count gives null
        // without trying the others.
        if (manager->GetTypeId() == handle.TypeId())
            return static_cast<int>(handle.Index()) < manager->GetCount() ? manager->GetControl(handle.Index())
                                                                          : nullptr;
    }
    return nullptr;
}
