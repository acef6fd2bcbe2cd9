/*
 * Answers scene queries one shape at a time: it picks the shapes a filter admits, casts a ray
 * against one, or tests a convex volume for overlap. A ray goes through Bullet's single-object ray
 * test, and a hit on a mesh is then refined with the triangle's index, barycentric coordinates and
 * material. An overlap goes from bounding boxes to a convex distance test; for concave shapes that
 * test runs on the triangles near the volume, in the shape's own space. No state is kept between
 * calls: ray results, solvers and collectors live on the stack.
 */
#include "platform/physx/TBulletQuery.h"

#include "platform/physx/TBulletMeshes.h"
#include "platform/physx/TBulletScene.h"
#include "platform/physx/TConvert.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>

namespace {

// Rays longer than this are cut, so that far ends stay finite.
constexpr float LongestRay = 1.0e7f;
// Shapes closer than this count as touching.
constexpr float TouchDistance = 1.0e-5f;

btTransform PoseOf(const TShapeCore& core)
{
    return ToBullet(core.GlobalPose());
}

// Both poses must be in the same space, be it the world's or a shape's. GJK measures the gap and
// turns to EPA for the depth when the shapes interpenetrate, which gives a negative distance. The
// input's maximum distance keeps its huge default, so shapes far apart still yield a result;
// otherwise a missing result could not be read as overlap.
bool ConvexOverlap(const btConvexShape& a, const btTransform& poseA, const btConvexShape& b,
                   const btTransform& poseB)
{
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver depth;
    btGjkPairDetector gjk(&a, &b, &simplex, &depth);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = poseA;
    input.m_transformB = poseB;
    btPointCollector output;
    gjk.getClosestPoints(input, output, nullptr);
    // Without a result the penetration could not be measured: the shapes
    // are inside each other.
    return !output.m_hasResult || output.m_distance <= TouchDistance;
}

// Tests the triangles of a concave shape whose bounds meet the box against
// an optional volume (in the shape's space); collects their indices.
class TTriangleCollector : public btTriangleCallback
{
public:
    // Null takes each triangle Bullet hands over, without the exact test.
    const btConvexShape* volume = nullptr;
    btTransform volumePose;
    bool first = false;
    std::vector<NxU32>* found = nullptr;

    void processTriangle(btVector3* corners, int, int triangleIndex) override
    {
        // The callback cannot stop Bullet's walk over the mesh, so once an index is held the
        // remaining triangles are passed over here, before the costly test.
        if (first && !found->empty())
            return;
        if (volume)
        {
            btTriangleShape triangle(corners[0], corners[1], corners[2]);
            // The default margin would thicken the triangle, so that volumes merely near it would
            // count as touching.
            triangle.setMargin(0);
            if (!ConvexOverlap(triangle, btTransform::getIdentity(), *volume, volumePose))
                return;
        }
        found->push_back(NxU32(triangleIndex));
    }
};

// Remembers which triangle the closest hit lies on. Bullet reports a hit only when it beats the
// best so far, so the triangle of the last call belongs to the final hit. Hits without shape info,
// as on convex shapes, leave -1.
class TClosestRay : public btCollisionWorld::ClosestRayResultCallback
{
public:
    int triangle = -1;

