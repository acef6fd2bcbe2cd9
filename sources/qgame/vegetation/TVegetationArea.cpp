/*
 * Draws a vegetation area as a handful of meshes that share one world matrix, and describes the
 * class's pointer fields. Render asks the manager whether vegetation is disabled, limits the mesh
 * count to the array and lets TMesh::DrawLod draw the meshes that are present.
 */
#include "qgame/vegetation/TVegetationArea.h"

#include "core/cluster/TClassDescription.h"
#include "core/system/TSystemLog.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/renderinterfaces/Unimplemented.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/vegetation/TVegetationManager.h"

#include <cstddef>

TVegetationArea::TVegetationArea() : TRenderObject(TName())
{
}

int TVegetationArea::GetMeshCount() const
{
    // Keeps the loop in Render inside aMesh: a negative count draws nothing, and one above
    // MaxMeshes is cut to it.
    if (meshCount <= MaxMeshes)
        return meshCount < 0 ? 0 : meshCount;
    if (TVegetationManager::FirstReport(TVegetationManager::FaultAreaMeshes))
        LOG_ERROR("TVegetationArea::Render(): error: ", "%d meshes in an area; the first %d are drawn",
                  static_cast<int>(meshCount), MaxMeshes);
    return MaxMeshes;
}

void TVegetationArea::Render(TShader* shader)
{
    if (TVegetationManager::IsDisabled())
        return;
    // The matrix is taken once and by reference, as the meshes have no placement of their own
    // here.
    const TMatrix& world = GetNodeOrRoot()->worldMatrix;
    const int count = GetMeshCount();
    // A slot within the count may still be null and is skipped.
    for (int i = 0; i < count; ++i)
        if (aMesh[i])
            TMesh::DrawLod(aMesh[i], world, shader);
}

void TVegetationArea::RenderInstanced()
{
    UNIMPLEMENTED("TVegetationArea::Render");
}

TClassDescription& TVegetationArea::GetDescription()
{
    using F = TFieldDescription;
    // Declared ahead of the description, which stores its address; as function statics they are
    // destroyed in reverse order, so the prototype outlives the description.
    static const TVegetationArea prototype;
    static TClassDescription description(
        "TVegetationArea", TypeId, sizeof(TVegetationArea), &prototype, 1,
        {
            F(F::Pointer, "TRenderObject::TNodeObject::pNode", offsetof(TVegetationArea, pNode), TNode::TypeId),
            F(F::Pointer, "TRenderObject::pRenderQueue", offsetof(TVegetationArea, pRenderQueue),
              TRenderQueue::TypeId),
            F(F::Pointer, "TRenderObject::pPrev", offsetof(TVegetationArea, pPrev), 0),
            F(F::Pointer, "TRenderObject::pNext", offsetof(TVegetationArea, pNext), 0),
            F(F::Pointer, "TVegetationArea::aMesh", offsetof(TVegetationArea, aMesh), TMesh::TypeId, MaxMeshes),
        });
    return description;
}
