/*
 * Gives a form's code-side object its number and points its references at loaded controls. The
 * constructor takes the number from the UX manager. At each cluster load the manager calls
 * Initialize, which copies handles from the record of that number into the declared references,
 * resolves and initialises each control, and then runs OnBound.
 */
#include "ux/forms/TInstance.h"

#include "core/cluster/TCluster.h"
#include "core/system/TSystemLog.h"
#include "ux/forms/TControl.h"
#include "ux/manager/TControlManager.h"
#include "ux/manager/TUXManager.h"

#include <algorithm>

namespace UX {

TInstance::TInstance(TName name, TLazyReference* references, int count)
    : name(name), styleName("Default"), pReferences(references), referenceCount(references ? std::max(count, 0) : 0)
{
    // Makes the UX manager if no earlier static object has, so that the check below finds it.
    __LinkAnchorUX();
    if (g_UXManager)
        index = g_UXManager->RegisterInstance(this);
}

void TInstance::Initialize()
{
    if (!g_UXManager || index < 0 || index >= g_UXManager->GetInstanceRecordCount())
        return;
    TInstanceObject& record = *g_UXManager->GetInstanceRecord(index);
    int count = record.referenceCount;
    // The smaller of the two capacities keeps the loop inside both arrays: a record with 5
    // references and 3 declared ones logs the error and binds 3.
    const int limit = std::min<int>(TInstanceObject::MaxReferences, referenceCount);
    if (count < 0 || count > limit)
    {
        LOG_ERROR("UX::TInstance::Initialize(): error: ", "'%s' record has %d references, %d taken", name.asChar(),
                  count, limit);
        count = std::clamp(count, 0, limit);
    }
    for (int i = 0; i < count; ++i)
    {
        TControlReference& source = record.aReference[i];
        TLazyReference& reference = pReferences[i];
        reference.Set(source.handle);
        source.Forget();
        if (source.handle.IsNull())
        {
            LOG_ERROR("UX::TInstance::Initialize(): error: ", "uninitialized control");
            continue;
        }
        // Resolved through the control managers: a handle of another class
        // gives no control.
        TControl* control = TControlManager::FindControl(source.handle);
        if (!control)
        {
            LOG_ERROR("UX::TInstance::Initialize(): error: ", "'%s' reference %d names no control", name.asChar(), i);
            continue;
        }
        reference.Get();
        control->Initialize();
    }
    // Also reached when references above were skipped, so an override cannot assume that each one
    // names a control.
    OnBound();
}

} // namespace UX
