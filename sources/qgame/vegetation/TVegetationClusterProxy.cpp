/*
 * Forwards a render queue's draw of a vegetation cluster to the vegetation manager and answers the
 * cluster's box as its own bounds. It holds nothing of the cluster but a pointer, so without one
 * it draws nothing and has no bounds.
 */
#include "qgame/vegetation/TVegetationClusterProxy.h"

#include "core/cluster/TClassDescription.h"
#include "core/system/TSystemLog.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/vegetation/TVegetationCluster.h"
#include "qgame/vegetation/TVegetationManager.h"

#include <cstddef>

TVegetationClusterProxy::TVegetationClusterProxy() : TRenderObject(TName())
{
}

void TVegetationClusterProxy::Render(TShader* shader)
{
    if (!pCluster)
        return;
    if (!g_VegetationManager)
    {
        // FirstReport keeps its bits in the manager; with none it answers true, so this is logged
        // at each such draw.
        if (TVegetationManager::FirstReport(TVegetationManager::FaultNoManager))
            LOG_ERROR("TVegetationClusterProxy::Render(): error: ", "no vegetation manager; clusters are not drawn");
        return;
    }
    // With flags 3 the mask gives 1 and the imposters are left out; with flags 2 it gives 0 and
    // the imposters stay.
    g_VegetationManager->DrawCluster(pCluster, pRenderQueue, (flags & FlagNoImposters) != 0, shader);
}

const TBox* TVegetationClusterProxy::GetBoundingBox()
{
    // The answer points into the cluster, so it must not be kept beyond the cluster's life, and
    // callers must expect null.
    return pCluster ? &pCluster->boxB : nullptr;
}

TClassDescription& TVegetationClusterProxy::GetDescription()
{
    using F = TFieldDescription;
    static const TVegetationClusterProxy prototype;
    static TClassDescription description(
        "TVegetationClusterProxy", TypeId, sizeof(TVegetationClusterProxy), &prototype, 1,
        {
            F(F::Pointer, "TRenderObject::TNodeObject::pNode", offsetof(TVegetationClusterProxy, pNode),
              TNode::TypeId),
            F(F::Pointer, "TRenderObject::pRenderQueue", offsetof(TVegetationClusterProxy, pRenderQueue),
              TRenderQueue::TypeId),
            F(F::Pointer, "TRenderObject::pPrev", offsetof(TVegetationClusterProxy, pPrev), 0),
            F(F::Pointer, "TRenderObject::pNext", offsetof(TVegetationClusterProxy, pNext), 0),
            F(F::Pointer, "TVegetationClusterProxy::pCluster", offsetof(TVegetationClusterProxy, pCluster),
              TVegetationCluster::TypeId),
        });
    return description;
}
