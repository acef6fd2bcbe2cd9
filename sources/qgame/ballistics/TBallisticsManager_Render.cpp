// The trails: one camera-facing strip behind every projectile, bent at its
// last bounce until the trail has passed it.
#include "core/cluster/TCluster.h"
#include "core/system/TSystemLog.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/ballistics/TBallisticsManager.h"

#include <algorithm>

namespace {

constexpr const char* RenderError = "TBallisticsManager::RenderManager(): error: ";
constexpr uint32_t OpaqueWhite = 0xFFFFFFFFu;
// Where the two crossing quads leave the strip, as a fraction of its length
// behind the head.
constexpr float CrossAt = 0.3f;

// a + d x f.
TVector Along(const TVector& a, const TVector& d, float f)
{
    return TVector(a.x + d.x * f, a.y + d.y * f, a.z + d.z * f);
}

// A quad from `from` (texture u = uFrom) to `to` (u = uTo), reaching
// halfWidth along +side (v = 1) and -side (v = 0): six vertices.
TPosTexColorVertex* Quad(TPosTexColorVertex* v, const TVector& from, float uFrom, const TVector& to, float uTo,
                         const TVector& side, float halfWidth)
{
    const TVector a0 = Along(from, side, -halfWidth);
    const TVector a1 = Along(from, side, halfWidth);
    const TVector b0 = Along(to, side, -halfWidth);
    const TVector b1 = Along(to, side, halfWidth);
    v[0].Set(a0, uFrom, 0.0f, OpaqueWhite);
    v[1].Set(a1, uFrom, 1.0f, OpaqueWhite);
    v[2].Set(b1, uTo, 1.0f, OpaqueWhite);
    v[3].Set(a0, uFrom, 0.0f, OpaqueWhite);
    v[4].Set(b1, uTo, 1.0f, OpaqueWhite);
    v[5].Set(b0, uTo, 0.0f, OpaqueWhite);
    return v + 6;
}

// The object of a user id when it is of the type; null otherwise.
void* FindTyped(TName userId, uint32_t typeId)
{
    const TClusterHandle handle = g_Cluster->FindUserIdObject(userId);
    return handle.TypeId() == typeId ? g_Cluster->GetObject(handle) : nullptr;
}

} // namespace

bool TBallisticsManager::_ResolveTrail()
{
    if (pTrailTexture && pTrailMaterial)
        return true;
    if (!g_Cluster)
        return false;
    if (!pTrailTexture)
    {
        pTrailTexture = static_cast<TTexture*>(FindTyped(TrailTextureId, TTexture::TypeId));
        if (pTrailTexture)
            g_Cluster->AddPointer(&pTrailTexture);
    }
    if (!pTrailMaterial)
    {
        pTrailMaterial = static_cast<TMaterial*>(FindTyped(TrailShaderId, TMaterial::TypeId));
        if (pTrailMaterial)
            g_Cluster->AddPointer(&pTrailMaterial);
    }
    if (pTrailTexture && pTrailMaterial)
        return true;
    if (!trailMissingReported)
    {
        trailMissingReported = true;
        LOG_ERROR(RenderError, "the level has no %s; trails are not drawn",
                  !pTrailTexture ? "texture 'TrailTexture'" : "material 'TrailShader'");
    }
    return false;
}

void TBallisticsManager::RenderManager()
{
    std::lock_guard<std::mutex> guard(projectileLock);
    if (projectiles.Count() == 0 || !trail.GetMesh() || !_ResolveTrail() || !SceneShown())
        return;
    const TCamera* camera = g_CameraManager ? g_CameraManager->GetActiveCamera() : nullptr;
    if (!camera || !camera->pNode)
        return;
    trail.SetMaterial(pTrailMaterial);
    trail.SetTexture(pTrailTexture);
    const TVector eye = camera->pNode->worldMatrix.GetRow(3);
    for (int i = 0; i < projectiles.Count(); ++i)
    {
        if (!_DrawTrail(projectiles[i], eye))
        {
            LOG_ERROR(RenderError, "the trail mesh could not be locked; trails stop for this frame");
            break;
        }
    }
    trail.Flush();
}

bool TBallisticsManager::_DrawTrail(const TProjectile& p, const TVector& eye)
{
    TMatrix basis(1.0f);
    basis.SetBasis(p.direction, TVector::Subtract(eye, p.position));
    const TVector side = basis.GetRow(0);
    const TVector across = basis.GetRow(1);
    const float halfWidth = p.trailWidth;
    const float progress = p.bounceDirection.w;

    if (p.bounce.w == 0.0f)
    {
        TPosTexColorVertex* v = trail.Reserve(StraightTrailVertices);
        if (!v)
            return false;
        const float length = std::min(p.trailLength, progress);
        const TVector tail = Along(p.position, p.direction, -length);
        const TVector cross = Along(p.position, p.direction, -CrossAt * length);
        v = Quad(v, p.position, 0.0f, tail, 1.0f, side, halfWidth);
        v = Quad(v, cross, CrossAt, Along(cross, across, p.trailWidth), 0.0f, side, halfWidth);
        Quad(v, cross, CrossAt, Along(cross, across, -p.trailWidth), 0.0f, side, halfWidth);
        return true;
    }
    TPosTexColorVertex* v = trail.Reserve(BentTrailVertices);
    if (!v)
        return false;
    const TVector point(p.bounce.x, p.bounce.y, p.bounce.z, 1.0f);
    const TVector before(p.bounceDirection.x, p.bounceDirection.y, p.bounceDirection.z);
    v = Quad(v, point, progress, Along(point, p.direction, p.trailLength * progress), 0.0f, side, halfWidth);
    Quad(v, point, progress, Along(point, before, -p.trailLength * (1.0f - progress)), 1.0f, side, halfWidth);
    return true;
}
