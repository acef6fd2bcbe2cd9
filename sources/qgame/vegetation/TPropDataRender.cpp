/*
 * Limits a record's mesh count to what its arrays can hold, and describes the record's pointer
 * fields by offset and target type.
 */
#include "qgame/vegetation/TPropDataRender.h"

#include "core/cluster/TClassDescription.h"
#include "core/system/TSystemLog.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/system/nodes/TNode.h"

#include "qgame/vegetation/TVegetationManager.h"

#include <cstddef>

int TPropDataRender::GetMeshCount() const
{
    // A count of -1 gives 0 and 5 stays 5, while 12 is reported and gives 8; the stored meshCount
    // is not changed.
    if (meshCount <= MaxMeshes)
        return meshCount < 0 ? 0 : meshCount;
    if (TVegetationManager::FirstReport(TVegetationManager::FaultPropMeshes))
        LOG_ERROR("TPropDataRender::GetMeshCount(): error: ", "%d meshes in a prop-data record; the first %d are drawn",
                  static_cast<int>(meshCount), MaxMeshes);
    return MaxMeshes;
}

TClassDescription& TPropDataRender::GetDescription()
{
    using F = TFieldDescription;
    // Lists the pointer fields alone, with aMesh as one entry of MaxMeshes pointers. A pointer
    // added to the class needs an entry of its own.
    static TClassDescription description(
        "TPropDataRender", TypeId, sizeof(TPropDataRender), nullptr, 0,
        {
            F(F::Pointer, "TPropDataRender::pRoot", offsetof(TPropDataRender, pRoot), TNode::TypeId),
            F(F::Pointer, "TPropDataRender::aMesh", offsetof(TPropDataRender, aMesh), TMesh::TypeId, MaxMeshes),
        });
    return description;
}
