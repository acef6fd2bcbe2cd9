// Whether a machine part is drawn where its body is: the box round the
// mesh's vertices against the box round the body's shapes.
#include "LevelRun.h"

#include "ageia/TNxDynamicsGeometry.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/render/meshes/TMeshData.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/system/nodes/TNode.h"

#include <algorithm>
#include <cmath>

// Finds the first mesh on the body's node and compares its data's bounding box with a box gathered
// from the body's box shapes, both in local coordinates. The result is the largest gap along a
// single axis, or -1 if either box is missing or empty.
float DrawnBoxMiss(TDynamicsBody& body)
{
    TMesh* mesh = nullptr;
    for (int i = 0; body.pNode && !mesh && i < g_MeshManager->GetMeshCount(); ++i)
        if (g_MeshManager->GetMesh(i)->pNode == body.pNode)
            mesh = g_MeshManager->GetMesh(i);
    if (!mesh || !mesh->pMeshData || mesh->pMeshData->boundingBox.IsEmpty())
        return -1.0f;
    TBox shapes;
    for (int i = 0; i < body.GetGeometryCount(); ++i)
    {
        TDynamicsGeometry* geometry = body.GetGeometry(i);
        const auto* description = geometry ? static_cast<const NxShapeDesc*>(geometry->GetShapeDesc(0)) : nullptr;
        // Shapes of other kinds add nothing, so a body without box shapes ends with the -1 below.
        if (!description || geometry->GetKind() != TDynamicsGeometry::KindBox)
            continue;
        // The level's boxes lie along their body's axes.
        const TVector half = geometry->GetSize();
        const NxVec3 at = description->localPose.t;
        // Two opposite corners are enough for a box along the axes: a centre of 1 and a half size
        // of 2 give -1 and 3.
        for (float sign : {-1.0f, 1.0f})
            shapes.AddPoint(TVector(at.x + sign * half.x, at.y + sign * half.y, at.z + sign * half.z, 1.0f));
    }
    if (shapes.IsEmpty())
        return -1.0f;
    const TBox& drawn = mesh->pMeshData->boundingBox;
    float miss = 0.0f;
    for (const auto& [a, b] : {std::pair{drawn.minimum, shapes.minimum}, std::pair{drawn.maximum, shapes.maximum}})
        miss = std::max({miss, std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
    return miss;
}
