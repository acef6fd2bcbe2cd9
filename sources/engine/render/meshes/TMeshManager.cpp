/*
 * Keeps the doubly linked list of meshes with moving texture matrices and advances them each
 * update. Meshes enter and leave through AddAnimated and RemoveAnimated, and a cluster load
 * rebuilds the list from the animating meshes. The links live in the meshes themselves, so
 * membership is read from them and they must be null outside the list. A console-style variable
 * feeds the LOD distance factor.
 */
#include "engine/render/meshes/TMeshManager.h"

#include "core/cluster/TCluster.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/system/variables/TVariable.h"

TMeshManager* g_MeshManager = nullptr;

namespace {

class Trender_mesh_loddistancefactorVariable : public TVariable
{
public:
    Trender_mesh_loddistancefactorVariable()
        : TVariable("render_mesh_loddistancefactor", "Mesh render LOD distance factor", 0, TVariableValue::Float(1.0f))
    {
    }
    // Integers are converted; a value of another type gives -1.
    void OnValueChanged() override
    {
        if (g_MeshManager)
            g_MeshManager->lodDistanceFactor = value.ToFloat();
    }
};

Trender_mesh_loddistancefactorVariable s_LodDistanceFactor;

} // namespace

void TMeshManager::BeginManager()
{
    if (g_Cluster)
        g_Cluster->AddMethods(this);
}

bool TMeshManager::IsAnimated(const TMesh* mesh) const
{
    return mesh->pPrevAnimated || mesh->pNextAnimated || pAnimatedFirst == mesh;
}

void TMeshManager::AddAnimated(TMesh* mesh)
{
    if (IsAnimated(mesh))
        return;
    mesh->pPrevAnimated = pAnimatedLast;
    mesh->pNextAnimated = nullptr;
    if (pAnimatedLast)
        pAnimatedLast->pNextAnimated = mesh;
    else
        pAnimatedFirst = mesh;
    pAnimatedLast = mesh;
}

void TMeshManager::RemoveAnimated(TMesh* mesh)
{
    if (!IsAnimated(mesh))
        return;
    if (mesh->pPrevAnimated)
        mesh->pPrevAnimated->pNextAnimated = mesh->pNextAnimated;
    else
        pAnimatedFirst = mesh->pNextAnimated;
    if (mesh->pNextAnimated)
        mesh->pNextAnimated->pPrevAnimated = mesh->pPrevAnimated;
    else
        pAnimatedLast = mesh->pPrevAnimated;
    // IsAnimated reads these links, so a mesh that kept them would still count as listed and could
    // not be added again.
    mesh->pPrevAnimated = nullptr;
    mesh->pNextAnimated = nullptr;
}

void TMeshManager::OnClusterLoad()
{
    // The ends are cleared first because AddAnimated appends to pAnimatedLast. One pass is enough:
    // adding a mesh touches only that mesh and the last one added, whose links were already reset.
    pAnimatedFirst = nullptr;
    pAnimatedLast = nullptr;
    const int count = GetMeshCount();
    for (int i = 0; i < count; ++i)
    {
        TMesh* mesh = GetMesh(i);
        // Links an image carries are stale.
        mesh->pPrevAnimated = nullptr;
        mesh->pNextAnimated = nullptr;
        if (mesh->animating)
            AddAnimated(mesh);
    }
}

void TMeshManager::OnClusterUnload()
{
    pAnimatedFirst = nullptr;
    pAnimatedLast = nullptr;
}

void TMeshManager::UpdateManager(float dt)
{
    // A mesh that stops during its step stays linked, so following pNextAnimated afterwards
    // remains valid.
    for (TMesh* mesh = pAnimatedFirst; mesh; mesh = mesh->pNextAnimated)
        _Animate(mesh, dt);
}

void TMeshManager::_Animate(TMesh* mesh, float t)
{
    if (!mesh->animating)
        return;
    TMatrix step;
    step.SetRotationXYZ(mesh->rotationSpeed[0] * t, mesh->rotationSpeed[1] * t, mesh->rotationSpeed[2] * t);
    const TVector& speed = mesh->translationSpeed;
    step.SetRow(3, TVector(speed.x * t, speed.y * t, speed.z * t, speed.w));
    // The step multiplies the current matrix, so motion accumulates from update to update.
    mesh->textureMatrix = TMatrix::Multiply(step, mesh->textureMatrix);

    bool wrapped = false;
    float* offset = &mesh->textureMatrix.m[12];
    for (int axis = 0; axis < 3; ++axis)
    {
        const float limit = mesh->wrapLimit[axis];
        // Reaching the limit exactly counts as a wrap. With limit 1, an offset of 1.05 becomes
        // 0.05, or 0 when stopFlag is set. At most one limit is subtracted per update.
        if (limit == 0.0f || limit > offset[axis])
            continue;
        offset[axis] -= limit;
        wrapped = true;
        if (mesh->stopFlag != 0.0f)
        {
            offset[axis] = 0.0f;
            mesh->animating = 0;
        }
    }
    // Sent after the loop, so the parameter gets the row with every axis already wrapped.
    if (wrapped && mesh->pWrapParameter)
        mesh->pWrapParameter->SetVector(offset);
}
