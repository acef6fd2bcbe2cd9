// The ground grid: the worker casts one ray down per cell around the main
// camera, the main thread moves the areas onto the cells it found.
#include "core/math/TMatrix.h"
#include "core/system/TSystemLog.h"
#include "engine/dynamics/TCollisionManager.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/vegetation/TVegetationManager.h"

#include <algorithm>
#include <cmath>

namespace {

// The main camera's node position, or false without one.
bool MainCameraPosition(TVector* position)
{
    if (!g_CameraManager)
        return false;
    TCamera* camera = g_CameraManager->GetMainCamera();
    if (!camera || !camera->pNode)
        return false;
    *position = camera->pNode->worldMatrix.GetRow(3);
    return true;
}

} // namespace

// Builds a grid only while computedCells is 0, which means that _ApplyGrid has consumed the last
// one. While a grid is still waiting, its areas are left alone.
void TVegetationManager::ThreadUpdateManager(float dt)
{
    (void)dt;
    distanceFactor = WorkerDistanceFactor;
    fullDetailCount = 0;
    if (IsDisabled())
        return;
    TVector camera;
    if (!MainCameraPosition(&camera))
        return;
    const float moved = TVector::Length(TVector::Subtract(camera, cameraPosition));
    if (computedCells != 0 && moved < RebuildDistance)
        return;
    cameraPosition = camera;
    if (computedCells == 0)
        _BuildGrid(camera);
}

void TVegetationManager::_BuildGrid(const TVector& c)
{
    if (!g_CollisionManager)
    {
        if (FirstReport(FaultNoCollision))
            LOG_ERROR("TVegetationManager::ThreadUpdateManager(): error: ",
                      "no collision manager; the vegetation grid is not built");
        return;
    }
    const int cells = _CellCount();
    // Rounds to the nearest cell number: x = 47 gives floor(2.85) = 2 and x = 50 gives 3. Small
    // camera moves therefore keep casting at the same world positions.
    const float column0 = std::floor(c.x * 0.05f + 0.5f);
    const float row0 = std::floor(c.z * 0.05f + 0.5f);
    int k = 0;
    // Fills the areas row by row along z, with k as the running index; both loops also stop at the
    // cell count.
    for (int i = -range; i <= range && k < cells; ++i)
    {
        for (int j = -range; j <= range && k < cells; ++j, ++k)
        {
            const float x = (column0 + static_cast<float>(j)) * CellSize;
            const float z = row0 * CellSize + static_cast<float>(i) * CellSize;
            const TVector start(x, c.y + RayAbove, z, 1.0f);
            const TVector end(x, c.y - RayBelow, z, 1.0f);
            TCollisionRay ray;
            ray.SetFromPoints(end, start);
            TCollisionResult hit{};
            hit.mask = GroundFilter;
            TVector& ground = areas[k].ground;
            // The w component tells _ApplyGrid the outcome: 1 for ground found, 0 for a miss. The
            // height is rounded down, so 12.7 becomes 12 and -0.3 becomes -1.
            if (g_CollisionManager->RaycastClosest(&ray, &hit) && hit.hit)
                ground = TVector(hit.point.x, std::floor(hit.point.y), hit.point.z, 1.0f);
            else
                ground = TVector(0.0f, 0.0f, 0.0f, 0.0f);
        }
    }
    // Set only after the loop, so the count covers areas that have already been filled.
    computedCells = k;
}

void TVegetationManager::UpdateManager(float dt)
{
    (void)dt;
    // Empties the replay pool for the new frame. The entry indices that clusters still hold become
    // stale, which is why DrawCluster checks them against poolUsed.
    poolUsed = 0;
    _ApplyGrid();
}

void TVegetationManager::_ApplyGrid()
{
    const int cells = std::min(computedCells, static_cast<int32_t>(areas.Count()));
    for (int k = 0; k < cells; ++k)
    {
        TVegetationArea& area = areas[k];
        TNode* node = area.pNode;
        if (!node)
            continue;
        if (area.ground.w == 0.0f)
        {
            // No ground under this cell: the area is switched off until a later grid finds some.
            node->Enable(TNode::Off, TNode::Own);
            continue;
        }
        // Starts from the identity, so an area is only moved and never turned to the slope.
        TMatrix place(1.0f);
        place.SetRow(3, area.ground);
        // The ground point is in world space, while SetLocalTransform needs a placement relative
        // to the parent.
        if (TNode* parent = node->GetParent())
            place = TMatrix::MultiplyInverseRigid(place, parent->worldMatrix);
        node->SetLocalTransform(place, TName());
        node->Enable(TNode::On, TNode::Own);
    }
    // Hands the areas back: ThreadUpdateManager may build the next grid from here on.
    computedCells = 0;
}