    TClosestRay(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

// Solves p = a + u (b - a) + v (c - a) through dot products, so u weighs b and v weighs c. With a
// (0,0,0), b (2,0,0), c (0,4,0) and p (1,1,0): the denominator is 4 x 16 - 0 = 64, u = 16 x 2 / 64
// = 0.5 and v = 4 x 4 / 64 = 0.25. A triangle without area gives 0, 0 instead of a division by
// zero.
void Barycentric(const NxVec3& p, const NxVec3& a, const NxVec3& b, const NxVec3& c, float& u, float& v)
{
    NxVec3 e1 = b - a, e2 = c - a, d = p - a;
    float d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2);
    float d1 = d.dot(e1), d2 = d.dot(e2);
    float denominator = d11 * d22 - d12 * d12;
    if (denominator == 0)
    {
        u = v = 0;
        return;
    }
    u = (d22 * d1 - d12 * d2) / denominator;
    v = (d11 * d2 - d12 * d1) / denominator;
}

NxVec3 Vertex(const TCookedMesh& mesh, NxU32 index)
{
    return {mesh.positions[index * 3], mesh.positions[index * 3 + 1], mesh.positions[index * 3 + 2]};
}

}  // namespace

TQueryVolume TQueryVolume::Sphere(const NxSphere& sphere)
{
    TQueryVolume volume;
    volume.shape = std::make_unique<btSphereShape>(sphere.radius);
    volume.pose = btTransform(btMatrix3x3::getIdentity(), ToBullet(sphere.center));
    return volume;
}

TQueryVolume TQueryVolume::Box(const NxBox& box)
{
    TQueryVolume volume;
    auto shape = std::make_unique<btBoxShape>(ToBullet(box.extents));
    // With a margin the distance test would see rounded corners; zero keeps them sharp.
    shape->setMargin(0);
    volume.shape = std::move(shape);
    volume.pose = btTransform(ToBullet(box.rot), ToBullet(box.center));
    return volume;
}

TQueryVolume TQueryVolume::Capsule(const NxCapsule& capsule)
{
    TQueryVolume volume;
    NxVec3 axis = capsule.p1 - capsule.p0;
    float length = axis.magnitude();
    // Bullet's height is the distance between the two cap centres, without the caps, just what the
    // segment gives. A segment of length 0 leaves a sphere and needs no turn.
    volume.shape = std::make_unique<btCapsuleShape>(capsule.radius, length);
    // Bullet's capsule lies along its Y axis: turn Y onto the segment.
    btQuaternion turn = btQuaternion::getIdentity();
    if (length > 0)
    {
        // For a segment along X, Y x X is (0,0,-1) and the cosine is 0: a quarter turn about -Z,
        // which takes Y onto X.
        btVector3 from(0, 1, 0), to = ToBullet(axis * (1 / length));
        btVector3 normal = from.cross(to);
        float cosine = from.dot(to);
        // Near parallel, the cross product is too short to normalize. Pointing the same way needs
        // no turn, the opposite way a half turn about X. The clamp keeps acos from NaN when
        // rounding pushes the cosine past 1.
        if (normal.length2() > 1e-12f)
            turn = btQuaternion(normal.normalized(), std::acos(std::clamp(cosine, -1.0f, 1.0f)));
        else if (cosine < 0)
            turn = btQuaternion(btVector3(1, 0, 0), SIMD_PI);
    }
    volume.pose = btTransform(turn, ToBullet((capsule.p0 + capsule.p1) * 0.5f));
    return volume;
}

void TQueryVolume::Bounds(btVector3& min, btVector3& max) const
{
    shape->getAabb(pose, min, max);
}

bool QueryTakesActor(const TBulletActor& actor, const TQueryFilter& filter)
{
    return filter.shapesType & (actor.isDynamic() ? NX_DYNAMIC_SHAPES : NX_STATIC_SHAPES);
}

bool QueryTakesShape(const TBulletScene& scene, const TShapeCore& core, const TQueryFilter& filter)
{
    // The raycasting flag hides a shape from ray queries alone; overlap queries still find it.
    NxU32 disabled = NX_SF_DISABLE_SCENE_QUERIES | (filter.ray ? NX_SF_DISABLE_RAYCASTING : 0);
    if (core.flags & disabled)
        return false;
    // Bit n of the filter stands for group n: groups 5 (binary 101) admits groups 0 and 2. The &
    // 31 keeps the shift within the 32 bits.
    if (!((filter.groups >> (core.group & 31)) & 1))
        return false;
    return !filter.groupsMask || scene.MaskTestPasses(core.groupsMask, *filter.groupsMask);
}

std::vector<TShapeCore*> QueryCandidates(const TBulletScene& scene, const TQueryFilter& filter)
{
    std::vector<TShapeCore*> found;
    // The cast is needed only because getActors is not const; the scene is not changed.
    auto& owner = const_cast<TBulletScene&>(scene);
    NxActor** actors = owner.getActors();
    for (NxU32 i = 0; i < owner.getNbActors(); ++i)
    {
        auto* actor = static_cast<TBulletActor*>(actors[i]);
        if (!QueryTakesActor(*actor, filter))
            continue;
        for (TShapeCore* core : actor->Cores())
            if (QueryTakesShape(scene, *core, filter))
                found.push_back(core);
    }
    return found;
}

float RayLength(NxReal maxDist)
{
    return std::min(maxDist, LongestRay);
}

bool RaycastShape(const TShapeCore& core, const NxRay& ray, NxReal maxDist, NxRaycastHit& hit)
{
    // A temporary object carries the shape at its current world pose, so the shape's body in the
    // world is not involved. A fraction of 1 accepts hits along the whole ray.
    btCollisionObject object;
    object.setCollisionShape(core.bullet.get());
    object.setWorldTransform(PoseOf(core));
    return RaycastShapeOf(core, object, ray, maxDist, 1.0f, hit);
}

bool RaycastShapeOf(const TShapeCore& core, const btCollisionObject& object, const NxRay& ray, NxReal maxDist,
                    float nearer, NxRaycastHit& hit)
{
    float length = RayLength(maxDist);
    // Negated so that NaN is turned away along with negative lengths; a length of 0 passes.
    if (!(length >= 0))
        return false;
    btVector3 from = ToBullet(ray.orig), to = ToBullet(ray.orig + ray.dir * length);
    TClosestRay result(from, to);
    // Bullet drops hits at or beyond this fraction: with a length of 100 and nearer 0.3, only hits
    // within 30 count.
    result.m_closestHitFraction = nearer;
    btCollisionWorld::rayTestSingle(btTransform(btMatrix3x3::getIdentity(), from),
                                    btTransform(btMatrix3x3::getIdentity(), to), const_cast<btCollisionObject*>(&object),
                                    core.bullet.get(), object.getWorldTransform(), result);
    if (!result.hasHit())
        return false;
    // Reached only with a hit, so a miss leaves the caller's structure as it was.
    hit = NxRaycastHit();
    hit.shape = core.face;
    // The fraction refers to the cut length, not to maxDist. The result is a world distance only
    // if ray.dir has unit length.
    hit.distance = result.m_closestHitFraction * length;
    hit.worldImpact = ray.orig + ray.dir * hit.distance;
    hit.worldNormal = FromBullet(result.m_hitNormalWorld.normalized());
    hit.materialIndex = core.material;
    hit.flags = NX_RAYCAST_SHAPE | NX_RAYCAST_IMPACT | NX_RAYCAST_NORMAL | NX_RAYCAST_FACE_INDEX |
                NX_RAYCAST_DISTANCE | NX_RAYCAST_UV | NX_RAYCAST_MATERIAL;
    if (core.triangles && result.triangle >= 0 && NxU32(result.triangle) < core.triangles->Data().TriangleCount())
    {
        const TCookedMesh& mesh = core.triangles->Data();
        NxU32 t = NxU32(result.triangle);
        // The object holds the shape at the shape's own pose.
        NxMat34 shapePose = FromBullet(object.getWorldTransform());
        // The impact point is in world space, so the corners must be brought there before the two
        // are compared.
        NxVec3 a = shapePose * Vertex(mesh, mesh.indices[t * 3]);
        NxVec3 b = shapePose * Vertex(mesh, mesh.indices[t * 3 + 1]);
        NxVec3 c = shapePose * Vertex(mesh, mesh.indices[t * 3 + 2]);
        hit.faceID = hit.internalFaceID = t;
        Barycentric(hit.worldImpact, a, b, c, hit.u, hit.v);
        // A mesh with materials per triangle overrides the shape's single material.
        if (!mesh.materials.empty())
            hit.materialIndex = mesh.materials[t];
    }
    return true;
}

bool OverlapsShape(const TShapeCore& core, const TQueryVolume& volume, bool accurate)
{
    btTransform pose = PoseOf(core);
    btVector3 shapeMin, shapeMax, volumeMin, volumeMax;
    core.bullet->getAabb(pose, shapeMin, shapeMax);
    volume.Bounds(volumeMin, volumeMax);
    // Boxes that do not meet rule out an overlap cheaply; the coarse query ends with this answer.
    if (!TestAabbAgainstAabb2(shapeMin, shapeMax, volumeMin, volumeMax))
        return false;
    if (!accurate)
        return true;
    if (core.bullet->isConvex())
        return ConvexOverlap(*static_cast<const btConvexShape*>(core.bullet.get()), pose, *volume.shape,
                             volume.pose);
    if (!core.bullet->isConcave())
        return false;
    // The volume in the shape's space, and the triangles near it.
    btTransform local = pose.inverse() * volume.pose;
    btVector3 localMin, localMax;
    // The bounds are measured anew in the shape's space, because the mesh looks up its triangles
    // by boxes in that space.
    volume.shape->getAabb(local, localMin, localMax);
    std::vector<NxU32> found;
    TTriangleCollector collector;
    collector.volume = volume.shape.get();
    collector.volumePose = local;
    // One triangle is enough for a yes or no.
    collector.first = true;
    collector.found = &found;
    static_cast<const btConcaveShape*>(core.bullet.get())->processAllTriangles(&collector, localMin, localMax);
    return !found.empty();
}

void TrianglesInBounds(const TShapeCore& core, const btVector3& min, const btVector3& max, bool first,
                       std::vector<NxU32>& found)
{
    // Bullet wants half sizes about a centre: min (0,0,0) and max (4,2,2) become half extents
    // (2,1,1) at (2,1,1).
    btBoxShape box((max - min) * 0.5f);
    box.setMargin(0);
    TrianglesInVolume(core, box, btTransform(btMatrix3x3::getIdentity(), (min + max) * 0.5f), min, max, first,
                      found);
}

void TrianglesInVolume(const TShapeCore& core, const btConvexShape& volume, const btTransform& pose,
                       const btVector3& min, const btVector3& max, bool first, std::vector<NxU32>& found)
{
    // Shapes without triangles add nothing. Indices are appended and the list is not cleared, so
    // with `first` a list that already holds something stays as it is.
    if (!core.bullet->isConcave())
        return;
    TTriangleCollector collector;
    collector.volume = &volume;
    collector.volumePose = pose;
    collector.first = first;
    collector.found = &found;
    static_cast<const btConcaveShape*>(core.bullet.get())->processAllTriangles(&collector, min, max);
}
